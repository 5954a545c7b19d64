/*
 * Edits the program's preferences, either in a modal dialog that holds up its caller (ShowSheet)
 * or in a free window (ShowPlain). make registers the single instance and fills the controls from
 * QVConfig; OK stores them, writes the file and only then lets the running program follow. The
 * show-password box is the exception and acts on the main and drag windows as soon as it is
 * toggled. OK and Cancel both lead to the finished signal, whose handler runs Event_Close and
 * schedules the deletion. While the window is open it keeps AppActive false and the main window's
 * settings button selected.
 */
#include "windows/tools/WinSettings.h"

#include "controls/QVCanvas.h"
#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"
#include "ui/SingleWindow.h"
#include "ui/WindowKeys.h"
#include "ui/WindowPlacement.h"
#include "update/QVUpdate.h"
#include "windows/main/Main.h"
#include "windows/record/ContInfo.h"
#include "windows/tools/WinDrag.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The static is built at first use and shared by setShowForTests and ShowSheet through the
// reference.
std::function<void(WinSettings&)>& showHook() {
    static std::function<void(WinSettings&)> v;
    return v;
}

const Localisation::ModuleTexts text("WinSettings");

QCheckBox* checkBox(QWidget* window, const QString& caption, int top) {
    auto* box = new QCheckBox(caption, window);
    box->setGeometry(35, top, 545, 20);
    return box;
}

void autoQuitReset() {
    if (Main* main = Main::existing())
        main->AutoQuitReset();
}

void setGearSelected(bool on) {
    if (Main* main = Main::existing(); main && main->IcButtonSettings)
        main->IcButtonSettings->setSelected(on);
}

} // namespace

// ---- Texts ----------------------------------------------------------------------------

QString WinSettings::Cons_WriteError() {
    // The key is looked up in the WinSettings table; the French string beside it is the built-in
    // text.
    return text(QT_TRANSLATE_NOOP("WinSettings", "Cons_WriteError"),
                QStringLiteral("Les préférences n'ont pas pu être enregistrées!"));
}

QString WinSettings::Cons_WriteErrorInfo() {
    return text(QT_TRANSLATE_NOOP("WinSettings", "Cons_WriteErrorInfo"),
                QStringLiteral("Le fichier des préférences n'a pas pu être écrit. Vos choix restent affichés: "
                               "libérez de la place ou vérifiez les droits du dossier, puis appuyez à nouveau "
                               "sur OK."));
}

// ---- Opening and closing --------------------------------------------------------------

WinSettings* WinSettings::existing() {
    return SingleWindow<WinSettings>::existing();
}

void WinSettings::setShowForTests(std::function<void(WinSettings&)> hook) {
    // Passing an empty function brings back the real exec().
    showHook() = std::move(hook);
}

WinSettings* WinSettings::make(QWidget* parent) {
    // The caller doesn't delete the window: it deletes itself after finished, or goes with its
    // parent.
    auto* w = new WinSettings(parent);
    SingleWindow<WinSettings>::hold(w);
    w->Event_Open();
    return w;
}

void WinSettings::ShowSheet(QWidget* parent) {
    // An open window, modal or not, is only brought forward and the call returns at once, so a
    // return doesn't prove that the user has finished.
    if (WinSettings* open = existing()) {
        open->raise();
        open->activateWindow();
        return;
    }
    // Turns null if the window is deleted while the hook or exec() runs, so the check at the end
    // never touches a dead object.
    QPointer<WinSettings> w = make(parent);
    // Set before the window is shown, since Qt doesn't apply a new modality to a visible one. With
    // a parent only its own windows are blocked, without one the whole program.
    w->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (const auto& hook = showHook())
        hook(*w);
    else
        w->exec();
    // A hook that left the window open: it closes with its caller, as a sheet does.
    if (w && !w->m_closed)
        w->ButtonCancel_Action();
}

void WinSettings::ShowPlain(QWidget* parent) {
    // A sheet that is already open is found here too and comes forward with its modality
    // unchanged.
    WinSettings* w = SingleWindow<WinSettings>::existingOr([parent] {
        WinSettings* made = make(parent);
        made->setWindowModality(Qt::NonModal);
        return made;
    });
    bringForward(w);
}

void WinSettings::CloseIfOpen() {
    // Takes the Cancel way out, so finished is raised and Event_Close runs.
    if (WinSettings* w = existing())
        w->ButtonCancel_Action();
}

WinSettings::WinSettings(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Globale::Cons_Settings());
    setFixedSize(kWidth, kHeight);
    buildForm();
    WindowKeys::Install(
        this, {.defaultButton = [this] { return ButtonOK; }, .cancelButton = [this] { return ButtonCancel; }});
    // Every way of closing (OK, Cancel, Escape, the frame's button) ends in done().
    connect(this, &QDialog::finished, this, [this] {
        // Deletion is put off because this runs inside a signal of the window itself, and QDialog
        // is still at work on it when the handler returns.
        Event_Close();
        deleteLater();
    });
    // The window holds the program inactive while it is open, also across a switch to
    // another application and back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        // A closed window still receives this signal until it is deleted. Without the test it
        // could set AppActive back to false after Event_Close had made it true.
        if (!m_closed)
            Globale::AppActive = false;
    });
}

void WinSettings::buildForm() {
    QVCanvas1 = new QVCanvas(Pictures::PicWinSettings(), this);
    QVCanvas1->setGeometry(20, 10, 64, 64);
    QVCanvas1->setActiveColor(QColor(0x10, 0x10, 0x10));

    LabelTitle = new QLabel(Globale::Cons_Settings(), this);
    LabelTitle->setGeometry(96, 12, 312, 32);
    QFont titleFont = LabelTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);

    ButtonSearchUpdate = new QPushButton(Globale::Cons_UpgradeTitle(), this);
    ButtonSearchUpdate->setGeometry(368, 20, 212, 20);
    // Push buttons in a dialog are auto-default, so one with the focus would take Enter away from
    // OK. Cancel is set the same way.
    ButtonSearchUpdate->setAutoDefault(false);

    GroupOption = new QGroupBox(Globale::Cons_Options(), this);
    GroupOption->setGeometry(20, 85, 560, 180);
    // The boxes stand on the window at their own positions, above the group's frame.
    CheckInfoPass = checkBox(this, Globale::Cons_InfoPass(), 115);
    CheckTABCopy = checkBox(this, Globale::Cons_CopyTAB(), 140);
    CheckWinDrag = checkBox(this, Globale::Cons_WinDrag(), 165);
    CheckAppQuit = checkBox(this, Globale::Cons_AppQuit(), 190);
    CheckAppQuit1 = checkBox(this, Globale::Cons_AppQuit1(), 215);
    CheckUpdate = checkBox(this, Globale::Cons_CheckUpdate(), 240);

    GroupDbClk = new QGroupBox(Globale::Cons_DoubleClick(), this);
    GroupDbClk->setGeometry(20, 285, 560, 60);
    m_doubleClickGroup = new QButtonGroup(this);
    // Index 0 stands for DoubleClick false and index 1 for true. Event_Open and ButtonOK_Action
    // both rely on this order.
    RadioDoubleClick[0] = new QRadioButton(Globale::Cons_GoToEdition(), this);
    RadioDoubleClick[0]->setGeometry(35, 315, 260, 20);
    RadioDoubleClick[1] = new QRadioButton(Globale::Cons_OpenURL(), this);
    RadioDoubleClick[1]->setGeometry(308, 315, 260, 20);
    m_doubleClickGroup->addButton(RadioDoubleClick[0], 0);
    m_doubleClickGroup->addButton(RadioDoubleClick[1], 1);

    ButtonCancel = new QPushButton(Globale::Cons_Cancel(), this);
    ButtonCancel->setGeometry(388, 360, 100, 20);
    ButtonCancel->setAutoDefault(false);
    ButtonOK = new QPushButton(Globale::Cons_OK(), this);
    ButtonOK->setGeometry(500, 360, 80, 20);
    ButtonOK->setDefault(true);

    connect(ButtonOK, &QPushButton::clicked, this, &WinSettings::ButtonOK_Action);
    connect(ButtonCancel, &QPushButton::clicked, this, &WinSettings::ButtonCancel_Action);
    connect(ButtonSearchUpdate, &QPushButton::clicked, this, &WinSettings::ButtonSearchUpdate_Action);
    connect(CheckInfoPass, &QCheckBox::toggled, this, &WinSettings::CheckInfoPass_Action);
}

std::array<WinSettings::BoxSetting, 6> WinSettings::boxSettings() const {
    // The one place that pairs a box with its setting: Event_Open loads and ButtonOK_Action stores
    // by walking it. The array size must match the rows, since a missing row would leave a null
    // box that both loops call. DoubleClick stays out because a pair of radio buttons shows it.
    return {{{CheckAppQuit, QVConfig::Setting::AppQuit},
             {CheckAppQuit1, QVConfig::Setting::AppQuit1},
             {CheckInfoPass, QVConfig::Setting::ShowInfoPass},
             {CheckTABCopy, QVConfig::Setting::TABCopy},
             {CheckWinDrag, QVConfig::Setting::WinDrag},
             {CheckUpdate, QVConfig::Setting::CheckForUpdates}}};
}

void WinSettings::Event_Open() {
    Globale::AppActive = false;
    // Filled before the handler is connected to changes: opening changes nothing.
    const QSignalBlocker block(CheckInfoPass);
    for (const BoxSetting& b : boxSettings())
        b.box->setChecked(QVConfig::BoolValue(b.setting));
    // Checking one radio button unchecks the other, so only the matching one is set.
    RadioDoubleClick[QVConfig::BoolValue(QVConfig::Setting::DoubleClick) ? 1 : 0]->setChecked(true);
    autoQuitReset();
    setGearSelected(true);
}

void WinSettings::Event_Close() {
    // Makes a second call harmless: AppActive and the settings button are restored once per
    // window.
    if (m_closed)
        return;
    m_closed = true;
    // Frees the slot now, so a new settings window can be built while this one still waits for its
    // deletion.
    SingleWindow<WinSettings>::release(this);
    Globale::AppActive = true;
    autoQuitReset();
    setGearSelected(false);
}

// ---- Controls -------------------------------------------------------------------------

void WinSettings::CheckInfoPass_Action() {
    const bool show = CheckInfoPass->isChecked();
    // Stored before the windows are told, because WinDrag::RefreshPass reads the value from
    // QVConfig and not from the box. The file itself is written at OK.
    QVConfig::SetValue(QVConfig::Setting::ShowInfoPass, show);
    if (Main* main = Main::existing()) {
        // The flag is the reverse of the box: a checked box means hidePass false.
        if (main->ContInfo1)
            main->ContInfo1->hidePass = !show;
        if (main->ListItems)
            main->ListItems->setChange();
    }
    if (Globale::WinDragOpen)
        WinDrag::RefreshPass();
}

bool WinSettings::writeSettings() {
    if (QVConfig::Write())
        return true;
    // The message has this window as its parent, and false tells ButtonOK_Action to stay open.
    QVMsg::Failure(Cons_WriteError(), Cons_WriteErrorInfo(), this);
    return false;
}

void WinSettings::ButtonOK_Action() {
    // Every value goes into QVConfig first, so the single Write that follows covers them together.
    for (const BoxSetting& b : boxSettings())
        QVConfig::SetValue(b.setting, b.box->isChecked());
    QVConfig::SetValue(QVConfig::Setting::DoubleClick, RadioDoubleClick[1]->isChecked());
    // A file that can't be written keeps the window open with the user's choices, so
    // nothing looks saved that isn't.
    if (!writeSettings())
        return;
    // Reached only once the file is written. After a failed write the search, AppQuit and the
    // timer are left as they were.
    Main* main = Main::existing();
    if (main)
        main->SubSearch();
    Globale::AppQuit = CheckAppQuit->isChecked();
    if (main && main->TimerQuit) {
        if (Globale::AppQuit) {
            main->TimerQuit->setSingleShot(true);
            // start() without an argument keeps the interval the timer already has and counts it
            // from the beginning if it was running. As a single shot it fires once.
            main->TimerQuit->start();
        } else {
            main->TimerQuit->stop();
        }
    }
    // Raises finished, so Event_Close runs after the timer and AppQuit have been set.
    accept();
}

void WinSettings::ButtonCancel_Action() {
    reject();
}

void WinSettings::ButtonSearchUpdate_Action() {
    // The check notes itself once it went out; one that didn't leaves the weekly one due.
    QVUpdate::CheckUpdate(true);
}

// ---- Painting -------------------------------------------------------------------------

void WinSettings::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void WinSettings::Event_Paint(QPainter& g) {
    // Paints only the ground; the controls are child widgets and draw themselves over it.
    g.fillRect(QRect(0, 0, width(), height()), QVColor::frameBackground);
}
