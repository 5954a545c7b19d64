#include "ui/AppearanceWatcher.h"

#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

AppearanceWatcher* AppearanceWatcher::install() {
    static QPointer<AppearanceWatcher> watcher;
    if (!watcher && QCoreApplication::instance())
        watcher = new AppearanceWatcher(QCoreApplication::instance());
    return watcher;
}

AppearanceWatcher::AppearanceWatcher(QObject* parent) : QObject(parent) {
    parent->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Signals of another process can only be connected by signature.
        bus.connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    }
}

void AppearanceWatcher::Event_AppearanceChanged() {
    QVColor::Init();
    Globale::AppRefresh = true;
    // A repaint may open or close a window, so the list is read again at every step.
    for (int i = 0; i < QApplication::topLevelWidgets().size(); ++i) {
        QWidget* window = QApplication::topLevelWidgets().at(i);
        if (!window->isVisible())
            continue;
        window->repaint();
        // Qt repaints a window's own area only, not the controls covering it: each
        // control's paint handler must run now too, to re-apply its colours.
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        QList<QPointer<QWidget>> guarded(controls.cbegin(), controls.cend());
        for (const QPointer<QWidget>& control : guarded) {
            if (control && !control->isWindow() && control->isVisible())
                control->repaint();
        }
    }
    Globale::AppRefresh = false;
}

bool AppearanceWatcher::eventFilter(QObject* watched, QEvent* event) {
    // The application object sees every event of every object; only the platform's
    // notices about the theme and the application palette matter here.
    // Installing the program's own palette sends the same notice: that is no switch.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance() &&
        !Appearance::changingPalette())
        scheduleChange();
    else if (event->type() == QEvent::ThemeChange && watched->isWindowType())
        scheduleChange();
    return QObject::eventFilter(watched, event);
}

void AppearanceWatcher::portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value) {
    if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
        return;
    bool ok = false;
    const uint scheme = value.variant().toUInt(&ok);
    Appearance::setPortalColorScheme(ok ? std::optional<uint>(scheme) : std::optional<uint>(0u));
    scheduleChange();
}

void AppearanceWatcher::scheduleChange() {
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        Event_AppearanceChanged();
        emit appearanceChanged();
    });
}
