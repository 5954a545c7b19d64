#pragma once

#include "support/DesktopSession.h"

#include <QProcess>
#include <QString>

#include <optional>

// The desktop's real settings portal for an end-to-end session: a private session bus
// whose activation environment has the session's display and HOME, on which the
// portal (with its GTK backend) starts on demand and reports the desktop's colour
// scheme, kept by dconf. Programs the session launches afterwards use this bus.
//
//     DesktopPortal portal(desktop);
//     if (!portal.start())
//         QSKIP(qPrintable(portal.lastError()));
//     QVERIFY(portal.setColorScheme(QStringLiteral("prefer-dark")));
class DesktopPortal {
public:
    explicit DesktopPortal(DesktopSession& desktop);
    ~DesktopPortal();
    DesktopPortal(const DesktopPortal&) = delete;
    DesktopPortal& operator=(const DesktopPortal&) = delete;

    // Starts the bus and waits until the portal answers; false (see lastError) when a
    // tool is missing or the portal does not come up.
    bool start(int timeoutMs = 60000);
    // Sets org.gnome.desktop.interface color-scheme ("default", "prefer-dark",
    // "prefer-light") and waits until the portal reports it.
    bool setColorScheme(const QString& scheme, int timeoutMs = 30000);
    // The portal's colour-scheme setting (0 none, 1 dark, 2 light), asked over the bus.
    std::optional<uint> colorScheme();
    QString lastError() const { return m_error; }

private:
    bool fail(const QString& message);

    DesktopSession& m_desktop;
    QProcess m_bus;
    QString m_error;
};
