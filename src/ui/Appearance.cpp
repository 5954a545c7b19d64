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
    if (bus.interface() && !bus.interface()->isServiceRegistered(service).value() &&
        !bus.interface()->activatableServiceNames().value().contains(service))
        return std::nullopt;
    // Newer portals offer ReadOne; older ones only the deprecated Read.
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("org.freedesktop.portal.Settings"),
                                                           QString::fromLatin1(method));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return unwrapScheme(reply.arguments().constFirst());
    }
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
