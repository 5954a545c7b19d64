#include "controls/IconButtonBase.h"

#include "controls/TintedIcon.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QtMath>

void IconButtonBase::Event_Activate() {
    update();
}

void IconButtonBase::Event_Deactivate() {
    update();
}

bool IconButtonBase::event(QEvent* e) {
    if (e->type() == QEvent::Polish && !m_opened) {
        m_opened = true;
        Event_Open();
    } else if (TintedIcon::isScaleChange(e)) {
        Event_ScaleFactorChanged();
    }
    return QWidget::event(e);
}

void IconButtonBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Event_Paint(painter);
}

void IconButtonBase::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    } else if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        m_pressButton = Qt::NoButton; // the release will not be delivered
    }
    QWidget::changeEvent(e);
}

void IconButtonBase::enterEvent(QEnterEvent*) {
    Event_MouseEnter();
}

void IconButtonBase::leaveEvent(QEvent*) {
    Event_MouseExit();
}

void IconButtonBase::mousePressEvent(QMouseEvent* e) {
    // A second button during a press changes nothing; a press whose release never came
    // (the button was disabled or hidden meanwhile) is forgotten.
    if (m_pressButton != Qt::NoButton && (e->buttons() & m_pressButton))
        return;
    m_pressButton = e->button();
    m_lastPress = QPoint(qFloor(e->position().x()), qFloor(e->position().y()));
    Event_MouseDown(m_lastPress.x(), m_lastPress.y());
}

void IconButtonBase::mouseMoveEvent(QMouseEvent* e) {
    if (m_pressButton == Qt::NoButton)
        return;
    m_lastPress = QPoint(qFloor(e->position().x()), qFloor(e->position().y()));
    Event_MouseDrag(m_lastPress.x(), m_lastPress.y());
}

void IconButtonBase::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != m_pressButton)
        return;
    m_pressButton = Qt::NoButton;
    const QPoint at(qFloor(e->position().x()), qFloor(e->position().y()));
    // The pointer may have moved without a move event of its own (a release elsewhere
    // than the last position): treat it as a drag there first, so the pressed look
    // follows the place of the release.
    if (at != m_lastPress) {
        QPointer<IconButtonBase> alive(this);
        Event_MouseDrag(at.x(), at.y());
        if (!alive)
            return;
    }
    Event_MouseUp(at.x(), at.y());
}
