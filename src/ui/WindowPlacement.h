#pragma once

class QWidget;

// Moves window so that its centre lies on the centre of over's frame, when over is
// shown; a missing or hidden over leaves the window where the window manager puts it.
void centreOver(QWidget* window, const QWidget* over);
// Shows window, raises it and gives it the focus.
void bringForward(QWidget* window);
