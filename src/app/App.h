#pragma once

#include "core/PaintingThreads.h"

#include <QApplication>
#include <QString>

// The application: runs the start-up (palette, data folder and its lock, version texts,
// settings, then the first-run and login windows in turn), keeps the application-active
// flag current, repaints every window when the desktop switches between light and dark,
// and keeps a failure in one handler from ending the program.
//
// main() constructs it and lets the event loop run Event_Open, so that quitting during
// start-up also ends the modal windows' loops. The windows reach quitting, the plain
// message and the modal wait through AppServices, never through App.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The program's reverse-domain identifier; the update checker offers only updates
    // made for it.
    static inline QString BundleID;

    // The start-up. Returns when the login window has closed: the main window is open,
    // or the program is quitting.
    void Event_Open();
    // Tells the update checker which windows to close before it quits for an
    // installer, and how the program quits.
    static void RegisterUpdateWindows();
    static void Event_Activate();
    static void Event_Deactivate();
    static void Event_AppearanceChanged();
    // A failure that escaped an event handler: dropped, and the program goes on.
    static bool Event_UnhandledException();

    // The text of the message shown when the data folder can't be had; it names the folder.
    static QString DataFolderErrorText(const QString& folder);

    // What main() could secure of the threads painting needs; short of enough, the
    // start-up says so and ends before it takes the data folder.
    void SetPaintingThreads(PaintingThreads::Kept kept) { m_paintingThreads = kept; }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    PaintingThreads::Kept m_paintingThreads = PaintingThreads::Kept::Enough;
};
