#pragma once

class QLabel;
class QRect;
class QWidget;

// A label of a fixed form: at geometry in parent, its text at the top left, in the
// inherited font at pixelSize points (0 keeps that font as it is), bold when asked.
QLabel* placedLabel(QWidget* parent, const QRect& geometry, int pixelSize, bool bold);
