// The record list's events in the main window: each row drawn as a kind icon with the
// designation and a second line, the buttons and the detail panel following the
// current row, keys that run commands or type into the search, double clicks.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/Appearance.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "windows/record/ContInfo.h"

#include <QKeyEvent>
#include <QPainter>

void Main::ListItems_Open() {
    ListItems->SetColumnCount(1);
    ListItems->SetHeading(0, QStringLiteral("Code"));
}

void Main::ListItems_Change() {
    AutoQuitReset();
    const int current = ListItems->ListIndex();
    const int index = RecordIndex(current);
    const bool any = current != -1;
    ButtonEdit->setEnabled(any);
    ButtonDelete->setEnabled(any);
    ContInfo1->ShowItem(any ? index : -1);
    Event_EnableMenuItems();
}

bool Main::KeyDown(QVListBox*, const QString& key) {
    AutoQuitReset();
    const ushort c = key.isEmpty() ? 0 : key.at(0).unicode();
    if (c == 13 || c == 3) {
        if (QVConfig::BoolValue(QVConfig::Setting::DoubleClick))
            SubOpenURL();
        else
            SubEdit();
        return false;
    }
    if (c == 8 || c == 127) {
        SubDelRecord();
        return true;
    }
    if (c == 27) {
        QVSearchField1->Reset();
        return true;
    }
    if (key.compare(QStringLiteral(" ")) > 0) {
        QVSearchField1->AddText(key);
        return true;
    }
    return false;
}

void Main::ListItems_DoubleClick(int) {
    if (QVConfig::BoolValue(QVConfig::Setting::DoubleClick))
        SubOpenURL();
    else
        SubEdit();
    AutoQuitReset();
}

bool Main::BackdropPaint(QVListBox*, QPainter&) {
    return false;
}

Main::RowLines Main::RowLinesOf(const QByteArray& record) {
    RowLines lines;
    const QString kind = Globale::QVField(record, 1);
    QString second;
    if (kind == QLatin1String("TP1")) {
        lines.kind = 1;
        second = Globale::QVField(record, 6);
    } else if (kind == QLatin1String("TP2")) {
        lines.kind = 2;
        second = Globale::QVField(record, 4);
    } else if (kind == QLatin1String("TP3")) {
        lines.kind = 3;
        second = Globale::QVField(record, 4);
    } else if (kind == QLatin1String("TP4")) {
        lines.kind = 4;
        // A long note is cut before it is cleaned, so its line breaks count as characters.
        second = Globale::QVField(record, 7).left(128);
    }
    lines.second = Globale::SubClearString(second, true);
    lines.designation = Globale::QVField(record, 3);
    return lines;
}

bool Main::RowTextPaint(QVListBox*, QPainter& g, int row) {
    const QRectF area = g.clipBoundingRect();
    const int w = int(area.width());
    const int h = int(area.height());
    const RowLines lines = RowLinesOf(RecordText(RecordIndex(row)));
    const bool selected = row == ListItems->ListIndex() || ListItems->Selected(row);
    const bool lightSet = Appearance::isDark() || (Globale::AppActive && selected);

    const QVPicture* normalIcons[] = {nullptr, Pictures::IcID(), Pictures::IcCard(), Pictures::IcCd(),
                                      Pictures::IcNote()};
    const QVPicture* lightIcons[] = {nullptr, Pictures::IcSelID(), Pictures::IcSelCard(), Pictures::IcSelCd(),
                                     Pictures::IcSelNote()};
    if (const QVPicture* icon = (lightSet ? lightIcons : normalIcons)[lines.kind])
        icon->paint(g, QRectF(8, 5, icon->width(), icon->height()));

    QFont font = g.font();
    font.setPixelSize(11);
    font.setBold(false);
    g.setFont(font);
    g.drawText(10, h - 7, g.fontMetrics().elidedText(lines.second, Qt::ElideRight, std::max(0, w - 18)));

    font.setPixelSize(16);
    font.setBold(true);
    g.setFont(font);
    if (!selected)
        g.setPen(QVColor::textGray);
    g.drawText(40, 24, g.fontMetrics().elidedText(lines.designation, Qt::ElideRight, std::max(0, w - 48)));

    if (selected) {
        const QColor bar = QVColor::FromTransparency(64, 64, 64, 128);
        g.fillRect(QRect(0, 0, 2, h), bar);
        g.fillRect(QRect(w - 2, 0, 2, h), bar);
    }
    return true;
}

bool Main::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl with a letter on the list is a window command (the menu's shortcuts run
    // before the list sees the key). What reaches the list is a command that is off
    // just now, so it does nothing there either: no deselection by Ctrl+D, no typing
    // of the letter into the search.
    if (watched == ListItems->CanvasList() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && key->key() >= Qt::Key_A &&
            key->key() <= Qt::Key_Z && key->key() != Qt::Key_A) {
            key->accept();
            return true;
        }
    }
    return QVWin::eventFilter(watched, event);
}
