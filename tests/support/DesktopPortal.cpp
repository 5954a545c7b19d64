/*
 * Runs a private session bus on which the real desktop portal answers, so a test can switch the
 * desktop's colour scheme. start() launches the daemon, puts its address into the session's
 * environment and waits until the portal replies. setColorScheme() writes the setting with
 * gsettings and then polls colorScheme(), which asks the portal through gdbus, so success means
 * that the portal itself reports the new value.
 */
#include "support/DesktopPortal.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

DesktopPortal::DesktopPortal(DesktopSession& desktop) : m_desktop(desktop) {
    // The daemon is killed by the kernel if its parent dies first, since the destructor would not
    // run then.
    m_bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

DesktopPortal::~DesktopPortal() {
    // The portal and dconf end with their bus.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        // Termination gets five seconds before the kill, and the kill another five, so the
        // destructor blocks for ten at most.
        if (!m_bus.waitForFinished(5000)) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }
}

bool DesktopPortal::fail(const QString& message) {
    m_error = message;
    return false;
}

bool DesktopPortal::start(int timeoutMs) {
    // Looking for the tools first names the missing package's tool, where a later step would only
    // report a failed call or a timeout.
    for (const char* tool : {"dbus-daemon", "dbus-update-activation-environment", "gsettings", "gdbus"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return fail(QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool)));
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal")) ||
        !QFileInfo::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-gtk")))
        return fail(
            QStringLiteral("xdg-desktop-portal or its GTK backend is not installed (scripts/setup installs them)"));

    m_bus.setProcessEnvironment(m_desktop.environment());
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(timeoutMs))
        return fail(QStringLiteral("dbus-daemon did not start"));
    QString address;
    if (!DesktopSession::waitUntil(
            [&] {
                if (m_bus.canReadLine())
                    address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
                // The wait also succeeds when the daemon has exited, which is why the address is
                // checked again after it.
                return !address.isEmpty() || m_bus.state() == QProcess::NotRunning;
            },
            timeoutMs) ||
        address.isEmpty())
        return fail(QStringLiteral("dbus-daemon gave no address: %1")
                        .arg(QString::fromLocal8Bit(m_bus.readAllStandardError())));
    // This has to come before the tools below, which find the session bus through this variable.
    m_desktop.setEnvironmentValue(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);

    // Services the bus starts (the portal, its backend, dconf) see the session's desktop.
    if (!m_desktop.runTool(QStringLiteral("dbus-update-activation-environment"),
                           {QStringLiteral("DISPLAY"), QStringLiteral("HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                            QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                            QStringLiteral("XDG_CACHE_HOME")}))
        return fail(QStringLiteral("the bus's activation environment was not set: %1").arg(m_desktop.lastError()));
    // The first successful answer proves the whole chain works. It is asked for after the
    // activation environment is set, because a service started earlier would keep the old one.
    if (!DesktopSession::waitUntil([&] { return colorScheme().has_value(); }, timeoutMs))
        return fail(QStringLiteral("the desktop portal does not answer: %1").arg(m_desktop.lastError()));
    return true;
}

std::optional<uint> DesktopPortal::colorScheme() {
    const auto out =
        m_desktop.runTool(QStringLiteral("gdbus"),
                          {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                           QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("--object-path"),
                           QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("--method"),
                           QStringLiteral("org.freedesktop.portal.Settings.Read"),
                           QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")},
                          20000);
    if (!out)
        return std::nullopt;
    // The answer reads "(<<uint32 1>>,)".
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(*out);
    // The sample answer above captures "1" and gives 1. Output without such a number counts as no
    // answer, the same as a failed call.
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toUInt();
}

bool DesktopPortal::setColorScheme(const QString& scheme, int timeoutMs) {
    if (!m_desktop.runTool(QStringLiteral("gsettings"),
                           {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("color-scheme"), scheme}))
        return fail(QStringLiteral("gsettings failed: %1").arg(m_desktop.lastError()));
    // The portal reports a number for the name: prefer-dark is awaited as 1, prefer-light as 2,
    // and another name, such as default, as 0.
    const uint expected = scheme == QLatin1String("prefer-dark")    ? 1u
                          : scheme == QLatin1String("prefer-light") ? 2u
                                                                    : 0u;
    // An empty optional equals no number, not even 0, so a failed read just keeps the wait going
    // until the timeout.
    return DesktopSession::waitUntil([&] { return colorScheme() == expected; }, timeoutMs) ||
           fail(QStringLiteral("the portal does not report the colour scheme %1").arg(scheme));
}
