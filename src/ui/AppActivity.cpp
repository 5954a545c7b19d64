#include "AppActivity.h"

#include "core/Globale.h"

#include <QGuiApplication>

namespace {
std::optional<bool>& activeOverride() {
    static std::optional<bool> v;
    return v;
}

void follow(Qt::ApplicationState state) {
    Globale::AppActive = activeOverride() ? *activeOverride() : state == Qt::ApplicationActive;
}
} // namespace

namespace AppActivity {

void install() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, &follow);
    }
    follow(QGuiApplication::applicationState());
}

void setActiveOverride(std::optional<bool> active) {
    activeOverride() = active;
    if (active)
        Globale::AppActive = *active;
    else if (QGuiApplication::instance())
        follow(QGuiApplication::applicationState());
}

} // namespace AppActivity
