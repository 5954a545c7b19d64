/*
 * Runs the program's start-up, App::Event_Open(), inside the test process against a temporary data
 * folder made afresh for each test. init() swaps quitting, the plain message box and the modal
 * display for recorders, so a start-up that would block or exit returns, leaving lists of what it
 * showed and asked for. The two handlers m_setup and m_login play the user in the first-run and
 * login windows; the display hook calls them and then closes a window that is still open. The
 * start-up tests prepare the folder, call Event_Open() and compare those lists, the global state
 * and the files left behind. The last two tests check event delivery and the real modal wait
 * without a start-up.
 */
#include "TestMain.h"

#include "app/App.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/OpenWatch.h"
#include "support/ProgramLock.h"
#include "support/ScriptedMessages.h"
#include "support/SpecialEntries.h"
#include "ui/AppServices.h"
#include "ui/GlobaleTexts.h"
#include "windows/login/PasswordField.h"
#include "windows/login/WinLogin.h"
#include "windows/login/WinSetup.h"
#include "windows/main/Main.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <unistd.h>

// The start-up: which windows it shows in which order for each state of the data
// folder, when it ends the program, what it takes from the settings file, and that a
// failing handler does not end the program.
class tst_App : public QObject {
    Q_OBJECT
private slots:
    // Points the program at a new folder and resets the static state a previous start-up left,
    // then installs the recorders. It has to run before dataFolder() is used, since that path
    // comes from m_home.
    void init();
    // Takes the recorders out again and undoes what a start-up that reached the main window left
    // on.
    void cleanup();

    void startupPaths_data();
    void startupPaths();
    void settingsFileOverridesTheDefaults();
    void folderInUseEndsTheStartUpUntouched();
    void programInUseIsToldAsANote();
    void failingHandlerDoesNotEndTheProgram();
    void modalWaitEndsWhenTheWindowCloses();

private:
    // The cast holds because the main() at the end of the file builds an App as the application
    // object.
    App* app() const { return static_cast<App*>(QCoreApplication::instance()); }
    QString dataFolder() const { return m_home->path() + QStringLiteral("/QuilorSoftware/Corvane"); }

    // Replaced in init(), which also deletes the previous test's folder with all its files.
    std::unique_ptr<QTemporaryDir> m_home;
    // One label per window given to the modal display, in order; the set-up label carries the page
    // it opened on.
    QStringList m_windowsShown;
    QStringList m_plainMessages;
    // The exit codes asked for. Quitting is only recorded here, so the start-up returns to the
    // test.
    QList<int> m_quits;
    // What the user does in each window. When empty, the display hook just closes the window.
    std::function<void(WinSetup&)> m_setup;
    std::function<void(WinLogin&)> m_login;
};

namespace {
const QString kPassword = QStringLiteral("abcd");

// Plays the user leaving the first-run window in the way the row names; a word not listed here,
// such as "close", closes the window itself.
void leaveSetup(WinSetup& w, const QString& how) {
    // Read before any click, since the clicks change the page. Page 3 is where a file too short to
    // be a database leads; the other rows begin on page 0.
    const bool shortFile = w.MainPanel->currentIndex() == 3;
    if (how == QLatin1String("finish")) {
        if (shortFile) {
            w.ButtonNewDBOK->click();
        } else {
            // From page 0 the way to the password page passes the conditions, which are ticked
            // before the second Next.
            w.ButtonNext->click();
            w.CheckConditions->click();
            w.ButtonNext1->click();
        }
        // Both ways, from page 0 and from page 3, meet on the password page.
        w.FieldPass->setText(kPassword);
        w.FieldConfirm->setText(kPassword);
        w.ButtonOk->click();
    } else if (how == QLatin1String("quit")) {
        w.ButtonQuit->click();
    } else if (how == QLatin1String("newDBCancel")) {
        w.ButtonNewDBCancel->click();
    } else if (how == QLatin1String("back3Cancel")) {
        // Goes on to the password page first, as Back is pressed there.
        w.ButtonNewDBOK->click();
        w.ButtonBack3->click();
    } else {
        w.close();
    }
}
} // namespace

void tst_App::init() {
    m_home = std::make_unique<QTemporaryDir>();
    // Overrides the folder shared by the whole executable that main() set, so that no test sees
    // another's files.
    qputenv("XDG_DATA_HOME", m_home->path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", m_home->path().toLocal8Bit());
    Globale::DataPath.clear();
    Globale::ListData.clear();
    Globale::UserPass.clear();
    Globale::LoginOK = false;
    Globale::TotalError = 0;
    Main::firstSetup = false;
    m_windowsShown.clear();
    m_plainMessages.clear();
    m_quits.clear();
    m_setup = nullptr;
    m_login = nullptr;
    AppServices::resetQuitting();
    AppServices::setQuitForTests([this](int code) { m_quits << code; });
    AppServices::setPlainMessageForTests([this](const QString& text) { m_plainMessages << text; });
    // Stands in for the blocking display: the start-up calls it once per window and goes on when
    // it returns, so all the user's actions must happen inside it.
    AppServices::setShowModalForTests([this](QWidget& window) {
        if (auto* setup = qobject_cast<WinSetup*>(&window)) {
            m_windowsShown << QStringLiteral("WinSetup page %1").arg(setup->MainPanel->currentIndex());
            if (m_setup)
                m_setup(*setup);
        } else if (auto* login = qobject_cast<WinLogin*>(&window)) {
            // The login window asks again, also right after a finished set-up.
            m_windowsShown << (Globale::LoginOK ? QStringLiteral("WinLogin logged in") : QStringLiteral("WinLogin"));
            if (m_login)
                m_login(*login);
        }
        // Closing clears the attribute: a window still holding it is still open.
        if (window.testAttribute(Qt::WA_DeleteOnClose))
            window.close();
        // A deferred delete normally waits for the event loop, which does not run here. Delivering
        // it now means the closed window is gone before the start-up opens the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

void tst_App::cleanup() {
    AppServices::setQuitForTests({});
    AppServices::setPlainMessageForTests({});
    AppServices::setShowModalForTests({});
    // A start-up that reached the main window leaves this on. It would carry over into the next
    // row, which may expect it off.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (Main* main = Main::existing())
        main->hide();
    // Emptied rather than unset: an empty XDG variable counts as not set.
    qputenv("XDG_DATA_HOME", QByteArray());
    qputenv("XDG_RUNTIME_DIR", QByteArray());
}

void tst_App::startupPaths_data() {
    // "missing", "blocked", a database size in bytes, or what else than a file stands at
    // the vault's name
    QTest::addColumn<QString>("folder");
    // Columns: the state of the folder, the way out of the set-up, whether the login gets the
    // right password, then the windows, the number of quits and whether the main window is up at
    // the end.
    QTest::addColumn<QString>("setup"); // how the first-run window is left
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QStringList>("windows");
    QTest::addColumn<int>("quits");
    QTest::addColumn<bool>("mainShown");

    const QStringList setupThenLogin{QStringLiteral("WinSetup page 0"), QStringLiteral("WinLogin")};
    QTest::newRow("no data folder can be made") << "blocked"
                                                << "" << false << QStringList{} << 1 << false;
    QTest::newRow("first start: set-up, then login") << "missing"
                                                     << "finish" << true << setupThenLogin << 0 << true;
    QTest::newRow("set-up finished, login closed") << "missing"
                                                   << "finish" << false << setupThenLogin << 1 << false;
    // The limit lies between these two rows: a file of 10 bytes still counts as no database and
    // leads to the set-up, one of 11 bytes is taken for a vault and leads to the login.
    QTest::newRow("10-byte file: set-up on its no-database page")
        << "10"
        << "finish" << true << QStringList{QStringLiteral("WinSetup page 3"), QStringLiteral("WinLogin")} << 0 << true;
    QTest::newRow("11-byte file: login only") << "11"
                                              << "" << false << QStringList{QStringLiteral("WinLogin")} << 1 << false;
    QTest::newRow("set-up left by its quit button")
        << "missing"
        << "quit" << false << QStringList{QStringLiteral("WinSetup page 0")} << 1 << false;
    QTest::newRow("set-up left by the close box")
        << "missing"
        << "close" << false << QStringList{QStringLiteral("WinSetup page 0")} << 1 << false;
    QTest::newRow("set-up left on its no-database page")
        << "0"
        << "newDBCancel" << false << QStringList{QStringLiteral("WinSetup page 3")} << 1 << false;
    QTest::newRow("set-up left by cancel on the password page")
        << "4"
        << "back3Cancel" << false << QStringList{QStringLiteral("WinSetup page 3")} << 1 << false;
    // No readable vault is the first run, whatever stands at its name: nothing is opened.
    for (const char* entry : {"pipe", "socket", "link to a pipe", "character device", "folder", "dangling link"})
        QTest::addRow("%s at the vault's name: set-up", entry)
            << entry << "close" << false << QStringList{QStringLiteral("WinSetup page 0")} << 1 << false;
    // Finishing the set-up must put a real database where the pipe stood, as the login and the
    // reopening afterwards show.
    QTest::newRow("pipe at the vault's name: set-up finished, then login")
        << "pipe"
        << "finish" << true << setupThenLogin << 0 << true;
}

void tst_App::startupPaths() {
    QFETCH(QString, folder);
    QFETCH(QString, setup);
    QFETCH(bool, rightPassword);
    QFETCH(QStringList, windows);
    QFETCH(int, quits);
    QFETCH(bool, mainShown);

    // True for the rows naming a special entry: "pipe" passes all four conditions, "10" fails on
    // its leading digit, and "missing" and "blocked" are ruled out by name.
    const bool noFile = !folder.isEmpty() && !folder.front().isDigit() && folder != QLatin1String("missing") &&
                        folder != QLatin1String("blocked");
    if (folder == QLatin1String("blocked")) {
        // A file where the program's folder should go.
        QFile block(m_home->path() + QStringLiteral("/QuilorSoftware"));
        QVERIFY(block.open(QIODevice::WriteOnly));
    } else if (noFile) {
        QVERIFY(QDir().mkpath(dataFolder()));
        const QString vault = dataFolder() + QStringLiteral("/CorvaneDB");
        const QMap<QString, SpecialEntries::Kind> kinds{
            {QStringLiteral("pipe"), SpecialEntries::Kind::Pipe},
            {QStringLiteral("socket"), SpecialEntries::Kind::Socket},
            {QStringLiteral("link to a pipe"), SpecialEntries::Kind::LinkToPipe},
            {QStringLiteral("character device"), SpecialEntries::Kind::Device}};
        // A folder and a dangling link are made here, the link's target being a name that does not
        // exist beside it; the remaining kinds come from the map.
        if (folder == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(vault));
        else if (folder == QLatin1String("dangling link"))
            QCOMPARE(::symlink("CorvaneDB-gone", QFile::encodeName(vault).constData()), 0);
        else
            SPECIAL_ENTRY_MAKE(kinds.value(folder), vault);
    } else if (folder != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(dataFolder()));
        // Filled with as many bytes as the row says, "11" giving eleven. Leaving this block closes
        // the file, so the whole size is on disk before the start-up looks at it.
        QFile db(dataFolder() + QStringLiteral("/CorvaneDB"));
        QVERIFY(db.open(QIODevice::WriteOnly));
        db.write(QByteArray(folder.toInt(), 'x'));
    }
    // The handlers refer to this function's locals, which is sound as they are called only during
    // Event_Open() below; init() clears them before the next row.
    m_setup = [&](WinSetup& w) { leaveSetup(w, setup); };
    // Returning without a click leaves the window open, and the display hook then closes it: that
    // is the login the user gives up.
    m_login = [&](WinLogin& w) {
        if (!rightPassword)
            return;
        w.FieldPass->setText(kPassword);
        w.ButtonOk->click();
    };

    const QString vault = dataFolder() + QStringLiteral("/CorvaneDB");
    const QFileInfo before(vault);
    // Set up before the start-up so that it sees an opening during it; asked at the end through
    // touched().
    const OpenWatch watch(vault);
    // A start that opened a pipe there would wait for ever: freed, it fails instead.
    SpecialEntries::StuckReaderRelease release(vault);

    ScriptedMessages messages;
    app()->Event_Open();
    QVERIFY2(!release.finish(), "the start-up opened the pipe at the vault's name");

    QCOMPARE(m_windowsShown, windows);
    // A list of that many zeros: 1 expects {0} and 0 expects an empty list, so the count and the
    // exit code are checked together.
    QCOMPARE(m_quits, QList<int>(quits, 0));
    QVERIFY(messages.shown.isEmpty());
    if (folder == QLatin1String("blocked")) {
        // The message names the folder the program could not make.
        QCOMPARE(m_plainMessages, QStringList{QStringLiteral("ErrorException\n\nWrite error on:  ") + dataFolder()});
        // Without a folder no vault path is set, and the checks below, which look inside the
        // folder, do not apply.
        QVERIFY(Globale::DataPath.isEmpty());
        return;
    }
    QVERIFY(m_plainMessages.isEmpty());
    QCOMPARE(Globale::DataPath, dataFolder() + QStringLiteral("/CorvaneDB"));
    QVERIFY(QFileInfo(dataFolder()).isDir());
    QCOMPARE(Main::existing() && Main::existing()->isVisible(), mainShown);
    QCOMPARE(Globale::LoginOK, mainShown);
    // From the main window on, closing the last window ends the program; before it
    // nothing may end it between two windows.
    QCOMPARE(QGuiApplication::quitOnLastWindowClosed(), mainShown);

    const bool finished = setup == QLatin1String("finish");
    // Only a finished set-up marks the first run and writes the settings file; every other way out
    // leaves neither.
    QCOMPARE(Main::firstSetup, finished);
    QCOMPARE(QFile::exists(dataFolder() + QStringLiteral("/Configurations.plist")), finished);
    if (finished) {
        // The new database opens with the new password.
        Globale::ListData.clear();
        // SubOpen() works on the global key and list. The list was emptied first, so the two
        // records counted below come from the file and not from memory.
        Globale::UserPass = Globale::KeyTextOf(kPassword);
        QVERIFY(Globale::SubOpen());
        QCOMPARE(Globale::ListData.size(), 2);
    } else if (noFile) {
        // Left as it was, and never opened.
        QVERIFY(!watch.touched());
        QCOMPARE(QFileInfo(vault).isSymLink(), before.isSymLink());
        QCOMPARE(QFileInfo(vault).isDir(), before.isDir());
        QVERIFY(!QFileInfo(vault).isFile());
    } else if (!windows.contains(QStringLiteral("WinLogin"))) {
        // A file that was missing has size 0 here and passes as well, so this holds for every row
        // that stopped in the set-up without a special entry.
        QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/CorvaneDB")).size() <= 10);
    }
}

// With no vault in the folder the start-up reaches the set-up window, which the display hook
// closes; the settings have to be loaded by then.
void tst_App::settingsFileOverridesTheDefaults() {
    QVERIFY(QDir().mkpath(dataFolder()));
    QFile settings(dataFolder() + QStringLiteral("/Configurations.plist"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "  <key>MainWidth</key>\n  <integer>1000</integer>\n"
                   "  <key>AppQuit</key>\n  <true/>\n"
                   "  <key>Colour</key>\n  <string>vert</string>\n"
                   "</dict>\n</plist>\n");
    settings.close();
    // Both start opposite to what is expected, so the start-up has to set them: AppQuit from the
    // file, AppQuit1, which the file lacks, from its default.
    Globale::AppQuit = false;
    Globale::AppQuit1 = true;

    app()->Event_Open();

    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainWidth")), 1000);
    QCOMPARE(QVConfig::TextValue(QStringLiteral("Colour")), QStringLiteral("vert"));
    // What the file lacks keeps its default.
    QCOMPARE(QVConfig::BoolValue(QStringLiteral("TABCopy")), true);
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainHeight")), 440);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Worked out from the screen: an available area 600 high starting at y 0 gives (600 - 0 - 400)
    // / 2 = 100.
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainTop")), (area.height() - area.y() - 400) / 2);
    QVERIFY(Globale::AppQuit);
    QVERIFY(!Globale::AppQuit1);
    QVERIFY(!AppServices::QVVersion.FullVersion.isEmpty());
    QVERIFY(App::BundleID.contains(QLatin1Char('.')));
}

void tst_App::folderInUseEndsTheStartUpUntouched() {
    // Another program holds the folder's lock and offers no way to bring it forward.
    QVERIFY(QDir().mkpath(dataFolder()));
    const QString db = dataFolder() + QStringLiteral("/CorvaneDB");
    QFile file(db);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Forty bytes are above the 10-byte limit, so without the lock this file would lead to the
    // login window.
    file.write(QByteArray(40, 'x'));
    file.close();
    // Holds the lock until the end of the test, when its destructor releases it.
    QLockFile other(dataFolder() + QStringLiteral("/Corvane.lock"));
    QVERIFY(lockAsAProgramDoes(other));
    ScriptedMessages messages;

    app()->Event_Open();

    QCOMPARE(m_plainMessages, QStringList{Globale::Cons_AlreadyRunning()});
    QCOMPARE(m_quits, QList<int>{0});
    QVERIFY(m_windowsShown.isEmpty());
    QVERIFY(messages.shown.isEmpty());
    // The refusal comes before the vault path is set and before a settings file is written.
    QVERIFY(Globale::DataPath.isEmpty());
    QVERIFY(!QFile::exists(dataFolder() + QStringLiteral("/Configurations.plist")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(40, 'x'));
}

// Another program in use is how things stand, not a failure: the note picture, with the
// platform's plain box the user really sees.
void tst_App::programInUseIsToldAsANote() {
    QVERIFY(QDir().mkpath(dataFolder()));
    QLockFile other(dataFolder() + QStringLiteral("/Corvane.lock"));
    QVERIFY(lockAsAProgramDoes(other));
    // Removes the recorder that init() installed, so that the real box opens.
    AppServices::setPlainMessageForTests({});
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answer;
    // The box blocks inside Event_Open(), so it is answered from a timer running in the box's own
    // event loop. The timer repeats because the box may not be up at the first tick; such ticks
    // find no message box and do nothing.
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Read before accept(), which ends the box.
            text = box->text();
            icon = box->icon();
            box->accept();
        }
    });
    answer.start(20);

    app()->Event_Open();

    QCOMPARE(text, Globale::Cons_AlreadyRunning());
    QCOMPARE(icon, QMessageBox::Information);
    QCOMPARE(m_quits, QList<int>{0});
}

void tst_App::failingHandlerDoesNotEndTheProgram() {
    // Throws on one event type and counts the next, so the count shows whether delivery went on
    // after the exception.
    struct Failing : QObject {
        int handled = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User)
                throw std::runtime_error("handler failed");
            if (e->type() == QEvent::User + 1)
                ++handled;
            return QObject::event(e);
        }
    } failing;
    // Both are queued before either is delivered: handled reaches 1 only if the exception stops at
    // the first event and the queue carries on.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::sendPostedEvents(&failing);
    QCOMPARE(failing.handled, 1);

    bool ranLater = false;
    // The same for a slot called from the event loop, with another exception type. The second
    // timer can set ranLater only if the loop outlived the first.
    QTimer::singleShot(0, &failing, [] { throw std::logic_error("slot failed"); });
    QTimer::singleShot(0, &failing, [&] { ranLater = true; });
    QTRY_VERIFY(ranLater);
}

void tst_App::modalWaitEndsWhenTheWindowCloses() {
    // The real wait is under test, so the display hook is removed.
    AppServices::setShowModalForTests({});
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> guard(window);
    bool minimisedStillWaiting = false;
    // Both flags are filled while the wait is on. If minimising ended it, ShowModal() would return
    // before the inner timer fired and they would still be false.
    bool modal = false;
    // A minimised window is still open: the wait goes on until it is closed.
    QTimer::singleShot(50, window, [&] {
        window->showMinimized();
        QTimer::singleShot(50, window, [&] {
            // Taken before close(), which ends the wait and leads to the window's deletion.
            minimisedStillWaiting = guard && window->isVisible();
            modal = window->isModal();
            window->close();
        });
    });
    AppServices::ShowModal(window);
    QVERIFY(minimisedStillWaiting);
    QVERIFY(modal);
    // Closing only schedules the deletion; once it is delivered, guard turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

// The application object must be an App: the tests call its Event_Open() and rely on how it
// delivers events.
CORVANE_TEST_MAIN_WITH(App, tst_App)
#include "tst_App.moc"
