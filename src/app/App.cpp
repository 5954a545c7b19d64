#include "app/App.h"

#include "BuildInfo.h"
#include "app/SessionEnd.h"
#include "backup/WinRestore.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppActivity.h"
#include "ui/AppServices.h"
#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/FocusRingStyle.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"
#include "ui/RunningInstance.h"
#include "update/QVUpdate.h"
#include "update/UpdateWindows.h"
#include "windows/login/WinLogin.h"
#include "windows/login/WinSetup.h"
#include "windows/main/Main.h"
#include "windows/record/WinAdd.h"
#include "windows/tools/WinSettings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QScreen>

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

QString App::DataFolderErrorText(const QString& folder) {
    return QStringLiteral("ErrorException\n\nWrite error on:  ") + QDir::toNativeSeparators(folder);
}

namespace {

// The window a later start brings forward: the one waiting for an answer, else the main
// window, else whichever window is active.
QWidget* frontWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (Main* main = Main::existing(); main && main->isVisible())
        return main;
    return QApplication::activeWindow();
}

} // namespace

void App::Event_Open() {
    // Nothing may end the program between the first-run and login windows; the
    // automatic quit is switched on once the main window stands.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const bool threadsKept = m_paintingThreads == PaintingThreads::Kept::Enough;
    // Without the threads the notice is all the program shows, and asks no more of the
    // desktop: its palette alone tells the notice's colours, as where no portal states a
    // preference.
    if (!threadsKept)
        Appearance::setPortalColorScheme(0u);
    AppActivity::install();
    QVMsg::InstallCoreNotices();
    QVColor::Init();
    FocusRingStyle::Install();
    BundleID = QString::fromLatin1(BuildInfo::BundleID);
    if (!threadsKept) {
        // A window that painted without the threads would wait for them for ever, holding
        // the data folder: better to say so and leave the folder to the next start.
        AppServices::PlainMessage(Globale::TooFewThreadsText(PaintingThreads::WhichLimitMet()));
        AppServices::Quit(1);
        return;
    }
    // From now on the bus tells of the desktop's changes of appearance.
    AppearanceWatcher::install();

    const std::optional<QString> folder = Globale::SubDataFolder();
    if (!folder) {
        AppServices::PlainMessage(DataFolderErrorText(Globale::DataFolderPath()));
        AppServices::Quit(0);
        return;
    }
    // Two programs on one folder would each save over the records the other saved, so a
    // later start goes no further: not even the settings are read.
    switch (RunningInstance::claim(*folder, &frontWindow)) {
    case RunningInstance::Start::First:
        break;
    case RunningInstance::Start::OtherRunning:
        AppServices::PlainMessage(Globale::Cons_AlreadyRunning(), AppServices::PlainKind::Note);
        AppServices::Quit(0);
        return;
    case RunningInstance::Start::OtherBroughtForward:
        AppServices::Quit(0);
        return;
    }
    Globale::DataPath = *folder + QStringLiteral("/CorvaneDB");
    // Without the lock file, a copy started from another runtime folder (another login,
    // a sandbox, a second machine sharing the home folder) may have the same vault open:
    // a save then takes the lock file first and replaces only the vault this program read.
    if (RunningInstance::holdsLockFile(*folder))
        Globale::SetSharedDatabaseGuard({});
    else
        Globale::SetSharedDatabaseGuard([folder = *folder] { return RunningInstance::takeLockFileNow(folder); });

    AppServices::QVVersion = QVBundleVersion();
    QVConfig::Init(*folder + QStringLiteral("/Configurations.plist"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVConfig::SetDefaults(screen ? screen->availableGeometry() : QRect());
    // An unreadable settings file leaves the defaults in force.
    QVConfig::Read();
    RegisterUpdateWindows();
    QVUpdate::Init(BundleID);

    Globale::LoginOK = false;
    Globale::AppQuit = QVConfig::BoolValue(QVConfig::Setting::AppQuit);
    Globale::AppQuit1 = QVConfig::BoolValue(QVConfig::Setting::AppQuit1);

    if (!Globale::SubCheckDB()) {
        AppServices::ShowModal(WinSetup::instance());
        if (AppServices::Quitting())
            return;
        if (!Globale::LoginOK) {
            AppServices::Quit(0);
            return;
        }
        // The set-up may have changed the settings the checker reads.
        QVUpdate::Init(BundleID);
    }

    // Also right after the set-up, so that the new password is typed once more.
    AppServices::ShowModal(WinLogin::instance());
    if (AppServices::Quitting())
        return;
    Main* main = Main::existing();
    if (Globale::LoginOK && main && main->isVisible()) {
        // From now on closing the main window, the last one, ends the program.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        return;
    }
    // The login window was closed without a right password: nothing is left open.
    AppServices::Quit(0);
}

void App::RegisterUpdateWindows() {
    UpdateWindows::setMainWindow([]() -> QWidget* { return Main::existing(); });
    UpdateWindows::setCloser(UpdateWindows::Closing::Editor, [] {
        if (WinAdd* editor = WinAdd::existing())
            editor->close();
    });
    UpdateWindows::setCloser(UpdateWindows::Closing::Settings, [] { WinSettings::CloseIfOpen(); });
    UpdateWindows::setCloser(UpdateWindows::Closing::Restore, [] {
        if (WinRestore* restore = WinRestore::existing())
            restore->close();
    });
    UpdateWindows::setQuitter([] {
        // The main window's close asks about unsaved changes; when the user stays, so
        // does the program.
        Main* main = Main::existing();
        if (main && main->isVisible() && !main->close())
            return;
        AppServices::Quit(0);
    });
}

void App::Event_Activate() {
    Globale::AppActive = true;
}
void App::Event_Deactivate() {
    Globale::AppActive = false;
}
void App::Event_AppearanceChanged() {
    AppearanceWatcher::Event_AppearanceChanged();
}
bool App::Event_UnhandledException() {
    return true;
}

bool App::event(QEvent* event) {
    // The session manager's quit after a logout that goes ahead closes every window; the
    // main window's close must not ask what its question already answered.
    if (event->type() == QEvent::Quit)
        SessionEnd::endIfAnswered();
    return QApplication::event(event);
}

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Event_UnhandledException();
        return false;
    }
}
