/*
 * Prepares a list box, feeds it input and records what it reports. makeList hands back a filled
 * list, attach ties a RecordingHolder to it, and the helpers from mouse to wheel build Qt events
 * for it. Those events go through QApplication::sendEvent, so they are handled before the helper
 * returns and a check can follow on the next line. Holder overrides and signal connections append
 * to the same events list, which keeps their relative order. render and selectedRows read back the
 * painted and the selected state.
 */
#pragma once

// Shared by the list box tests: a holder that writes down every event in order, and a
// list prepared the way the tests need it.

#include "controls/QVListBox.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

class RecordingHolder : public QVListBoxHolder {
public:
    QStringList events;
    // Answers of the Boolean events.
    bool cancelClick = false;
    bool altClick = false;
    bool keyDown = false;
    bool backdrop = false;
    // Rows and columns named in these sets get true from the paint overrides, which draw nothing
    // themselves.
    QSet<int> ownRowBackground;
    QSet<int> ownRowText;
    QSet<int> ownHeader;
    QStringList keys;

    // The lambdas capture this and have no receiver object, so they stay connected for as long as
    // the list exists: the holder must outlive the list's last signal. A second attach to the same
    // list would record each signal twice.
    void attach(QVListBox* list) {
        list->SetHolder(this);
        QObject::connect(list, &QVListBox::Change, [this] { events << "Change"; });
        QObject::connect(list, &QVListBox::DoubleClick, [this](int r) { events << QString("DoubleClick(%1)").arg(r); });
        QObject::connect(list, &QVListBox::CellClick, [this](int r) { events << QString("CellClick(%1)").arg(r); });
        QObject::connect(list, &QVListBox::NextFocus, [this] { events << "NextFocus"; });
        QObject::connect(list, &QVListBox::DragDocument,
                         [this](int x, int y) { events << QString("DragDocument(%1,%2)").arg(x).arg(y); });
        QObject::connect(list, &QVListBox::HeaderPressed, [this](int c, bool d) {
            events << QString("HeaderPressed(%1,%2)").arg(c).arg(d ? "true" : "false");
        });
    }

    bool KeyDown(QVListBox*, const QString& key) override {
        keys << key;
        // Logged as a number so that control characters stay readable: "\r" gives KeyDown(13), an
        // empty string KeyDown(0). Only the first UTF-16 unit counts here; keys holds the whole
        // string.
        events << QString("KeyDown(%1)").arg(key.isEmpty() ? 0 : key[0].unicode());
        return keyDown;
    }
    bool BackdropPaint(QVListBox*, QPainter&) override { return backdrop; }
    bool AltClick(QVListBox*, int row) override {
        events << QString("AltClick(%1)").arg(row);
        return altClick;
    }
    bool CancelClick(QVListBox*, int row, int x) override {
        events << QString("CancelClick(%1,%2)").arg(row).arg(x);
        return cancelClick;
    }
    bool DrawHeader(QVListBox*, QPainter&, int column) override { return ownHeader.contains(column); }
    bool RowBackgroundPaint(QVListBox*, QPainter&, int row) override { return ownRowBackground.contains(row); }
    bool RowTextPaint(QVListBox*, QPainter&, int row) override { return ownRowText.contains(row); }
};

namespace ListKit {

// A shown, opened list of that size with n one-column rows "0", "1", ..., settled.
inline std::unique_ptr<QVListBox> makeList(int width, int height, int rows, int rowHeight = 21) {
    auto list = std::make_unique<QVListBox>();
    list->SetRowHeight(rowHeight);
    list->resize(width, height);
    list->show();
    list->SetColumnCount(1);
    for (int i = 0; i < rows; ++i)
        list->AddRow(QString::number(i));
    // Direct calls finish the additions, so the caller need not run the event loop first.
    list->TimerEndAddRow_Action();
    list->SubResize();
    return list;
}

inline QImage render(QWidget* w, qreal dpr = 1.0) {
    // The image is sized in device pixels but painted in points: 100 x 50 at density 2 gives 200 x
    // 100 pixels. Magenta remains wherever nothing paints.
    QImage image(w->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::magenta);
    w->render(&image);
    return image;
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the buttons held after the event, so a release carries none. For a move, button
    // means the one being held, and the event's own button is NoButton.
    Qt::MouseButtons buttons = (type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(button);
    if (type == QEvent::MouseMove && button == Qt::NoButton)
        buttons = Qt::NoButton;
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    mouse(w, QEvent::MouseButtonPress, pos, mods, button);
}
inline void release(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(w, QEvent::MouseButtonRelease, pos, mods);
}
inline void click(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    press(w, pos, mods);
    release(w, pos, mods);
}
inline void drag(QWidget* w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoModifier, Qt::LeftButton);
}
inline void hover(QWidget* w, QPoint pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoModifier, Qt::NoButton);
}

inline bool key(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// A wheel event as Qt reports it: a positive angle turns toward the earlier rows.
inline bool wheel(QWidget* w, int angleY, QPoint pixelDelta = QPoint(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF pos(10, 10);
    QWheelEvent e(pos, w->mapToGlobal(pos), pixelDelta, QPoint(0, angleY), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

inline QList<int> selectedRows(const QVListBox& list) {
    QList<int> rows;
    // Walking up from row 0 gives ascending order, whatever order the rows were selected in.
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.Selected(i))
            rows << i;
    return rows;
}

} // namespace ListKit
