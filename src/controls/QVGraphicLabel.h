#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QDrag;
class QMimeData;
class QTimer;

// One value of a record in a rounded frame, optionally masked as a row of dots, that the
// user drags out of the program as plain text. A click on its chevron raises MenuAction;
// the holder answers with a menu of its own.
class QVGraphicLabel : public QWidget {
    Q_OBJECT

public:
    // Runs a prepared drag to its end. The default runs it with the platform's drag and
    // drop; tests put a recorder in its place.
    using DragRunner = std::function<void(QDrag& drag)>;
    static void setDragRunnerForTests(DragRunner runner);

    explicit QVGraphicLabel(QWidget* parent = nullptr);

    // The shown value. It is kept encoded between accesses, never as plain text.
    QString Caption() const;
    void setCaption(const QString& value);
    // Eight dots in place of the value, in the label and in the drag picture.
    bool IsPass() const { return m_isPass; }
    void setIsPass(bool on);
    bool hasMenu() const { return m_hasMenu; }
    void setHasMenu(bool on);
    // The active look even while the application is in the background, never a hover fill.
    bool isActiv() const { return m_isActiv; }
    void setIsActiv(bool on);
    bool isCentered() const { return m_isCentered; }
    void setIsCentered(bool on);
    // Text size in points; 0 is the system size.
    int TextSize() const { return m_textSize; }
    void setTextSize(int size);
    bool TextBold() const { return m_textBold; }
    void setTextBold(bool on);

    // Width of the frame as of the last paint; 0 before the first paint.
    int TextWidth() const { return m_textWidth; }
    bool isMouseOver() const { return m_mouseOver; }

    // What a drag of the value carries, and the picture shown under the pointer.
    QMimeData* SubDragData() const;
    QImage DragPic() const;
    QImage DragPic(qreal scale) const;

    QSize sizeHint() const override { return {300, 24}; }

signals:
    // A press on the chevron; raised while the button goes down.
    void MenuAction();
    // Once, when the label opens with its window.
    void Open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void TimerExit_Action();
    // True when the press is tracked for a drag.
    bool Event_MouseDown(const QPointF& p);
    void Event_MouseDrag(const QPointF& p);
    void Event_MouseEnter();
    void Event_MouseExit();
    void Event_MouseMove(const QPointF& p);
    void Event_Open();
    int SubFrameLeft() const;
    QFont SubTextFont() const;

    QByteArray m_caption;
    bool m_isPass = false;
    bool m_hasMenu = false;
    bool m_isActiv = false;
    bool m_isCentered = false;
    int m_textSize = 0;
    bool m_textBold = false;
    bool m_mouseOver = false;
    int m_textWidth = 0;
    bool m_tracking = false;
    bool m_opened = false;
    QTimer* m_timerExit = nullptr;
};
