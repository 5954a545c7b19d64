// The detail panel's value menus and the drag of the designation.

#include "windows/record/ContInfo.h"

#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/SecretClipboard.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTextOption>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Empty until a test fills it; runMenu takes an empty function to mean the real menu.
ContInfo::MenuRunner& menuRunner() {
    static ContInfo::MenuRunner runner;
    return runner;
}

ContInfo::DragRunner& dragRunner() {
    static ContInfo::DragRunner runner;
    return runner;
}

// Waits until the menu closes and returns a tag, not a position, so the caller does not depend on
// which entries were offered. Events run meanwhile, so the panel may be destroyed before this
// returns.
QString runMenu(const QList<ContInfo::MenuEntry>& entries) {
    if (menuRunner())
        return menuRunner()(entries);
    QMenu menu;
    for (const ContInfo::MenuEntry& e : entries) {
        if (e.text == QLatin1String("-"))
            menu.addSeparator();
        else
            menu.addAction(e.text)->setData(e.tag);
    }
    // Null when the menu was dismissed, which gives an empty text that matches no tag. The action
    // belongs to menu and is read while menu still lives.
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toString() : QString();
}

} // namespace

void ContInfo::setMenuRunnerForTests(MenuRunner runner) {
    menuRunner() = std::move(runner);
}

void ContInfo::setDragRunnerForTests(DragRunner runner) {
    dragRunner() = std::move(runner);
}

// Turns the label into its field number: QVGraphicField2 is at index 1 and asks about field 2. The
// kind stored by ShowItem decides, not whether the value is masked at the moment; an unlisted
// label gives false.
bool ContInfo::holdsSecret(const QVGraphicLabel* label) const {
    const QVGraphicLabel* fields[] = {QVGraphicField1, QVGraphicField2, QVGraphicField3};
    const auto at = std::find(std::begin(fields), std::end(fields), label);
    return at != std::end(fields) && VaultRecord::IsSecretField(m_shownKind, int(at - std::begin(fields)) + 1);
}

// The menu and the slots behind the signals may destroy the panel, so self is tested before a
// member, or the label as its child, is touched again. Action goes out even when the menu was
// dismissed or not offered.
void ContInfo::QVGraphicField_MenuAction(QVGraphicLabel* label) {
    QPointer<ContInfo> self(this);
    if (label->isEnabled() && Globale::AppActive) {
        QList<MenuEntry> entries;
        // isHidden tells whether ShowItem hid the button itself; isVisible would also be false
        // when a parent is not shown.
        if (!ButtonLink->isHidden()) {
            entries.append({Globale::Cons_OpenURL(), QStringLiteral("LINK")});
            entries.append({QStringLiteral("-"), QString()});
        }
        entries.append({Globale::Cons_Copy(), QStringLiteral("COPY")});
        entries.append({Globale::Cons_Edit(), QStringLiteral("EDIT")});
        const QString tag = runMenu(entries);
        if (!self)
            return;
        if (tag == QLatin1String("LINK"))
            emit OpenLink();
        else if (tag == QLatin1String("COPY"))
            SecretClipboard::SetText(label->Caption(), holdsSecret(label));
        else if (tag == QLatin1String("EDIT"))
            emit Edit();
    }
    // The main window's answer to Edit runs a modal editor that may outlive the panel.
    if (self)
        emit Action();
}

// ---- Designation drag --------------------------------------------------------------------

bool ContInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CanvasShadow || watched == CanvasShadow1) {
        if (event->type() == QEvent::Paint) {
            // A painter may be opened here because the canvas is in its paint event at that
            // moment; returning true then keeps the widget's own handler from running.
            CanvasShadow_Paint(static_cast<QWidget*>(watched));
            return true;
        }
        return false;
    }
    if (watched == LabelName) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // LabelName_MouseDown: every press is taken, so the moves that follow are drags.
            auto* press = static_cast<QMouseEvent*>(event);
            m_nameTracking = press->button() == Qt::LeftButton;
            m_namePress = press->position().toPoint();
            return true;
        }
        case QEvent::MouseMove: {
            auto* move = static_cast<QMouseEvent*>(event);
            if (m_nameTracking && move->buttons().testFlag(Qt::LeftButton)) {
                // Cleared first: the drag runs its own event loop, and the release that ends it
                // may not reach the label, so a leftover flag could start a second drag.
                m_nameTracking = false;
                LabelName_MouseDrag(m_namePress);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_nameTracking = false;
            return true;
        default:
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ContInfo::LabelName_MouseDrag(const QPoint& pressPosition) {
    const QString text = LabelName->text();
    // Not a child of the panel: the panel may be gone by the time the drag ends.
    auto drag = std::make_unique<QDrag>(this);
    // The panel stays the drag's source, but without the parent link the unique_ptr is the sole
    // owner. The drag in turn takes over data.
    drag->setParent(nullptr);
    auto* data = new QMimeData;
    data->setText(text);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(DragPic(text)));
    drag->setHotSpot(pressPosition);
    if (dragRunner())
        dragRunner()(*drag);
    else
        drag->exec(Qt::CopyAction);
}

QImage ContInfo::DragPic(const QString& text) const {
    const QWidget* holder = window();
    return DragPic(text, holder ? holder->devicePixelRatioF() : 1.0);
}

// The device pixel ratio lets the drawing use plain points whatever the scale: at s = 2 the image
// has 800 by 240 pixels for the same 400 by 120 points. An empty text gives a fully transparent
// picture of that size.
QImage ContInfo::DragPic(const QString& text, qreal s) {
    QImage pic(int(400 * s), int(120 * s), QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    const int dotsPerMeter = qRound(int(72 * s) / 0.0254);
    pic.setDotsPerMeterX(dotsPerMeter);
    pic.setDotsPerMeterY(dotsPerMeter);
    pic.setDevicePixelRatio(s);
    if (text.isEmpty())
        return pic;

    QPainter g(&pic);
    g.setRenderHint(QPainter::TextAntialiasing);
    QFont f = QApplication::font();
    f.setPixelSize(18);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(0, 0, 0));
    // Wrapped at the picture's width, never condensed; the first baseline at 18 points.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // drawText places the top of the line, not its baseline, so the ascent is taken off: with an
    // ascent of 17 the box starts at 1 and the baseline falls on 18.
    const qreal top = 18 - QFontMetricsF(f).ascent();
    g.drawText(QRectF(0, top, 400, 120 - top), text, option);
    return pic;
}
