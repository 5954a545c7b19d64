#pragma once

#include <QString>

#include <functional>

class QWidget;

// One running program per data folder. The first program on a folder holds a lock file
// in it for its whole run and listens for later starts; a later start asks it to bring
// its window to the front and goes no further. A program that was killed leaves its
// lock file behind, and the next start takes it over, since no running process holds it.
namespace RunningInstance {

enum class Start {
    // The folder belongs to this program until it ends.
    First,
    // Another program has the folder and has brought its window to the front.
    OtherBroughtForward,
    // Another program has the folder and did not answer.
    OtherRunning,
};

// Takes folder's lock, or reaches the program that holds it. frontWindow names the window
// that a later start brings forward. A folder where no lock file can be written can't take
// a save either; it is not locked, so that the user can still read the records.
Start claim(const QString& folder, std::function<QWidget*()> frontWindow);

} // namespace RunningInstance
