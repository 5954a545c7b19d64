#pragma once

#include "core/QVBundleVersion.h"

#include <QApplication>
#include <QString>

#include <functional>

// The application: runs the start-up (palette, data folder, version texts, settings,
// then the first-run and login windows in turn), keeps the application-active flag
// current, repaints every window when the desktop switches between light and dark,
// and keeps a failure in one handler from ending the program.
//
// main() constructs it and lets the event loop run Event_Open, so that quitting during
// start-up also ends the modal windows' loops.
class App : public QApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);

    // The program's reverse-domain identifier; the update checker offers only updates
    // made for it.
    static inline QString BundleID;
    // The version texts; FullVersion is what the user is shown.
    static inline QVBundleVersion QVVersion;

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

    // The text of the message shown when the data folder can't be had.
    static QString DataFolderErrorText();

    // ---- Services of the windows, each with a seam for tests ---------------------

    // Ends the program at once: every running event loop, nested modal ones included,
    // returns, and none starts again. The caller returns right after.
    static void Quit(int exitCode = 0);
    // True once Quit has been called in this run.
    static bool Quitting();
    // The platform's plain message box with one button (not the program's message
    // dialog); returns when it is dismissed.
    static void PlainMessage(const QString& text);
    // Shows window modally and returns once it has closed (or the program quits).
    static void ShowModal(QWidget* window);

    // Replace "quit now", the plain message box and the modal wait. The modal hook is
    // called with the window in place of the modal display and may drive it; when it
    // returns, the window counts as closed. An empty function restores the real one.
    static void setQuitHook(std::function<void(int exitCode)> hook);
    static void setPlainMessageHook(std::function<void(const QString& text)> hook);
    static void setShowModalHook(std::function<void(QWidget& window)> hook);
    // Forgets an earlier Quit (tests only).
    static void resetQuitting();

    bool notify(QObject* receiver, QEvent* event) override;
};
