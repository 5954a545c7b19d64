#include "ui/FocusRingStyle.h"

#include "ui/QVColor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

constexpr qreal kRingWidth = 2.0;

void drawRing(QPainter* painter, const QRect& rect) {
    FocusRingStyle::DrawRing(*painter, rect);
}

// Buttons, check boxes and pop-up menus show the ring once the focus came by keyboard;
// a text field shows it whenever it has the focus.
bool keyboardFocus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

} // namespace

// Over Fusion, which draws every standard control from the application palette that
// QVColor::Init fills for the appearance in force; desktop styles may draw fields and
// menus their own way.
FocusRingStyle::FocusRingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void FocusRingStyle::DrawRing(QPainter& painter, const QRect& rect) {
    QColor colour = QVColor::focusRing;
    colour.setAlpha(255);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, kRingWidth));
    const qreal inset = kRingWidth / 2;
    painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), 3, 3);
    painter.restore();
}

void FocusRingStyle::Install() {
    QApplication::setStyle(new FocusRingStyle);
}

void FocusRingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && keyboardFocus(option))
        drawRing(painter, option->rect);
    // A text area, like a text field, shows it in its frame whenever it has the focus; its
    // frame is repainted as the focus comes and goes.
    if (element == CE_ShapedFrame && widget && widget->hasFocus() && qobject_cast<const QAbstractScrollArea*>(widget))
        drawRing(painter, option->rect);
}

void FocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    if (element == PE_FrameFocusRect) {
        // The platform's own focus rectangle (around a check box's text, say) is faint.
        if (option->state & State_KeyboardFocusChange)
            drawRing(painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A field without a frame (the search field's) draws its own.
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element == PE_PanelLineEdit && frame && frame->lineWidth > 0 && (option->state & State_HasFocus))
        drawRing(painter, option->rect);
}

void FocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                        const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ComboBox && keyboardFocus(option))
        drawRing(painter, option->rect);
}
