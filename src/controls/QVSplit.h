#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

// The divider between two panes of a window. The user drags it along its moving axis
// (sideways when it is taller than wide) within the bounds that its window sets; the
// window lays its panes out again at every Moved and at Finisch.
class QVSplit : public QWidget {
    Q_OBJECT

public:
    explicit QVSplit(QWidget* parent = nullptr);
    ~QVSplit() override;

    // Lowest and highest Left (vertical divider) or Top (horizontal one) it may take.
    int PosMin() const { return m_posMin; }
    void setPosMin(int v) { m_posMin = v; }
    int PosMax() const { return m_posMax; }
    void setPosMax(int v) { m_posMax = v; }
    // Decided when the divider opens (first shown): vertical when narrower than high.
    bool isVertical() const { return m_isVertical; }
    void setVertical(bool on) { m_isVertical = on; }

    // The fill in force: the light one, or the dark one in dark appearance (asked at
    // each paint, so the divider follows a change of appearance with its next repaint).
    QColor FillColor() const;
    void setFillColor(const QColor& c);
    void setDarkFillColor(const QColor& c);

signals:
    // At the end of every drag step, whether or not the divider moved.
    void Moved();
    // When the button is released after a press on the divider.
    void Finisch();
    // Once, when the divider opens, after its orientation is set.
    void Open();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Screen position of the origin of the coordinates that Left and Top are in: the
    // window that holds the divider.
    virtual QPoint SubFrameOrigin() const;

private:
    void Event_MouseDrag(const QPointF& globalPointer);
    void Event_MouseDown(const QPointF& globalPointer);
    void Event_MouseUp();
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_Open();
    // The pointer along the moving axis, in the holding window's coordinates.
    int SubPointer(const QPointF& globalPointer) const;
    int SubPosition() const;
    void SubSetPosition(int v);
    void SubResizeCursor();
    void SubArrowCursor();

    int m_posMin = 0;
    int m_posMax = 0;
    bool m_isVertical = false;
    // Pointer position of the press or of the last followed step; 0: no drag.
    int m_pos = 0;
    // Held at a bound until the pointer comes back between the bounds.
    bool m_sts = false;
    bool m_opened = false;
    bool m_cursorSet = false;
    QColor m_fill = QColor(0xCC, 0xCC, 0xCC);
    // Darker than the panes beside it, as the light fill is in light appearance.
    QColor m_darkFill = QColor(0x1C, 0x1C, 0x1C);
};
