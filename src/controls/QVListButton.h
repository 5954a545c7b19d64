#pragma once

#include "controls/IconButtonBase.h"
#include "controls/TintedIcon.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QTimer;
class QVPicture;

// The kind filter button of the main window's left column: a tinted icon at the top
// left, a caption under it and a rounded badge with a count at the right. The selected
// button (the active filter) is filled with the palette's iconOver and shows its icon in
// white. A press gives the filled look at once; a release inside selects the button and
// raises Action. The pressed look ends through TimerExit, 50 ms after the release or
// after the pointer left, so a quick click still shows it.
class QVListButton : public IconButtonBase {
    Q_OBJECT

public:
    // Where the count badge goes for a count text tagWidth points wide in a button
    // width points wide.
    struct Badge {
        int b = 0;     // width of the inner rectangle
        int off = 0;   // left margin of the count inside it
        QRect outer;   // rim (or outline)
        QRect inner;   // fill
        int textX = 0; // left edge of the count; its baseline is at 25
    };
    static Badge badgeGeometry(qreal tagWidth, int width);
    // The strip along the top edge of the first button: 16 x 8 pixels, one shade per row.
    static QImage shadowStrip();

    explicit QVListButton(const QVPicture* picture = nullptr, QWidget* parent = nullptr);
    explicit QVListButton(QWidget* parent) : QVListButton(nullptr, parent) {}

    QString Caption() const { return m_caption; }
    void setCaption(const QString& text);
    // This button is the active filter. Only a release inside, Set and Reset change it
    // by themselves; the button never deselects itself.
    bool Selected() const { return m_selected; }
    void setSelected(bool on);
    // The pressed look.
    bool Down() const { return m_down; }
    void setDown(bool on);
    bool Over() const { return m_over; }
    void setOver(bool on);
    bool ShadowOnTop() const { return m_shadowOnTop; }
    void setShadowOnTop(bool on);
    // The count shown in the badge; a text that is not a number above 0 shows none.
    QString Tag() const { return m_tag; }
    void setTag(const QString& count);
    // Kept for the holder; the looks take their colours from the palette.
    QColor selColor() const { return m_selColor; }
    void setSelColor(const QColor& c) { m_selColor = c; }
    QColor overColor() const { return m_overColor; }
    void setOverColor(const QColor& c) { m_overColor = c; }

    // Selected := false, Over := false, redraw; Down is left to the timer.
    void Reset();
    // Selected := true, Over := false, redraw; Down is left to the timer.
    void Set();

    const TintedIcon& icon() const { return m_icon; }
    const QTimer* TimerExit() const { return m_timerExit; }
    QSize sizeHint() const override { return {140, 60}; }

signals:
    // A release inside the button, after Selected has been set.
    void Action();
    // Once, when the button is first polished for showing or drawing; before the mask is built.
    void Open();
    void MouseEnter();
    void MouseExit();

protected:
    void Event_Open() override;
    void Event_Paint(QPainter& painter) override;
    void Event_MouseEnter() override;
    void Event_MouseExit() override;
    void Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void Event_ScaleFactorChanged() override;
    void TimerExit_Action();
    void refreshMask();

private:
    bool inside(int x, int y) const;
    // Enabled and the application in front.
    bool active() const;
    void restartTimerExit();
    void paintBadge(QPainter& painter, const QFont& textFont);

    TintedIcon m_icon;
    bool m_over = false;
    bool m_selected = false;
    QColor m_selColor = QColor(0x00, 0x7f, 0xff);
    QColor m_overColor = Qt::black;
    QString m_caption;
    QString m_tag;
    bool m_down = false;
    QImage m_icShaTop;
    bool m_shadowOnTop = false;
    QTimer* m_timerExit = nullptr;
};
