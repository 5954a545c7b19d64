// The main window's life: the shared instance, opening (frame, panel state, sort, first
// fill, timers, the one-time import of an older database) and closing (the save prompt,
// the frame and panel state written to the settings).

#include "windows/main/Main.h"

#include "backup/Backup.h"
#include "backup/MainWindowLink.h"
#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "controls/QVSplit.h"
#include "core/Clock.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "ui/Pictures.h"
#include "ui/QVMsg.h"
#include "ui/SecretClipboard.h"
#include "ui/WindowPlacement.h"
#include "windows/main/MainTexts.h"
#include "windows/record/ContInfo.h"
#include "windows/tools/ToolWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

Main* sInstance = nullptr;

// The total seconds of the platform's dates that the update check compares.
double dateSeconds(const QDateTime& d) {
    return double(d.toSecsSinceEpoch());
}

} // namespace

Main* Main::instance() {
    if (!sInstance) {
        sInstance = new Main;
        sInstance->Event_Open();
    }
    return sInstance;
}

Main* Main::existing() {
    return sInstance;
}

void Main::destroyForTests() {
    delete sInstance;
    sInstance = nullptr;
}

Main::Main(QWidget* parent) : QVWin(parent) {
    Globale::SaveMain = false;
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildMenu();
    buildForm();
    connectForm();
    QVMsg::setMainWindowProvider([] { return static_cast<QWidget*>(sInstance); });
    MainWindowLink::Install({[] { return static_cast<QWidget*>(sInstance); },
                             [] {
                                 if (sInstance) {
                                     sInstance->SubSearch();
                                     // A restore that saved the database leaves nothing unsaved.
                                     sInstance->setNeedToSave(Globale::SaveMain);
                                 }
                             },
                             [](Globale::SaveResult result) {
                                 if (sInstance)
                                     sInstance->importNotSaved(result);
                             }});
}

Main::~Main() {
    if (sInstance == this) {
        sInstance = nullptr;
        QVMsg::setMainWindowProvider({});
        MainWindowLink::Install({});
    }
}

int Main::Width() const {
    return width();
}

int Main::Height() const {
    return height() - TitleBand;
}

bool Main::needToSave() const {
    return Globale::SaveMain;
}

void Main::setNeedToSave(bool value) {
    Globale::SaveMain = value;
    ButtonDBSave->setSaveDot(value);
    if (value)
        m_leftUnsavedBySession = false;
}

// ---- Opening ------------------------------------------------------------------------

void Main::Event_Open() {
    if (m_opened)
        return;
    m_opened = true;

    if (firstSetup)
        LegacyImport();

    setWindowTitle(QStringLiteral("QV Corvane"));
    resize(width(), 440 + TitleBand);
    TopHeight = TitleBand + 42;

    NewSize(int(QVConfig::IntValue(QVConfig::Setting::MainLeft)), int(QVConfig::IntValue(QVConfig::Setting::MainTop)),
            int(QVConfig::IntValue(QVConfig::Setting::MainWidth)),
            int(QVConfig::IntValue(QVConfig::Setting::MainHeight)) + TitleBand);
    layoutAnchored();

    SepListInfo->setPosMin(Width() - 420);
    SepListInfo->setPosMax(Width() - 180);

    const bool showInfo = QVConfig::BoolValue(QVConfig::Setting::ShowRecInfo);
    ContInfo1->setVisible(showInfo);
    SepListInfo->setVisible(showInfo);
    SepListInfo->move(int(QVConfig::IntValue(QVConfig::Setting::SepListInfo)), SepListInfo->y());
    ButtonInfo->setSelected(showInfo);
    ContInfo1->hidePass = !QVConfig::BoolValue(QVConfig::Setting::ShowInfoPass);
    SubResize();

    const bool inverse = QVConfig::BoolValue(QVConfig::Setting::InverseSortOrder);
    ButtonSort->NewBackground(inverse ? Pictures::PicButZA() : Pictures::PicButAZ());
    Globale::SubSortData(inverse);

    // The list opens before its first fill: opening empties it. The fill is whole, so the
    // list settles at once rather than a moment later: the window's first paint shows it
    // settled.
    ListItems->Event_Open();
    SubSearch();
    ListItems->TimerEndAddRow_Action();
    QVSearchField1->SetFocus();

    // Weekly update check: due when the last one is more than seven days old.
    const QDateTime weekAgo = Clock::Now().addDays(-7);
    if (QVConfig::IntValue(QVConfig::Setting::LastUpdateCheck) == 0)
        QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, dateSeconds(weekAgo));
    if (QVConfig::BoolValue(QVConfig::Setting::CheckForUpdates) &&
        dateSeconds(weekAgo) > QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck))
        TimerCheckUpdate->start();

    if (Globale::AppQuit)
        TimerQuit->start();

    // The menu's keys work from the first moment, before any menu was opened.
    Event_EnableMenuItems();

    // From here on the main window is the last window: closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    show();
}

void Main::LegacyImport() {
    if (Globale::DataPath.isEmpty())
        return;
    QDir folder = QFileInfo(Globale::DataPath).dir();
    if (!folder.cdUp())
        return;
    const QString legacy = folder.filePath(QStringLiteral("QuilorCorvaneDB"));
    if (!QFileInfo(legacy).isFile())
        return;

    hide();
    const QByteArray key = Globale::LegacyKeyOf(Globale::UserPass);
    if (!Globale::SubOpenBackupV3(legacy, false, key, true))
        return;
    if (QVMsg::AskRestore() != QLatin1String("yes"))
        return;
    // A save that fails inside the import is reported by it and marks the changes unsaved.
    Globale::SubOpenBackupV3(legacy, true, key, true);
}

void Main::importNotSaved(Globale::SaveResult result) {
    saveFailureNotice(result, isVisible() ? this : nullptr);
    setNeedToSave(true);
}

// ---- Closing ------------------------------------------------------------------------

void Main::closeEvent(QCloseEvent* event) {
    // A close asked for while the prompt of an earlier one is up is that same close.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    const bool refuse = Event_CancelClose();
    m_closing = false;
    if (refuse) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

bool Main::Event_CancelClose() {
    if (!ButtonDBSave->SaveDot())
        return false;
    const QString answer = QVMsg::AskSave();
    if (answer == QLatin1String("cancel"))
        return true;
    if (answer == QLatin1String("yes"))
        return !SubSaveDatabase();
    return false;
}

bool Main::SaveAtSessionEnd() const {
    return ButtonDBSave->SaveDot() && !m_leftUnsavedBySession;
}

void Main::Event_Close() {
    // Only what the program placed is taken off the clipboard; a text the user copied
    // in another application stays.
    SecretClipboard::ClearOwn();

    const bool wasMaximed = MainMaximed;
    const bool wasMinimized = MainMinimized;
    // The window system restores a full-screen window in its own time: the frame to
    // keep is the one the window had before, not the screen's.
    const QRect frame = isFullScreen() ? normalGeometry() : geometry();
    if (isMaximized() || isMinimized() || isFullScreen())
        showNormal();
    if (!wasMaximed && !wasMinimized) {
        // The content's place, as the opening applies it: the frame's own border and
        // title bar would move the window by their size at every run. Where the window
        // system keeps the place to itself, the one kept before stays for the next run
        // that can apply it.
        if (windowPositionsKnown()) {
            QVConfig::SetValue(QVConfig::Setting::MainTop, qint64(frame.y()));
            QVConfig::SetValue(QVConfig::Setting::MainLeft, qint64(frame.x()));
        }
        QVConfig::SetValue(QVConfig::Setting::MainWidth, qint64(frame.width()));
        QVConfig::SetValue(QVConfig::Setting::MainHeight, qint64(frame.height() - TitleBand));
    }
    QVConfig::SetValue(QVConfig::Setting::ShowRecInfo, !ContInfo1->isHidden());
    QVConfig::SetValue(QVConfig::Setting::SepListInfo, qint64(SepListInfo->x()));
    QVConfig::Write();

    if (Globale::WinDragOpen)
        ToolWindows::CloseDrag();
    // Closing the main window ends the program, which a help window left open would keep.
    if (Globale::WinHelpOpen)
        ToolWindows::CloseHelp();
    for (QTimer* t : {TimerScan, TimerQuit, TimerClearPass, TimerCheckUpdate})
        t->stop();
    // The search texts and decoded records hold every field in clear; the program ends
    // with this window, and they do not outlive it.
    ForgetSearchTexts();
    Globale::ClearDecodedRecords();
}
