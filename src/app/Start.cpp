#include "app/Start.h"

#include "app/App.h"
#include "core/CoreDumps.h"
#include "core/CorvaneFileType.h"
#include "core/PaintingThreads.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/SessionBusThread.h"

#include <QTimer>

#include <csignal>
#include <cstdio>

int Start::run(int& argc, char** argv, const std::function<void()>& beforeEventLoop) {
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
    // Before the session bus starts its thread, and before anything is painted.
    PaintingThreads::Kept threads = PaintingThreads::Keep();
    // The room kept for the session bus's thread may be gone already (other programs in the
    // same control group, or of the same user): the thread starts now, or the program goes
    // no further than its notice.
    if (threads == PaintingThreads::Kept::Enough && !SessionBusThread::start())
        threads = PaintingThreads::Kept::TooFew;
    if (threads != PaintingThreads::Kept::Enough) {
        // The terminal or the session's log keeps the reason too; it is the only place left
        // when not even the session bus can start, since every window needs it.
        std::fprintf(stderr, "%s\n", qPrintable(Globale::Cons_TooFewThreads()));
        if (threads == PaintingThreads::Kept::None)
            return 1;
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
    return app.exec();
}
