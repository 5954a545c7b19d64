/*
 * Paints one picture centred in the widget, either in its own colours or as a tinted shape. The
 * icon's mask belongs to one device pixel ratio, so a new picture and a scale change both rebuild
 * it before the repaint. The choice between plain and tinted is made at each paint, so no state
 * has to follow a change of appearance.
 */
#include "controls/QVCanvas.h"

#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QEvent>
#include <QPainter>

QVCanvas::QVCanvas(const QVPicture* picture, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(64, 64);
    m_icon.setPicture(picture);
    refreshMask();
}

void QVCanvas::refreshMask() {
    m_icon.refreshMask(devicePixelRatioF());
}

void QVCanvas::NewBackground(const QVPicture* picture) {
    if (picture) {
        m_icon.setPicture(picture);
        refreshMask();
    }
    update();
}

void QVCanvas::setActiveColor(const QColor& c) {
    m_activeColor = c;
    update();
}

void QVCanvas::setUseActiveColor(bool on) {
    m_useActiveColor = on;
    update();
}

void QVCanvas::Event_Paint(QPainter& painter) {
    if (!m_icon.hasPicture())
        return;
    // Measured in the same units as width(): a picture 32 wide in a canvas of 64 starts at 16, one
    // 100 wide at -18.
    const QSize pic = m_icon.pointSize();
    // Centred; a picture larger than the canvas starts at a negative offset.
    const QPoint at(int((width() - pic.width()) / 2.0), int((height() - pic.height()) / 2.0));
    if (Appearance::isDark() || m_useActiveColor) {
        // The active colour wins in both appearances; the icon colour serves only when the dark
        // appearance alone asks for tinting.
        const QColor c = m_useActiveColor ? m_activeColor : QVColor::icon;
        // Twice over itself, so the half-transparent edges of the icon come out denser.
        m_icon.drawTinted(painter, at, c);
        m_icon.drawTinted(painter, at, c);
    } else {
        m_icon.drawPlain(painter, at);
    }
}

void QVCanvas::Event_ScaleFactorChanged() {
    refreshMask();
    update();
}

void QVCanvas::Event_Activate() {
    update();
}

void QVCanvas::Event_Deactivate() {
    update();
}

bool QVCanvas::event(QEvent* e) {
    if (TintedIcon::isScaleChange(e))
        Event_ScaleFactorChanged();
    return QWidget::event(e);
}

void QVCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Event_Paint(painter);
}

void QVCanvas::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    }
    QWidget::changeEvent(e);
}
