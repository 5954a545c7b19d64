#include "app/Start.h"

#include "app/App.h"
#include "core/CoreDumps.h"
#include "core/CorvaneFileType.h"
#include "core/PaintingThreads.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "core/WorkerThread.h"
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
    // Before the session bus starts its thread, and before anything is painted.
    PaintingThreads::Kept threads = PaintingThreads::Keep();
    // The room kept for the session bus's thread may be gone already (other programs in the
    // same control group, or of the same user): the thread starts now, also for the notice
    // of too few painters, since the event loop's accessibility asks the bus; without it the
    // program goes no further than the line on the terminal.
    if (threads != PaintingThreads::Kept::None && !SessionBusThread::start())
        threads = PaintingThreads::Kept::None;
    if (threads != PaintingThreads::Kept::Enough) {
        // The terminal or the session's log keeps the reason too.
        sayTooFewThreads();
        if (threads == PaintingThreads::Kept::None)
            end(1);
    }
    app.SetPaintingThreads(threads);
    // The portal answers no process that can't be dumped, so its appearance setting is
    // read first; later changes reach the program as signals of the bus, which it keeps.
    // Without the threads the program only says so, and never asks the bus: its thread
    // may be the one the system refuses, and the bus then waits for it for ever.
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
