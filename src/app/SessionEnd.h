#pragma once

class QApplication;

// The end of the desktop session under a running program: a logout or a shutdown (the
// session manager's request, then SIGTERM from the session or from systemd), a closed
// terminal (SIGHUP), Ctrl+C (SIGINT), and the end of the display's connection.
//
// The session manager's request is one more close of the main window: where the manager
// lets the program ask, the save question is asked, and its "cancel" cancels the logout.
// A signal or the display's end asks nothing: unsaved changes are written to the vault as
// the question's "yes" writes them, then the program lets go of its data folder and ends
// with 0, or with 1 when that save failed (the vault on disk then stays whole, as the last
// save left it). Changes the user chose not to save at the session manager's question are
// not saved at that session's end.
namespace SessionEnd {

// What ends the process: lets go of the data folder and exits with the code; never returns.
using Ender = void (*)(int exitCode);

// From now on takes SIGTERM, SIGHUP and SIGINT (until then they end the program at once),
// watches for the end of the display's connection and answers the session manager's
// requests to app. end is the program's one way out.
void install(QApplication& app, Ender end);

// For the session manager's quit that follows a logout going ahead: when its question was
// answered "no", the program ends here, since the main window's close would ask again.
// Returns otherwise.
void endIfAnswered();

} // namespace SessionEnd
