#include "ui/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>

namespace {
std::optional<bool>& darkOverride() {
    static std::optional<bool> v;
    return v;
}
std::optional<QColor>& focusOverride() {
    static std::optional<QColor> v;
    return v;
}

struct PaletteState {
    bool installed = false;
    bool changing = false;
    QPalette ours;
    QPalette desktop;
};
PaletteState& palettes() {
    static PaletteState v;
    return v;
}

void setApplicationPalette(const QPalette& palette) {
    PaletteState& state = palettes();
    const bool was = state.changing;
    state.changing = true;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(palette);
    else
        QGuiApplication::setPalette(palette);
    // QApplication hands the palette to the widgets by posted events: every widget has
    // its new palette before the windows repaint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    state.changing = was;
}

bool oursInForce() {
    return palettes().installed && QGuiApplication::palette() == palettes().ours;
}

struct PortalState {
    bool asked = false;
    std::optional<uint> scheme;
};
PortalState& portal() {
    static PortalState v;
    return v;
}

// The portal wraps its answer in one or two variants depending on the method used.
std::optional<uint> unwrapScheme(QVariant v) {
    for (int depth = 0; depth < 3; ++depth) {
        if (v.metaType() == QMetaType::fromType<QDBusVariant>()) {
            v = v.value<QDBusVariant>().variant();
            continue;
        }
        if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            QDBusVariant inner;
            v.value<QDBusArgument>() >> inner;
            v = inner.variant();
            continue;
        }
        break;
    }
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

std::optional<uint> askPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    // A portal that is installed but not running would be started by the question, and the
    // question would wait while it starts: seconds, often longer than the question waits.
    // It is started in the background instead, for the changes it announces later and for
    // the next start; until then the palette decides. Whether it runs is asked without
    // starting it.
    if (QDBusConnectionInterface* names = bus.interface(); names && !names->isServiceRegistered(service).value()) {
        if (names->activatableServiceNames().value().contains(service)) {
            QDBusMessage start = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
            start << service << 0u;
            bus.send(start);
        }
        return std::nullopt;
    }
    // Read, which every portal has; newer ones offer ReadOne beside it and keep Read.
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return unwrapScheme(reply.arguments().constFirst());
    return std::nullopt;
}
} // namespace

namespace Appearance {

bool isDark() {
    if (darkOverride())
        return *darkOverride();
    if (!QGuiApplication::instance())
        return false;
    if (const std::optional<bool> preference = portalPrefersDark())
        return *preference;
    return desktopPalette().color(QPalette::Window).lightness() < 128;
}

QPalette desktopPalette() {
    if (!QGuiApplication::instance())
        return {};
    return oursInForce() ? palettes().desktop : QGuiApplication::palette();
}

void readDesktopPalette() {
    if (!QGuiApplication::instance())
        return;
    // A palette that sets no colour lets Qt fall back to the desktop's.
    if (oursInForce()) {
        QPalette unset;
        unset.setResolveMask(0);
        setApplicationPalette(unset);
    }
    palettes().desktop = QGuiApplication::palette();
    palettes().installed = false;
}

void installPalette(const QPalette& palette) {
    if (!QGuiApplication::instance())
        return;
    if (!oursInForce())
        palettes().desktop = QGuiApplication::palette();
    setApplicationPalette(palette);
    palettes().ours = QGuiApplication::palette();
    palettes().installed = true;
}

bool changingPalette() {
    return palettes().changing;
}

void setDarkForTests(std::optional<bool> dark) {
    darkOverride() = dark;
}

QColor focusIndicatorColor() {
    if (focusOverride())
        return *focusOverride();
    if (!QGuiApplication::instance())
        return {};
    return desktopPalette().color(QPalette::Active, QPalette::Highlight);
}

void setFocusColorForTests(std::optional<QColor> color) {
    focusOverride() = color;
}

std::optional<bool> portalPrefersDark() {
    PortalState& state = portal();
    if (!state.asked) {
        state.asked = true;
        state.scheme = askPortal();
    }
    if (state.scheme == 1u)
        return true;
    if (state.scheme == 2u)
        return false;
    return std::nullopt;
}

void setPortalColorScheme(std::optional<uint> scheme) {
    portal().asked = scheme.has_value();
    portal().scheme = scheme;
}

} // namespace Appearance
