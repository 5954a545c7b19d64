#include "app/Start.h"

#include "app/App.h"
#include "core/CoreDumps.h"
#include "core/CorvaneFileType.h"
#include "core/PaintingThreads.h"
#include "core/WorkerThread.h"
#include "ui/Appearance.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/RunningInstance.h"
#include "ui/SessionBusThread.h"

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// How long a thread of Qt's that was just started is given to name itself.
constexpr std::chrono::seconds kThreadPatience(2);

// The end of every run. Everything that must reach the disk has by now: the vault and the
// settings are written by the commands and the quit that asked for it, each file whole
// before its call returns. What is left is letting go of the folder, so that the next start
// comes in, and the output. Then the process ends without the teardown of Qt's objects:
// a pool that lost a thread to the system counts it as busy, and would wait for it for ever.
[[noreturn]] void end(int code) {
    RunningInstance::letGo();
    std::fflush(nullptr);
    std::_Exit(code);
}

// Says on the terminal, or in the session's log, that the threads the windows need can't
// start, and which limit was met: the only place left when not even the session bus can
// start.
void sayTooFewThreads() {
    std::fprintf(stderr, "%s\n", qPrintable(Globale::TooFewThreadsText(PaintingThreads::WhichLimitMet())));
}

} // namespace

void Start::run(int& argc, char** argv, const std::function<void()>& beforeEventLoop) {
    // Before anything can hold a secret.
    CoreDumps::limitToNothing();
    // Under a file-size limit the kernel ends a process that writes past it, unsaved
    // changes and all; caught, the write fails and is reported like a full disk. A
    // handler rather than ignoring it, so that programs started from here begin with
    // the usual disposition.
    struct sigaction onFileTooLarge {};
    onFileTooLarge.sa_handler = [](int) {};
    sigemptyset(&onFileTooLarge.sa_mask);
    onFileTooLarge.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &onFileTooLarge, nullptr);
    CorvaneFileType::_Initialize();
    // The session bus serves every window (its accessibility is asked for in the event
    // loop) and the plugins that the application loads as it is made (an input method, the
    // desktop's theme) ask it there and then: its thread starts first, and where the system
    // refuses it, nothing may be made that would wait for it. The program then only says so.
    if (!SessionBusThread::start()) {
        QCoreApplication plain(argc, argv);
        Localisation::installTranslator(plain);
        sayTooFewThreads();
        end(1);
    }
    FileDialogs::QtsOwnEverywhere();
    App app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QV Corvane"));
    Localisation::installTranslator(app);
    // On X11 every event reaches the windows through a thread of Qt's that reads them from
    // the server; without it a window would stay black and deaf for ever.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !ThreadNamedRuns("QXcbEventQueue", kThreadPatience)) {
        sayTooFewThreads();
        end(1);
    }
    // Before anything is painted.
    const PaintingThreads::Kept threads = PaintingThreads::Keep();
    // The terminal or the session's log keeps the reason too.
    if (threads != PaintingThreads::Kept::Enough)
        sayTooFewThreads();
    app.SetPaintingThreads(threads);
    // The portal answers no process that can't be dumped, so its appearance setting is
    // read first; later changes reach the program as signals of the bus, which it keeps.
    // Without the threads the program only says so.
    if (threads == PaintingThreads::Kept::Enough)
        Appearance::portalPrefersDark();
    CoreDumps::forbidDumping();
    if (beforeEventLoop)
        beforeEventLoop();
    // Start-up runs inside the event loop, so that a quit during it also ends the
    // loops of its modal windows.
    QTimer::singleShot(0, &app, &App::Event_Open);
    end(app.exec());
}
