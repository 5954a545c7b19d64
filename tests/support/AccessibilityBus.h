#pragma once

#include "support/DesktopSession.h"
#include "support/WaylandSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// The desktop's accessibility bus for an end-to-end session: a private session bus on
// which the real AT-SPI launcher starts it. Programs the session starts afterwards
// publish their windows on it through Qt's bridge, and texts() reads what a screen
// reader would read: the name and description of everything they show. It can also
// type into a password field and press a button through the same bridge, as an on-screen
// keyboard does: the one way in where the desktop takes no input from the test (a
// headless Wayland compositor).
//
//     AccessibilityBus a11y(desktop);
//     QVERIFY2(a11y.start(), qPrintable(a11y.lastError()));
//     ... start the program, bring up a notice ...
//     QVERIFY(a11y.texts().contains(expected));
class AccessibilityBus {
public:
    explicit AccessibilityBus(DesktopSession& desktop);
    explicit AccessibilityBus(WaylandSession& wayland);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts the buses and hands the session bus to programs launched later; false (see
    // lastError) when it can't.
    bool start(int timeoutMs = 30000);
    // Every non-empty name and description of every object of every program on the bus.
    QStringList texts();
    // Puts text into the first text field on the screen (a password field among them), as
    // if typed; false when there is none or it took nothing.
    bool setFieldText(const QString& text);
    // Presses the first button named name; false when there is none or it took nothing.
    bool pressButton(const QString& name);
    QString lastError() const { return m_error; }

private:
    // What the bus needs of the session it serves.
    struct Session {
        std::function<QString()> home;
        std::function<QProcessEnvironment()> environment;
        std::function<void(const QString&, const QString&)> setEnvironmentValue;
    };
    template <class Desktop> static Session sessionOf(Desktop& desktop) {
        return {[&desktop] { return desktop.home(); }, [&desktop] { return desktop.environment(); },
                [&desktop](const QString& name, const QString& value) { desktop.setEnvironmentValue(name, value); }};
    }
    explicit AccessibilityBus(Session session);

    bool fail(const QString& message);
    // Calls visit for every accessible object of every program on the bus, by its bus name
    // and path, until visit returns true; true when it did.
    bool visit(const std::function<bool(const QString&, const QString&)>& visitor);
    bool visitFrom(const QString& service, const QString& path, int depth,
                   const std::function<bool(const QString&, const QString&)>& visitor);
    // The first object on the screen whose role (in AT-SPI's words) is one of roles and,
    // where name is not empty, whose name is name: its bus name and path, empty when none.
    QPair<QString, QString> find(const QStringList& roles, const QString& name = {});
    QString property(const QString& service, const QString& path, const QString& name);

    Session m_desktop;
    QProcess m_bus;
    QString m_session;
    QString m_connection;
    QString m_error;
};
