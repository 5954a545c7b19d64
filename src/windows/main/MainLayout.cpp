// The main window's layout and frame: controls kept at their anchored distances, the
// list, divider and panel sharing the width, the window-state flags, the painted bands,
// the panel button and the two title-band buttons.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "controls/QVSplit.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVColor.h"
#include "windows/main/MainMenu.h"
#include "windows/record/ContInfo.h"
#include "windows/tools/ToolWindows.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>

#include <algorithm>

void Main::SubResize() {
    const int w = Width();
    if (ContInfo1->isHidden()) {
        ListItems->resize(w - ListItems->x(), ListItems->height());
        return;
    }
    int sep = SepListInfo->x();
    sep = std::max(sep, ListItems->x() + 320);
    sep = std::min(sep, w - SepListInfo->width());
    SepListInfo->move(sep, SepListInfo->y());
    const int panelLeft = sep + SepListInfo->width();
    ContInfo1->setGeometry(panelLeft, ContInfo1->y(), w - panelLeft, ContInfo1->height());
    ListItems->resize(w - ListItems->x() - ContInfo1->width() - SepListInfo->width(), ListItems->height());
}

void Main::layoutAnchored() {
    const int w = Width();
    const int h = Height();
    // The menu bar spans the band; the two buttons stand over its empty right end.
    if (Menu)
        Menu->setGeometry(0, 0, w, TitleBand);
    CanvasTitle->raise();
    CanvasTitle->move(w - CanvasTitle->width(), 0);
    Content->setGeometry(0, TitleBand, w, h);

    const int dw = w - m_laidOutWidth;
    const int dh = h - m_laidOutHeight;
    if (dw == 0 && dh == 0)
        return;
    m_laidOutWidth = w;
    m_laidOutHeight = h;
    // Each control keeps its distances to the edges it is anchored to.
    for (const Anchored& a : std::as_const(m_anchored)) {
        QRect g = a.widget->geometry();
        if (a.right) {
            if (a.left)
                g.setWidth(g.width() + dw);
            else
                g.moveLeft(g.left() + dw);
        }
        if (a.bottom) {
            if (a.top)
                g.setHeight(g.height() + dh);
            else
                g.moveTop(g.top() + dh);
        }
        a.widget->setGeometry(g);
    }
}

void Main::resizeEvent(QResizeEvent* event) {
    QVWin::resizeEvent(event);
    layoutAnchored();
    Event_Resized();
}

void Main::Event_Resized() {
    if (QAction* full = Menu ? Menu->Item(QStringLiteral("WindowFullScreen")) : nullptr)
        full->setText(isFullScreen() ? Globale::Cons_FullScreenOFF() : Globale::Cons_FullScreenON());
    SepListInfo->setPosMin(Width() - 420);
    SepListInfo->setPosMax(Width() - 180);
    SubResize();
}

void Main::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = windowState();
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
            Event_Minimize();
        else if (before & Qt::WindowMinimized)
            Event_Restore();
        else if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized))
            Event_Maximize();
        else if ((before & Qt::WindowMaximized) && !(now & Qt::WindowMaximized))
            Event_Restore();
        // Entering full screen at the size the window already had resizes nothing.
        if (QAction* full = Menu ? Menu->Item(QStringLiteral("WindowFullScreen")) : nullptr)
            full->setText(isFullScreen() ? Globale::Cons_FullScreenOFF() : Globale::Cons_FullScreenON());
        Event_EnableMenuItems();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (Globale::AppRefresh)
            applyPalette();
    }
    QVWin::changeEvent(event);
}

void Main::Event_Maximize() {
    MainMaximed = true;
}

void Main::Event_Minimize() {
    MainMinimized = true;
}

void Main::Event_Restore() {
    // Restoring a minimised window that had been zoomed leaves it counted as zoomed.
    if (MainMinimized)
        MainMinimized = false;
    else
        MainMaximed = false;
}

void Main::paintEvent(QPaintEvent*) {
    // The title band above the content, in the colour of the tool band below it.
    QPainter g(this);
    g.fillRect(QRect(0, 0, width(), TitleBand), QVColor::menuBackground);
}

void Main::Event_Paint(QPainter& g) {
    const int W = Content->width();
    const int H = Content->height();
    // The tool band, which the window system would draw behind the band's controls.
    // Lines are one point wide: filled as rectangles, they cover whole device pixels
    // at every scale.
    g.fillRect(QRect(0, 0, W, 41), QVColor::menuBackground);
    g.fillRect(QRect(0, 42, W, H), QVColor::frameBackground);
    g.fillRect(QRect(0, 41, W, 1), QColor(127, 127, 127));
    g.fillRect(QRect(0, ListItems->y(), ListItems->x(), ListItems->height()), QVColor::frameActive);
    g.fillRect(QRect(ListItems->x() - 1, ListItems->y(), 1, ListItems->height() + 1), QColor(127, 127, 127));

    // The bottom band behind the status line, with its two edge lines.
    const bool dark = Appearance::isDark();
    g.fillRect(QRect(0, H - 24, W, 24), QVColor::menuBackground);
    g.fillRect(QRect(0, H - 24, W, 1), dark ? QColor(64, 64, 64) : QColor(192, 192, 192));
    g.fillRect(QRect(0, H - 23, W, 1), dark ? QColor(82, 82, 82) : QColor(212, 212, 212));

    if (Globale::AppRefresh) {
        applyPalette();
        ListItems->Invalidate();
        for (QWidget* w : std::initializer_list<QWidget*>{ContInfo1, QVSearchField1, ButtonAll, ButtonPass, ButtonCard,
                                                          ButtonSoft, ButtonNote})
            w->update();
    }
}

void Main::ButtonInfo_Action() {
    const bool show = ContInfo1->isHidden();
    ContInfo1->setVisible(show);
    SepListInfo->setVisible(show);
    ButtonInfo->setSelected(show);
    SubResize();
}

void Main::IcButtonHelp_Action() {
    if (Globale::WinHelpOpen)
        ToolWindows::CloseHelp();
    else
        ToolWindows::ShowHelp();
}

void Main::IcButtonSettings_Action() {
    AutoQuitReset();
    ToolWindows::ShowSettings(this);
    AutoQuitReset();
}
