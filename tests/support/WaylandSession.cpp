/*
 * Runs weston headless in a private home folder, starts one program at a time as its client, and
 * follows that program's windows through the protocol log that libwayland writes on the program's
 * standard error. start() has to succeed before launch(), which forgets what was learned of the
 * previous program and switches the log on. windows() and programMessages() first take in the
 * output that has come since: log lines update maps keyed by object number, and other lines are
 * kept as the program's messages. No other call reads that output, so the window state is as old
 * as the last such query.
 */
#include "support/WaylandSession.h"

#include "support/DesktopSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

// One fixed name serves every session, since a socket's name is looked up in XDG_RUNTIME_DIR and
// each session has its own.
const QString kSocket = QStringLiteral("wayland-corvane");

// Asks with SIGTERM first so that the process can shut down in order, then uses SIGKILL. It may
// block for about 10 seconds, 5 for each wait.
void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// One line of libwayland's log: "[time]  -> object@id.request(args)" for what the program
// asks, "[time] object@id.event(args)" for what it is told.
const QRegularExpression kProtocolLine(QStringLiteral(R"(^\[\s*[0-9.]+\]\s+(-> )?(\w+)@(\d+)\.(\w+)\((.*)\)$)"));

// Reads the digits right after the first prefix in text: "new id xdg_surface@27, wl_surface@19"
// with "wl_surface@" gives 19. Without the prefix, or without digits after it, the result is 0,
// which Wayland keeps for the null object.
uint numberAfter(const QString& text, const QString& prefix) {
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return 0;
    qsizetype end = at + prefix.size();
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    return text.mid(at + prefix.size(), end - at - prefix.size()).toUInt();
}

} // namespace

// m_home is declared before the two processes, so the folder is deleted only after they are gone.
WaylandSession::WaylandSession() : m_home(std::make_unique<QTemporaryDir>()) {
    QDir root(m_home->path());
    for (const char* folder : {"data", "config", "cache", "runtime"})
        root.mkpath(QString::fromLatin1(folder));
    // The compositor's socket and the program's own live there: the owner's alone.
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The protocol log comes on standard error; merged, it and the ordinary output arrive through
    // one readAll().
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    // Nothing outlives the test, also when it crashes.
    for (QProcess* p : {&m_compositor, &m_program})
        p->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

WaylandSession::~WaylandSession() {
    stop();
}

QString WaylandSession::home() const {
    return m_home->path();
}

QString WaylandSession::dataHome() const {
    return m_home->path() + QStringLiteral("/data");
}

bool WaylandSession::fail(const QString& message) {
    m_error = message;
    return false;
}

QProcessEnvironment WaylandSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the desktop the tests were started from may leak in, and no X display
    // may catch the program when Wayland fails it.
    for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER",
                             "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"})
        env.remove(QString::fromLatin1(name));
    // With the variable merely unset, a D-Bus client may look for a session bus by itself; this
    // address names no transport it could connect with.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    env.insert(QStringLiteral("HOME"), home());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/runtime"));
    // These go in last, so a value the test sets replaces one from above.
    for (auto it = m_extraEnvironment.cbegin(); it != m_extraEnvironment.cend(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// The value stays for all later launches. Set before start(), it reaches the compositor too; a
// program already running doesn't see it.
void WaylandSession::setEnvironmentValue(const QString& name, const QString& value) {
    m_extraEnvironment.insert(name, value);
}

bool WaylandSession::start(int timeoutMs) {
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    if (weston.isEmpty())
        return fail(QStringLiteral("weston is not installed (scripts/setup installs it)"));
    const QString plugin =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
    if (!QFileInfo::exists(plugin))
        return fail(QStringLiteral("Qt's Wayland plugin is not installed (qt6-wayland; scripts/setup installs it)"));

    m_socket = kSocket;
    QProcessEnvironment env = environment();
    // The variable names a display to connect to, while weston offers this one itself, through
    // --socket.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_compositor.setProcessEnvironment(env);
    m_compositor.setWorkingDirectory(home());
    // An idle weston would stop painting and leave calls to paint unanswered, so idling is off;
    // --no-config keeps the user's weston.ini out.
    m_compositor.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + kSocket,
                                QStringLiteral("--idle-time=0"), QStringLiteral("--no-config")});
    if (!m_compositor.waitForStarted(timeoutMs))
        return fail(QStringLiteral("weston can't run here: %1").arg(m_compositor.errorString()));
    const QString socket = home() + QStringLiteral("/runtime/") + kSocket;
    // The wait also ends when weston quits, so a failed start needn't use up the whole limit. The
    // state is then checked again, because a socket file alone doesn't prove that weston still
    // runs.
    if (!DesktopSession::waitUntil(
            [&] { return QFileInfo::exists(socket) || m_compositor.state() == QProcess::NotRunning; }, timeoutMs) ||
        m_compositor.state() == QProcess::NotRunning) {
        const QString output = QString::fromLocal8Bit(m_compositor.readAll()).right(2000);
        stop();
        return fail(QStringLiteral("weston can't run here (no socket came); it said:\n%1").arg(output));
    }
    return true;
}

void WaylandSession::stop() {
    // The program goes first, so that it doesn't lose its display while it shuts down.
    endProcess(m_program);
    endProcess(m_compositor);
}

bool WaylandSession::launch(const QString& program, const QStringList& args) {
    if (m_compositor.state() != QProcess::Running)
        return fail(QStringLiteral("launch before start"));
    if (m_program.state() != QProcess::NotRunning)
        return fail(QStringLiteral("a program is already running in this session"));
    // Object numbers start over with each connection: an entry left from the last program would
    // pass for an object of the new one. m_readUpTo is an offset into m_output, so the two are
    // reset together.
    m_output.clear();
    m_readUpTo = 0;
    m_messages.clear();
    m_surfaceOfXdgSurface.clear();
    m_surfaceOfToplevel.clear();
    m_surfaceOfFrameCall.clear();
    m_windows.clear();
    QProcessEnvironment env = environment();
    // The program's side of the protocol, on its standard error.
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(home());
    m_program.start(program, args);
    if (!m_program.waitForStarted(30000))
        return fail(QStringLiteral("%1 did not start: %2").arg(program, m_program.errorString()));
    return true;
}

bool WaylandSession::waitForExit(int timeoutMs) {
    return DesktopSession::waitUntil([this] { return m_program.state() == QProcess::NotRunning; }, timeoutMs);
}

bool WaylandSession::killProgram(int timeoutMs) {
    // waitForFinished() returns false for a process that has already ended, which would look like
    // a failed kill.
    if (m_program.state() == QProcess::NotRunning)
        return true;
    m_program.kill();
    return m_program.waitForFinished(timeoutMs);
}

bool WaylandSession::programRunning() const {
    return m_program.state() != QProcess::NotRunning;
}

// Means something only once the program has ended and exitStatus() is NormalExit.
int WaylandSession::exitCode() const {
    return m_program.exitCode();
}

QProcess::ExitStatus WaylandSession::exitStatus() const {
    return m_program.exitStatus();
}

QString WaylandSession::programMessages() {
    readProgramOutput();
    return m_messages;
}

void WaylandSession::readProgramOutput() {
    m_output += m_program.readAll();
    // Whole lines only: the rest comes with the next read.
    const qsizetype end = m_output.lastIndexOf('\n') + 1;
    // With "abc\nde" read, end is 4 and "abc" is handled; once "f\n" follows, end is 8 and "def"
    // is handled whole. Without a newline end is 0. A last line that never gets its newline stays
    // out of the messages.
    if (end <= m_readUpTo)
        return;
    const QString text = QString::fromLocal8Bit(m_output.mid(m_readUpTo, end - m_readUpTo));
    m_readUpTo = end;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (kProtocolLine.match(line).hasMatch())
            readProtocolLine(line);
        else
            m_messages += line + u'\n';
    }
}

// Ties each window to its wl_surface: get_xdg_surface maps xdg_surface 27 to surface 19,
// get_toplevel on 27 maps xdg_toplevel 28 to 19, and set_title on 28 then finds window 19.
void WaylandSession::readProtocolLine(const QString& line) {
    const QRegularExpressionMatch m = kProtocolLine.match(line);
    const bool request = !m.captured(1).isEmpty();
    const QString interface = m.captured(2);
    const uint id = m.captured(3).toUInt();
    const QString message = m.captured(4);
    const QString args = m.captured(5);
    if (!request) {
        // The compositor answers a call to paint once it has shown the picture.
        if (interface == QLatin1String("wl_callback") && message == QLatin1String("done")) {
            // Other callbacks, such as those of wl_display.sync, end with "done" too; only numbers
            // noted from a frame request count.
            const auto call = m_surfaceOfFrameCall.constFind(id);
            if (call != m_surfaceOfFrameCall.cend()) {
                // An answer for a surface without a buffer shows nothing on the screen, so it
                // doesn't count as painting.
                if (const auto w = m_windows.find(*call); w != m_windows.end() && w->hasPicture)
                    w->painting = true;
                // A callback fires once, and its number may then be given to another object.
                m_surfaceOfFrameCall.erase(call);
            }
        }
        return;
    }
    if (interface == QLatin1String("xdg_wm_base") && message == QLatin1String("get_xdg_surface")) {
        m_surfaceOfXdgSurface.insert(numberAfter(args, QStringLiteral("xdg_surface@")),
                                     numberAfter(args, QStringLiteral("wl_surface@")));
    } else if (interface == QLatin1String("xdg_surface") && message == QLatin1String("get_toplevel")) {
        const uint surface = m_surfaceOfXdgSurface.value(id);
        m_surfaceOfToplevel.insert(numberAfter(args, QStringLiteral("xdg_toplevel@")), surface);
        // Starts without title or picture, so windows() leaves it out until a buffer is attached
        // and a call to paint is answered.
        m_windows.insert(surface, Window{});
    } else if (interface == QLatin1String("xdg_toplevel") && message == QLatin1String("set_title")) {
        if (const auto w = m_windows.find(m_surfaceOfToplevel.value(id)); w != m_windows.end())
            w->title = args.mid(1, args.size() - 2);
    } else if (interface == QLatin1String("xdg_toplevel") && message == QLatin1String("destroy")) {
        // take() drops the toplevel's number as well, since a later object may get it.
        m_windows.remove(m_surfaceOfToplevel.take(id));
    } else if (interface == QLatin1String("wl_surface") && message == QLatin1String("destroy")) {
        m_windows.remove(id);
    } else if (interface == QLatin1String("wl_surface") && message == QLatin1String("attach")) {
        if (const auto w = m_windows.find(id); w != m_windows.end()) {
            // Attaching a null buffer, logged as "nil", is how a client hides its surface.
            w->hasPicture = !args.startsWith(QLatin1String("nil"));
            // A new picture over an old one keeps the window painting; a hidden one needs a fresh
            // answer after it is shown again.
            w->painting = w->painting && w->hasPicture;
        }
    } else if (interface == QLatin1String("wl_surface") && message == QLatin1String("frame")) {
        m_surfaceOfFrameCall.insert(numberAfter(args, QStringLiteral("wl_callback@")), id);
    }
}

QStringList WaylandSession::windows(const QString& titleRegex) {
    readProgramOutput();
    const QRegularExpression title(titleRegex);
    QStringList ids;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        // The expression may match anywhere in the title: "Login" also finds "QV Corvane Login"
        // unless it is anchored.
        if (it->hasPicture && it->painting && title.match(it->title).hasMatch())
            ids << QStringLiteral("surface@%1").arg(it.key());
    }
    return ids;
}

QString WaylandSession::waitForWindow(const QString& titleRegex, int timeoutMs) {
    QString found;
    if (!DesktopSession::waitUntil(
            [&] {
                // The map is sorted by surface number, so the lowest one wins when several windows
                // match; value(0) of an empty list is an empty string.
                found = windows(titleRegex).value(0);
                return !found.isEmpty();
            },
            timeoutMs))
        fail(QStringLiteral("no window titled /%1/ after %2 ms; the program said:\n%3")
                 .arg(titleRegex)
                 .arg(timeoutMs)
                 .arg(programMessages()));
    return found;
}
