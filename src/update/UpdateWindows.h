#pragma once

#include <functional>

class QWidget;

// What the update checker needs of windows it cannot name: the main window to stand
// over, the windows to close before the program quits for an installer, and the quit
// itself. The application registers them at start-up; a window that is not registered
// is simply not closed.
namespace UpdateWindows {

// The windows closed before quitting, in this order.
enum class Closing { Editor, Settings, Restore };

void setCloser(Closing which, std::function<void()> close);
// Returns the main window, or nullptr while there is none.
void setMainWindow(std::function<QWidget*()> main);
// Ends the program the ordinary way (closing the main window, with its question about
// unsaved changes); may return with the program still running when the user stays.
void setQuitter(std::function<void()> quit);

QWidget* mainWindow();
// Closes the editor, the settings and the restore window, then quits.
void CloseAllAndQuit();

} // namespace UpdateWindows
