#include "TestMain.h"

#include "core/Globale.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

// The real program on a private desktop, driven by the keyboard: where the focus ring
// stands on a way back or out (moved there by Tab or by a press slid off the button),
// Return takes that way and never the window's default button, which would replace
// the vault by a backup, re-key it, finish the set-up or save the settings.
class tst_EndToEndKeys : public QObject {
    Q_OBJECT
private slots:
    void restoreWithReplaceLeavesTheVaultOnCancel();
    void changeOfPasswordLeavesTheKeyOnCancel();
    void firstRunWritesNothingOnBack();
    void settingsWriteNothingOnCancel();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Pomme 1");
const QString kNewPassword = QStringLiteral("Nouveau mot 2");
const QString kSetupTitle = QStringLiteral("^QV Corvane$");
const QString kSettingsTitle = QStringLiteral("^Pr.+f.+rences$");

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_keys_%1.png").arg(name);
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArrayList records(int count) {
    QByteArrayList out;
    for (int i = 0; i < count; ++i)
        out << RecordFixtures::element("TP1", QStringLiteral("Compte %1").arg(i, 2, 10, QLatin1Char('0')), "moi", "pw");
    return out;
}

// One xdotool run, so that its steps reach the program as one gesture.
bool xdotool(DesktopSession& desktop, const QStringList& args) {
    return desktop.runTool(QStringLiteral("xdotool"), args).has_value();
}

// A left press at x, y of window released at the window's corner: the control under it
// takes the focus and is not clicked.
bool pressAndSlideOff(DesktopSession& desktop, const QString& window, int x, int y) {
    return xdotool(desktop, {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                             QString::number(y), QStringLiteral("mousedown"), QStringLiteral("1"),
                             QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("4"),
                             QStringLiteral("4"), QStringLiteral("mouseup"), QStringLiteral("1")});
}

bool quitFrom(DesktopSession& desktop, const QString& main) {
    return desktop.activate(main) && desktop.key(QStringLiteral("ctrl+q")) && desktop.waitForExit(kWait);
}

} // namespace

void tst_EndToEndKeys::restoreWithReplaceLeavesTheVaultOnCancel() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // A vault of 13 records and a backup of 5 of them, under the same password.
    QVERIFY(makeVaultWith(desktop, kPassword, records(5), {{QStringLiteral("CheckForUpdates"), false}}));
    const QString backup = desktop.home() + QStringLiteral("/petite.corvanedata");
    QVERIFY(QFile::rename(Globale::DataPath, backup));
    Globale::ListData = records(13);
    QVERIFY(Globale::SubSave());
    const QByteArray vault = fileBytes(Globale::DataPath);

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
    const QString restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));

    // "Replace all" ticked with a click, then Shift+Tab puts the focus ring on Cancel.
    QVERIFY(desktop.click(restore, 115, 105));
    QVERIFY(desktop.key(QStringLiteral("shift+Tab")));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("restore_cancel_focused")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(1000);
    QCOMPARE(fileBytes(Globale::DataPath), vault);
    QVERIFY2(DesktopSession::waitUntil([&] { return !desktop.windows(kRestoreTitle).contains(restore); }, kWait),
             "Cancel did not close the restore window");

    QVERIFY2(quitFrom(desktop, main), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);
    QCOMPARE(fileBytes(Globale::DataPath), vault);
}

void tst_EndToEndKeys::changeOfPasswordLeavesTheKeyOnCancel() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArray vault = fileBytes(Globale::DataPath);
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty() && desktop.activate(login), qPrintable(desktop.lastError()));
    QVERIFY(desktop.type(kPassword));
    const auto heightIs = [&](int h) {
        return DesktopSession::waitUntil([&] { return desktop.geometry(login).height() == h; }, kWait);
    };

    // Edit (at 318, 140 in login mode); the new password typed and confirmed; Tab past
    // "show passwords" to Cancel.
    QVERIFY(desktop.click(login, 368, 150));
    QVERIFY(heightIs(240));
    QVERIFY(desktop.type(kNewPassword));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.type(kNewPassword));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("login_cancel_focused")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(1000);
    QCOMPARE(fileBytes(Globale::DataPath), vault);
    QCOMPARE(desktop.windows(kLoginTitle), QStringList{login});
    QVERIFY2(heightIs(180), "Cancel did not go back to login mode");

    // The new password went with the change mode: Edit and Return at once change nothing.
    QVERIFY(desktop.click(login, 368, 150));
    QVERIFY(heightIs(240));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(1000);
    QCOMPARE(fileBytes(Globale::DataPath), vault);
    QCOMPARE(desktop.windows(kLoginTitle), QStringList{login});

    // Escape goes back to login mode, where Return logs in with the current password.
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(heightIs(180));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kLoginTitle, kWait), qPrintable(desktop.lastError()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty() && quitFrom(desktop, main), "the program still runs after quitting");
    QCOMPARE(fileBytes(Globale::DataPath), vault);
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
}

void tst_EndToEndKeys::firstRunWritesNothingOnBack() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString database = dataFolder(desktop) + QStringLiteral("/CorvaneDB");
    const QString settings = dataFolder(desktop) + QStringLiteral("/Configurations.plist");
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString setup = desktop.waitForWindow(kSetupTitle, kWait);
    QVERIFY2(!setup.isEmpty() && desktop.activate(setup), qPrintable(desktop.lastError()));

    // Welcome: Return goes on. Agreement: accepted with a click on its box, Return goes on.
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(300);
    QVERIFY(desktop.click(setup, 30, 310));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    // Password page: both fields agree, then Tab past "show passwords" to Back.
    QVERIFY(desktop.type(kPassword));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(desktop.type(kPassword));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("setup_back_focused")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(1000);
    QVERIFY(!QFileInfo::exists(database));
    QVERIFY(!QFileInfo::exists(settings));
    QCOMPARE(desktop.windows(kSetupTitle), QStringList{setup});

    // Back on the agreement, Escape leads to the welcome page; Tab from "next" to Quit,
    // and Return leaves the set-up.
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QTest::qWait(300);
    QVERIFY(desktop.key(QStringLiteral("Tab")));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("setup_quit_focused")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after Quit");
    QCOMPARE(desktop.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(database));
    QVERIFY(!QFileInfo::exists(settings));
}

void tst_EndToEndKeys::settingsWriteNothingOnCancel() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVaultWith(desktop, kPassword, records(2), {{QStringLiteral("CheckForUpdates"), false}}));
    const QString settingsFile = dataFolder(desktop) + QStringLiteral("/Configurations.plist");
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty() && desktop.activate(main), qPrintable(desktop.lastError()));
    const QByteArray before = fileBytes(settingsFile);

    QVERIFY(desktop.key(QStringLiteral("ctrl+comma")));
    const QString settings = desktop.waitForWindow(kSettingsTitle, kWait);
    QVERIFY2(!settings.isEmpty() && desktop.activate(settings), qPrintable(desktop.lastError()));
    // "Quit after 2 minutes" switched on, then a press on Cancel (388, 360) slid off it.
    QVERIFY(desktop.click(settings, 45, 200));
    QVERIFY(pressAndSlideOff(desktop, settings, 438, 370));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("settings_cancel_focused")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(1000);
    QCOMPARE(fileBytes(settingsFile), before);
    QVERIFY2(desktop.waitForWindowGone(kSettingsTitle, kWait), "Cancel did not close the settings window");
    QVERIFY2(quitFrom(desktop, main), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndKeys)
#include "tst_EndToEndKeys.moc"
