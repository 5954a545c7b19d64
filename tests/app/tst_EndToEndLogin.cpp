#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/DesktopSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

// The real program on a private desktop: a new user goes through the first-run window
// and logs in; a returning user is let in by the right password and shown the door
// after three wrong ones.
class tst_EndToEndLogin : public QObject {
    Q_OBJECT
private slots:
    void newUserSetsAPasswordAndLogsIn();
    void returningUserHasThreeAttempts();
    void returningUserChangesThePassword();
    void inputWhileTheLoginWindowChangesHeight();
    void passwordsNeverReachThePrimarySelection();

private:
    static QString shot(const QString& name) {
        return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_%1.png").arg(name);
    }
    static QString dataFolder(const DesktopSession& d) {
        return d.dataHome() + QStringLiteral("/QuilorSoftware/Corvane");
    }
    // Closes the main window from the window manager, as its close box would.
    static bool closeMainWindow(DesktopSession& desktop);
    // Writes a database of the two sample records under password, through the core.
    static bool makeDatabase(const QString& folder, const QString& password);
    // The database file's bytes.
    static QByteArray fileBytes(const QString& path);
    // Starts the program on a vault under password and types it into the login window;
    // the window's id, or empty.
    static QString startAtLogin(DesktopSession& desktop, const QString& password);
    // One xdotool run, so that its steps reach the program as fast as a user's hand.
    static bool xdotool(DesktopSession& desktop, const QStringList& args);
};

namespace {
// The first-run and the main window both carry the product's name.
const QString kSetupTitle = QStringLiteral("^QV Corvane$");
const QString kMainTitle = kSetupTitle;
const QString kLoginTitle = QStringLiteral("^QV Corvane Login$");
// The program's message dialogs carry its name too; at login they are the only window
// of that title.
const QString kMessageTitle = kSetupTitle;
constexpr int kWait = 60000;
// The first window of a start, the slowest step on a loaded machine.
constexpr int kStartWait = 180000;
} // namespace

bool tst_EndToEndLogin::closeMainWindow(DesktopSession& desktop) {
    // The login window goes before the main window shows, so wait for the main one.
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    return !main.isEmpty() && desktop.activate(main) && desktop.key(QStringLiteral("alt+F4"));
}

bool tst_EndToEndLogin::makeDatabase(const QString& folder, const QString& password) {
    if (!QDir().mkpath(folder))
        return false;
    Globale::DataPath = folder + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(password);
    return Globale::SubCreateNewDB();
}

void tst_EndToEndLogin::newUserSetsAPasswordAndLogsIn() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));

    // Welcome page: Return presses "next".
    QString setup = desktop.waitForWindow(kSetupTitle, kWait);
    QVERIFY2(!setup.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(setup));
    desktop.saveScreenshot(shot(QStringLiteral("setup_welcome")));
    QVERIFY(desktop.key(QStringLiteral("Return")));

    // Agreement page: "next" waits for the box that accepts the agreement.
    QVERIFY(desktop.click(setup, 30, 310));
    desktop.saveScreenshot(shot(QStringLiteral("setup_agreement")));
    QVERIFY(desktop.key(QStringLiteral("Return")));

    // Password page: Return in the first field moves to the confirmation, and Return
    // there finishes once both agree. A confirmation in other letter case does not.
    const QString password = QStringLiteral("Tulipe-42");
    QVERIFY(desktop.type(password));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(desktop.type(QStringLiteral("tulipe-42")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(!desktop.windows(kSetupTitle).isEmpty());
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(desktop.type(password));
    desktop.saveScreenshot(shot(QStringLiteral("setup_password")));
    QVERIFY(desktop.key(QStringLiteral("Return")));

    // The login window asks for the new password once more.
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.windows(kSetupTitle).isEmpty() || desktop.windows(kSetupTitle) != QStringList{setup});

    const QString folder = dataFolder(desktop);
    const QString database = folder + QStringLiteral("/CorvaneDB");
    const QString settings = folder + QStringLiteral("/Configurations.plist");
    QVERIFY(QFileInfo(database).size() > 10);
    QVERIFY(QFileInfo::exists(settings));
    QCOMPARE(QFileInfo(database).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(password));
    desktop.saveScreenshot(shot(QStringLiteral("login")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.programRunning(), qPrintable(desktop.programOutput()));
    desktop.saveScreenshot(shot(QStringLiteral("after_login")));

    // What the set-up wrote, read back through the core: the sample records under the
    // key of exactly that password, and the settings with their defaults.
    Globale::DataPath = database;
    Globale::ListData.clear();
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("tulipe-42"));
    QVERIFY(!Globale::SubOpen());
    Globale::UserPass = Globale::KeyTextOf(password);
    QVERIFY(Globale::SubOpen());
    QStringList designations;
    for (const QByteArray& element : std::as_const(Globale::ListData))
        designations << Globale::QVField(Globale::DecodedRecord(element), 3);
    designations.sort();
    QCOMPARE(designations, (QStringList{QStringLiteral("Demo"), QStringLiteral("Visa")}));

    QVConfig::Init(settings);
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainWidth")), 860);
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainHeight")), 440);
    QCOMPARE(QVConfig::BoolValue(QStringLiteral("TABCopy")), true);
    QCOMPARE(QVConfig::BoolValue(QStringLiteral("AppQuit")), false);
    QCOMPARE(QVConfig::IntValue(QStringLiteral("DoubleClick")), 1);

    // Closing the main window, the last one, ends the program.
    QVERIFY2(closeMainWindow(desktop), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
}

void tst_EndToEndLogin::returningUserHasThreeAttempts() {
    const QString password = QStringLiteral("Sapin vert 7");
    {
        // A right password after a wrong one lets the user in.
        DesktopSession desktop;
        QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
        QVERIFY(makeDatabase(dataFolder(desktop), password));
        QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
        const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
        QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
        QVERIFY(desktop.windows(kSetupTitle).isEmpty());
        // Minimising the login window leaves it open and the program running.
        QVERIFY(desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), login}));
        QVERIFY(DesktopSession::waitUntil([&] { return desktop.windows(kLoginTitle).isEmpty(); }, kWait));
        QVERIFY(desktop.programRunning());
        QVERIFY(desktop.activate(login, kWait));
        QVERIFY(!desktop.windows(kLoginTitle).isEmpty());
        QVERIFY(desktop.type(QStringLiteral("sapin vert 7")));
        QVERIFY(desktop.key(QStringLiteral("Return")));
        // The wrong-password message is a window of its own; Return dismisses it.
        QVERIFY2(!desktop.waitForWindow(kMessageTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
        desktop.saveScreenshot(shot(QStringLiteral("wrong_password")));
        QVERIFY(desktop.key(QStringLiteral("Return")));
        QVERIFY2(desktop.waitForWindowGone(kMessageTitle, kWait), qPrintable(desktop.lastError()));
        QVERIFY(desktop.activate(login));
        QVERIFY(desktop.type(password));
        QVERIFY(desktop.key(QStringLiteral("Return")));
        QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
        QVERIFY(desktop.programRunning());
    }
    {
        // Three wrong passwords end the program; the file is left as it was.
        DesktopSession desktop;
        QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
        QVERIFY(makeDatabase(dataFolder(desktop), password));
        QFile file(Globale::DataPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
        const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
        QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(desktop.activate(login));
            QVERIFY(desktop.type(QStringLiteral("wrong %1").arg(attempt)));
            QVERIFY(desktop.key(QStringLiteral("Return")));
            QVERIFY2(!desktop.waitForWindow(kMessageTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
            QVERIFY(desktop.programRunning());
            QVERIFY(desktop.key(QStringLiteral("Return")));
            if (attempt < 3)
                QVERIFY2(desktop.waitForWindowGone(kMessageTitle, kWait), qPrintable(desktop.lastError()));
        }
        QVERIFY2(desktop.waitForExit(kWait), "the program still runs after the third wrong password");
        QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desktop.exitCode(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void tst_EndToEndLogin::returningUserChangesThePassword() {
    const QString oldPassword = QStringLiteral("Ancien mot 1"), newPassword = QStringLiteral("Nouveau mot 2");
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeDatabase(dataFolder(desktop), oldPassword));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(oldPassword));
    // "Edit" stands at 318, 140 while the window is in login mode; the window grows
    // and the focus goes to the new password, then Tab to its confirmation.
    QVERIFY(desktop.click(login, 368, 150));
    QVERIFY(DesktopSession::waitUntil([&] { return desktop.geometry(login).height() == 240; }, kWait));
    QVERIFY(desktop.type(newPassword));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.type(newPassword));
    desktop.saveScreenshot(shot(QStringLiteral("change_password")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
    QVERIFY(desktop.programRunning());
    QVERIFY2(closeMainWindow(desktop), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");

    // The file now opens with the new password only, records and all.
    Globale::ListData.clear();
    Globale::UserPass = Globale::KeyTextOf(oldPassword);
    QVERIFY(!Globale::SubOpen());
    Globale::UserPass = Globale::KeyTextOf(newPassword);
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
}

QByteArray tst_EndToEndLogin::fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString tst_EndToEndLogin::startAtLogin(DesktopSession& desktop, const QString& password) {
    if (!desktop.start() || !makeDatabase(dataFolder(desktop), password) ||
        !desktop.launch(QStringLiteral(CORVANE_PROGRAM)))
        return {};
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty() || !desktop.activate(login) || !desktop.type(password))
        return {};
    return login;
}

bool tst_EndToEndLogin::xdotool(DesktopSession& desktop, const QStringList& args) {
    return desktop.runTool(QStringLiteral("xdotool"), args).has_value();
}

void tst_EndToEndLogin::inputWhileTheLoginWindowChangesHeight() {
    const QString password = QStringLiteral("Ancien mot 1");
    // Edit at 318, 140 and Cancel at 206, 200 in the form: where the window stands
    // in login and in change mode.
    const QStringList clickEdit = {QStringLiteral("mousemove"), QStringLiteral("--window"), QString(),
                                   QStringLiteral("368"),       QStringLiteral("150"),      QStringLiteral("click"),
                                   QStringLiteral("1")};
    const auto at = [](QStringList args, const QString& window) {
        args[2] = window;
        return args;
    };
    {
        DesktopSession desktop;
        const QString login = startAtLogin(desktop, password);
        QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
        const QByteArray before = fileBytes(Globale::DataPath);

        // Return right behind the click on Edit, while the window grows: the new password
        // is still empty, so nothing is saved and the window stays in change mode.
        QVERIFY(xdotool(desktop, at(clickEdit, login) + QStringList{QStringLiteral("key"), QStringLiteral("Return")}));
        DesktopSession::waitUntil([&] { return !desktop.programRunning() || desktop.geometry(login).height() == 240; },
                                  kWait);
        QTest::qWait(500);
        QVERIFY2(desktop.programRunning(), qPrintable(desktop.programOutput()));
        QCOMPARE(desktop.windows(kLoginTitle), QStringList{login});
        QCOMPARE(desktop.geometry(login).height(), 240);
        QCOMPARE(fileBytes(Globale::DataPath), before);

        // A new password typed and confirmed, then Cancel and at once Return: back in
        // login mode, Return logs in with the current password and changes nothing.
        QVERIFY(desktop.type(QStringLiteral("Nouveau mot 2")));
        QVERIFY(desktop.key(QStringLiteral("Tab")));
        QVERIFY(desktop.type(QStringLiteral("Nouveau mot 2")));
        QVERIFY(xdotool(desktop, {QStringLiteral("mousemove"), QStringLiteral("--window"), login, QStringLiteral("256"),
                                  QStringLiteral("210"), QStringLiteral("click"), QStringLiteral("1"),
                                  QStringLiteral("key"), QStringLiteral("Return")}));
        QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
        QVERIFY2(desktop.programRunning(), qPrintable(desktop.programOutput()));
        QCOMPARE(fileBytes(Globale::DataPath), before);
        QVERIFY2(closeMainWindow(desktop), qPrintable(desktop.lastError()));
        QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");
        QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desktop.exitCode(), 0);
    }
    {
        // The window closed from its frame while it grows: the program ends cleanly.
        DesktopSession desktop;
        const QString login = startAtLogin(desktop, password);
        QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
        const QByteArray before = fileBytes(Globale::DataPath);
        QVERIFY(xdotool(desktop, at(clickEdit, login) + QStringList{QStringLiteral("key"), QStringLiteral("alt+F4")}));
        QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its login window closed");
        QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fileBytes(Globale::DataPath), before);
    }
}

void tst_EndToEndLogin::passwordsNeverReachThePrimarySelection() {
    const QString password = QStringLiteral("Ancien mot 1");
    DesktopSession desktop;
    const QString login = startAtLogin(desktop, password);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.click(login, 368, 150));
    QVERIFY(DesktopSession::waitUntil([&] { return desktop.geometry(login).height() == 240; }, kWait));
    // "Show passwords", then the password selected with the mouse (a drag across it, a
    // double click on a word) and with the keyboard.
    QVERIFY(desktop.click(login, 30, 210));
    const QString other = QStringLiteral("held by another program");
    QVERIFY2(desktop.setClipboard(other, QStringLiteral("primary")), qPrintable(desktop.lastError()));
    const auto w = login;
    QVERIFY(xdotool(desktop, {QStringLiteral("mousemove"), QStringLiteral("--window"), w, QStringLiteral("214"),
                              QStringLiteral("101"), QStringLiteral("mousedown"), QStringLiteral("1"),
                              QStringLiteral("mousemove"), QStringLiteral("--window"), w, QStringLiteral("500"),
                              QStringLiteral("101"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY(xdotool(desktop, {QStringLiteral("mousemove"), QStringLiteral("--window"), w, QStringLiteral("225"),
                              QStringLiteral("101"), QStringLiteral("click"), QStringLiteral("--repeat"),
                              QStringLiteral("2"), QStringLiteral("1")}));
    QVERIFY(desktop.key(QStringLiteral("End")));
    QVERIFY(desktop.key(QStringLiteral("shift+Home")));
    desktop.saveScreenshot(shot(QStringLiteral("password_selected")));
    QTest::qWait(300);
    QCOMPARE(desktop.clipboard(QStringLiteral("primary")), other);

    // A middle click pastes the primary selection cleaned to one line, as Ctrl+V does.
    QVERIFY(desktop.setClipboard(QStringLiteral("  Nouveau\n mot\t \n"), QStringLiteral("primary")));
    for (const QString& y : {QStringLiteral("133"), QStringLiteral("165")})
        QVERIFY(xdotool(desktop, {QStringLiteral("mousemove"), QStringLiteral("--window"), w, QStringLiteral("300"), y,
                                  QStringLiteral("click"), QStringLiteral("2")}));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
    QVERIFY2(closeMainWindow(desktop), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");

    Globale::ListData.clear();
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("Nouveau  mot"));
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndLogin)
#include "tst_EndToEndLogin.moc"
