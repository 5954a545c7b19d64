/*
 * Turns the pointer events of one icon button into state changes, signals and redraws. Painting
 * derives the icon's colour afresh from the selection type, the enabled and active state, and the
 * selected and hover flags, so a change of state needs no more than an update. Handlers run in the
 * middle of these methods and may delete the button, so a QPointer is tested after a signal before
 * members are used again. The tinted mask is rebuilt when the button opens, when it gets a new
 * picture and when the scale factor changes.
 */
#include "controls/QVMenuButton.h"

#include "core/Globale.h"
#include "ui/QVColor.h"

#include <QPainter>
#include <QPointer>

QVMenuButton::QVMenuButton(const QVPicture* picture, QWidget* parent) : IconButtonBase(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    resize(54, 58);
    m_icon.setPicture(picture);
}

void QVMenuButton::setSelected(bool on) {
    m_selected = on;
    QPointer<QVMenuButton> alive(this);
    emit SelectChanged();
    if (alive)
        update();
}

void QVMenuButton::setSaveDot(bool on) {
    m_saveDot = on;
    update();
}

void QVMenuButton::setSelectionType(int type) {
    m_selectionType = type;
    update();
}

void QVMenuButton::setActiveColor(const QColor& c) {
    m_activeColor = c;
    update();
}

void QVMenuButton::setUseActiveColor(bool on) {
    m_useActiveColor = on;
    update();
}

void QVMenuButton::setIsActive(bool on) {
    m_isActive = on;
    update();
}

void QVMenuButton::Reset() {
    SelectClearingOver(false);
}

void QVMenuButton::Set() {
    SelectClearingOver(true);
}

void QVMenuButton::SelectClearingOver(bool on) {
    QPointer<QVMenuButton> alive(this);
    setSelected(on);
    // A handler of SelectChanged may have closed the window and deleted the button.
    if (!alive)
        return;
    m_over = false;
    update();
}

void QVMenuButton::NewBackground(const QVPicture* picture) {
    if (picture) {
        m_icon.setPicture(picture);
        // The mask belongs to the picture, so it is rebuilt before the redraw below uses it.
        refreshMask();
    }
    update();
}

void QVMenuButton::refreshMask() {
    m_icon.refreshMask(devicePixelRatioF());
}

bool QVMenuButton::inside(int x, int y) const {
    // The edges at 0 count as outside: in a 54 x 58 button, x runs from 1 to 53 and y from 1 to
    // 57.
    return x > 0 && x < width() && y > 0 && y < height();
}

bool QVMenuButton::active() const {
    return isEnabled() && (Globale::AppActive || m_isActive);
}

QColor QVMenuButton::highlightColor() const {
    return m_useActiveColor ? m_activeColor : QVColor::iconOver;
}

void QVMenuButton::Event_Open() {
    QPointer<QVMenuButton> alive(this);
    emit Open();
    if (alive)
        refreshMask();
}

void QVMenuButton::Event_Paint(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    QColor c;
    // The order of the tests decides: types 3 and above keep the normal colour even when disabled,
    // and an inactive button looks disabled even when selected.
    if (m_selectionType >= 3) {
        c = QVColor::icon;
    } else if (!active()) {
        c = QVColor::iconDisabled;
    } else if (m_selected || m_over) {
        c = highlightColor();
        if (m_selectionType == 2) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawEllipse(QRectF(0, 0, width(), height()));
            c = QColor(255, 255, 255);
        }
    } else {
        c = QVColor::icon;
    }

    const QSize pic = m_icon.pointSize();
    // The cast drops the half point: an icon 31 wide in a button 54 wide starts at 11, not 11.5.
    m_icon.drawTinted(painter, QPoint(int((width() - pic.width()) / 2.0), int((height() - pic.height()) / 2.0)), c);

    if (m_saveDot) {
        const bool on = active();
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? QColor(202, 16, 8) : QColor(166, 166, 166));
        painter.drawEllipse(QRectF(width() - 10, height() - 10, 10, 10));
        // One point right and down, so the outer colour stays as a rim on the upper left.
        painter.setBrush(on ? QColor(255, 16, 8) : QColor(192, 192, 192));
        painter.drawEllipse(QRectF(width() - 9, height() - 9, 9, 9));
    }
}

void QVMenuButton::Event_MouseEnter() {
    // A disabled button gets no highlight but still raises MouseEnter.
    if (isEnabled())
        m_over = true;
    QPointer<QVMenuButton> alive(this);
    emit MouseEnter();
    if (alive)
        update();
}

void QVMenuButton::Event_MouseExit() {
    m_over = false;
    QPointer<QVMenuButton> alive(this);
    emit MouseExit();
    if (alive)
        update();
}

void QVMenuButton::Event_MouseDown(int, int) {
    QPointer<QVMenuButton> alive(this);
    // Other types leave the selection alone on a press and just raise MouseDown.
    if (isEnabled() && m_selectionType == 0) {
        setSelected(true);
        if (!alive)
            return;
        m_over = true;
    }
    emit MouseDown();
    if (alive)
        update();
}

void QVMenuButton::Event_MouseDrag(int x, int y) {
    if (!isEnabled() || m_selectionType != 0)
        return;
    QPointer<QVMenuButton> alive(this);
    const bool in = inside(x, y);
    // Acting only when the pointer crosses the edge raises SelectChanged once per crossing instead
    // of once per move.
    if (in && !m_selected) {
        setSelected(true);
        if (!alive)
            return;
        m_over = true;
        update();
    } else if (!in && m_selected) {
        setSelected(false);
        if (!alive)
            return;
        m_over = false;
        update();
    }
}

void QVMenuButton::Event_MouseUp(int x, int y) {
    QPointer<QVMenuButton> alive(this);
    if (inside(x, y)) {
        // Holders get SelectChanged from this call, then Action, then SelectChanged again, and
        // read Selected as false in Action unless a handler set it again. A release outside raises
        // nothing and only drops the highlight.
        setSelected(false);
        if (!alive)
            return;
        emit Action();
        if (!alive)
            return;
        emit SelectChanged();
        if (!alive)
            return;
    }
    m_over = false;
    update();
}

void QVMenuButton::Event_ScaleFactorChanged() {
    refreshMask();
    update();
}
