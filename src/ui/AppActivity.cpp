/*
 * Passes activation on to the controls inside windows from two sources: a change of the
 * application's state, which follow first stores in Globale::AppActive, and a window's own
 * ActivationChange, caught by a filter on the application. Both end in tellControls. install does
 * nothing until a QApplication exists.
 */
#include "ui/AppActivity.h"

#include "core/Globale.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {
std::optional<bool>& activeOverride() {
    static std::optional<bool> v;
    return v;
}

// Sends ActivationChange to every control of window, including hidden ones, but not
// to the windows it owns (dialogs, menus): they have an activation of their own.
void tellControls(QWidget* window) {
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    // A control's handler may delete other controls; their guarded pointers then turn null.
    QList<QPointer<QWidget>> guarded(controls.cbegin(), controls.cend());
    for (const QPointer<QWidget>& control : guarded) {
        // findChildren also reaches into owned dialogs, whose controls report another window().
        if (!control || control->isWindow() || control->window() != window)
            continue;
        QEvent change(QEvent::ActivationChange);
        QCoreApplication::sendEvent(control, &change);
    }
}

void follow(Qt::ApplicationState state) {
    const bool before = Globale::AppActive;
    // A forced false counts as well: with the application active, the flag still becomes false.
    Globale::AppActive = activeOverride() ? *activeOverride() : state == Qt::ApplicationActive;
    if (Globale::AppActive == before)
        return;
    // The buttons' and labels' looks follow the application's activity too.
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    QList<QPointer<QWidget>> guarded(windows.cbegin(), windows.cend());
    for (const QPointer<QWidget>& window : guarded) {
        if (window)
            tellControls(window);
    }
}

class ActivationRelay : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // The events tellControls sends pass through here too, but never go to a window, so
            // nothing recurses.
            if (widget->isWindow())
                tellControls(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

namespace AppActivity {

void install() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, &follow);
        app->installEventFilter(new ActivationRelay(app));
    }
    // The signal reports only later changes, so the present state is taken here.
    follow(QGuiApplication::applicationState());
}

void setActiveForTests(std::optional<bool> active) {
    activeOverride() = active;
    // Forcing sets the flag without sending events; handing it back goes through follow, which
    // sends them if the flag changes.
    if (active)
        Globale::AppActive = *active;
    else if (QGuiApplication::instance())
        follow(QGuiApplication::applicationState());
}

} // namespace AppActivity
