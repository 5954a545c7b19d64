#pragma once

#include <QProxyStyle>

// The application's style: Fusion, with a clear ring in the focus colour
// (QVColor::focusRing) around the push button, check box, pop-up menu or text field
// that has the keyboard focus, so Tab always shows where it went.
class FocusRingStyle : public QProxyStyle {
    Q_OBJECT
public:
    FocusRingStyle();

    // Makes it the application's style.
    static void Install();
    // The ring itself, just inside rect; for controls that paint themselves.
    static void DrawRing(QPainter& painter, const QRect& rect);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
