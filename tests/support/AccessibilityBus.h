#pragma once

#include "support/DesktopSession.h"

#include <QProcess>
#include <QString>
#include <QStringList>

// The desktop's accessibility bus for an end-to-end session: a private session bus on
// which the real AT-SPI launcher starts it. Programs the session starts afterwards
// publish their windows on it through Qt's bridge, and texts() reads what a screen
// reader would read: the name and description of everything they show.
//
//     AccessibilityBus a11y(desktop);
//     QVERIFY2(a11y.start(), qPrintable(a11y.lastError()));
//     ... start the program, bring up a notice ...
//     QVERIFY(a11y.texts().contains(expected));
class AccessibilityBus {
public:
    explicit AccessibilityBus(DesktopSession& desktop);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts the buses and hands the session bus to programs launched later; false (see
    // lastError) when it can't.
    bool start(int timeoutMs = 30000);
    // Every non-empty name and description of every object of every program on the bus.
    QStringList texts();
    QString lastError() const { return m_error; }

private:
    bool fail(const QString& message);
    void collect(const QString& service, const QString& path, int depth, QStringList& out);

    DesktopSession& m_desktop;
    QProcess m_bus;
    QString m_session;
    QString m_connection;
    QString m_error;
};
