#include "app/App.h"

#include "BuildInfo.h"
#include "backup/WinRestore.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppActivity.h"
#include "ui/AppearanceWatcher.h"
#include "ui/FocusRingStyle.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"
#include "update/QVUpdate.h"
#include "update/UpdateWindows.h"
#include "windows/login/WinLogin.h"
#include "windows/login/WinSetup.h"
#include "windows/main/Main.h"
#include "windows/record/WinAdd.h"
#include "windows/tools/WinSettings.h"

#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {
bool sQuitting = false;
std::function<void(int)> sQuitHook;
std::function<void(const QString&)> sPlainMessageHook;
std::function<void(QWidget&)> sShowModalHook;

// Ends the modal wait when the window is closed or hidden by the program.
class ModalWait : public QObject {
public:
    ModalWait(QWidget* window, QEventLoop* loop) : m_loop(loop) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window the user minimises is hidden too, but still open.
        if (event->type() == QEvent::Hide && !static_cast<QWidget*>(watched)->isVisible())
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};
} // namespace

App::App(int& argc, char** argv) : QApplication(argc, argv) {}

QString App::DataFolderErrorText() {
    return QStringLiteral("ErrorException\n\nWrite error on:  \\user\\Application Data\\QuilorSoftware\\Corvane");
}

void App::Event_Open() {
    // Nothing may end the program between the first-run and login windows; the
    // automatic quit is switched on once the main window stands.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppActivity::install();
    AppearanceWatcher::install();
    QVMsg::InstallCoreNotices();
    QVColor::Init();
    FocusRingStyle::Install();
    BundleID = QString::fromLatin1(BuildInfo::BundleID);

    const std::optional<QString> folder = Globale::SubDataFolder();
    if (!folder) {
        PlainMessage(DataFolderErrorText());
        Quit(0);
        return;
    }
    Globale::DataPath = *folder + QStringLiteral("/CorvaneDB");

    QVVersion = QVBundleVersion();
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
        ShowModal(WinSetup::instance());
        if (Quitting())
            return;
        if (!Globale::LoginOK) {
            Quit(0);
            return;
        }
        // The set-up may have changed the settings the checker reads.
        QVUpdate::Init(BundleID);
    }

    // Also right after the set-up, so that the new password is typed once more.
    ShowModal(WinLogin::instance());
    if (Quitting())
        return;
    Main* main = Main::existing();
    if (Globale::LoginOK && main && main->isVisible()) {
        // From now on closing the main window, the last one, ends the program.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        return;
    }
    // The login window was closed without a right password: nothing is left open.
    Quit(0);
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
        Quit(0);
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

bool App::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Event_UnhandledException();
        return false;
    }
}

void App::Quit(int exitCode) {
    sQuitting = true;
    if (sQuitHook) {
        sQuitHook(exitCode);
        return;
    }
    // exit() ends every event loop of the thread, nested ones included, and keeps
    // new ones from starting.
    QCoreApplication::exit(exitCode);
}

bool App::Quitting() {
    return sQuitting;
}
void App::resetQuitting() {
    sQuitting = false;
}

void App::PlainMessage(const QString& text) {
    if (sPlainMessageHook) {
        sPlainMessageHook(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("QV Corvane"), text, QMessageBox::Ok);
    // The text can hold a file's path, which is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void App::ShowModal(QWidget* window) {
    if (!window)
        return;
    if (sShowModalHook) {
        sShowModalHook(*window);
        return;
    }
    if (sQuitting)
        return;
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    ModalWait wait(window, &loop);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    if (guard && guard->isVisible())
        loop.exec();
}

void App::setQuitHook(std::function<void(int)> hook) {
    sQuitHook = std::move(hook);
}
void App::setPlainMessageHook(std::function<void(const QString&)> hook) {
    sPlainMessageHook = std::move(hook);
}
void App::setShowModalHook(std::function<void(QWidget&)> hook) {
    sShowModalHook = std::move(hook);
}
