#pragma once

class QApplication;

// The end of the desktop session under a running program: a logout or a shutdown (SIGTERM
// from the session or from systemd), a closed terminal (SIGHUP), Ctrl+C (SIGINT), and the
// end of the display's connection.
//
// None of them asks anything: unsaved changes are written to the vault as the save
// question's "yes" writes them, then the program lets go of its data folder and ends with
// 0, or with 1 when that save failed (the vault on disk then stays whole, as the last save
// left it).
namespace SessionEnd {

// What ends the process: lets go of the data folder and exits with the code; never returns.
using Ender = void (*)(int exitCode);

// From now on takes SIGTERM, SIGHUP and SIGINT (until then they end the program at once)
// and watches for the end of the display's connection. end is the program's one way out.
void install(QApplication& app, Ender end);

} // namespace SessionEnd
