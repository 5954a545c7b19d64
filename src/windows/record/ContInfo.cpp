/*
 * Builds a two-page panel at a fixed design size and fills its record page from one element of
 * Globale::ListData. ShowItem reads the element, chooses a layout by its kind and places the rows
 * through one running top, so an empty field leaves no gap. applyAnchors carries the controls from
 * the last laid-out size to the current one and has to run before the rows take their widths. The
 * lock buttons flip the mask flag held by the value labels, and their icons are chosen from that
 * same flag.
 */
#include "windows/record/ContInfo.h"

#include "controls/QVCanvas.h"
#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "ui/EditShortcuts.h"
#include "ui/FieldCaption.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStackedWidget>

namespace {

// The geometries in buildForm assume this size, and m_laidOut starts at the same 300 by 366.
// Changing one without the other would make the first applyAnchors shift the controls by the
// difference.
constexpr int kWidth = 300;
constexpr int kHeight = 366;
// The first row's caption top; each shown row takes 50 more.
constexpr int kFirstRow = 165;
// The note area ends this far above the panel's bottom edge.
constexpr int kNoteBottomGap = 7;

// Edges a control keeps its distance from. applyAnchors acts on L with R (stretch), R without L
// (move) and T with B (stretch); L or T alone means the control stays put on that axis.
enum Anchor { L = 1, T = 2, R = 4, B = 8 };

QFont styleFont(int pixelSize, bool bold, bool italic = false) {
    QFont f = QApplication::font();
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QLabel* label(QWidget* page, const QString& text, QRect geometry, const QFont& f, bool multiLine) {
    auto* l = new QLabel(text, page);
    // Designations and the other texts here are the user's: never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setFont(f);
    l->setWordWrap(multiLine);
    l->setAlignment(Qt::AlignLeft | (multiLine ? Qt::AlignTop : Qt::AlignVCenter));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

QVMenuButton* iconButton(QWidget* page, const QVPicture* picture, QRect geometry) {
    auto* b = new QVMenuButton(picture, page);
    b->setGeometry(geometry);
    b->setSelectionType(0);
    b->setUseActiveColor(false);
    b->setIsActive(false);
    b->setSelected(false);
    b->setSaveDot(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QVGraphicLabel* valueLabel(QWidget* page, QRect geometry, bool isPass) {
    auto* v = new QVGraphicLabel(page);
    v->setGeometry(geometry);
    v->setHasMenu(true);
    v->setIsPass(isPass);
    v->setTextSize(0);
    v->setTextBold(false);
    v->setIsActiv(false);
    v->setIsCentered(false);
    return v;
}

// The shadow strip: uniform rows fading downwards, the last one clear.
QImage shadowStrip() {
    QImage strip(16, 8, QImage::Format_ARGB32);
    // One alpha value per row. The rows are uniform across, so CanvasShadow_Paint can stretch the
    // strip to any width without changing its look.
    const int opacity[8] = {59, 38, 27, 18, 11, 6, 2, 0};
    for (int y = 0; y < 8; ++y) {
        const QColor c = y == 0 ? QColor(46, 46, 46, opacity[y]) : QColor(0, 0, 0, opacity[y]);
        for (int x = 0; x < 16; ++x)
            strip.setPixelColor(x, y, c);
    }
    return strip;
}

// The date line reads in the language of its own words.
QLocale dateLocale() {
    return Localisation::ModuleTexts("Globale").dateLocale("Cons_Modified");
}

// Moves a control vertically and keeps its x; a negative width or height keeps the current one.
void place(QWidget* w, int top, int width = -1, int height = -1) {
    w->setGeometry(w->x(), top, width < 0 ? w->width() : width, height < 0 ? w->height() : height);
}

} // namespace

ContInfo::ContInfo(QWidget* parent) : QWidget(parent) {
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus);
    // The order matters: Event_Open colours AreaField4 and turns PagePanel1 to a page, and
    // buildForm creates both.
    buildForm();
    Event_Open();
}

void ContInfo::buildForm() {
    PagePanel1 = new QStackedWidget(this);
    PagePanel1->setGeometry(0, 0, kWidth, kHeight);
    // Added in this order, the empty page gets index 0 and the record page index 1, the numbers
    // ShowItem and Event_Paint use. addWidget makes the stack the owner of both.
    auto* empty = new QWidget;
    auto* record = new QWidget;
    PagePanel1->addWidget(empty);
    PagePanel1->addWidget(record);

    LabelField1 = label(record, Globale::Cons_Name(), {10, 165, 260, 20}, styleFont(11, true), false);
    LabelField2 = label(record, Globale::Cons_Pass(), {10, 215, 260, 20}, styleFont(11, true), false);
    LabelField3 = label(record, Globale::Cons_URL(), {10, 265, 260, 20}, styleFont(11, true), false);
    LabelNoSelection = label(empty, Globale::Cons_SelectItem(), {20, 123, 260, 120}, styleFont(18, false, true), true);
    LabelNoSelection->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette grey = LabelNoSelection->palette();
    grey.setColor(QPalette::WindowText, QColor(204, 204, 204));
    LabelNoSelection->setPalette(grey);
    LabelField4 = label(record, Globale::Cons_Remark(), {10, 315, 260, 20}, styleFont(11, true), false);
    LabelType = label(record, Globale::Cons_Passwords(), {85, 54, 195, 20}, styleFont(0, true), false);
    // Out to the panel's right margin: at the divider's first place in the smallest main
    // window the date and time with seconds need all of it.
    LabelDate = label(record, Globale::Cons_Modified(), {10, 80, 280, 15}, styleFont(11, false), false);
    LabelName = label(record, Globale::Cons_Passwords(), {15, 105, 270, 50}, styleFont(18, true), true);

    AreaField4 = new QPlainTextEdit(record);
    AreaField4->setGeometry(15, 335, 270, 24);
    AreaField4->setReadOnly(true);
    AreaField4->setFrameShape(QFrame::NoFrame);
    AreaField4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AreaField4->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AreaField4->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    AreaField4->setFont(styleFont(0, false));
    AreaField4->document()->setDocumentMargin(0);
    QPalette area = AreaField4->palette();
    area.setColor(QPalette::Base, Qt::white);
    area.setColor(QPalette::Text, QColor(51, 51, 51));
    AreaField4->setPalette(area);

    QVGraphicField1 = valueLabel(record, {15, 185, 270, 24}, false);
    QVGraphicField2 = valueLabel(record, {15, 235, 260, 24}, true);
    QVGraphicField3 = valueLabel(record, {15, 285, 260, 24}, false);
    ButtonLink = iconButton(record, Pictures::PicButLink(), {266, 10, 24, 24});
    ButtonLockPass = iconButton(record, Pictures::IcLock(), {278, 238, 16, 16});
    ButtonLockCard = iconButton(record, Pictures::IcLock(), {278, 288, 16, 16});
    CanvasLogo = new QVCanvas(Pictures::PicID(), record);
    CanvasLogo->setGeometry(10, 10, 64, 64);
    CanvasLogo->setUseActiveColor(false);
    CanvasShadow = new QWidget(empty);
    CanvasShadow->setGeometry(0, 0, kWidth, 8);
    CanvasShadow1 = new QWidget(record);
    CanvasShadow1->setGeometry(0, 0, kWidth, 8);
    // Both shadows are plain widgets painted from eventFilter. They lie across the top of their
    // pages, so they let mouse events through to what is underneath.
    for (QWidget* canvas : {CanvasShadow, CanvasShadow1}) {
        canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
        canvas->installEventFilter(this);
    }

    LabelName->installEventFilter(this);
    // The lambda is asked at the time of use, so its answer follows the record then shown and not
    // the state at construction.
    EditShortcuts::Install(AreaField4, EditShortcuts::Role::ReadOnlyArea, [this] { return m_shownKind == 4; });
    connect(QVGraphicField1, &QVGraphicLabel::MenuAction, this, [this] { QVGraphicField_MenuAction(QVGraphicField1); });
    connect(QVGraphicField2, &QVGraphicLabel::MenuAction, this, [this] { QVGraphicField_MenuAction(QVGraphicField2); });
    connect(QVGraphicField3, &QVGraphicLabel::MenuAction, this, [this] { QVGraphicField_MenuAction(QVGraphicField3); });
    connect(ButtonLink, &QVMenuButton::Action, this, &ContInfo::ButtonLink_Action);
    connect(ButtonLockPass, &QVMenuButton::Action, this, &ContInfo::ButtonLockPass_Action);
    connect(ButtonLockPass, &QVMenuButton::SelectChanged, this, &ContInfo::ButtonLockPass_SelectChanged);
    connect(ButtonLockCard, &QVMenuButton::Action, this, &ContInfo::ButtonLockCard_Action);
    connect(ButtonLockCard, &QVMenuButton::SelectChanged, this, &ContInfo::ButtonLockCard_SelectChanged);
}

void ContInfo::Event_Open() {
    IcShaTop = shadowStrip();
    applyNoteColours();
    ShowItem(-1);
}

// Event_Paint calls this on each paint of the record page, so a changed QVColor is picked up at
// the next repaint. setPalette itself requests a repaint; without the early return, painting could
// keep asking for more painting.
void ContInfo::applyNoteColours() {
    QPalette p = AreaField4->palette();
    if (p.color(QPalette::Base) == QVColor::frameBackground && p.color(QPalette::Text) == QVColor::textPlain)
        return;
    p.setColor(QPalette::Base, QVColor::frameBackground);
    p.setColor(QPalette::Text, QVColor::textPlain);
    AreaField4->setPalette(p);
}

QString ContInfo::DateLine(const QDateTime& modified, const QLocale& locale) {
    // The long format carries a zone field: "HH:mm:ss t" loses its t here and the trailing blank
    // in trimmed(), leaving "HH:mm:ss".
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t')); // the time with seconds, without its zone
    return Globale::Cons_Modified() + QLatin1Char(' ') + locale.toString(modified.date(), QLocale::ShortFormat) +
           QStringLiteral(" - ") + locale.toString(modified.time(), timeFormat.trimmed());
}

// ---- Painting and resizing -------------------------------------------------------------

void ContInfo::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void ContInfo::Event_Paint(QPainter& g) {
    g.fillRect(rect(), QVColor::frameBackground);
    if (Globale::AppRefresh)
        CanvasLogo->update();
    if (PagePanel1->currentIndex() == 1)
        applyNoteColours();
}

void ContInfo::CanvasShadow_Paint(QWidget* canvas) {
    QPainter g(canvas);
    g.drawImage(QRectF(0, 0, canvas->width(), 8), IcShaTop, QRectF(0, 0, 16, 8));
}

void ContInfo::changeEvent(QEvent* event) {
    // Event_Activate and Event_Deactivate: the controls redraw in their active or inactive look.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void ContInfo::resizeEvent(QResizeEvent* event) {
    applyAnchors();
    QWidget::resizeEvent(event);
}

// Works from the difference to m_laidOut, not to the old size in a resize event, so resizeEvent
// and ShowItem may both call it: the second call finds no difference and returns. From 300 by 366
// to 340 by 400, LabelName grows from 270 to 310 wide, ButtonLink moves from x 266 to 306 and the
// note area gains 34 in height.
void ContInfo::applyAnchors() {
    const int dw = width() - m_laidOut.width();
    const int dh = height() - m_laidOut.height();
    if (dw == 0 && dh == 0)
        return;
    m_laidOut = size();
    PagePanel1->setGeometry(rect());
    // Differences are added to the present geometry, so hidden controls have to move along, or
    // they would come back with an outdated width. Controls not listed, such as CanvasLogo and the
    // field captions, keep their x and size.
    const std::pair<QWidget*, int> anchored[] = {
        {LabelNoSelection, L | T | R}, {CanvasShadow, L | T | R},    {ButtonLink, T | R},
        {LabelType, L | T | R},        {LabelDate, L | T | R},       {LabelName, L | T | R},
        {QVGraphicField1, L | T | R},  {QVGraphicField2, L | T | R}, {ButtonLockPass, T | R},
        {QVGraphicField3, L | T | R},  {ButtonLockCard, T | R},      {AreaField4, L | T | R | B},
        {CanvasShadow1, L | T | R},
    };
    for (const auto& [w, anchors] : anchored) {
        QRect g = w->geometry();
        if ((anchors & L) && (anchors & R))
            g.setWidth(g.width() + dw);
        else if (anchors & R)
            g.moveLeft(g.left() + dw);
        if ((anchors & T) && (anchors & B))
            g.setHeight(g.height() + dh);
        w->setGeometry(g);
    }
}

// ---- Lock and link buttons ----------------------------------------------------------------

void ContInfo::ButtonLink_Action() {
    emit OpenLink();
}

// Flips the mask of the value on display and leaves hidePass alone, so the next record shown
// starts from hidePass again.
void ContInfo::ButtonLockPass_Action() {
    QVGraphicField2->setIsPass(!QVGraphicField2->IsPass());
    emit Action();
}

void ContInfo::ButtonLockCard_Action() {
    QVGraphicField3->setIsPass(!QVGraphicField3->IsPass());
    emit Action();
}

// The icon is chosen from the value label's flag, not from the button's own selection, so a caller
// that changes IsPass must do so before this runs.
void ContInfo::ButtonLockPass_SelectChanged() {
    ButtonLockPass->NewBackground(QVGraphicField2->IsPass() ? Pictures::IcLock() : Pictures::IcUnlock());
}

void ContInfo::ButtonLockCard_SelectChanged() {
    ButtonLockCard->NewBackground(QVGraphicField3->IsPass() ? Pictures::IcLock() : Pictures::IcUnlock());
}

// ---- The record ----------------------------------------------------------------------------

void ContInfo::ShowItem(int id) {
    if (id == -1) {
        PagePanel1->setCurrentIndex(0);
        return;
    }
    // Only an element of the list can be shown; anything else leaves the panel as it is.
    if (id < 0 || id >= Globale::ListData.size())
        return;
    // A hidden panel hears of its new size only when shown; the rows need it now.
    applyAnchors();
    const VaultRecord r = VaultRecord::fromElement(Globale::ListData.at(id));
    const int kind = r.KindByThirdDigit();

    LabelDate->setText(DateLine(r.ModifiedTime(), dateLocale()));
    LabelName->setText(r.Designation);

    int y = kFirstRow;
    // Reads y by reference, so it has to be called after the rows above have moved it. The always
    // flag keeps the area on screen for a note with no text; for the other kinds an empty remark
    // disappears.
    const auto remark = [&](const QString& caption, const QString& text, bool always) {
        if (text.isEmpty() && !always) {
            LabelField4->hide();
            AreaField4->hide();
            return;
        }
        LabelField4->show();
        place(LabelField4, y);
        LabelField4->setText(caption);
        AreaField4->show();
        place(AreaField4, y + 20);
        AreaField4->setPlainText(text);
        // A second placement, because the height depends on the top just set: 366 - 335 - 7 = 24
        // below three full rows.
        place(AreaField4, AreaField4->y(), -1, height() - AreaField4->y() - kNoteBottomGap);
    };

    if (kind >= 1 && kind <= 3) {
        static const QVPicture* (*const pictures[])() = {Pictures::PicID, Pictures::PicCard, Pictures::PicCD};
        const QString kindNames[] = {Globale::Cons_Passwords(), Globale::Cons_CreditCards(),
                                     Globale::Cons_SoftwareLicenses()};
        CanvasLogo->show();
        CanvasLogo->NewBackground(pictures[kind - 1]());
        LabelType->show();
        LabelType->setText(kindNames[kind - 1]);
        // A link needs a dot in the third field: "example.org" shows the button, "localhost" does
        // not. Kind 2 is left out because its third field is the PIN. The value menus offer their
        // link item by this button's hidden state.
        ButtonLink->setVisible(kind != 2 && r.Field3.contains(QLatin1Char('.')));

        if (r.Field1.isEmpty()) {
            LabelField1->hide();
            QVGraphicField1->hide();
        } else {
            LabelField1->show();
            place(LabelField1, y);
            LabelField1->setText(fieldCaption(kind, 1));
            QVGraphicField1->show();
            place(QVGraphicField1, y + 20);
            QVGraphicField1->setCaption(r.Field1);
            y += 50;
        }

        // The password (kind 1) or the PIN (kind 2) starts masked when hidePass says so.
        const int maskedRow = kind == 1 ? 2 : kind == 2 ? 3 : 0;
        // Handles one caption, value and lock together. An empty text hides all three and leaves y
        // alone, so the next row moves up into the free place.
        const auto valueRow = [&](int row, QLabel* cap, QVGraphicLabel* value, QVMenuButton* lock,
                                  const QString& text) {
            if (text.isEmpty()) {
                cap->hide();
                value->hide();
                lock->hide();
                return;
            }
            const bool masked = row == maskedRow;
            cap->show();
            place(cap, y);
            cap->setText(fieldCaption(kind, row));
            value->show();
            // Set for rows without a lock too: it removes a mask left by a record of another kind
            // and applies hidePass again to a value unlocked on the record before.
            value->setIsPass(masked && hidePass);
            // LabelName's width stands for the full content width, already stretched by
            // applyAnchors. In a panel 300 wide it is 270, so a masked value gets 260 and ends at
            // 275, short of the lock at 278.
            place(value, y + 20, LabelName->width() - (masked ? 10 : 0));
            value->setCaption(text);
            if (masked) {
                lock->show();
                place(lock, value->y() + 3);
                // The lock's icon follows IsPass, so IsPass is set first.
                lock->setSelected(!hidePass);
            } else {
                lock->hide();
            }
            y += 50;
        };
        // These calls share y, so their order is the order on screen.
        valueRow(2, LabelField2, QVGraphicField2, ButtonLockPass, r.Field2);
        valueRow(3, LabelField3, QVGraphicField3, ButtonLockCard, r.Field3);
        remark(fieldCaption(kind, 4), r.Field4, false);
    } else {
        // A note shows its text alone; a record of no kind (damaged, or a code this program
        // does not know) shows only its name and date, never values left by the record before.
        ButtonLink->hide();
        for (QWidget* w : {static_cast<QWidget*>(LabelField1), static_cast<QWidget*>(QVGraphicField1),
                           static_cast<QWidget*>(LabelField2), static_cast<QWidget*>(QVGraphicField2),
                           static_cast<QWidget*>(ButtonLockPass), static_cast<QWidget*>(LabelField3),
                           static_cast<QWidget*>(QVGraphicField3), static_cast<QWidget*>(ButtonLockCard)})
            w->hide();
        if (kind == 4) {
            CanvasLogo->show();
            CanvasLogo->NewBackground(Pictures::PicNotes());
            LabelType->show();
            LabelType->setText(Globale::Cons_SecureNotes());
            // No row has moved y from 165, so the text begins at 185 and fills the page: 366 - 185
            // - 7 = 174 high.
            remark(fieldCaption(kind, 4), r.Field4, true);
        } else {
            CanvasLogo->hide();
            LabelType->hide();
            LabelField4->hide();
            AreaField4->hide();
            for (QVGraphicLabel* value : {QVGraphicField1, QVGraphicField2, QVGraphicField3})
                value->setCaption(QString());
            AreaField4->clear();
        }
    }
    // Updated once the controls match the record; holdsSecret and the note's shortcuts judge by
    // this number.
    m_shownKind = kind;
    PagePanel1->setCurrentIndex(1);
}
