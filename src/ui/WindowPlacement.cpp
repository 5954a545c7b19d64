/*
 * Places and raises windows, and judges from the platform's name, which tests may replace, whether
 * window positions can be read.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QString>
#include <QWidget>

namespace {

// Built on first use and shared by the setter and windowPositionsKnown().
QString& platformNameForTests() {
    static QString name;
    return name;
}

} // namespace

void centreOver(QWidget* window, const QWidget* over) {
    if (!over || !over->isVisible())
        return;
    // A 401 by 301 window over a frame centred at 500,400 moves to 300,250.
    QRect frame(QPoint(), window->size());
    frame.moveCenter(over->frameGeometry().center());
    window->move(frame.topLeft());
}

void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

bool windowPositionsKnown() {
    const QString& forTests = platformNameForTests();
    const QString platform = forTests.isEmpty() ? QGuiApplication::platformName() : forTests;
    // Qt's Wayland plugins are "wayland", "wayland-egl" and others of that stem.
    return !platform.startsWith(QLatin1String("wayland"));
}

void setPlatformNameForTests(const QString& name) {
    platformNameForTests() = name;
}
