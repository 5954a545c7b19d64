/*
 * Runs the first-run window, a stack of four pages that ends with a database in place or with the
 * user leaving. Event_Open picks the starting page: the welcome page leads through the agreement
 * to the master password, while a database file that fails its check starts on a warning page that
 * leads straight to the password. Page changes go through MainPanel, whose signal moves the focus.
 * SubFinish and leave are the ways out by button; both set Globale::LoginOK before closing, and
 * closing empties the password fields.
 */
#include "windows/login/WinSetup.h"

#include "controls/QVCanvas.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppServices.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"
#include "ui/RtfDocument.h"
#include "ui/WindowKeys.h"
#include "windows/login/LoginLook.h"
#include "windows/login/PasswordField.h"
#include "windows/main/Main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

namespace {
constexpr int kWidth = 580;
constexpr int kHeight = 340;
// Pages stand below the common header; their controls are placed in window points.
constexpr int kPanelTop = 60;
constexpr int kMinPassword = 4;

// The values are indexes into MainPanel and into the button tables of defaultButtonOfPage and
// cancelButtonOfPage, so a new or moved page must change all of them together.
enum Page { Welcome = 0, Agreement = 1, Password = 2, NoDatabase = 3 };

WinSetup* sInstance = nullptr;

const Localisation::ModuleTexts text("WinSetup");

// The frame around the agreement: a rounded rectangle with a thin grey border.
class LicenseFrame : public QWidget {
public:
    using QWidget::QWidget;
    QColor fill = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        // A pen of one point is centred on its path, so the rectangle below is drawn half a point
        // further in; otherwise the outer half of the border would be clipped.
        g.setPen(QPen(QColor(0x7F, 0x7F, 0x7F), 1));
        g.setBrush(fill);
        // Corners of 16 by 16 points are arcs of radius 8.
        g.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// Turns a place given in window points into one inside a page: a top of 300 becomes 240, as the
// pages start 60 points down.
QRect inPanel(int left, int top, int width, int height) {
    return QRect(left, top - kPanelTop, width, height);
}
} // namespace

// The window deletes itself on closing and the destructor resets sInstance, so a call after that
// builds a fresh window. A pointer from here must not be kept past the closing.
WinSetup* WinSetup::instance() {
    if (!sInstance)
        sInstance = new WinSetup;
    return sInstance;
}

WinSetup* WinSetup::existing() {
    return sInstance;
}

WinSetup::WinSetup(QWidget* parent) : QVWin(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("QV Corvane"));
    setFixedSize(kWidth, kHeight);
    buildForm();
    // Passed as functions, not as buttons, because the answer depends on the page shown.
    WindowKeys::Install(this, {.defaultButton = [this] { return defaultButtonOfPage(); },
                               .cancelButton = [this] { return cancelButtonOfPage(); }});
    // Comes last, as it fills and focuses controls that buildForm has to create first.
    Event_Open();
}

WinSetup::~WinSetup() {
    if (sInstance == this)
        sInstance = nullptr;
}

QString WinSetup::Cons_WriteError() {
    return text(QT_TRANSLATE_NOOP("WinSetup", "Cons_WriteError"),
                QStringLiteral("Impossible de cr\u00e9er vos donn\u00e9es."));
}

QString WinSetup::Cons_WriteErrorInfo() {
    return text(QT_TRANSLATE_NOOP("WinSetup", "Cons_WriteErrorInfo"),
                QStringLiteral("Le dossier de donn\u00e9es n'a pas pu \u00eatre \u00e9crit. V\u00e9rifiez l'espace "
                               "disque et les droits d'\u00e9criture, puis r\u00e9essayez."));
}

QString WinSetup::AgreementText() {
    // Each $$$ in the licence text is a placeholder for the program's name.
    return Globale::Cons_QVLicense().replace(QLatin1String("$$$"), QLatin1String("QV Corvane"));
}

QString WinSetup::MakerAddress() {
    return QStringLiteral("https://www.quilorsoftware.example/");
}

void WinSetup::buildForm() {
    const auto button = [](const QString& caption, QWidget* parent, int left, int top) {
        auto* b = new QPushButton(caption, parent);
        b->setFont(LoginLook::font());
        b->setGeometry(inPanel(left, top, 100, 20));
        b->setAutoDefault(false);
        return b;
    };
    const auto wrapped = [](const QString& caption, QWidget* parent, const QRect& where, bool bold = false) {
        // The texts of these multi-line labels break their lines with carriage returns,
        // which a label would show as spaces.
        QLabel* l = LoginLook::label(QString(caption).replace(QLatin1Char('\r'), QLatin1Char('\n')), parent, 13, bold);
        l->setGeometry(where);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    const auto field = [this](QWidget* parent, int top) {
        auto* f = new PasswordField(parent);
        f->setFont(LoginLook::font());
        f->setGeometry(inPanel(125, top, 435, 22));
        // ButtonOk is read when a text changes, not when the field is made: it is created after
        // both fields, so neither may be given a text before buildForm reaches it.
        connect(f, &QLineEdit::textChanged, this, [this] { ButtonOk->setEnabled(SubCheckPass()); });
        return f;
    };

    // Above the pages.
    CanvasKey = new QVCanvas(Pictures::PicCorvane(), this);
    CanvasKey->setGeometry(10, 0, 72, 72);
    Label1 = LoginLook::label(QStringLiteral("QV Corvane"), this, 24, true);
    QFont title = Label1->font();
    title.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    title.setItalic(true);
    Label1->setFont(title);
    Label1->setGeometry(125, 0, 233, 35);
    LabelVersion = LoginLook::label(QStringLiteral("Version ") + AppServices::QVVersion.FullVersion, this, 11);
    LabelVersion->setGeometry(125, 35, 233, 16);
    MenuButtonQV = new QVMenuButton(Pictures::PicQV(), this);
    MenuButtonQV->setGeometry(470, 0, 100, 50);
    MenuButtonQV->setSelectionType(3);
    MenuButtonQV->setFocusPolicy(Qt::NoFocus);
    connect(MenuButtonQV, &QVMenuButton::Action, this, &WinSetup::MenuButtonQV_Action);

    MainPanel = new QStackedWidget(this);
    // The height is what the header leaves of the window: 340 - 60 = 280.
    MainPanel->setGeometry(0, kPanelTop, kWidth, 280);
    QWidget* pages[4];
    // The stack takes ownership of each page, and the order of adding gives the indexes of Page.
    // The translucent background lets the window's own painting show through.
    for (QWidget*& page : pages) {
        page = new QWidget;
        page->setAttribute(Qt::WA_TranslucentBackground);
        MainPanel->addWidget(page);
    }

    // Welcome.
    LabelTitle = LoginLook::label(Globale::Cons_WelcomeInstall(), pages[Welcome], 13, true);
    LabelTitle->setGeometry(inPanel(125, 80, 414, 20));
    LabelInfo = wrapped(Globale::Cons_InstallInfo(), pages[Welcome], inPanel(125, 112, 435, 162));
    LabelCopyright = LoginLook::label(Globale::Cons_Copyright(), pages[Welcome], 11);
    LabelCopyright->setGeometry(inPanel(20, 300, 296, 20));
    ButtonQuit = button(Globale::Cons_Quit(), pages[Welcome], 348, 300);
    ButtonNext = button(Globale::Cons_Next(), pages[Welcome], 460, 300);

    // Agreement.
    auto* frame = new LicenseFrame(pages[Agreement]);
    RecLicense = frame;
    RecLicense->setGeometry(inPanel(10, 72, 560, 220));
    TextArea1 = new QTextEdit(pages[Agreement]);
    TextArea1->setGeometry(inPanel(18, 85, 542, 195));
    TextArea1->setReadOnly(true);
    TextArea1->setFrameShape(QFrame::NoFrame);
    TextArea1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextArea1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TextArea1->setFont(LoginLook::font());
    CheckConditions = new QCheckBox(Globale::Cons_ConditionsOK(), pages[Agreement]);
    CheckConditions->setFont(LoginLook::font());
    CheckConditions->setGeometry(inPanel(20, 300, 296, 20));
    ButtonBack1 = button(Globale::Cons_Back(), pages[Agreement], 348, 300);
    ButtonNext1 = button(Globale::Cons_Next(), pages[Agreement], 460, 300);
    ButtonNext1->setEnabled(false);

    // Master password.
    LabelUserPass = wrapped(Globale::Cons_UserPass(), pages[Password], inPanel(125, 80, 435, 57));
    LabelUserPassInfo = wrapped(Globale::Cons_UserPass2(), pages[Password], inPanel(125, 141, 435, 48), true);
    LabelUserPassInfo->setProperty("ownColor", true);
    LabelPass = LoginLook::label(Globale::Cons_Pass(), pages[Password]);
    LabelPass->setGeometry(inPanel(0, 205, 115, 22));
    LabelPass->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FieldPass = field(pages[Password], 205);
    LabelConfirm = LoginLook::label(Globale::Cons_Confirm(), pages[Password]);
    LabelConfirm->setGeometry(inPanel(0, 240, 115, 22));
    LabelConfirm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FieldConfirm = field(pages[Password], 240);
    CheckShowPass = new QCheckBox(Globale::Cons_ShowPass(), pages[Password]);
    CheckShowPass->setFont(LoginLook::font());
    CheckShowPass->setGeometry(inPanel(40, 300, 296, 20));
    ButtonBack3 = button(Globale::Cons_Back(), pages[Password], 348, 300);
    ButtonOk = button(Globale::Cons_OK(), pages[Password], 460, 300);
    ButtonOk->setEnabled(false);
    // Return in the first field moves on to the confirmation.
    FieldPass->setReturnAction([this] {
        // With the old confirmation selected, typing replaces it instead of adding to it.
        FieldConfirm->selectAll();
        FieldConfirm->setFocus();
    });

    // No readable database.
    LabelNoDB = wrapped(Globale::Cons_NoDBFound(), pages[NoDatabase], inPanel(125, 80, 435, 120));
    Canvas1 = new QVCanvas(Pictures::PicWarning(), pages[NoDatabase]);
    Canvas1->setGeometry(inPanel(258, 212, 64, 64));
    ButtonNewDBCancel = button(Globale::Cons_Cancel(), pages[NoDatabase], 348, 300);
    ButtonNewDBOK = button(Globale::Cons_OK(), pages[NoDatabase], 460, 300);

    // Connected only now: adding the first page to the empty stack already emits currentChanged,
    // and MainPanel_Change would then have used buttons that did not exist yet.
    connect(MainPanel, &QStackedWidget::currentChanged, this, &WinSetup::MainPanel_Change);
    connect(ButtonNext1, &QPushButton::clicked, this, &WinSetup::ButtonNext1_Action);
    connect(ButtonBack1, &QPushButton::clicked, this, &WinSetup::ButtonBack1_Action);
    // The clicked signal is not emitted by setChecked(), so code that sets this box itself must
    // also call CheckConditions_Action to bring the Next button in line.
    connect(CheckConditions, &QCheckBox::clicked, this, &WinSetup::CheckConditions_Action);
    connect(ButtonBack3, &QPushButton::clicked, this, &WinSetup::ButtonBack3_Action);
    connect(CheckShowPass, &QCheckBox::clicked, this, &WinSetup::CheckShowPass_Action);
    connect(ButtonQuit, &QPushButton::clicked, this, &WinSetup::ButtonQuit_Action);
    connect(ButtonNext, &QPushButton::clicked, this, &WinSetup::ButtonNext_Action);
    connect(ButtonOk, &QPushButton::clicked, this, &WinSetup::ButtonOk_Action);
    connect(ButtonNewDBCancel, &QPushButton::clicked, this, &WinSetup::ButtonNewDBCancel_Action);
    connect(ButtonNewDBOK, &QPushButton::clicked, this, &WinSetup::ButtonNewDBOK_Action);
}

void WinSetup::Event_Open() {
    TopHeight = LoginLook::kTopBand;
    // Set at the start so that closing from the title bar, which passes through neither SubFinish
    // nor leave, also counts as not logged in.
    Globale::LoginOK = false;
    // True only for a regular file that exists and fails SubCheckDB. A missing file gives false
    // and so starts on the welcome page like any new setup.
    const bool shortFile = QFileInfo(Globale::DataPath).isFile() && !Globale::SubCheckDB();
    if (!Globale::DataPath.isEmpty() && shortFile)
        MainPanel->setCurrentIndex(NoDatabase);
    else
        MainPanel_Change(); // the form's own page: shown without a change
    RtfDocument::fill(TextArea1->document(), AgreementText());
    // The reader starts at the top, also once the area takes the focus.
    TextArea1->moveCursor(QTextCursor::Start);
    // These are the buttons listed in defaultButtonOfPage; a page added there needs its button
    // here too.
    for (QPushButton* b : {ButtonNext, ButtonNext1, ButtonOk, ButtonNewDBOK})
        b->setDefault(true);
    applyColors();

    // Centred on the screen, as there is no window to centre it on.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The area's own origin is added because a panel or a second screen can shift it from
        // zero. On an area of 1920 by 1040 at (0, 0) the window goes to (670, 350).
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
}

void WinSetup::applyColors() {
    // Runs before the rest so that the agreement's colours and the warning's red, set below, have
    // the last word.
    LoginLook::applyTextColor(*this);
    // The cast relies on buildForm having stored a LicenseFrame here; a widget of another type
    // would make it undefined behaviour.
    static_cast<LicenseFrame*>(RecLicense)->fill = QVColor::frameBackground;
    QPalette p = TextArea1->palette();
    p.setColor(QPalette::Text, QVColor::textPlain);
    p.setColor(QPalette::Base, QVColor::frameBackground);
    TextArea1->setPalette(p);
    TextArea1->viewport()->setPalette(p);
    // The warning's red is too dark to read on the dark background: a lighter red there.
    QPalette red = LabelUserPassInfo->palette();
    red.setColor(QPalette::WindowText, Appearance::isDark() ? QVColor::FromTransparency(0xFF, 0x87, 0x87)
                                                            : QVColor::FromTransparency(0xCA, 0x3E, 0x3E));
    LabelUserPassInfo->setPalette(red);
    // fill is a plain member, so changing it repaints nothing by itself.
    RecLicense->update();
}

// A real change of page emits currentChanged and so runs MainPanel_Change; asking for the page
// already shown does neither. Callers that want the focus elsewhere set it after this call.
void WinSetup::showPage(int page) {
    MainPanel->setCurrentIndex(page);
}

// The index is in range once buildForm has added the pages; an empty stack would give -1.
QPushButton* WinSetup::defaultButtonOfPage() const {
    QPushButton* const defaults[] = {ButtonNext, ButtonNext1, ButtonOk, ButtonNewDBOK};
    return defaults[MainPanel->currentIndex()];
}

// The welcome and password pages have no cancel button: Escape leaves them alone.
QPushButton* WinSetup::cancelButtonOfPage() const {
    QPushButton* const cancels[] = {nullptr, ButtonBack1, nullptr, ButtonNewDBCancel};
    return cancels[MainPanel->currentIndex()];
}

// The password page is left out on purpose of this choice: the actions that open it put the focus
// in FieldPass themselves, right after showPage.
void WinSetup::MainPanel_Change() {
    const int page = MainPanel->currentIndex();
    if (page == Agreement)
        TextArea1->setFocus();
    // Return presses the focused button: a page without a field starts on the one
    // that goes on, not on the way out that comes first in the tab order.
    else if (page == Welcome || page == NoDatabase)
        defaultButtonOfPage()->setFocus();
    update();
}

void WinSetup::ButtonNext_Action() {
    showPage(Agreement);
}
void WinSetup::ButtonBack1_Action() {
    showPage(Welcome);
}
void WinSetup::CheckConditions_Action() {
    ButtonNext1->setEnabled(CheckConditions->isChecked());
}

void WinSetup::ButtonNext1_Action() {
    // A database that already passes the check needs no new master password, so the setup ends
    // here. If SubFinish fails it has shown its message, and the window stays on the agreement.
    if (Globale::SubCheckDB()) {
        SubFinish();
        return;
    }
    showPage(Password);
    FieldPass->setFocus();
}

void WinSetup::ButtonBack3_Action() {
    // The caption is the button's state: ButtonNewDBOK_Action turns Back into Cancel, and from
    // then on the button leaves the setup. Setting another caption therefore changes what a click
    // does.
    if (ButtonBack3->text() == Globale::Cons_Cancel()) {
        leave();
        return;
    }
    showPage(Agreement);
}

void WinSetup::CheckShowPass_Action() {
    FieldPass->setShown(CheckShowPass->isChecked());
    FieldConfirm->setShown(CheckShowPass->isChecked());
}

void WinSetup::ButtonQuit_Action() {
    leave();
}
void WinSetup::ButtonNewDBCancel_Action() {
    leave();
}

void WinSetup::ButtonNewDBOK_Action() {
    // Whoever comes from the warning page never saw the agreement, so there is no page to go back
    // to.
    ButtonBack3->setText(Globale::Cons_Cancel());
    showPage(Password);
    FieldPass->setFocus();
    // The next change in either field decides again, through the textChanged connection.
    ButtonOk->setEnabled(false);
}

void WinSetup::MenuButtonQV_Action() {
    QDesktopServices::openUrl(QUrl(MakerAddress()));
}

// The size counts UTF-16 units. "abc" twice is refused as too short, "abcd" twice passes, and
// "abcd" with "Abcd" fails. Two empty fields are equal but fail on length.
bool WinSetup::SubCheckPass() const {
    const QString pass = FieldPass->text();
    // Exactly the same text: the key is made from the first field, so a confirmation
    // in other letter case would confirm a password the user never typed.
    return pass.size() >= kMinPassword && pass == FieldConfirm->text();
}

void WinSetup::ButtonOk_Action() {
    // Checked again here, so the action does not depend on the button's enabled state being up to
    // date.
    if (!SubCheckPass())
        return;
    // Kept so that a failed attempt leaves the key as it was while the window stays open for
    // another try. The new key must be in place before SubFinish, which may create the database,
    // and must be read before its close() empties the fields.
    const QByteArray previousKey = Globale::UserPass;
    Globale::UserPass = Globale::KeyTextOf(FieldPass->text());
    if (!SubFinish())
        Globale::UserPass = previousKey;
}

// Writes the settings, then creates a database if none passes the check, and only then reports
// success and closes. Returns false after showing the error, with the window still open. A failure
// at the database leaves the settings written, and a retry writes them again.
bool WinSetup::SubFinish() {
    const auto failed = [this] {
        Globale::LoginOK = false;
        QVMsg::Failure(Cons_WriteError(), Cons_WriteErrorInfo(), this);
        return false;
    };
    if (!QVConfig::Write())
        return failed();
    // A database that passes the check is left as it is.
    if (!Globale::SubCheckDB()) {
        // Creation may already have changed the list when it fails, so the old entries are put
        // back.
        const QByteArrayList previous = Globale::ListData;
        if (!Globale::SubCreateNewDB()) {
            Globale::ListData = previous;
            return failed();
        }
    }
    // Both flags are set before close(), so that code waiting for the window to close finds them
    // final.
    Main::firstSetup = true;
    Globale::LoginOK = true;
    // Deletion on close is deferred to the event loop, so returning to ButtonOk_Action, still a
    // member of this object, is valid.
    close();
    return true;
}

// Only records the outcome and closes; ending the program is not done here.
void WinSetup::leave() {
    Globale::LoginOK = false;
    close();
}

void WinSetup::paintEvent(QPaintEvent*) {
    // As long as AppRefresh is set, each paint first renews the palettes; the flag is not reset
    // here.
    if (Globale::AppRefresh)
        applyColors();
    QPainter g(this);
    LoginLook::paintBackground(g, *this);
}

void WinSetup::closeEvent(QCloseEvent* event) {
    // setText also empties the fields' undo history.
    FieldPass->setText(QString());
    FieldConfirm->setText(QString());
    QVWin::closeEvent(event);
}
