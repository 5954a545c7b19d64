/*
 * Paints a vertical gradient one row at a time and lets mouse events pass to whatever lies
 * beneath.
 */
#include "controls/QVMenuSplitter.h"

#include <QEvent>
#include <QPainter>

QVMenuSplitter::QVMenuSplitter(QWidget* parent) : QWidget(parent) {
    resize(1, 32);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int QVMenuSplitter::RowGrey(int row) {
    // The formula would give 193 here. Row 31, the last at the default height, gets 193 - 62 =
    // 131.
    if (row <= 0)
        return 192;
    // Rows past the 96th would go below black; they stay black.
    return std::max(0, 193 - 2 * row);
}

void QVMenuSplitter::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const int w = width();
    for (int i = 0; i < height(); ++i) {
        const int grey = RowGrey(i);
        g.fillRect(QRect(0, i, w, 1), QColor(grey, grey, grey));
    }
}

void QVMenuSplitter::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}
