/*
 * Shows the user guide as a list of topics beside the text of the selected one. Show builds the
 * single window, places it and has SubReadHelp read the guide; each topic's text is stored in its
 * list item, and selecting the first row makes ListItems_Change fill the text area. A delegate
 * hands the painting of the rows back to the window, which learns the hovered row from mouse
 * events filtered on the list's viewport. Pointer hits are computed from a fixed row height, so
 * the item sizes and RowAt must both keep to kRowHeight.
 */
#include "windows/tools/WinHelp.h"

#include "core/Globale.h"
#include "core/HelpFile.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/RtfDocument.h"
#include "ui/SingleWindow.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "windows/main/Main.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Returns a reference, so setHelpFolderForTests writes the same string that SubReadHelp reads.
QString& helpFolderOverride() {
    static QString v;
    return v;
}

// Hands the painting of each topic row to the window.
class TopicRowPainter : public QStyledItemDelegate {
public:
    // The window is also the QObject parent, so it deletes the painter with itself and m_window
    // needs no null check.
    explicit TopicRowPainter(WinHelp* window) : QStyledItemDelegate(window), m_window(window) {}

    void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        g->save();
        // The window's paint methods draw from (0, 0), so the origin moves to the row's corner and
        // the clip keeps a row from painting over its neighbours. save and restore undo both
        // before the next row.
        g->translate(r.topLeft());
        g->setClipRect(QRect(0, 0, r.width(), r.height()));
        m_window->ListItems_CellBackgroundPaint(*g, r.width(), r.height(), index.row());
        const QFontMetrics fm(option.font);
        // Centres the text by its baseline: in a row of 32 with ascent 12 and descent 4 it is (32
        // + 12 - 4) / 2 = 20, so the letters fill 8 to 24, level with the icon.
        const int baseline = (r.height() + fm.ascent() - fm.descent()) / 2;
        m_window->ListItems_CellTextPaint(*g, r.width(), index.row(), 4, baseline);
        g->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {WinHelp::kListWidth, WinHelp::kRowHeight};
    }

private:
    WinHelp* m_window;
};

} // namespace

// ---- Opening and closing --------------------------------------------------------------

QString WinHelp::HelpFile() {
    // French is the language of the built-in texts, so it is also the guide's.
    return Localisation::ModuleTexts("WinHelp")(QT_TRANSLATE_NOOP("WinHelp", "HelpFile"),
                                                QStringLiteral("help_fr.xml"));
}

void WinHelp::setHelpFolderForTests(const QString& folder) {
    // Takes effect at the next reading; a window that is already open keeps its topics.
    helpFolderOverride() = folder;
}

WinHelp* WinHelp::existing() {
    return SingleWindow<WinHelp>::existing();
}

void WinHelp::Show() {
    WinHelp* w = SingleWindow<WinHelp>::existingOr([] {
        auto* made = new WinHelp(Main::existing());
        centreOver(made, made->parentWidget());
        // The constructor doesn't call Event_Open, so the code that builds the window must, or the
        // list stays empty and the icons null.
        made->Event_Open();
        return made;
    });
    bringForward(w);
}

void WinHelp::CloseIfOpen() {
    if (WinHelp* w = existing())
        w->close();
}

WinHelp::WinHelp(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Over its parent, the main window, as a transient of it; never over other programs.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Globale::Cons_Help());
    setMinimumSize(400, 300);
    setMaximumSize(32000, 32000);
    resize(680, 400);
    buildForm();
    WindowKeys::Install(this, {.escapeCloses = true});
}

WinHelp::~WinHelp() {
    Event_Close();
}

void WinHelp::buildForm() {
    ListItems = new QListWidget(this);
    ListItems->setFrameShape(QFrame::NoFrame);
    ListItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // RowAt adds the scroll bar's value to a y in pixels. With scrolling by item the value would
    // count rows, and hits would be wrong as soon as the list is scrolled.
    ListItems->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListItems->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListItems->setUniformItemSizes(true);
    ListItems->setAttribute(Qt::WA_MacShowFocusRect, false);
    ListItems->setItemDelegate(new TopicRowPainter(this));
    // Without tracking, move events come only while a button is held and the hover shade would not
    // follow the pointer.
    ListItems->viewport()->setMouseTracking(true);
    // Mouse events go to the viewport, not to the list widget itself, so the filter has to sit
    // there.
    ListItems->viewport()->installEventFilter(this);
    connect(ListItems, &QListWidget::itemSelectionChanged, this, &WinHelp::ListItems_Change);

    RecSep = new QWidget(this);
    // A plain child widget doesn't paint its palette's Window colour unless this is on.
    RecSep->setAutoFillBackground(true);
    QPalette sep = RecSep->palette();
    sep.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    RecSep->setPalette(sep);

    AreaDetail = new QTextEdit(this);
    AreaDetail->setReadOnly(true);
    AreaDetail->setFrameShape(QFrame::NoFrame);
    AreaDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AreaDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AreaDetail->setTabChangesFocus(true);
    AreaDetail->setAttribute(Qt::WA_MacShowFocusRect, false);
}

void WinHelp::resizeEvent(QResizeEvent*) {
    const int h = height();
    ListItems->setGeometry(0, 0, kListWidth, h);
    RecSep->setGeometry(kListWidth, 0, kSeparatorWidth, h);
    const int left = kListWidth + kSeparatorWidth;
    // At the opening width of 680, left is 162 and the text gets 518 pixels. qMax keeps the width
    // from going below zero.
    AreaDetail->setGeometry(left, 0, qMax(0, width() - left), h);
}

void WinHelp::Event_Open() {
    // The program's name as its other windows show it, not the executable's "corvane".
    setWindowTitle(QStringLiteral("QV Corvane - ") + Globale::Cons_Help());
    IcHome = Pictures::ByName(QStringLiteral("IcHome"));
    IcHomeWhite = Pictures::ByName(QStringLiteral("IcHomeWhite"));
    IcBook = Pictures::ByName(QStringLiteral("IcBook"));
    IcBookWhite = Pictures::ByName(QStringLiteral("IcBookWhite"));
    SubReadHelp();
    Globale::WinHelpOpen = true;
    // ListItems_Change sets the colours only when a topic is selected; this call covers a guide
    // without topics.
    applyColours();
}

void WinHelp::closeEvent(QCloseEvent* event) {
    Event_Close();
    event->accept();
}

void WinHelp::Event_Close() {
    // A closed window comes here twice, from closeEvent and from the destructor. The second call
    // stops at release, so it can't clear the flag of a window opened in between.
    if (!SingleWindow<WinHelp>::release(this))
        return;
    Globale::WinHelpOpen = false;
}

// ---- Topics -----------------------------------------------------------------------------

void WinHelp::SubReadHelp() {
    const QString folder = helpFolderOverride().isEmpty() ? QStringLiteral(":/help") : helpFolderOverride();
    const QList<HelpFile::Topic> topics = HelpFile::Read(folder, HelpFile());
    ListItems->clear();
    for (const HelpFile::Topic& t : topics) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(t.title, ListItems);
        // The item carries its own text, so the topics read here needn't outlive this method.
        item->setData(Qt::UserRole, t.text);
        item->setSizeHint(QSize(kListWidth, kRowHeight));
    }
    // Making row 0 current also selects it, which raises itemSelectionChanged and fills the text
    // area. An empty guide selects nothing.
    if (ListItems->count() > 0)
        ListItems->setCurrentRow(0);
}

void WinHelp::ListItems_Change() {
    const QList<QListWidgetItem*> selected = ListItems->selectedItems();
    if (selected.isEmpty()) {
        AreaDetail->clear();
        return;
    }
    const int row = ListItems->row(selected.first());
    RtfDocument::fill(AreaDetail->document(), selected.first()->data(Qt::UserRole).toString());
    applyColours();
    // The first topic is the guide's title page, centred; the others keep their own
    // paragraph alignment, which is left unless the text says otherwise.
    if (row == 0) {
        QTextCursor all(AreaDetail->document());
        all.select(QTextCursor::Document);
        // Only the alignment is set in this format, so merging it leaves the paragraphs' other
        // properties, such as margins and indents, as they were.
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        all.mergeBlockFormat(centred);
    }
    // Shows the new topic from its beginning, wherever the previous one was scrolled to.
    AreaDetail->moveCursor(QTextCursor::Start);
}

int WinHelp::RowAt(int y) const {
    const int scrolled = ListItems->verticalScrollBar()->value();
    const int offset = y + scrolled;
    // With y 10 and the list scrolled by 60, 70 / 32 gives row 2. Negative offsets need their own
    // test because integer division rounds towards zero: -5 / 32 would give row 0. There is no
    // upper limit, so the result can lie past the last topic.
    return offset < 0 ? -1 : offset / kRowHeight;
}

void WinHelp::ListItems_MouseMove(int, int y) {
    const int r = RowAt(y);
    // Moves within one row cause no repaint. Below the last topic rowOver holds a row that doesn't
    // exist, which no painted row matches, so nothing is shaded.
    if (r == rowOver)
        return;
    rowOver = r;
    ListItems->viewport()->update();
}

void WinHelp::ListItems_MouseExit() {
    rowOver = -1;
    ListItems->viewport()->update();
}

bool WinHelp::ListItems_MouseDown(int, int y) {
    const int r = RowAt(y);
    // With three topics and no scrolling, a press at y 100 gives row 3, past the last row 2, and
    // is swallowed.
    return r < 0 || r > ListItems->count() - 1;
}

bool WinHelp::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ListItems->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        ListItems_MouseMove(p.x(), p.y());
        break;
    }
    case QEvent::Leave:
        ListItems_MouseExit();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Returning true ends the event here. Moves and leaves are only observed and go on to the
        // list.
        if (ListItems_MouseDown(p.x(), p.y()))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Painting -------------------------------------------------------------------------

void WinHelp::ListItems_CellBackgroundPaint(QPainter& g, int w, int h, int row) {
    const bool selected = ListItems->item(row) && ListItems->item(row)->isSelected();
    g.fillRect(QRect(0, 0, w, h), selected ? QVColor::iconOver : QVColor::frameActive);
    const QColor shade = QVColor::FromTransparency(192, 192, 192, 232);
    if (row >= ListItems->count())
        return;
    g.setPen(shade);
    // The line takes the row's last pixel line, y 31 in a row of 32, so it stays inside the clip.
    // The hover shade comes after it and over the row's own colour.
    g.drawLine(0, h - 1, w, h - 1);
    if (row == rowOver)
        g.fillRect(QRect(0, 0, w, h), shade);
}

void WinHelp::ListItems_CellTextPaint(QPainter& g, int w, int row, int x, int y) {
    const QListWidgetItem* item = ListItems->item(row);
    if (!item)
        return;
    const bool selected = item->isSelected();
    const bool dark = Appearance::isDark();
    QColor colour(32, 32, 32);
    if (selected)
        colour = QColor(255, 255, 255);
    else if (dark)
        colour = QColor(232, 232, 232);
    const bool white = selected || dark;
    // The first row is the title page and gets the house, the others the book. The white versions
    // serve the selected row and the dark appearance.
    const QVPicture* icon = row == 0 ? (white ? IcHomeWhite : IcHome) : (white ? IcBookWhite : IcBook);
    if (icon)
        icon->paint(g, QRectF(x, 8, 16, 16));
    QFont f = ListItems->font();
    // Bold is set before the text is measured, since bold letters are wider and the elided text
    // must fit as drawn.
    f.setBold(selected);
    g.setFont(f);
    g.setPen(colour);
    // For w 160 and x 4 this leaves 128 pixels: the icon takes 4 to 20, the text starts at 28 and
    // ends by 156, with a margin of 4 as on the left.
    const int width = qMax(0, w - 2 * x - 24);
    g.drawText(QPoint(x + 24, y), QFontMetrics(f).elidedText(item->text(), Qt::ElideRight, width));
}

void WinHelp::applyColours() {
    QPalette area = AreaDetail->palette();
    area.setColor(QPalette::Text, QVColor::textPlain);
    area.setColor(QPalette::Base, QVColor::frameBackground);
    AreaDetail->setPalette(area);
    AreaDetail->setTextColor(QVColor::textPlain);
    // The slots below the last topic show the list's own colour, without lines.
    QPalette list = ListItems->palette();
    list.setColor(QPalette::Base, QVColor::frameActive);
    ListItems->setPalette(list);
    // The delegate reads its colours while painting, so a repaint is enough to bring the rows up
    // to date.
    ListItems->viewport()->update();
}

void WinHelp::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void WinHelp::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void WinHelp::Event_Paint(QPainter& g) {
    // The window paints only the strip between list and text, 162 - 160 = 2 pixels wide, which
    // lies under RecSep.
    g.fillRect(QRect(kListWidth, 0, AreaDetail->x() - kListWidth, ListItems->height()), QVColor::frameBackground);
    if (Globale::AppRefresh)
        applyColours();
}
