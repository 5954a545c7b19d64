/*
 * Draws a ring of fading spokes and turns it with a timer. Each tick moves the darkest position on
 * by one, and the repaint works out all shades from that position alone. The timer runs only
 * between show and hide.
 */
#include "controls/ProgressWheel.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    g.translate(width() / 2.0, height() / 2.0);
    QColor colour = palette().color(QPalette::WindowText);
    QPen pen;
    pen.setWidthF(side / 10.0);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at m_step is the darkest; those behind it fade out.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        // With m_step 2, spoke 11 is 3 behind and gets 0.79; the faintest, 11 behind, keeps 0.23.
        colour.setAlphaF(1.0 - behind * 0.07);
        pen.setColor(colour);
        g.setPen(pen);
        g.save();
        g.rotate(i * 360.0 / kSpokes);
        // 0.45 plus half the pen's width, 0.05, ends exactly at half the side.
        g.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        g.restore();
    }
}

void ProgressWheel::showEvent(QShowEvent* event) {
    m_timer->start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}
