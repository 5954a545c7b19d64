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

const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
constexpr int kCallTimeoutMs = 5000;
// Deeper than any window of the program nests its controls.
constexpr int kDepth = 12;

} // namespace

AccessibilityBus::AccessibilityBus(DesktopSession& desktop) : m_desktop(desktop) {
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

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
    if (!QDir().mkpath(services) || !service.open(QIODevice::WriteOnly) || !config.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("could not write the bus's configuration under %1").arg(folder));
    service.write(QStringLiteral("[D-BUS Service]\nName=org.a11y.Bus\nExec=%1\n").arg(kLauncher).toUtf8());
    service.close();
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                "<auth>EXTERNAL</auth><servicedir>%2</servicedir><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>\n")
                     .arg(folder, services)
                     .toUtf8());
    config.close();

    m_bus.setProcessEnvironment(m_desktop.environment());
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(timeoutMs))
        return fail(QStringLiteral("dbus-daemon did not start"));
    QString session;
    DesktopSession::waitUntil(
        [&] {
            if (m_bus.canReadLine())
                session = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
            return !session.isEmpty() || m_bus.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (session.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave no address: %1")
                        .arg(QString::fromLocal8Bit(m_bus.readAllStandardError())));
    m_session = QStringLiteral("accessibility-session-%1").arg(quintptr(this));
    const QDBusConnection bus = QDBusConnection::connectToBus(session, m_session);
    // Asking for the address starts the launcher, which starts the accessibility bus.
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                 QDBus::Block, timeoutMs);
    const QString address = reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    if (reply.type() != QDBusMessage::ReplyMessage || address.isEmpty())
        return fail(QStringLiteral("the accessibility bus did not start: %1").arg(reply.errorMessage()));
    m_connection = QStringLiteral("accessibility-bus-%1").arg(quintptr(this));
    if (!QDBusConnection::connectToBus(address, m_connection).isConnected())
        return fail(QStringLiteral("could not connect to the accessibility bus at %1").arg(address));
    // Qt's bridge finds the launcher on the session bus; it switches itself on only for a
    // screen reader, or when told to.
    m_desktop.setEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session);
    m_desktop.setEnvironmentValue(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return true;
}

QStringList AccessibilityBus::texts() {
    QStringList out;
    const QDBusConnection bus(m_connection);
    if (!bus.isConnected() || !bus.interface())
        return out;
    const QStringList names = bus.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        if (name.startsWith(u':') && name != bus.baseService())
            collect(name, kRoot, 0, out);
    }
    return out;
}

void AccessibilityBus::collect(const QString& service, const QString& path, int depth, QStringList& out) {
    const QDBusConnection bus(m_connection);
    for (const QString& property : {QStringLiteral("Name"), QStringLiteral("Description")}) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << kAccessible << property;
        const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return; // not an accessible object: nothing below it either
        const QString text = reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
        if (!text.isEmpty())
            out.append(text);
    }
    if (depth >= kDepth)
        return;
    const QDBusMessage children =
        bus.call(QDBusMessage::createMethodCall(service, path, kAccessible, QStringLiteral("GetChildren")),
                 QDBus::Block, kCallTimeoutMs);
    if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty())
        return;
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
    for (const auto& [childService, childPath] : std::as_const(refs))
        collect(childService.isEmpty() ? service : childService, childPath, depth + 1, out);
}
