#include "app/SessionEnd.h"

#include "core/DatabaseFile.h"
#include "ui/QVMsg.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#ifdef CORVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

SessionEnd::Ender sEnd = nullptr;
QtMessageHandler sOtherMessages = nullptr;
// The pipe through which a signal handler hands its signal to the event loop.
int sSignalWrite = -1;
int sSignalRead = -1;
std::atomic<bool> sEnding = false;

// The main window while it is open; before the login and after its close there is no
// vault of this run to write.
Main* openMainWindow() {
    Main* main = Main::existing();
    return main && main->isVisible() ? main : nullptr;
}

// Writes what the session's end would otherwise lose, with the save of the question's
// "yes"; asks nothing, so no window is needed and no modal window in the way stops it.
// False when the save failed, which it says on stderr.
bool saveUnsaved() {
    Main* main = openMainWindow();
    if (!main || !main->SaveAtSessionEnd())
        return true;
    // A notice would wait for a user who is leaving, on a display that may be gone.
    Globale::SetDamagedKeptNotice([](const QString& kept) {
        std::fprintf(stderr, "QV Corvane: the damaged vault was kept as %s\n", qPrintable(kept));
    });
    const Globale::SaveResult saved = main->SubSaveDatabaseQuietly();
    QVMsg::InstallCoreNotices();
    if (!saved)
        std::fprintf(stderr, "QV Corvane: the unsaved changes could not be written to the vault%s\n",
                     saved.refused() ? " (another copy of the program changed it)" : "");
    return bool(saved);
}

[[noreturn]] void saveAndEnd() {
    sEnding = true;
    // Whoever reads the output may be gone with the terminal or the session.
    std::signal(SIGPIPE, SIG_IGN);
    sEnd(saveUnsaved() ? 0 : 1);
    std::_Exit(1);
}

void handOver(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The pipe never blocks: a signal that finds it full finds the loop called already.
    [[maybe_unused]] const ssize_t written = ::write(sSignalWrite, &number, 1);
    errno = saved;
}

void takeSignals(QApplication& app) {
    // Without the pipe the signals keep ending the program at once, as before the loop.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    sSignalRead = fds[0];
    sSignalWrite = fds[1];
    // Modal windows run loops of their own, and they serve it as well.
    auto* notifier = new QSocketNotifier(sSignalRead, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        unsigned char drained = 0;
        while (::read(sSignalRead, &drained, 1) == 1) {
        }
        if (!sEnding)
            saveAndEnd();
    });
    struct sigaction action {};
    action.sa_handler = handOver;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}

// Qt's platform plugins end the process themselves when the connection to the display
// breaks (X11 with exit(1), Wayland with _exit(1)), right after this warning, on the
// thread that found it out. Only the window's thread may touch the records.
bool displayGone(QtMsgType type, const QString& text) {
    return type == QtWarningMsg &&
           (text.startsWith(QLatin1String("The X11 connection broke")) ||
            text.startsWith(QLatin1String("The Wayland connection"))) &&
           QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (sOtherMessages)
        sOtherMessages(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    if (!sEnding && displayGone(type, text))
        saveAndEnd();
}

#ifdef CORVANE_HAVE_X11
// Xlib calls this when a connection to the X server breaks, on the thread that found it
// out, and ends the process if it returns. Qt's own handler warns (see displayGone); the
// GTK theme that Qt loads on GNOME puts GTK's in its place, which ends the program at once
// without a word. This one takes the place of both.
int onDisplayLost(Display*) {
    const QCoreApplication* app = QCoreApplication::instance();
    const bool windowThread = app && QThread::currentThread() == app->thread();
    if (!sEnding) {
        std::fprintf(stderr, "QV Corvane: the connection to the X display broke\n");
        if (windowThread)
            saveAndEnd();
        // The window's thread saves, as at a signal; this one must not go back to Xlib.
        handOver(SIGTERM);
    }
    if (!windowThread) {
        const timespec patience{10, 0};
        ::nanosleep(&patience, nullptr);
    }
    std::_Exit(1);
}

void watchTheXDisplay(const QApplication& app) {
    if (app.platformName() == QLatin1String("xcb"))
        XSetIOErrorHandler(onDisplayLost);
}
#endif

// A logout or a shutdown asked for by the session manager.
void onCommitData(QSessionManager& manager) {
    Main* main = openMainWindow();
    if (!main)
        return;
    main->LeaveUnsavedAtSessionEnd(false);
    if (!main->needToSave())
        return;
    if (!manager.allowsInteraction()) {
        saveUnsaved();
        return;
    }
    // The close's own question; "cancel", or a save that failed, keeps the session.
    if (main->Event_CancelClose()) {
        manager.cancel();
        return;
    }
    manager.release();
    // "No": the quit that ends the session must not ask again, nor anything save them.
    if (main->needToSave())
        main->LeaveUnsavedAtSessionEnd(true);
}

} // namespace

namespace SessionEnd {

void install(QApplication& app, Ender end) {
    sEnd = end;
    takeSignals(app);
    sOtherMessages = qInstallMessageHandler(onMessage);
#ifdef CORVANE_HAVE_X11
    watchTheXDisplay(app);
#endif
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, onCommitData, Qt::DirectConnection);
}

void endIfAnswered() {
    Main* main = openMainWindow();
    if (!sEnding && main && main->needToSave() && !main->SaveAtSessionEnd())
        saveAndEnd();
}

} // namespace SessionEnd
