/*
 * Draws and runs a button with a caption, an optional tinted picture and a count badge. The mouse
 * handlers change the selected, down and over flags, and Event_Paint derives the look from the
 * first two together with the enabled state and Globale::AppActive. A release inside selects the
 * button and emits Action; leaving or releasing starts a short single-shot timer that clears down
 * and over but keeps the selection. The top shadow is not painted until Event_Open has built its
 * image. Handlers that emit a signal and go on afterwards guard against being deleted by a
 * listener.
 */
#include "controls/QVListButton.h"

#include "core/Globale.h"
#include "ui/QVColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
const QColor kGrey(127, 127, 127);
const QColor kWhite(255, 255, 255);

// The palette colour with its value (brightness, 0 to 1) lowered, hue and saturation kept.
QColor darker(const QColor& c, qreal by) {
    // The value stops at 0: 0.2 lowered by 0.25 gives black. Alpha is not carried over, so the
    // result is opaque.
    const QColor hsv = c.toHsv();
    return QColor::fromHsvF(hsv.hsvHueF(), hsv.hsvSaturationF(), std::max<qreal>(0.0, hsv.valueF() - by));
}
} // namespace

// Works out the badge from its text width, measured back from the button's right edge. A text 10
// wide on a button of 140 gives b = 26 and off = 9, so inner starts at 108, outer one pixel
// further left at 107, and the text at 117. Texts wider than 16 stretch the badge to one and a
// half times their width.
QVListButton::Badge QVListButton::badgeGeometry(qreal tagWidth, int width) {
    Badge g;
    g.b = int(std::max<qreal>(24.0, tagWidth * 1.5) + 2);
    g.off = int((g.b - tagWidth) / 2 + 1);
    // Centred on y = 21.
    g.outer = QRect(width - g.b - 7, 21 - 8, g.b + 2, 16);
    g.inner = QRect(width - g.b - 6, 21 - 7, g.b, 14);
    g.textX = width - g.b - 6 + g.off;
    return g;
}

QImage QVListButton::shadowStrip() {
    // Opacity per row, top to bottom; the top row is a dark grey edge, the rest a fading black.
    static const int alpha[8] = {59, 38, 27, 18, 11, 6, 2, 0};
    // All 16 columns are alike, so Event_Paint can stretch the strip to any button width without
    // visible change.
    QImage img(16, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        const int level = y == 0 ? 46 : 0;
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line, line + 16, qRgba(level, level, level, alpha[y]));
    }
    return img;
}

QVListButton::QVListButton(const QVPicture* picture, QWidget* parent) : IconButtonBase(parent) {
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    resize(140, 60);
    m_icon.setPicture(picture);
    // A child of the button, so it is deleted along with it.
    m_timerExit = new QTimer(this);
    m_timerExit->setSingleShot(true);
    m_timerExit->setInterval(50);
    connect(m_timerExit, &QTimer::timeout, this, &QVListButton::TimerExit_Action);
    // Armed from the start, like every timer the button restarts later.
    m_timerExit->start();
}

void QVListButton::setCaption(const QString& text) {
    m_caption = text;
    update();
}

void QVListButton::setSelected(bool on) {
    m_selected = on;
    update();
}

void QVListButton::setDown(bool on) {
    m_down = on;
    update();
}

void QVListButton::setOver(bool on) {
    m_over = on;
    update();
}

void QVListButton::setShadowOnTop(bool on) {
    m_shadowOnTop = on;
    update();
}

void QVListButton::setTag(const QString& count) {
    m_tag = count;
    update();
}

void QVListButton::Reset() {
    m_selected = false;
    m_over = false;
    update();
}

// Selects from code, without the Action signal that a click sends.
void QVListButton::Set() {
    m_selected = true;
    m_over = false;
    update();
}

void QVListButton::refreshMask() {
    m_icon.refreshMask(devicePixelRatioF());
}

// The border counts as outside on every side: for a width of 140, x must be from 1 to 139.
bool QVListButton::inside(int x, int y) const {
    return x > 0 && x < width() && y > 0 && y < height();
}

bool QVListButton::active() const {
    return isEnabled() && Globale::AppActive;
}

void QVListButton::restartTimerExit() {
    // Starting a running timer begins its 50 ms anew, so repeated calls put the clearing off.
    m_timerExit->start();
}

void QVListButton::Event_Open() {
    m_icShaTop = shadowStrip();
    // A listener of Open may delete the button, so the mask is refreshed only if it still exists.
    QPointer<QVListButton> alive(this);
    emit Open();
    if (alive)
        refreshMask();
}

void QVListButton::Event_Paint(QPainter& painter) {
    const int W = width();
    const int H = height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QColor c;
    if (active()) {
        if (m_selected || m_down) {
            painter.fillRect(QRect(0, 0, W, H), QVColor::iconOver);
            c = kWhite;
        } else {
            c = QVColor::icon;
        }
    } else {
        // Down does not count while the button is not active.
        if (m_selected)
            painter.fillRect(QRect(0, 0, W, H), QVColor::rowDisabled);
        c = kGrey;
    }

    QFont font = this->font();
    painter.setPen((m_selected || m_down) ? QVColor::textSelected : QVColor::textPlain);
    QString caption = m_caption;
    if (m_icon.hasPicture()) {
        m_icon.drawTinted(painter, QPoint(10, 5), c);
        font.setPixelSize(11);
    } else {
        font.setPixelSize(13);
    }
    const QFontMetricsF metrics(font);
    // The cap keeps a long caption from starting left of the button: at W = 140 the width counts
    // as at most 135 and the text starts at 2.5. The full caption is measured, before any
    // shortening.
    const qreal w = std::min<qreal>(metrics.horizontalAdvance(caption), W - 5);
    // Only a caption without a picture is shortened, once it is wider than W - 10.
    if (!m_icon.hasPicture() && metrics.horizontalAdvance(caption) > W - 10)
        caption = metrics.elidedText(caption, Qt::ElideRight, W - 10);
    painter.setFont(font);
    painter.drawText(QPointF((W - int(w)) / 2.0, H - 10), caption);

    paintBadge(painter, font);

    // Smoothing is off so that the bottom line fills exactly one row of pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, H - 1, W, 1), QColor(92, 92, 92));
    if (m_shadowOnTop && !m_icShaTop.isNull())
        painter.drawImage(QRectF(0, 0, W, 8), m_icShaTop, QRectF(0, 0, 16, 8));
}

void QVListButton::paintBadge(QPainter& painter, const QFont& textFont) {
    bool isNumber = false;
    const double count = m_tag.toDouble(&isNumber);
    // Text that is no number, zero and negative counts show no badge. The negated comparison also
    // turns away a value that is not a number, for which count > 0 is false.
    if (!isNumber || !(count > 0))
        return;
    QFont font = textFont;
    font.setBold(true);
    const qreal tw = QFontMetricsF(font).horizontalAdvance(m_tag);
    const Badge g = badgeGeometry(tw, width());
    // Corner width 14 and height 16 are arc diameters.
    const qreal rx = 7, ry = 8;

    QColor text;
    if (!m_selected) {
        painter.setPen(QPen(kGrey, 1));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half a pixel, so the one pixel wide pen runs along pixel centres and the
        // outline stays sharp.
        painter.drawRoundedRect(QRectF(g.outer).adjusted(0.5, 0.5, -0.5, -0.5), rx, ry);
        text = kGrey;
    } else if (Globale::AppActive) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(darker(QVColor::iconOver, 0.25));
        painter.drawRoundedRect(QRectF(g.outer), rx, ry);
        // The inner shape is one pixel smaller on each side, so the darker one beneath remains as
        // a rim.
        painter.setBrush(darker(QVColor::iconOver, 0.1));
        painter.drawRoundedRect(QRectF(g.inner), rx, ry);
        text = kWhite;
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(168, 168, 168));
        painter.drawRoundedRect(QRectF(g.inner), rx, ry);
        text = QColor(64, 64, 64);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(text);
    painter.setFont(font);
    painter.drawText(QPointF(g.textX, 25), m_tag);
}

void QVListButton::Event_MouseEnter() {
    // A disabled button does not take the hover state, but the signal is still sent.
    if (isEnabled())
        m_over = true;
    QPointer<QVListButton> alive(this);
    emit MouseEnter();
    if (alive)
        update();
}

void QVListButton::Event_MouseExit() {
    QPointer<QVListButton> alive(this);
    emit MouseExit();
    // The flags are cleared by the timer and not here, so the pressed look lasts a moment longer.
    if (alive)
        restartTimerExit();
}

void QVListButton::Event_MouseDown(int, int) {
    if (isEnabled()) {
        m_down = true;
        m_over = true;
    }
    update();
}

void QVListButton::Event_MouseDrag(int x, int y) {
    if (!isEnabled())
        return;
    const bool in = inside(x, y);
    // Dragging back in presses the button again. While it is still down, each move outside
    // restarts the timer, so it comes up 50 ms after the last of them.
    if (in && !m_down) {
        m_down = true;
        m_over = true;
        update();
    } else if (!in && m_down) {
        restartTimerExit();
    }
}

void QVListButton::Event_MouseUp(int x, int y) {
    if (inside(x, y)) {
        // Set before Action, so listeners find the button already selected.
        m_selected = true;
        QPointer<QVListButton> alive(this);
        emit Action();
        if (!alive)
            return;
    }
    restartTimerExit();
}

void QVListButton::TimerExit_Action() {
    m_down = false;
    m_over = false;
    update();
}

void QVListButton::Event_ScaleFactorChanged() {
    // The mask is made for one device pixel ratio and has to be rebuilt when that changes.
    refreshMask();
    update();
}
