#include "controls/ProgressWheel.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), mTimer(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    mTimer->setInterval(80);
    connect(mTimer, &QTimer::timeout, this, [this] {
        mStep = (mStep + 1) % kSpokes;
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
        // The spoke at mStep is the darkest; those behind it fade out.
        const int behind = (mStep - i + kSpokes) % kSpokes;
        colour.setAlphaF(1.0 - behind * 0.07);
        pen.setColor(colour);
        g.setPen(pen);
        g.save();
        g.rotate(i * 360.0 / kSpokes);
        g.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        g.restore();
    }
}

void ProgressWheel::showEvent(QShowEvent* event) {
    mTimer->start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    mTimer->stop();
    QWidget::hideEvent(event);
}
