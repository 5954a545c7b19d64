#pragma once

#include "controls/TintedIcon.h"

#include <QColor>
#include <QWidget>

class QVPicture;

// A passive picture holder for logos and kind icons. In the light appearance it shows
// its picture in the picture's own colours; in the dark appearance (or always, with
// UseActiveColor) it shows the same shape tinted with one colour. It draws no
// background, takes no focus and lets mouse input through to the window behind it.
class QVCanvas : public QWidget {
    Q_OBJECT

public:
    explicit QVCanvas(const QVPicture* picture = nullptr, QWidget* parent = nullptr);
    explicit QVCanvas(QWidget* parent) : QVCanvas(nullptr, parent) {}

    // Replaces the picture and rebuilds its mask; nullptr keeps the current picture.
    // Redraws in every case.
    void NewBackground(const QVPicture* picture);
    const QVPicture* picture() const { return m_icon.picture(); }

    QColor activeColor() const { return m_activeColor; }
    void setActiveColor(const QColor& c);
    bool UseActiveColor() const { return m_useActiveColor; }
    void setUseActiveColor(bool on);

    // The picture's mask; tests look at its size and scale.
    const TintedIcon& icon() const { return m_icon; }

    QSize sizeHint() const override { return {64, 64}; }

    void refreshMask();
    void Event_Paint(QPainter& painter);
    void Event_ScaleFactorChanged();
    void Event_Activate();
    void Event_Deactivate();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    TintedIcon m_icon;
    QColor m_activeColor = Qt::black;
    bool m_useActiveColor = false;
};
