/*
 * Runs a two-page modal box with one shared instance. ShowModal gets or makes that instance, sets
 * its colours and waits; both closing and destroying the window lead to Event_Close, which gives
 * the instance up. The constructor builds both pages, then starts a short timer that fills in the
 * agreement. The link and the badge are plain widgets: eventFilter turns their mouse events, and
 * the badge's painting, into calls of the LabelWeb and CanvasBadge methods. Event_Paint draws the
 * background behind the pages and sets the children's colours again while Globale::AppRefresh is
 * set.
 */
#include "windows/tools/WinAbout.h"

#include "core/Globale.h"
#include "ui/AppServices.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/PlacedLabel.h"
#include "ui/QVColor.h"
#include "ui/RtfDocument.h"
#include "ui/SingleWindow.h"
#include "ui/UrlOpener.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "windows/main/Main.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace {

// Sets both text roles of a widget. It leaves an unchanged palette alone because Event_Paint gets
// here too, and setting a palette asks for another repaint.
void setTextColour(QWidget* w, const QColor& colour) {
    if (w->palette().color(QPalette::WindowText) == colour && w->palette().color(QPalette::Text) == colour)
        return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// The edges at 0 and at the full size count as outside: on the badge, 100 by 39, x must be 1 to 99
// and y 1 to 38. A release can carry a point outside the widget, since the widget that took the
// press also gets the release.
bool strictlyInside(const QWidget* w, int x, int y) {
    return x > 0 && x < w->width() && y > 0 && y < w->height();
}

// Does nothing when there is no main window.
void autoQuitReset() {
    if (Main* main = Main::existing())
        main->AutoQuitReset();
}

} // namespace

// ---- Opening and closing --------------------------------------------------------------

WinAbout* WinAbout::existing() {
    return SingleWindow<WinAbout>::existing();
}

void WinAbout::ShowModal() {
    WinAbout* w = SingleWindow<WinAbout>::existingOr([] {
        auto* made = new WinAbout(Main::existing());
        centreOver(made, made->parentWidget());
        return made;
    });
    // The window deletes itself on closing, possibly during the modal wait, so w must not be used
    // after it; the guard turns null instead.
    QPointer<WinAbout> guard(w);
    // Must come before the wait, so that the box first appears in the colours of the current
    // appearance.
    w->Event_Open();
    AppServices::ShowModal(w);
    // A modal wait that ended without the window's own close (the program quitting,
    // or a test driving it) still closes it.
    if (guard)
        guard->close();
}

WinAbout::WinAbout(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    // With CustomizeWindowHint the frame gets just the parts named here: a title and a close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Globale::Cons_About());
    setFixedSize(kWidth, kHeight);
    buildForm();
    // Neither page has a button to close the box: Escape does, as its frame's button.
    WindowKeys::Install(this, {.escapeCloses = true});
    // Needs the timer that buildForm makes. It fires from the event loop, so the box need not wait
    // for the agreement to be laid out.
    TimerLoadLicense->start();
}

// Covers a window destroyed without a close event; after a normal close, the release check in
// Event_Close makes this second call end early.
WinAbout::~WinAbout() {
    Event_Close();
}

void WinAbout::buildForm() {
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setGeometry(0, 0, kWidth, kHeight);
    // Lets the background and the bottom strip that Event_Paint draws on the window show through
    // the pages.
    PagePanel1->setAttribute(Qt::WA_TranslucentBackground);
    auto* about = new QWidget;
    auto* agreement = new QWidget;
    // The order fixes the page numbers that the button actions and Event_Paint use: 0 for the
    // about page, 1 for the agreement.
    PagePanel1->addWidget(about);
    PagePanel1->addWidget(agreement);

    CanvasLogo = placedLabel(about, {20, 20, 160, 160}, 0, false);
    if (const QVPicture* logo = Pictures::PicCorvaneAbout()) {
        const qreal dpr = devicePixelRatioF();
        CanvasLogo->setPixmap(QPixmap::fromImage(logo->image(QSize(160, 160), dpr)));
    }

    // As wide as the copyright lines: at 24 points the product line and its version
    // don't fit in one line of the logo column's 233 points, and a second line would
    // run into the version line below.
    TextSoftware = placedLabel(about, {240, 20, 360, 40}, 24, true);
    TextSoftware->setWordWrap(true);
    TextSoftware->setText(QStringLiteral("QV Corvane V ") + AppServices::QVVersion.FullVersion);
    LabelCopyright = placedLabel(about, {240, 218, 360, 15}, 11, false);
    LabelCopyright->setText(Globale::Cons_Copyright());
    // Under the copyright line, in its size: the line the box owes the maker's rights.
    LabelAllRight = placedLabel(about, {240, 234, 360, 15}, 11, false);
    LabelAllRight->setText(Globale::Cons_AllRights());

    ButtonLicense = new QPushButton(Globale::Cons_ContratLicense(), about);
    // The bottom strip starts at 300 - 40 = 260, so a button 20 high at 270 has 10 points free
    // above and below.
    ButtonLicense->setGeometry(420, 270, 180, 20);
    ButtonLicense->setAutoDefault(false);

    TextArea1 = new QTextEdit(agreement);
    // Ends at 10 + 240 = 250, 10 points above the bottom strip, with margins of 10 on both sides
    // of the 620 wide box.
    TextArea1->setGeometry(10, 10, 600, 240);
    TextArea1->setReadOnly(true);
    TextArea1->setFrameShape(QFrame::NoFrame);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextArea1->setAttribute(Qt::WA_MacShowFocusRect, false);

    ButtonOk = new QPushButton(QStringLiteral("OK"), agreement);
    // Centred: (620 - 80) / 2 = 270.
    ButtonOk->setGeometry(270, 270, 80, 20);
    ButtonOk->setAutoDefault(false);

    LabelVersion = placedLabel(about, {240, 60, 233, 16}, 11, false);
    LabelVersion->setText(QStringLiteral("Version ") + AppServices::QVVersion.FullVersion);

    LabelWeb = placedLabel(about, {240, 192, 233, 20}, 0, false);
    LabelWeb->setText(QString::fromLatin1(kMakerAddress));
    QFont underlined = LabelWeb->font();
    underlined.setUnderline(true);
    LabelWeb->setFont(underlined);
    // A label has no signals for hovering or for plain clicks, so its events are caught in
    // eventFilter.
    LabelWeb->installEventFilter(this);

    CanvasBadge = new QWidget(about);
    CanvasBadge->setGeometry(50, 192, 100, 39);
    CanvasBadge->setToolTip(QString::fromLatin1(kPlatformAddress));
    CanvasBadge->installEventFilter(this);

    TimerLoadLicense = new QTimer(this);
    TimerLoadLicense->setSingleShot(true);
    TimerLoadLicense->setInterval(200);

    connect(ButtonLicense, &QPushButton::clicked, this, &WinAbout::ButtonLicense_Action);
    connect(ButtonOk, &QPushButton::clicked, this, &WinAbout::ButtonOk_Action);
    connect(TimerLoadLicense, &QTimer::timeout, this, &WinAbout::TimerLoadLicense_Action);
    // Comes last because it walks through all four text labels, which must exist by then; the link
    // colour needs LabelWeb in the same way.
    setLabelColours();
    setLinkColour(QVColor::textGray);
}

void WinAbout::Event_Open() {
    autoQuitReset();
    setTextAreaColours(Appearance::isDark());
    setLinkColour(QVColor::textGray);
}

void WinAbout::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

// Reached from closeEvent and again from the destructor. The result of release lets the rest run
// just for the call that gave the instance up.
void WinAbout::Event_Close() {
    if (!SingleWindow<WinAbout>::release(this))
        return;
    autoQuitReset();
}

// ---- Pages and agreement ----------------------------------------------------------------

void WinAbout::ButtonLicense_Action() {
    // Until the timer has fired, 200 ms after the box was built, the agreement page shows an empty
    // text area.
    PagePanel1->setCurrentIndex(1);
}

void WinAbout::ButtonOk_Action() {
    // Goes back to the first page; the box stays open.
    PagePanel1->setCurrentIndex(0);
}

void WinAbout::TimerLoadLicense_Action() {
    QString agreement = Globale::Cons_QVLicense();
    // Every placeholder is replaced in the source text, before it is parsed into the document.
    agreement.replace(QStringLiteral("$$$"), QStringLiteral("QV Corvane"));
    RtfDocument::fill(TextArea1->document(), agreement);
    // Filling leaves the area's caret after the text, and a text area scrolls its caret
    // into view when it is first shown: with the caret at the start, the agreement opens
    // at its top.
    TextArea1->moveCursor(QTextCursor::Start);
}

// ---- Link and badge -----------------------------------------------------------------------

void WinAbout::LabelWeb_MouseEnter() {
    // The link doesn't react to the pointer while the program is inactive; LabelWeb_MouseUp
    // likewise opens nothing then.
    if (!Globale::AppActive)
        return;
    setLinkColour(QVColor::link);
    LabelWeb->setCursor(Qt::PointingHandCursor);
}

// eventFilter returns this result, so true ends the press here and the label's own handling
// doesn't see it.
bool WinAbout::LabelWeb_MouseDown(int, int) {
    return true;
}

// Any release, even outside the label, turns the link grey and takes its underline away for as
// long as this window lives. The page opens only for a release inside while the program is active.
// The address is built from the label's text, so changing that text changes what is opened.
void WinAbout::LabelWeb_MouseUp(int x, int y) {
    setLinkColour(QVColor::textGray);
    QFont plain = LabelWeb->font();
    plain.setUnderline(false);
    LabelWeb->setFont(plain);
    if (Globale::AppActive && strictlyInside(LabelWeb, x, y))
        UrlOpener::OpenOrSay(QStringLiteral("https://") + LabelWeb->text(), this);
}

void WinAbout::LabelWeb_MouseExit() {
    setLinkColour(QVColor::textGray);
    LabelWeb->setCursor(Qt::ArrowCursor);
}

// Scales the picture to the whole widget and picks it anew at each paint, so a repaint follows a
// change of appearance. Without a picture the badge stays blank.
void WinAbout::CanvasBadge_Paint(QPainter& g) {
    const QVPicture* badge = Appearance::isDark() ? Pictures::PicPlatformBadgeInv() : Pictures::PicPlatformBadge();
    if (badge)
        badge->paint(g, QRectF(0, 0, CanvasBadge->width(), CanvasBadge->height()));
}

void WinAbout::CanvasBadge_MouseEnter() {
    if (Globale::AppActive)
        CanvasBadge->setCursor(Qt::PointingHandCursor);
}

bool WinAbout::CanvasBadge_MouseDown(int, int) {
    return true;
}

void WinAbout::CanvasBadge_MouseUp(int x, int y) {
    if (Globale::AppActive && strictlyInside(CanvasBadge, x, y))
        UrlOpener::OpenOrSay(QString::fromLatin1(kPlatformAddress), this);
}

void WinAbout::CanvasBadge_MouseExit() {
    CanvasBadge->setCursor(Qt::ArrowCursor);
}

// Returning true ends an event here; the others go on to the base class and then to the widget
// itself.
bool WinAbout::eventFilter(QObject* watched, QEvent* event) {
    const bool link = watched == LabelWeb;
    const bool badge = watched == CanvasBadge;
    if (!link && !badge)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Entering and leaving aren't consumed, so the widget still gets them after the colour or
        // cursor has changed.
        link ? LabelWeb_MouseEnter() : CanvasBadge_MouseEnter();
        break;
    case QEvent::Leave:
        link ? LabelWeb_MouseExit() : CanvasBadge_MouseExit();
        break;
    case QEvent::MouseButtonPress: {
        // The position is relative to the watched widget and is rounded: 0.4 becomes 0, which
        // strictlyInside counts as outside.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        return link ? LabelWeb_MouseDown(p.x(), p.y()) : CanvasBadge_MouseDown(p.x(), p.y());
    }
    case QEvent::MouseButtonRelease: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        link ? LabelWeb_MouseUp(p.x(), p.y()) : CanvasBadge_MouseUp(p.x(), p.y());
        return true;
    }
    case QEvent::Paint:
        if (badge) {
            // Qt allows painting on a widget only during its own paint event, so the painter is
            // opened here, on the badge and not on the window.
            QPainter g(CanvasBadge);
            CanvasBadge_Paint(g);
            return true;
        }
        // The link's paint event falls through, and the label draws its own text.
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Painting -------------------------------------------------------------------------

void WinAbout::setTextAreaColours(bool dark) {
    const QColor base = dark ? QVColor::frameBackground : QColor(255, 255, 255);
    QPalette p = TextArea1->palette();
    // Event_Paint calls this on every paint of the agreement page; without this test, each call
    // would set the palette and ask for yet another repaint.
    if (p.color(QPalette::Base) == base && p.color(QPalette::Text) == QVColor::textPlain)
        return;
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, QVColor::textPlain);
    TextArea1->setPalette(p);
}

void WinAbout::setLinkColour(const QColor& colour) {
    setTextColour(LabelWeb, colour);
}

// The form's black text, shown in the palette's plain text colour so that it stays
// readable on the dark background.
void WinAbout::setLabelColours() {
    for (QLabel* l : {TextSoftware, LabelVersion, LabelCopyright, LabelAllRight})
        setTextColour(l, QVColor::textPlain);
}

void WinAbout::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void WinAbout::Event_Paint(QPainter& g) {
    const int W = width(), H = height();
    const bool dark = Appearance::isDark();
    g.fillRect(QRect(0, 0, W, H), dark ? QVColor::frameBackground : QColor(255, 255, 255));
    // In a box 300 high the strip covers y 260 to 299, behind the buttons of both pages, and the
    // grey line runs along its top.
    g.fillRect(QRect(0, H - 40, W, 40), QVColor::menuBackground);
    g.setPen(QColor(128, 128, 128));
    g.drawLine(0, H - 40, W, H - 40);
    // Puts the link back to grey as well, even if the pointer is over it.
    if (Globale::AppRefresh) {
        setTextAreaColours(dark);
        setLinkColour(QVColor::textGray);
        setLabelColours();
    }
    // On the agreement page the text area follows the appearance at each paint, whether or not
    // AppRefresh is set.
    if (PagePanel1->currentIndex() == 1)
        setTextAreaColours(Appearance::isDark());
}
