#pragma once

#include <QObject>

class QDBusVariant;

// Notices when the desktop switches between light and dark (the platform's theme and
// palette change events, and the desktop portal's colour-scheme setting) and then
// refills the palette and repaints every open window.
class AppearanceWatcher : public QObject {
    Q_OBJECT
public:
    // Starts watching the running application; later calls return the same watcher.
    static AppearanceWatcher* install();

    // The palette for the new appearance, then every open window repainted at once
    // with Globale::AppRefresh true, so that paint handlers can re-apply their colours.
    static void Event_AppearanceChanged();

signals:
    // After Event_AppearanceChanged has run for a change the watcher noticed.
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    explicit AppearanceWatcher(QObject* parent);
    // A switch arrives as several events (one per window, then the palette): run the
    // steps once, after the platform has delivered them all.
    void scheduleChange();

    bool m_pending = false;
};
