#include "Appearance.h"

#include <QGuiApplication>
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
} // namespace

namespace Appearance {

bool isDark() {
    if (darkOverride())
        return *darkOverride();
    if (!QGuiApplication::instance())
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void setDarkOverride(std::optional<bool> dark) {
    darkOverride() = dark;
}

QColor focusIndicatorColor() {
    if (focusOverride())
        return *focusOverride();
    if (!QGuiApplication::instance())
        return {};
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

void setFocusColorOverride(std::optional<QColor> color) {
    focusOverride() = color;
}

} // namespace Appearance
