#pragma once

class QString;
class QWidget;

// Moves window so that its centre lies on the centre of over's frame, when over is
// shown; a missing or hidden over leaves the window where the window manager puts it.
void centreOver(QWidget* window, const QWidget* over);
// Shows window, raises it and gives it the focus.
void bringForward(QWidget* window);
// Whether the window system tells the program where its windows are. Wayland keeps that
// to the compositor: a window there reads as standing at 0,0 wherever the user put it, so
// a place read there is none to keep.
bool windowPositionsKnown();
// Tests: the platform whose rule windowPositionsKnown() follows in place of Qt's own; an
// empty name goes back to Qt's.
void setPlatformNameForTests(const QString& name);
