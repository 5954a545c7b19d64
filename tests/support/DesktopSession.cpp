/*
 * Runs an X server, a window manager, the tested program and a clipboard owner as child processes,
 * and starts one short-lived tool process for each query or input event. start() must come first:
 * the server picks the display number, environment() passes it on, and launch() refuses to run
 * without it. Window, keyboard, mouse and clipboard reads go through runTool(), which blocks until
 * the tool exits, while waitUntil() repeats such queries until the desktop has caught up. Failures
 * leave their text in m_error, which later successes do not clear.
 */
#include "support/DesktopSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#ifdef CORVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

// Children die with the test process, also when it crashes, so no display or window
// manager outlives a failed run.
void dieWithParent(QProcess& process) {
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed, and the setting survives the exec. Linux ties the signal to the thread that started
    // the child, so that thread has to live as long as the session.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Asks with SIGTERM, then forces with SIGKILL after graceMs, so a call can last up to graceMs plus
// five seconds. Waiting after the kill lets QProcess collect the child, so that the same object
// can be started again.
void endProcess(QProcess& process, int graceMs) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

#ifdef CORVANE_HAVE_X11
// Xlib's default error handler ends the process; a test must only see a failure.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Holds one X connection for the length of a scope. A failed open leaves display null, so callers
// test it before any Xlib call.
struct XDisplayHandle {
    explicit XDisplayHandle(const QString& name) {
        // The handler belongs to the whole process, not to this connection, and stays in place
        // after the handle is gone.
        XSetErrorHandler(ignoreXError);
        display = XOpenDisplay(name.toLocal8Bit().constData());
    }
    ~XDisplayHandle() {
        if (display)
            XCloseDisplay(display);
    }
    Display* display = nullptr;
};
#endif

} // namespace

// The folders made here are the ones environment() names in the XDG variables, so the two lists
// must stay in step.
DesktopSession::DesktopSession() : m_home(std::make_unique<QTemporaryDir>()) {
    QDir root(m_home->path());
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("cache"));
    root.mkpath(QStringLiteral("runtime"));
    // The XDG rules want the runtime folder open to its owner only, and programs may refuse one
    // with wider permissions.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With both channels merged, one readAll() in programOutput() gets stdout and stderr. The
    // clipboard owner stays unmerged, because clipboardFetches() reads its stderr alone.
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier stays with the QProcess object, so setting it once covers every later start.
    // Tools run by runTool() have their own QProcess and set it there.
    for (QProcess* p : {&m_xvfb, &m_windowManager, &m_program, &m_clipboardOwner})
        dieWithParent(*p);
}

// Children must be gone before the members are destroyed, as m_home deletes the folder they work
// in.
DesktopSession::~DesktopSession() {
    stop();
}

QString DesktopSession::home() const {
    return m_home->path();
}
QString DesktopSession::dataHome() const {
    return m_home->path() + QStringLiteral("/data");
}

// Returns false so that a caller can record the reason and leave in one statement.
bool DesktopSession::fail(const QString& message) {
    m_error = message;
    return false;
}

// Built afresh on each call, so a value set with setEnvironmentValue() reaches the next program or
// tool but not those already running.
QProcessEnvironment DesktopSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the desktop the tests were started from may leak in.
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER",
                             "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
        env.remove(QString::fromLatin1(name));
    // No session bus unless a test starts one: an address nobody serves keeps the bus
    // library from launching one of its own for the display, with a desktop portal that
    // outlives the test.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/runtime"));
    // These come last so that they win over everything above. A test that starts a bus can thus
    // replace the "disabled:" address by setting DBUS_SESSION_BUS_ADDRESS.
    for (auto it = m_extraEnvironment.cbegin(); it != m_extraEnvironment.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

void DesktopSession::setEnvironmentValue(const QString& name, const QString& value) {
    m_extraEnvironment.insert(name, value);
}

// Tools are looked up before anything is started, so a missing one leaves no process behind. The
// timeout applies to each stage separately, not to the whole start.
bool DesktopSession::start(int timeoutMs) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        return fail(QStringLiteral("Xvfb or openbox is not installed (scripts/setup installs them)"));
    for (const char* tool : {"xdotool", "xclip"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return fail(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool)));
    }

    // The server chooses a free display number itself and writes it to this pipe, so
    // sessions of tests running in parallel never race for one.
    int fds[2];
    // Both ends begin as close-on-exec so that children do not inherit them by accident; only the
    // writing end is then opened up for the server. Our own copy of it is closed after the start,
    // because otherwise a server that exits would never give end of file on the reading end.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipe for the display number"));
    const int readEnd = fds[0], writeEnd = fds[1];
    ::fcntl(writeEnd, F_SETFD, 0); // the server inherits the writing end

    m_xvfb.setProgram(xvfb);
    // -noreset keeps the server from resetting when its last client disconnects, which matters
    // with clients as brief as xdotool. The depth of 24 gives screenshot() its colour masks, and
    // makeVaultWith() in EndToEndKit uses the same screen size.
    m_xvfb.setArguments({QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
    m_xvfb.setProcessChannelMode(QProcess::MergedChannels);
    m_xvfb.start();
    ::close(writeEnd);
    if (!m_xvfb.waitForStarted(timeoutMs)) {
        ::close(readEnd);
        return fail(QStringLiteral("Xvfb did not start"));
    }

    QByteArray number;
    QDeadlineTimer deadline(timeoutMs);
    // The number may arrive in pieces, and only the newline shows that it is whole: "9" followed
    // by "9\n" means display 99, not 9. Polling in slices of 100 ms lets the deadline be checked
    // even when nothing arrives.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd p{readEnd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[32];
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            // Zero is end of file: the server closed its end, for instance by exiting, before it
            // sent a newline.
            if (n <= 0)
                break;
            number.append(buffer, n);
        } else if (ready < 0 && errno != EINTR) {
            // A poll interrupted by a signal is tried again; any other error ends the loop and is
            // reported below as a missing number.
            break;
        }
        if (m_xvfb.state() == QProcess::NotRunning)
            break;
    }
    ::close(readEnd);
    if (!number.endsWith('\n')) {
        const QString output = QString::fromLocal8Bit(m_xvfb.readAll());
        stop();
        return fail(QStringLiteral("Xvfb gave no display number: %1").arg(output));
    }
    // "99\n" becomes ":99". This has to be set before the window manager starts, since
    // environment() copies it into DISPLAY.
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    m_windowManager.setProgram(openbox);
    m_windowManager.setArguments({QStringLiteral("--sm-disable")});
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start();
    if (!m_windowManager.waitForStarted(timeoutMs)) {
        stop();
        return fail(QStringLiteral("openbox did not start"));
    }
    // A started process does not yet manage windows, and activate() depends on a manager that
    // does, so wait until it has announced itself on the display.
    if (!waitUntil([this] { return windowManagerRunning(); }, timeoutMs)) {
        const QString output = QString::fromLocal8Bit(m_windowManager.readAll());
        stop();
        return fail(QStringLiteral("openbox did not take the display: %1").arg(output));
    }
    return true;
}

// Looks for the property by which a window manager that follows the EWMH standard announces itself
// on the root window. Each call opens a new connection, so it can be polled while the desktop is
// still coming up.
bool DesktopSession::windowManagerRunning() {
#ifdef CORVANE_HAVE_X11
    XDisplayHandle x(m_display);
    if (!x.display)
        return false;
    // True means the atom is only looked up, not created. None therefore says that no client has
    // used the name yet, so no manager can have set the property.
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for a single item of type WINDOW. A property that does not exist still returns Success,
    // with a count of 0, which is why the count is tested as well.
    const int status = XGetWindowProperty(x.display, DefaultRootWindow(x.display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    const bool present = status == Success && count == 1;
    if (data)
        XFree(data);
    return present;
#else
    // Without Xlib the property cannot be read, so either an active window reported by xdotool or
    // a running openbox process is accepted.
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).has_value() ||
           m_windowManager.state() == QProcess::Running;
#endif
}

// The program goes first, while its display still exists, so that it can close in an orderly way;
// the server goes last because the others are its clients.
void DesktopSession::stop() {
    endProcess(m_program, 5000);
    // Saves the program's last output, so that programOutput() still returns it after the session
    // has ended.
    if (m_program.bytesAvailable())
        m_programOutput += m_program.readAll();
    endProcess(m_clipboardOwner, 1000);
    endProcess(m_windowManager, 3000);
    endProcess(m_xvfb, 3000);
}

// Here the server goes before the window manager, the reverse of stop(), so that clients lose
// their connection without warning. m_program is left alone, and m_display keeps the old number
// until start() gets another.
void DesktopSession::endDisplay() {
    endProcess(m_clipboardOwner, 1000);
    endProcess(m_xvfb, 3000);
    endProcess(m_windowManager, 3000);
}

// True means only that the process was started. Its windows come later, so callers go on with
// waitForWindow().
bool DesktopSession::launch(const QString& program, const QStringList& args) {
    if (m_display.isEmpty())
        return fail(QStringLiteral("launch before start"));
    if (m_program.state() != QProcess::NotRunning)
        return fail(QStringLiteral("a program is already running in this session"));
    m_program.setProgram(program);
    m_program.setArguments(args);
    m_program.setProcessEnvironment(environment());
    m_program.setWorkingDirectory(m_workingDirectory.isEmpty() ? home() : m_workingDirectory);
    m_program.start();
    if (!m_program.waitForStarted(30000))
        return fail(QStringLiteral("%1 did not start: %2").arg(program, m_program.errorString()));
    return true;
}

// Uses waitUntil() so that events run meanwhile, which is how QProcess learns that the child has
// ended. It returns true at once when no program is running, and a timeout sets no error text.
bool DesktopSession::waitForExit(int timeoutMs) {
    return waitUntil([this] { return m_program.state() == QProcess::NotRunning; }, timeoutMs);
}

bool DesktopSession::killProgram(int timeoutMs) {
    if (m_program.state() == QProcess::NotRunning)
        return true;
    m_program.kill();
    return m_program.waitForFinished(timeoutMs);
}

// Unlike endProcess(), this sends no SIGKILL afterwards: false means the program was still running
// after timeoutMs, and it is left running.
bool DesktopSession::terminateProgram(int timeoutMs) {
    if (m_program.state() == QProcess::NotRunning)
        return true;
    m_program.terminate();
    return m_program.waitForFinished(timeoutMs);
}

bool DesktopSession::programRunning() const {
    return m_program.state() != QProcess::NotRunning;
}
// QProcess gives 0 once the process has ended, so a test that needs the id later must take it
// while the program runs.
qint64 DesktopSession::programId() const {
    return m_program.processId();
}
// Meaningful only when exitStatus() is NormalExit; after a crash or killProgram() the number says
// nothing.
int DesktopSession::exitCode() const {
    return m_program.exitCode();
}
QProcess::ExitStatus DesktopSession::exitStatus() const {
    return m_program.exitStatus();
}

// Reading empties the QProcess buffer, so the bytes are gathered in m_programOutput. Decoding the
// whole array each time keeps a multi-byte character intact when it was split between two reads.
// launch() does not clear the array, so output of earlier programs stays in front.
QString DesktopSession::programOutput() {
    m_programOutput += m_program.readAll();
    return QString::fromLocal8Bit(m_programOutput);
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// clock is not looked at while the condition runs, so one that calls runTool() can overrun
// timeoutMs by as long as the tool takes.
bool DesktopSession::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (condition())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
}

// The timeout counts once for starting and again for finishing. Stdout and stderr stay separate,
// so callers can parse the result while an error message quotes only stderr.
std::optional<QString> DesktopSession::runTool(const QString& tool, const QStringList& args, int timeoutMs) {
    QProcess process;
    dieWithParent(process);
    process.setProcessEnvironment(environment());
    process.start(tool, args);
    if (!process.waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("%1 did not start").arg(tool);
        return std::nullopt;
    }
    if (!process.waitForFinished(timeoutMs)) {
        endProcess(process, 500);
        m_error = QStringLiteral("%1 %2 timed out").arg(tool, args.join(QLatin1Char(' ')));
        return std::nullopt;
    }
    // The exit code counts only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed: %3")
                      .arg(tool, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The list is empty both when nothing matches and when xdotool fails, so callers cannot tell the
// two apart from the result.
QStringList DesktopSession::windows(const QString& titleRegex) {
    const auto out = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--name"), titleRegex});
    if (!out)
        return {};
    return out->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// When several windows match, the last one xdotool lists is taken. On a timeout the program's
// output goes into the error, as it often tells why no window came.
QString DesktopSession::waitForWindow(const QString& titleRegex, int timeoutMs) {
    QString found;
    const bool ok = waitUntil(
        [&] {
            const QStringList ids = windows(titleRegex);
            if (!ids.isEmpty())
                found = ids.last();
            return !found.isEmpty();
        },
        timeoutMs);
    if (!ok)
        m_error = QStringLiteral("no window titled /%1/ after %2 ms; program output:\n%3")
                      .arg(titleRegex)
                      .arg(timeoutMs)
                      .arg(programOutput());
    return found;
}

bool DesktopSession::waitForWindowGone(const QString& titleRegex, int timeoutMs) {
    if (waitUntil([&] { return windows(titleRegex).isEmpty(); }, timeoutMs))
        return true;
    return fail(QStringLiteral("a window titled /%1/ is still there after %2 ms").arg(titleRegex).arg(timeoutMs));
}

// The request is sent again in each round, in case the window was not ready for an earlier one.
// Ids are compared as text, so windowId must be in the decimal form xdotool prints: "20971527\n"
// matches "20971527" after trimming, while a hexadecimal id would not match.
bool DesktopSession::activate(const QString& windowId, int timeoutMs) {
    return waitUntil(
        [&] {
            runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowId}, 5000);
            const auto active = runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, 5000);
            return active && active->trimmed() == windowId;
        },
        timeoutMs);
}

// Parses lines of the form NAME=number: "WIDTH=800" has its sign at index 5 and gives WIDTH the
// value 800. Other names are stored but not used, a missing one counts as 0, and a failed tool
// gives a null rectangle.
QRect DesktopSession::geometry(const QString& windowId) {
    const auto out =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    if (!out)
        return {};
    QMap<QString, int> values;
    for (const QString& line : out->split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

// At 40 ms a character, the 60-second limit leaves room for fewer than 1500 characters; longer
// text is better pasted. The "--" lets text begin with a dash without being read as an option.
bool DesktopSession::type(const QString& text) {
    return runTool(
               QStringLiteral("xdotool"),
               {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("--"), text},
               60000)
        .has_value();
}

bool DesktopSession::key(const QString& keys) {
    return runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--"), keys}).has_value();
}

// Moving and clicking in one xdotool run keeps the two together. The window is not raised first,
// so the click lands on whatever lies on top at that point; call activate() before it if windows
// may overlap.
bool DesktopSession::click(const QString& windowId, int x, int y) {
    return runTool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QStringLiteral("--window"), windowId, QString::number(x),
                    QString::number(y), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

QString DesktopSession::clipboard(const QString& selection) {
    const auto out =
        runTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection, QStringLiteral("-o")}, 10000);
    return out.value_or(QString());
}

// The old owner is ended first because one QProcess can run only one child, and the log is cleared
// so that counting starts afresh for the new text.
bool DesktopSession::setClipboard(const QString& text, const QString& selection) {
    endProcess(m_clipboardOwner, 1000);
    m_clipboardLog.clear();
    m_clipboardOwner.setProcessEnvironment(environment());
    // In the foreground, so the session can end it; it serves the text until another
    // client takes the selection.
    // Verbose, it says each time it has served the text.
    m_clipboardOwner.start(QStringLiteral("xclip"),
                           {QStringLiteral("-verbose"), QStringLiteral("-selection"), selection, QStringLiteral("-i")});
    if (!m_clipboardOwner.waitForStarted(10000))
        return fail(QStringLiteral("xclip did not start"));
    m_clipboardOwner.write(text.toUtf8());
    // xclip reads its input up to the end of file before it offers anything, so the channel has to
    // be closed.
    m_clipboardOwner.closeWriteChannel();
    // Reading the text back proves that xclip owns the selection. Each of these reads is itself a
    // fetch that clipboardFetches() counts.
    return waitUntil([&] { return clipboard(selection) == text; }, 10000) ||
           fail(QStringLiteral("the clipboard does not offer the text"));
}

int DesktopSession::clipboardFetches() {
    // Reading drains the channel, so the log is kept whole and counted anew each time. Three
    // matching lines mean two requests served, and an empty log gives 0 rather than -1.
    m_clipboardLog += m_clipboardOwner.readAllStandardError();
    // "Waiting for selection request number N" follows the N-1th request served.
    return std::max(0, int(m_clipboardLog.count("Waiting for selection request number")) - 1);
}

// Take fetchesBefore after setClipboard() returns and before the paste key is sent, as searchFor()
// does; otherwise the session's own reading back could pass for the program's fetch.
bool DesktopSession::waitForClipboardFetch(int fetchesBefore, int timeoutMs) {
    if (!waitUntil([&] { return clipboardFetches() > fetchesBefore; }, timeoutMs))
        return fail(QStringLiteral("nobody fetched the clipboard's text"));
    for (int seen = clipboardFetches();;) {
        QThread::msleep(300);
        const int now = clipboardFetches();
        if (now == seen)
            return true;
        seen = now;
    }
}

// Copies the root window, so the image shows all windows as they overlap on the screen.
QImage DesktopSession::screenshot() {
#ifdef CORVANE_HAVE_X11
    XDisplayHandle x(m_display);
    if (!x.display) {
        m_error = QStringLiteral("cannot open display %1").arg(m_display);
        return {};
    }
    const Window root = DefaultRootWindow(x.display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, root, &attributes))
        return {};
    XImage* image = XGetImage(x.display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        m_error = QStringLiteral("XGetImage failed");
        return {};
    }
    // The shifts below count the trailing zero bits of each mask, and __builtin_ctzl is undefined
    // for 0, so an image without masks is turned away here.
    if (!image->red_mask || !image->green_mask || !image->blue_mask) {
        XDestroyImage(image);
        m_error = QStringLiteral("the display has no true-colour visual");
        return {};
    }
    QImage result(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int yy = 0; yy < attributes.height; ++yy) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(yy));
        for (int xx = 0; xx < attributes.width; ++xx) {
            const unsigned long pixel = XGetPixel(image, xx, yy);
            // Masks out one channel and shifts it down to bit 0: with a red mask of 0xff0000,
            // pixel 0x336699 is shifted by 16 and gives 0x33. The 24-bit screen has eight bits a
            // channel, which is the range qRgb() takes, so no scaling is needed.
            const int r = int((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const int g = int((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const int b = int((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            line[xx] = qRgb(r, g, b);
        }
    }
    // Frees the pixel data together with the structure; the result holds its own copy.
    XDestroyImage(image);
    return result;
#else
    m_error = QStringLiteral("built without X11");
    return {};
#endif
}

bool DesktopSession::saveScreenshot(const QString& path) {
    const QImage image = screenshot();
    if (image.isNull())
        return false;
    // QImage::save() does not create folders, so the path is made first. A relative path is
    // resolved against the test's working directory, not the session's home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG") || fail(QStringLiteral("cannot write %1").arg(path));
}
