// The main window's form: its 24 controls at their places with their anchors,
// the four timers, and the connections of every control event to its handler.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVMenuSplitter.h"
#include "controls/QVSearchField.h"
#include "controls/QVSplit.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "windows/main/MainMenu.h"
#include "windows/record/ContInfo.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

// The content below the title band: the window paints its bands through it, and
// presses it does not use travel on to the window, which moves by its top band.
class MainContent : public QWidget {
public:
    // Qt skips erasing the background under this attribute, so Main::Event_Paint has to fill the
    // whole area on each paint; a part it left out would show stale pixels.
    explicit MainContent(Main* owner) : QWidget(owner), m_owner(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    // The painter is opened on this widget, so Event_Paint works in content coordinates: its y 0
    // is the first row below the title band.
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        m_owner->Event_Paint(g);
    }

private:
    // Also the Qt parent, which deletes this widget; the pointer is borrowed and not freed here.
    Main* m_owner;
};

// The timer comes back stopped and belongs to parent; period is in milliseconds and counts from
// the moment someone calls start().
QTimer* makeTimer(QObject* parent, int period, bool single) {
    auto* t = new QTimer(parent);
    t->setInterval(period);
    t->setSingleShot(single);
    return t;
}

} // namespace

// Creates the controls that applyPalette, connectForm and the layout methods use without null
// checks, so it has to run before them. Content comes first because both helper lambdas and most
// controls need it as parent.
void Main::buildForm() {
    // TitleBand is added to the heights so that the content keeps its full 432 rows, the size for
    // which the coordinates below are written.
    setMinimumSize(800, 432 + TitleBand);
    setMaximumSize(32000, 32000 + TitleBand);
    resize(800, 432 + TitleBand);
    setWindowTitle(QStringLiteral("QV Corvane"));

    Content = new MainContent(this);
    Content->setGeometry(0, TitleBand, 800, 432);

    // Sets the starting geometry and records the anchored edges, which layoutAnchored later reads
    // to add the change in window size. If the width grows by 100, a control anchored right only
    // moves from x 516 to 616, while one anchored left and right widens from 338 to 438. A control
    // set up without this call is not moved by that loop.
    auto place = [this](QWidget* w, int x, int y, int width, int height, bool l, bool t, bool r, bool b) {
        w->setGeometry(x, y, width, height);
        m_anchored.append({w, l, t, r, b});
    };
    auto iconButton = [this](const QVPicture* picture, int selectionType) {
        auto* b = new QVMenuButton(picture, Content);
        b->setSelectionType(selectionType);
        return b;
    };

    // 1-3, 7: the timers (started by the opening and by the tab-copy workflow).
    TimerScan = makeTimer(this, 10, false);
    // Single shot: it fires once, two minutes after its latest start, and then stays stopped until
    // started again.
    TimerQuit = makeTimer(this, 120000, true);
    TimerClearPass = makeTimer(this, 10000, true);

    // 4: the status line.
    LabelBottom = new QLabel(Content);
    // Text containing tags is shown literally; the label's default would guess and might render it
    // as rich text.
    LabelBottom->setTextFormat(Qt::PlainText);
    QFont small = font();
    small.setPixelSize(11);
    LabelBottom->setFont(small);
    LabelBottom->setAlignment(Qt::AlignCenter);
    LabelBottom->setTextInteractionFlags(Qt::NoTextInteraction);
    // Presses over the label reach Content beneath it, so the status line does not block dragging
    // the window.
    LabelBottom->setAttribute(Qt::WA_TransparentForMouseEvents);
    place(LabelBottom, 230, 410, 338, 20, true, false, true, true);

    // 5: the search field.
    QVSearchField1 = new QVSearchField(Content);
    QVSearchField1->setCueText(Globale::Cons_Search());
    QVSearchField1->setHasMenu(false);
    // Ends at x 756, which leaves 10 pixels before ButtonInfo at 766; both are anchored right
    // only, so the gap stays when the window widens.
    place(QVSearchField1, 516, 8, 240, 24, false, true, true, false);

    // 6: the record list.
    ListItems = new QVListBox(Content);
    ListItems->SetHolder(this);
    ListItems->SetRowHeight(52);
    ListItems->SetMultiSelect(true);
    ListItems->SetShowScroll(true);
    ListItems->SetShadowOnTop(true);
    ListItems->SetShadowOnBottom(false);
    // Starts where the 140 wide kind buttons end and stops at y 408, where Event_Paint begins the
    // 24 pixel bottom band (432 - 24).
    place(ListItems, 140, 42, 344, 366, true, true, true, true);

    TimerCheckUpdate = makeTimer(this, 2000, true);

    // 8-11: tool-band buttons.
    ButtonAdd = iconButton(Pictures::PicButAdd(), 0);
    place(ButtonAdd, 150, 6, 24, 24, true, true, false, false);
    ButtonEdit = iconButton(Pictures::PicButEdit(), 0);
    place(ButtonEdit, 195, 6, 24, 24, true, true, false, false);
    ButtonDelete = iconButton(Pictures::PicButDel(), 0);
    ButtonDelete->setUseActiveColor(true);
    ButtonDelete->setActiveColor(QColor(179, 0, 2));
    place(ButtonDelete, 240, 6, 24, 24, true, true, false, false);
    ButtonInfo = iconButton(Pictures::PicButInfo(), 2);
    // The panel is built visible, so its button starts selected; ButtonInfo_Action keeps the two
    // in step from then on.
    ButtonInfo->setSelected(true);
    place(ButtonInfo, 766, 8, 24, 24, false, true, true, false);

    // 12: the divider between list and panel.
    SepListInfo = new QVSplit(Content);
    SepListInfo->setFillColor(QColor(204, 204, 204));
    // Both limits are provisional: Event_Resized sets them to Width() - 420 and Width() - 180,
    // which is 380 and 620 at a width of 800.
    SepListInfo->setPosMin(0);
    SepListInfo->setPosMax(0);
    place(SepListInfo, 488, 42, 3, 366, false, true, true, true);

    // 13-15: the title-band canvas with the help and settings buttons, at the right end.
    CanvasTitle = new QWidget(this);
    // A child of the window and not of Content, because it stands in the title band. It is not
    // passed to place, since layoutAnchored moves it to the right end itself. The resize above
    // already makes width() 800, so it starts at x 700.
    CanvasTitle->setGeometry(width() - 100, 0, 100, TitleBand);
    IcButtonHelp = new QVMenuButton(Pictures::IcHelp(), CanvasTitle);
    IcButtonHelp->setGeometry(73, 3, 18, 18);
    IcButtonSettings = new QVMenuButton(Pictures::IcGear(), CanvasTitle);
    IcButtonSettings->setGeometry(47, 3, 18, 18);
    for (QVMenuButton* b : {IcButtonHelp, IcButtonSettings}) {
        b->setSelectionType(2);
        b->setUseActiveColor(true);
        b->setActiveColor(QColor(62, 108, 168));
    }

    // 16-20: the kind buttons.
    auto kindButton = [&](const QVPicture* picture, const QString& caption, int y) {
        auto* b = new QVListButton(picture, Content);
        b->setCaption(caption);
        // Each button is 60 high, so the callers step y by 60, from 42 to 282, and the column ends
        // at 342.
        place(b, 0, y, 140, 60, true, true, false, false);
        return b;
    };
    ButtonAll = kindButton(Pictures::PicButAll(), Globale::Cons_AllData(), 42);
    ButtonAll->setSelected(true);
    ButtonAll->setShadowOnTop(true);
    ButtonPass = kindButton(Pictures::PicButID(), Globale::Cons_Passwords(), 102);
    ButtonCard = kindButton(Pictures::PicButCard(), Globale::Cons_CreditCards(), 162);
    ButtonSoft = kindButton(Pictures::PicButSof(), Globale::Cons_SoftwareLicenses(), 222);
    ButtonNote = kindButton(Pictures::PicButNote(), Globale::Cons_SecureNotes(), 282);

    // 21: the save button with its unsaved-changes dot.
    ButtonDBSave = iconButton(Pictures::PicButSave(), 0);
    place(ButtonDBSave, 10, 2, 32, 32, true, true, false, false);

    // 22: the detail panel.
    // The panel paints its own background.
    ContInfo1 = new ContInfo(Content);
    ContInfo1->hidePass = true;
    // These numbers hold only until SubResize runs, which derives the panel and the list from the
    // divider. With the divider at 488 and a width of 800, the panel gets x 491 and width 309, and
    // the list gets width 800 - 140 - 309 - 3 = 348.
    place(ContInfo1, 500, 42, 300, 366, false, true, true, true);

    // 23-24: the sort button and the tool-band separator.
    ButtonSort = iconButton(Pictures::PicButAZ(), 0);
    place(ButtonSort, 305, 6, 24, 24, true, true, false, false);
    QVMenuSplitter1 = new QVMenuSplitter(Content);
    place(QVMenuSplitter1, 285, 6, 1, 24, true, true, false, false);

    // The list and the panel are painted over the window's bands; the tool band keeps
    // its buttons on top of the list's shadow.
    ListItems->lower();
    // Needs LabelBottom, created above; a menu that does not exist yet is skipped there.
    applyPalette();
}

// Runs again from changeEvent and Event_Paint while Globale::AppRefresh is set. Each palette
// starts as a copy of the widget's current one, so the roles not named here keep their colours.
void Main::applyPalette() {
    QPalette p = LabelBottom->palette();
    p.setColor(QPalette::WindowText, QVColor::textPlain);
    LabelBottom->setPalette(p);
    if (Menu) {
        QPalette m = Menu->palette();
        m.setColor(QPalette::Window, QVColor::menuBackground);
        m.setColor(QPalette::Button, QVColor::menuBackground);
        m.setColor(QPalette::WindowText, QVColor::textPlain);
        m.setColor(QPalette::ButtonText, QVColor::textPlain);
        Menu->setPalette(m);
    }
}

// Call it once, after buildForm: the senders must exist, and a second call would connect
// everything twice, so each handler would run twice per event.
void Main::connectForm() {
    connect(TimerScan, &QTimer::timeout, this, &Main::TimerScan_Action);
    connect(TimerQuit, &QTimer::timeout, this, &Main::TimerQuit_Action);
    connect(TimerClearPass, &QTimer::timeout, this, &Main::TimerClearPass_Action);
    connect(TimerCheckUpdate, &QTimer::timeout, this, &Main::TimerCheckUpdate_Action);

    connect(QVSearchField1, &QVSearchField::Search, this, &Main::QVSearchField1_Search);
    connect(QVSearchField1, &QVSearchField::Delete, this, &Main::QVSearchField1_Delete);

    connect(ListItems, &QVListBox::Open, this, &Main::ListItems_Open);
    connect(ListItems, &QVListBox::Change, this, &Main::ListItems_Change);
    connect(ListItems, &QVListBox::DoubleClick, this, &Main::ListItems_DoubleClick);
    // Without this policy Qt does not emit customContextMenuRequested, and the connection below
    // would never fire.
    ListItems->CanvasList()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListItems->CanvasList(), &QWidget::customContextMenuRequested, this, &Main::ShowListContextMenu);
    // Lets Main::eventFilter see key presses before the canvas does, so that it can swallow Ctrl
    // with a letter.
    ListItems->CanvasList()->installEventFilter(this);

    connect(ButtonAdd, &QVMenuButton::Action, this, &Main::ButtonAdd_Action);
    // The panel's Edit signal ends in the same method, as do Enter and a double click in the list
    // when the DoubleClick setting is off.
    connect(ButtonEdit, &QVMenuButton::Action, this, &Main::SubEdit);
    connect(ButtonDelete, &QVMenuButton::Action, this, &Main::SubDelRecord);
    connect(ButtonDBSave, &QVMenuButton::Action, this, &Main::ButtonDBSave_Action);
    connect(ButtonInfo, &QVMenuButton::Action, this, &Main::ButtonInfo_Action);
    connect(IcButtonHelp, &QVMenuButton::Action, this, &Main::IcButtonHelp_Action);
    connect(IcButtonSettings, &QVMenuButton::Action, this, &Main::IcButtonSettings_Action);
    connect(ButtonSort, &QVMenuButton::Action, this, &Main::ButtonSort_Action);

    // Hover rule: the window is not dragged by a press on one of its band controls.
    for (QVMenuButton* b :
         {ButtonDBSave, ButtonAdd, ButtonEdit, ButtonDelete, ButtonSort, ButtonInfo, IcButtonHelp, IcButtonSettings}) {
        connect(b, &QVMenuButton::MouseEnter, this, [this] { SetEnableMove(false); });
        connect(b, &QVMenuButton::MouseExit, this, [this] { SetEnableMove(true); });
    }
    connect(QVSearchField1, &QVSearchField::MouseEnter, this, [this] { SetEnableMove(false); });
    connect(QVSearchField1, &QVSearchField::MouseExit, this, [this] { SetEnableMove(true); });

    // SubResize reads the divider's position itself and clamps it, so both signals can share it
    // and repeated calls give the same layout.
    connect(SepListInfo, &QVSplit::Moved, this, &Main::SubResize);
    connect(SepListInfo, &QVSplit::Finisch, this, &Main::SubResize);

    // The position in this array is the kind number handed to ButtonKind_Action: 0 for ButtonAll,
    // then 1 to 4, the numbers RowLinesOf gives to TP1 to TP4. Changing the order changes what a
    // button selects.
    QVListButton* kinds[] = {ButtonAll, ButtonPass, ButtonCard, ButtonSoft, ButtonNote};
    for (int kind = 0; kind < 5; ++kind)
        connect(kinds[kind], &QVListButton::Action, this, [this, kind] { ButtonKind_Action(kind); });

    connect(ContInfo1, &ContInfo::Action, this, &Main::AutoQuitReset);
    connect(ContInfo1, &ContInfo::Edit, this, &Main::SubEdit);
    connect(ContInfo1, &ContInfo::OpenLink, this, &Main::SubOpenURL);

    // Both stay off until ListItems_Change finds a current row, that is, a ListIndex other than
    // -1.
    ButtonEdit->setEnabled(false);
    ButtonDelete->setEnabled(false);
}
