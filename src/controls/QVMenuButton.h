#pragma once

#include "controls/IconButtonBase.h"
#include "controls/TintedIcon.h"

#include <QColor>
#include <QWidget>

class QVPicture;

// The icon button: one tinted icon that acts as a push button, a toggle or a plain
// clickable icon. It colours its icon by state (normal, under the pointer, pressed or
// selected, disabled, application in the background), can draw its selected state as a
// filled circle with a white icon, and can show a red dot for unsaved changes. It raises
// its events to the window that holds it and knows nothing of what it stands for.
//
// SelectionType: 0 tracks the press (pressed look follows the pointer while the button
// is held), 1 highlights the icon when selected or under the pointer, 2 draws a filled
// circle behind a white icon instead, 3 and above always show the plain icon. Negative
// values behave as 1.
class QVMenuButton : public IconButtonBase {
    Q_OBJECT

public:
    explicit QVMenuButton(const QVPicture* picture = nullptr, QWidget* parent = nullptr);
    explicit QVMenuButton(QWidget* parent) : QVMenuButton(nullptr, parent) {}

    // Every assignment raises SelectChanged, also one that keeps the value, and redraws.
    bool Selected() const { return m_selected; }
    void setSelected(bool on);
    bool SaveDot() const { return m_saveDot; }
    void setSaveDot(bool on);
    int SelectionType() const { return m_selectionType; }
    void setSelectionType(int type);
    // The highlight colour when UseActiveColor is on (else the palette's iconOver).
    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(const QColor& c);
    bool UseActiveColor() const { return m_useActiveColor; }
    void setUseActiveColor(bool on);
    // Keep the active look while the application is in the background.
    bool isActive() const { return m_isActive; }
    void setIsActive(bool on);
    // The pointer is over the enabled button, or the button is held with the pointer inside.
    bool Over() const { return m_over; }

    // Selected := false (raising SelectChanged), Over := false, redraw.
    void Reset();
    // Selected := true (raising SelectChanged), Over := false, redraw.
    void Set();
    // Replaces the icon; nullptr keeps the current one. Redraws in every case.
    void NewBackground(const QVPicture* picture);

    const TintedIcon& icon() const { return m_icon; }
    QSize sizeHint() const override { return {54, 58}; }

signals:
    // A release inside the button, after Selected has been cleared.
    void Action();
    // Once, when the button is first polished for showing or drawing; before the mask is built.
    void Open();
    void MouseEnter();
    void MouseExit();
    // Every assignment of Selected, and once more right after Action.
    void SelectChanged();
    // Every press, after the pressed state is set.
    void MouseDown();

protected:
    void Event_Open() override;
    void Event_Paint(QPainter& painter) override;
    void Event_MouseEnter() override;
    void Event_MouseExit() override;
    void Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void Event_ScaleFactorChanged() override;
    void refreshMask();

private:
    // Set and Reset: Selected := on, then Over := false and a redraw.
    void SelectClearingOver(bool on);
    bool inside(int x, int y) const;
    // Enabled, and the application in front or isActive on.
    bool active() const;
    QColor highlightColor() const;

    TintedIcon m_icon;
    bool m_over = false;
    bool m_selected = false;
    int m_selectionType = 0;
    QColor m_activeColor = Qt::black;
    bool m_saveDot = false;
    bool m_isActive = false;
    bool m_useActiveColor = false;
};
