#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

// What the login and first-run windows share of their look.
namespace LoginLook {

// Height of the top band by which both windows are dragged.
inline constexpr int kTopBand = 54;

// The application font at a pixel size; 13 is the size of ordinary texts.
QFont font(int pixelSize = 13, bool bold = false);
// A label with the program's text colour.
QLabel* label(const QString& text, QWidget* parent, int pixelSize = 13, bool bold = false);
// The top band and the background below it.
void paintBackground(QPainter& g, const QWidget& window);
// Gives the window's labels and check boxes the palette's text colour.
void applyTextColor(QWidget& window);

} // namespace LoginLook
