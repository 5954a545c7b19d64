/*
 * Paints a busy wheel whose timer runs from show to hide: each tick moves m_step on, and
 * paintEvent works out every spoke's shade from it.
 */
#include "backup/ProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int kSpokes = 12;
} // namespace

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent*) {
    m_timer->start();
}

void ProgressWheel::hideEvent(QHideEvent*) {
    m_timer->stop();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QColor ink = palette().color(QPalette::WindowText);
    QPen pen(ink, qMax<qreal>(1.5, side / 9), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The leading spoke is darkest; those behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // Age 0 is opaque and age 11 has alpha 0.2. With m_step 2, spoke 3 has age (2 - 3 + 12) %
        // 12 = 11, the faintest.
        ink.setAlphaF(1.0 - 0.8 * age / (kSpokes - 1));
        pen.setColor(ink);
        p.setPen(pen);
        const qreal angle = 2 * M_PI * i / kSpokes;
        // Spoke 0 points up, as y grows downwards; i = 3 gives (1, 0), to the right.
        const QPointF dir(qSin(angle), -qCos(angle));
        p.drawLine(dir * side * 0.25, dir * side * 0.45);
    }
}
