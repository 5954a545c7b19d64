/*
 * Starts a private session bus, has it launch the accessibility bus, and then reads and operates
 * programs' windows through AT-SPI calls. start() must succeed first: it opens the two named
 * connections, and the later calls look the accessibility one up by its name. Reading and acting
 * share one depth-first walk, visit() with visitFrom(), whose visitor returns true to stop it;
 * texts() lets it run to the end, while find() stops at the first match for setFieldText() and
 * pressButton(). Failures in start() and in the two actions go through fail(), which keeps the
 * message for lastError().
 */
#include "support/AccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

// Used twice: start() checks that the file exists and writes the same path into the service file
// as the command to run.
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
// The limit for one call, not for a walk, which makes several calls per object and can take far
// longer in total.
constexpr int kCallTimeoutMs = 5000;
// Deeper than any window of the program nests its controls.
constexpr int kDepth = 12;
// AT-SPI's state of an object on the screen.
constexpr int kShowing = 25;

} // namespace

// sessionOf() captures the desktop by reference, so the desktop has to outlive this object.
AccessibilityBus::AccessibilityBus(DesktopSession& desktop) : AccessibilityBus(sessionOf(desktop)) {}

AccessibilityBus::AccessibilityBus(WaylandSession& wayland) : AccessibilityBus(sessionOf(wayland)) {}

AccessibilityBus::AccessibilityBus(Session session) : m_desktop(std::move(session)) {
    // Runs in the child between fork and exec. The kernel then kills the daemon when its parent
    // dies, so a test that crashes before the destructor leaves no bus behind.
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Both names stay empty until start() reaches the matching step, so a start that failed early
// disconnects only what it had opened. The connections go before the daemon they depend on.
AccessibilityBus::~AccessibilityBus() {
    if (!m_connection.isEmpty())
        QDBusConnection::disconnectFromBus(m_connection);
    // The launcher, its bus and the registry end with the session bus.
    if (!m_session.isEmpty())
        QDBusConnection::disconnectFromBus(m_session);
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(5000)) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }
}

bool AccessibilityBus::fail(const QString& message) {
    m_error = message;
    return false;
}

// The steps build on each other: configuration files, daemon, its address, the launcher's reply,
// the second connection. Each failure returns at once with its own message, and a daemon already
// running is left for the destructor to stop.
bool AccessibilityBus::start(int timeoutMs) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return fail(QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)"));
    if (!QFileInfo::exists(kLauncher))
        return fail(QStringLiteral("at-spi2-core is not installed (scripts/setup installs it)"));
    // A session bus that can start the accessibility bus's launcher, and nothing else.
    const QString folder = m_desktop.home() + QStringLiteral("/accessibility");
    const QString services = folder + QStringLiteral("/services");
    QFile service(services + QStringLiteral("/org.a11y.Bus.service"));
    QFile config(folder + QStringLiteral("/session.conf"));
    // The order matters: mkpath creates both folders, and neither file could be opened before
    // that.
    if (!QDir().mkpath(services) || !service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("could not write the bus's configuration under %1").arg(folder));
    // The daemon runs Exec when a message is sent to the name org.a11y.Bus while nobody owns it;
    // the GetAddress call below depends on this.
    service.write(QStringLiteral("[D-BUS Service]\nName=org.a11y.Bus\nExec=%1\n").arg(kLauncher).toUtf8());
    service.close();
    // With unix:tmpdir the daemon picks the socket's name itself, so the address is known only
    // once it has been printed.
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                "<auth>EXTERNAL</auth><servicedir>%2</servicedir><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder, services)
                     .toUtf8());
    // Both files have to be closed, and so written out, before the daemon starts and reads them.
    config.close();

    m_bus.setProcessEnvironment(m_desktop.environment());
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(timeoutMs))
        return fail(QStringLiteral("dbus-daemon did not start"));
    QString session;
    DesktopSession::waitUntil(
        [&] {
            // readLine is called only for a complete line, so half an address is never taken for
            // the whole.
            if (m_bus.canReadLine())
                session = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
            // An exited daemon ends the wait too, so a rejected configuration is reported
            // immediately and not after the full timeout.
            return !session.isEmpty() || m_bus.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (session.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave no address: %1")
                        .arg(QString::fromLocal8Bit(m_bus.readAllStandardError())));
    // Qt keeps connections in one table for the process and hands back the existing one for a name
    // already in use. The object's address in the name keeps two live instances apart.
    m_session = QStringLiteral("accessibility-session-%1").arg(quintptr(this));
    const QDBusConnection bus = QDBusConnection::connectToBus(session, m_session);
    // Asking for the address starts the launcher, which starts the accessibility bus.
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                 QDBus::Block, timeoutMs);
    const QString address = reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    // The type is tested as well as the text, because an error reply can carry a string argument
    // that would pass for an address.
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty())
        return fail(QStringLiteral("the accessibility bus did not start: %1").arg(reply.errorMessage()));
    m_connection = QStringLiteral("accessibility-bus-%1").arg(quintptr(this));
    if (!QDBusConnection::connectToBus(address, m_connection).isConnected())
        return fail(QStringLiteral("could not connect to the accessibility bus at %1").arg(address));
    // Qt's bridge finds the launcher on the session bus; it switches itself on only for a
    // screen reader, or when told to.
    m_desktop.setEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session);
    // The environment is changed only after the last step that can fail, so a failed start leaves
    // the session's variables as they were.
    m_desktop.setEnvironmentValue(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return true;
}

QStringList AccessibilityBus::texts() {
    QStringList out;
    // Returning false keeps the walk going over the remaining objects. A text shown by two objects
    // is listed twice, in the order of the walk.
    visit([&](const QString& service, const QString& path) {
        for (const QString& name : {QStringLiteral("Name"), QStringLiteral("Description")}) {
            const QString text = property(service, path, name);
            if (!text.isEmpty())
                out.append(text);
        }
        return false;
    });
    return out;
}

// An error and an empty property both come back as an empty string; callers can't tell them apart.
QString AccessibilityBus::property(const QString& service, const QString& path, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kAccessible << name;
    const QDBusMessage reply = QDBusConnection(m_connection).call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps the value in a D-Bus variant, which has to be unwrapped before the string can be
    // read.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

bool AccessibilityBus::visit(const std::function<bool(const QString&, const QString&)>& visitor) {
    const QDBusConnection bus(m_connection);
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList names = bus.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        // Names starting with a colon are the unique ones, one per connection. Taking well-known
        // names too would walk a program once for each name it owns. The test's own connection is
        // left out.
        if (name.startsWith(u':') && name != bus.baseService() && visitFrom(name, kRoot, 0, visitor))
            return true;
    }
    return false;
}

bool AccessibilityBus::visitFrom(const QString& service, const QString& path, int depth,
                                 const std::function<bool(const QString&, const QString&)>& visitor) {
    const QDBusConnection bus(m_connection);
    // Not an accessible object: nothing below it either.
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kAccessible << QStringLiteral("Name");
    // The reply's value is not used: reading Name only shows whether the object answers as an
    // accessible one.
    if (bus.call(get, QDBus::Block, kCallTimeoutMs).type() != QDBusMessage::ReplyMessage)
        return false;
    if (visitor(service, path))
        return true;
    // The root is depth 0, so objects at depth 12 are still visited but not asked for children.
    // The limit also ends the recursion should objects refer back to one another.
    if (depth >= kDepth)
        return false;
    const QDBusMessage children =
        bus.call(QDBusMessage::createMethodCall(service, path, kAccessible, QStringLiteral("GetChildren")),
                 QDBus::Block, kCallTimeoutMs);
    if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty())
        return false;
    // An array of (bus name, object path).
    const QDBusArgument list = children.arguments().constFirst().value<QDBusArgument>();
    QList<QPair<QString, QString>> refs;
    list.beginArray();
    while (!list.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        list.beginStructure();
        list >> childService >> childPath;
        list.endStructure();
        refs.append({childService, childPath.path()});
    }
    list.endArray();
    for (const auto& [childService, childPath] : std::as_const(refs)) {
        // A child may live under another bus name than its parent; an empty name is taken to mean
        // the parent's.
        if (visitFrom(childService.isEmpty() ? service : childService, childPath, depth + 1, visitor))
            return true;
    }
    return false;
}

QPair<QString, QString> AccessibilityBus::find(const QStringList& roles, const QString& name) {
    QPair<QString, QString> found;
    const QDBusConnection bus(m_connection);
    // A failed call gives an invalid QVariant, which reads as an empty role and so matches none of
    // the roles asked for.
    const auto ask = [&](const QString& service, const QString& path, const QString& method) {
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(service, path, kAccessible, method), QDBus::Block, kCallTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
    };
    visit([&](const QString& service, const QString& path) {
        if (!roles.contains(ask(service, path, QStringLiteral("GetRoleName")).toString()) ||
            (!name.isEmpty() && property(service, path, QStringLiteral("Name")) != name))
            return false;
        // The states, as two words of bits; a hidden field of the window is listed too.
        QList<uint> states;
        ask(service, path, QStringLiteral("GetState")).value<QDBusArgument>() >> states;
        // State 25 is in the first 32-bit word, as bit 0x02000000, so the second word is not
        // needed. An object that reports no states counts as not showing.
        if (states.isEmpty() || !(states.constFirst() & (1u << kShowing)))
            return false;
        found = {service, path};
        return true;
    });
    return found;
}

bool AccessibilityBus::setFieldText(const QString& text) {
    const auto [service, path] = find({QStringLiteral("text"), QStringLiteral("password text")});
    if (service.isEmpty())
        return fail(QStringLiteral("no text field on the screen"));
    QDBusMessage set = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.a11y.atspi.EditableText"),
                                                      QStringLiteral("SetTextContents"));
    set << text;
    const QDBusMessage reply = QDBusConnection(m_connection).call(set, QDBus::Block, kCallTimeoutMs);
    // The call can go through and still be refused with false; errorMessage() is then empty and
    // the message ends at the colon.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().constFirst().toBool())
        return fail(QStringLiteral("the text field took no text: %1").arg(reply.errorMessage()));
    return true;
}

bool AccessibilityBus::pressButton(const QString& name) {
    const auto [service, path] = find({QStringLiteral("push button")}, name);
    if (service.isEmpty())
        return fail(QStringLiteral("no button named %1 on the screen").arg(name));
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    const QDBusConnection bus(m_connection);
    // The press among the button's actions.
    int press = 0;
    // An index without an action gives an error reply and is passed over. If index 0 is named
    // SetFocus and index 1 Press, press becomes 1; if none of the four is Press, action 0 is used.
    for (int i = 0; i < 4; ++i) {
        QDBusMessage ask = QDBusMessage::createMethodCall(service, path, action, QStringLiteral("GetName"));
        ask << i;
        const QDBusMessage named = bus.call(ask, QDBus::Block, kCallTimeoutMs);
        if (named.type() == QDBusMessage::ReplyMessage && !named.arguments().isEmpty() &&
            named.arguments().constFirst().toString() == QLatin1String("Press")) {
            press = i;
            break;
        }
    }
    QDBusMessage doIt = QDBusMessage::createMethodCall(service, path, action, QStringLiteral("DoAction"));
    doIt << press;
    const QDBusMessage reply = bus.call(doIt, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().constFirst().toBool())
        return fail(QStringLiteral("the button %1 took no press: %2").arg(name, reply.errorMessage()));
    return true;
}
