/*
 * Shows one record's title, user name and password in a small frameless window that stays on top.
 * Display fetches or builds the single instance, fills its labels, applies the mask setting and,
 * when the window isn't visible yet, places it and asks the X11 window manager for every desktop
 * before showing it. The mask is held by QVGFieldPass and the lock icon is derived from it, so the
 * mask has to be set before the button's selection changes. Closing and destruction both end in
 * Event_Close, which clears the open flag only for the window that still held the shared slot.
 */
#include "windows/tools/WinDrag.h"

#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/PlacedLabel.h"
#include "ui/QVColor.h"
#include "ui/SingleWindow.h"
#include "ui/WindowPlacement.h"
#include "windows/main/Main.h"
#include "windows/main/MainMenu.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#ifdef CORVANE_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

QLabel* label(QWidget* parent, int x, int y, int w, int h, int pixelSize, bool bold) {
    QLabel* l = placedLabel(parent, {x, y, w, h}, pixelSize, bold);
    // The label's height is fixed, so wrapped text that needs more than h pixels is cut off.
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QVGraphicLabel* valueLabel(QWidget* parent, int x, int y, int w, int h) {
    auto* v = new QVGraphicLabel(parent);
    v->setGeometry(x, y, w, h);
    v->setIsCentered(true);
    v->setIsActiv(true);
    v->setHasMenu(false);
    return v;
}

QVMenuButton* iconButton(const QVPicture* picture, QWidget* parent, int x, int y, int size, int selectionType) {
    auto* b = new QVMenuButton(picture, parent);
    b->setGeometry(x, y, size, size);
    b->setSelectionType(selectionType);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// ---- Opening and closing --------------------------------------------------------------

WinDrag* WinDrag::existing() {
    return SingleWindow<WinDrag>::existing();
}

void WinDrag::CloseIfOpen() {
    if (WinDrag* w = existing())
        w->close();
}

void WinDrag::RefreshPass() {
    WinDrag* w = existing();
    if (!w)
        return;
    const bool show = QVConfig::BoolValue(QVConfig::Setting::ShowInfoPass);
    // The mask goes first because the SelectChanged handler reads IsPass to choose the icon. With
    // the setting on, show is true, the mask is off and the lock gets IcUnlock.
    w->QVGFieldPass->setIsPass(!show);
    // Raises SelectChanged, which gives the lock its icon.
    w->ButtonLockPass->setSelected(show);
}

void WinDrag::Display(const QString& title, const QString& user, const QString& pass) {
    // A window of its own, not a transient of the main window: it stays up over the
    // browser while the main window is minimised.
    WinDrag* w = SingleWindow<WinDrag>::existingOr([] { return new WinDrag(nullptr); });
    w->LabelTitle->setText(title);
    w->QVGFieldUser->setCaption(user);
    w->QVGFieldPass->setCaption(pass);
    // Each Display starts from the setting again, so a password unmasked by hand for one record
    // doesn't leave the next one readable.
    RefreshPass();
    // Only a hidden window is placed; one that is already up stays where the user moved it.
    if (!w->isVisible()) {
        centreOver(w, Main::existing());
        w->joinAllDesktops();
    }
    // The window takes the focus from the browser it stands over: saving and quitting
    // answer from it as from the main window.
    if (Main* main = Main::existing(); main && main->Menu)
        w->addActions({main->Menu->FileSave, main->Menu->FileQuit});
    w->show();
    w->raise();
    w->update();
}

WinDrag::WinDrag(QWidget* parent) : QVWin(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("QV Corvane"));
    setFixedSize(kWidth, kHeight);
    // The controls must exist before Event_Open, whose applyPalette goes through LabelTitle and
    // LabelInfo.
    buildForm();
    Event_Open();
}

WinDrag::~WinDrag() {
    // Also when the window goes with its parent without a close of its own.
    Event_Close();
}

void WinDrag::buildForm() {
    LabelTitle = label(this, 90, 5, 305, 45, 18, true);
    LabelTitle->setText(QStringLiteral("QV Corvane"));
    LabelInfo = label(this, 90, 58, 310, 32, 10, false);
    LabelInfo->setText(Globale::Cons_DragDrop());

    QVGFieldUser = valueLabel(this, 20, 95, 380, 24);
    QVGFieldPass = valueLabel(this, 30, 125, 360, 24);
    QVGFieldPass->setIsPass(true);

    IcButtonClose = iconButton(Pictures::IcClose(), this, 5, 2, 18, 1);
    IcButtonClose->setUseActiveColor(true);
    IcButtonClose->setActiveColor(QColor(0xB3, 0x00, 0x02));
    IcButtonMain = iconButton(Pictures::IcWin(), this, 397, 2, 18, 1);
    ButtonLockPass = iconButton(Pictures::IcLock(), this, 397, 129, 16, 0);

    connect(IcButtonClose, &QVMenuButton::Action, this, &WinDrag::IcButtonClose_Action);
    connect(IcButtonMain, &QVMenuButton::Action, this, &WinDrag::IcButtonMain_Action);
    connect(ButtonLockPass, &QVMenuButton::Action, this, &WinDrag::ButtonLockPass_Action);
    connect(ButtonLockPass, &QVMenuButton::SelectChanged, this, &WinDrag::ButtonLockPass_SelectChanged);
    // A press on a title-band button presses the button, never moves the window.
    for (QVMenuButton* b : {IcButtonClose, IcButtonMain}) {
        // Moving is switched off on entering, so it is already off when the press comes, and on
        // again once the pointer leaves.
        connect(b, &QVMenuButton::MouseEnter, this, [this] { SetEnableMove(false); });
        connect(b, &QVMenuButton::MouseExit, this, [this] { SetEnableMove(true); });
    }
}

void WinDrag::Event_Open() {
    IcTitlebar = Pictures::ByName(QStringLiteral("DragBand"));
    IcTitlebarDark = Pictures::ByName(QStringLiteral("DragBandDark"));
    // The same 54 pixels that Event_Paint gives the band picture; both take them from kBandHeight.
    TopHeight = kBandHeight;
    applyPalette();
    Globale::WinDragOpen = true;
}

void WinDrag::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

void WinDrag::Event_Close() {
    // A closed window waits for its deletion; the next Display builds a fresh one.
    if (!SingleWindow<WinDrag>::release(this))
        return;
    // A new window may open before the old one is deleted. The old destructor then fails at
    // release above, and the flag stays true for the new window.
    Globale::WinDragOpen = false;
}

void WinDrag::joinAllDesktops() {
#ifdef CORVANE_HAVE_X11
    // Null when Qt runs on another platform plugin, such as Wayland; the window then stays on its
    // own desktop.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return;
    ::Display* display = x11->display();
    // Set on the window before it is mapped; the platform adds its own states to these.
    const Window window = static_cast<Window>(winId());
    Atom sticky = XInternAtom(display, "_NET_WM_STATE_STICKY", False);
    // Append keeps states that are already in the list. Xlib takes format 32 data as an array of
    // longs, also where a long has 64 bits, so the values are an Atom and a long, not 32-bit
    // integers.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char*>(&sticky), 1);
    // The window manager convention for "on all desktops". The property holds a single value,
    // hence Replace here.
    long allDesktops = 0xFFFFFFFF;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&allDesktops), 1);
    // Sends the buffered requests at once instead of leaving them until the connection is next
    // flushed.
    XFlush(display);
#endif
}

// ---- Controls -------------------------------------------------------------------------

void WinDrag::IcButtonClose_Action() {
    close();
}

void WinDrag::IcButtonMain_Action() {
    if (Main* main = Main::existing()) {
        main->show();
        main->raise();
        main->activateWindow();
    }
}

void WinDrag::ButtonLockPass_Action() {
    // Changes this window's mask only; the stored setting is left alone.
    QVGFieldPass->setIsPass(!QVGFieldPass->IsPass());
}

void WinDrag::ButtonLockPass_SelectChanged() {
    ButtonLockPass->NewBackground(QVGFieldPass->IsPass() ? Pictures::IcLock() : Pictures::IcUnlock());
}

// ---- Painting -------------------------------------------------------------------------

void WinDrag::applyPalette() {
    for (QLabel* l : {LabelTitle, LabelInfo}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QVColor::textPlain);
        l->setPalette(p);
    }
}

void WinDrag::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void WinDrag::Event_Paint(QPainter& g) {
    // Painted from back to front: the ground covers the whole window, then the band, then the logo
    // over the band.
    g.fillRect(QRect(0, 0, width(), height()), QVColor::frameBackground);
    if (const QVPicture* band = Appearance::isDark() ? IcTitlebarDark : IcTitlebar)
        band->paint(g, QRectF(0, 0, width(), kBandHeight));
    if (const QVPicture* logo = Pictures::PicCorvane())
        logo->paint(g, QRectF(10, 10, logo->width(), logo->height()));
    // The labels keep a copy of the text colour in their palettes, so it is set anew during a
    // refresh, while the two fields are only asked to repaint.
    if (Globale::AppRefresh) {
        applyPalette();
        QVGFieldUser->update();
        QVGFieldPass->update();
    }
}
