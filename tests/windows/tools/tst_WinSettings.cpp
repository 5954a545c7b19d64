/*
 * Drives the settings window against a real main window and checks three places after each action:
 * the settings file, the store in memory and live state such as the quit timer or the masked
 * password. Setup gives every test its own temporary folder, a main window with one selected entry
 * and the update check switched off. Tests open the window either through the gear button with a
 * step run inside it, or plainly when it has to stay open across several statements. Saved values
 * are read back through the store's own parser, which replaces the store in memory for a moment
 * and then restores it.
 */
#include "TestMain.h"
#include "support/KeyboardKit.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/Pictures.h"
#include "update/HttpsTestServer.h"
#include "update/QVUpdate.h"
#include "update/UpdateFixtures.h"
#include "windows/main/Main.h"
#include "windows/record/ContInfo.h"
#include "windows/tools/WinDrag.h"
#include "windows/tools/WinSettings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The settings as the file holds them, read into a fresh store; the store in memory is
// put back afterwards.
QMap<QString, QVariant> fileValues(const QString& path, const QStringList& names) {
    QFile f(path);
    // An unreadable file gives an empty map, so a caller's value() yields an invalid QVariant. A
    // caller can use contains() to tell this case apart, since after a successful read every
    // requested name is inserted.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The snapshot has to come first: the next two calls replace what the store holds, including
    // choices a test has made but not yet written.
    const QByteArray memory = QVConfig::ToText();
    QVConfig::Init(QString());
    QVConfig::FromText(QString::fromUtf8(f.readAll()));
    QMap<QString, QVariant> out;
    for (const QString& n : names)
        out.insert(n, QVConfig::Value(n));
    QVConfig::Init(path);
    QVConfig::FromText(QString::fromUtf8(memory));
    return out;
}

// Maps a setting's name to its check box. CheckForUpdates has no branch of its own and is reached
// by the final return, as any unknown name would be, so a new entry in kBooleans needs its own
// branch here.
QCheckBox* box(WinSettings& w, const QString& setting) {
    if (setting == "ShowInfoPass")
        return w.CheckInfoPass;
    if (setting == "TABCopy")
        return w.CheckTABCopy;
    if (setting == "WinDrag")
        return w.CheckWinDrag;
    if (setting == "AppQuit")
        return w.CheckAppQuit;
    if (setting == "AppQuit1")
        return w.CheckAppQuit1;
    return w.CheckUpdate;
}

// Supplies both the data rows and the list of values compared after OK. DoubleClick is left out
// because a pair of radio buttons shows it, not a check box; the tests append it where they need
// it.
const QStringList kBooleans = {"ShowInfoPass", "TABCopy", "WinDrag", "AppQuit", "AppQuit1", "CheckForUpdates"};

} // namespace

// The settings window against the real main window: what it reads, what OK and Cancel
// write, what acts at once, and the state it holds while open.
class tst_WinSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Not owned here: init() gets it anew for each test and cleanup() ends it through
    // Main::destroyForTests().
    Main* m = nullptr;

    QString settingsPath() const {
        return dir->path() + QStringLiteral("/QuilorSoftware/Corvane/Configurations.plist");
    }

    // Opens the sheet from the gear button and runs step inside it.
    void withSheet(const std::function<void(WinSettings&)>& step) {
        // The hook must be in place before the gear's action runs and is cleared right after, so a
        // later opening does not run an old step. A QVERIFY failing inside step returns only from
        // the lambda; the test body carries on after withSheet().
        WinSettings::setShowForTests(step);
        m->IcButtonSettings_Action();
        WinSettings::setShowForTests({});
    }

private slots:
    void init() {
        // Assigning a new QTemporaryDir destroys the previous one and its folder, so no settings
        // file carries over from the test before.
        dir = std::make_unique<QTemporaryDir>();
        MainKit::freshState(*dir);
        // Set before the main window opens, so it is already off at that point. It also means the
        // CheckForUpdates row below switches the setting from false to true.
        QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
        m = MainKit::open(MainKit::elements({{"TP1", "Bank", "alice", "s3cret", "https://bank.example", ""}}));
        m->ListItems->SetListIndex(0);
    }
    void cleanup() {
        WinSettings::CloseIfOpen();
        WinDrag::CloseIfOpen();
        // Objects released with deleteLater() go only when this event is delivered, and no event
        // loop runs here to do it. Delivering it now lets them go while the main window still
        // exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main::destroyForTests();
    }

    void doubleClickNumberOneOpensAsOpenLinkAndOkStoresABoolean() {
        // The starting point matters: the store holds the number 1, not a boolean, and the window
        // still has to show it as the second radio button.
        QCOMPARE(QVConfig::Value("DoubleClick"), QVariant(qint64(1)));
        withSheet([](WinSettings& w) {
            QVERIFY(w.RadioDoubleClick[1]->isChecked());
            QVERIFY(!w.RadioDoubleClick[0]->isChecked());
            w.ButtonOK->click();
        });
        const QVariant stored = fileValues(settingsPath(), {"DoubleClick"}).value("DoubleClick");
        // The type is checked separately because toBool() would also be true for an integer 1.
        QCOMPARE(stored.typeId(), QMetaType::Bool);
        QCOMPARE(stored.toBool(), true);
    }

    void okWritesEveryChoiceAsBoolean_data() {
        QTest::addColumn<QString>("setting");
        for (const QString& s : kBooleans)
            QTest::newRow(qPrintable(s)) << s;
        QTest::newRow("DoubleClick") << QStringLiteral("DoubleClick");
    }
    void okWritesEveryChoiceAsBoolean() {
        QFETCH(QString, setting);
        QMap<QString, bool> before;
        // Taken before the sheet opens, as the values to which the click's effect is compared.
        for (const QString& s : kBooleans + QStringList{"DoubleClick"})
            before.insert(s, QVConfig::BoolValue(s));
        withSheet([&](WinSettings& w) {
            if (setting == "DoubleClick")
                w.RadioDoubleClick[0]->click();
            else
                box(w, setting)->click();
            w.ButtonOK->click();
        });
        const auto stored = fileValues(settingsPath(), kBooleans + QStringList{"DoubleClick"});
        // The clicked setting must be flipped and the other six unchanged. In the TABCopy row,
        // TABCopy goes from true to false while CheckForUpdates stays false. A name missing from
        // the file gives an invalid QVariant and fails the type check, which names the key.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QVariant v = stored.value(it.key());
            QVERIFY2(v.typeId() == QMetaType::Bool, qPrintable(it.key()));
            QCOMPARE(v.toBool(), it.key() == setting ? !it.value() : it.value());
        }
        QVERIFY(!WinSettings::existing());
    }

    void cancelWritesNothingButKeepsTheShowPasswordToggle() {
        // Writes the file first, so there is something for the byte comparison after Cancel to
        // hold against.
        QVERIFY(QVConfig::Write());
        const QByteArray before = [&] {
            QFile f(settingsPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(m->ContInfo1->hidePass);
        withSheet([&](WinSettings& w) {
            w.CheckInfoPass->click();
            // Acts before OK: the panel unmasks at once.
            QCOMPARE(m->ContInfo1->hidePass, false);
            w.CheckTABCopy->click();
            w.CheckAppQuit->click();
            w.ButtonCancel->click();
        });
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // The toggle now differs between memory and file: the store says true, while the file
        // still has the bytes written before the click. The other two clicks reached neither.
        QCOMPARE(QVConfig::Value("ShowInfoPass"), QVariant(true));
        QCOMPARE(QVConfig::BoolValue("TABCopy"), true);
        QCOMPARE(Globale::AppQuit, false);
        QCOMPARE(m->ContInfo1->hidePass, false);
    }

    void returnPressesTheButtonWithTheFocus_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("saved");
        // A box changed with a click keeps the focus: from there Return is OK.
        QTest::newRow("on the changed box") << "box" << true;
        QTest::newRow("Cancel reached by Tab") << "tab" << false;
        QTest::newRow("Cancel pressed and slid off") << "press" << false;
    }
    void returnPressesTheButtonWithTheFocus() {
        QFETCH(QString, focus);
        QFETCH(bool, saved);
        QVERIFY(QVConfig::Write());
        const bool before = QVConfig::BoolValue("TABCopy");
        WinSettings::ShowPlain(m);
        WinSettings* w = WinSettings::existing();
        // Key presses go by focus, which needs an active window, so the test waits for activation
        // before it clicks or types.
        QVERIFY(QTest::qWaitForWindowActive(w));
        KeyboardKit::click(w->CheckTABCopy);
        QCOMPARE(w->CheckTABCopy->isChecked(), !before);
        // The "box" row takes neither branch: the focus stays where the click left it.
        if (focus == "tab")
            QVERIFY(KeyboardKit::tabTo(w->ButtonCancel));
        else if (focus == "press")
            KeyboardKit::pressAndSlideOff(w->ButtonCancel);

        KeyboardKit::press(w, Qt::Key_Return);
        // Delivers a pending deleteLater() before the window is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WinSettings::existing());
        // TABCopy starts true and the click unticks it. Return as OK therefore stores false, and
        // Return on Cancel leaves true in both file and memory.
        QCOMPARE(fileValues(settingsPath(), {"TABCopy"}).value("TABCopy").toBool(), saved ? !before : before);
        QCOMPARE(QVConfig::BoolValue("TABCopy"), saved ? !before : before);
    }

    void automaticQuitFollowsOk() {
        QVERIFY(!m->TimerQuit->isActive());
        withSheet([](WinSettings& w) {
            w.CheckAppQuit->click();
            w.ButtonOK->click();
        });
        QVERIFY(Globale::AppQuit);
        QVERIFY(m->TimerQuit->isActive());
        QVERIFY(m->TimerQuit->isSingleShot());
        // In milliseconds, so two minutes.
        QCOMPARE(m->TimerQuit->interval(), 120000);

        withSheet([](WinSettings& w) {
            QVERIFY(w.CheckAppQuit->isChecked());
            w.CheckAppQuit->click();
            w.ButtonOK->click();
        });
        QVERIFY(!Globale::AppQuit);
        QVERIFY(!m->TimerQuit->isActive());
        // A reset must not start the timer while automatic quitting is off.
        m->AutoQuitReset();
        QVERIFY(!m->TimerQuit->isActive());
    }

    void inactiveAndGearSelectedExactlyWhileOpen_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("frame's close button") << "close";
        QTest::newRow("closed by the program") << "program";
    }
    void inactiveAndGearSelectedExactlyWhileOpen() {
        QFETCH(QString, how);
        // Set by hand so that the change to false below can come only from opening the window.
        Globale::AppActive = true;
        WinSettings::ShowPlain(m);
        WinSettings* w = WinSettings::existing();
        QVERIFY(w);
        QVERIFY(!Globale::AppActive);
        QVERIFY(m->IcButtonSettings->Selected());
        if (how == "ok")
            w->ButtonOK->click();
        else if (how == "cancel")
            w->ButtonCancel->click();
        else if (how == "escape")
            QTest::keyClick(w, Qt::Key_Escape);
        else if (how == "close")
            w->close();
        else
            WinSettings::CloseIfOpen();
        QVERIFY(Globale::AppActive);
        QVERIFY(!m->IcButtonSettings->Selected());
        // Checked without delivering deferred deletes first: the window must stop counting as open
        // as soon as it closes, whichever way that happens.
        QVERIFY(!WinSettings::existing());
        // The next opening is a fresh window that reads the settings again.
        QVConfig::SetValue("TABCopy", false);
        WinSettings::ShowPlain(m);
        QVERIFY(WinSettings::existing() != nullptr);
        QVERIFY(!WinSettings::existing()->CheckTABCopy->isChecked());
    }

    void menuOpeningBringsTheOpenWindowForward() {
        WinSettings::ShowPlain(m);
        WinSettings* first = WinSettings::existing();
        // This unsaved tick marks the window. A newly built one would read the store again and
        // show the box unticked.
        first->CheckWinDrag->click();
        m->_EditPrefs_Action();
        QCOMPARE(WinSettings::existing(), first);
        QVERIFY(first->CheckWinDrag->isChecked());
        // The gear's blocking sheet does not open a second window over it either.
        int sheets = 0;
        // The hook counts sheets in place of showing them; a count of zero means the gear's action
        // never got as far as opening one.
        WinSettings::setShowForTests([&](WinSettings&) { ++sheets; });
        m->IcButtonSettings_Action();
        WinSettings::setShowForTests({});
        QCOMPARE(sheets, 0);
        QCOMPARE(WinSettings::existing(), first);
    }

    void unwritableFileIsReportedAndTheWindowStaysOpen() {
        // A folder where the file should be: nothing can replace it.
        QVERIFY(QDir().mkpath(settingsPath()));
        // Has to exist before OK is clicked, so that the error message lands in its list.
        ScriptedMessages messages;
        WinSettings::ShowPlain(m);
        WinSettings* w = WinSettings::existing();
        w->CheckAppQuit->click();
        w->ButtonOK->click();
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, WinSettings::Cons_WriteError());
        QCOMPARE(messages.shown[0].icon, Pictures::PicWarning());
        QCOMPARE(WinSettings::existing(), w);
        QVERIFY(w->isVisible());
        QVERIFY(w->CheckAppQuit->isChecked());
        // The choice takes effect only once it is written: after the failed write the tick remains
        // in the window, but neither the flag nor the timer has changed.
        QVERIFY(!Globale::AppQuit);
        QVERIFY(!m->TimerQuit->isActive());
    }

    void updateButtonWritesTheStampAndTheShowPasswordToggleOnly_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("stamped");
        // A check that reaches the server, whatever it answers, went out.
        QTest::newRow("the server answers") << "answers" << true;
        // One that reaches nothing (here a closed local port), or could not start at all
        // (no private folder; a refused thread ends it the same way), leaves the weekly
        // check due.
        QTest::newRow("nothing listens") << "closed" << false;
        QTest::newRow("the check could not start") << "no folder" << false;
    }

    void updateButtonWritesTheStampAndTheShowPasswordToggleOnly() {
        QFETCH(QString, server);
        QFETCH(bool, stamped);
        // Runs in every row, though only "answers" points the feed at it; the other two rows use a
        // closed port.
        HttpsTestServer https;
        QVERIFY(https.ok());
        const QString feed = server == QLatin1String("answers")
                                 ? QStringLiteral("https://127.0.0.1:%1/releases/updates.xml").arg(https.port())
                                 : UpdateFixtures::feedOnClosedPort();
        QVERIFY(!feed.isEmpty());
        QVUpdate::Init(UpdateFixtures::kBundle);
        QVUpdate::setFeedAddressForTests(feed);
        QVUpdate::setTrustedCertificatesForTests(https.authority());
        // These overrides are static and outlive the test. A failing QVERIFY returns early, so a
        // guard resets them on every way out.
        const auto restore = qScopeGuard([] {
            QVUpdate::setFeedAddressForTests({});
            QVUpdate::setTrustedCertificatesForTests({});
        });
        QTemporaryDir elsewhere;
        const std::optional<QString> folder = QVUpdate::DownloadFolder();
        QVERIFY(folder);
        // Puts a link to another folder where the download folder was, which keeps the check from
        // starting.
        if (server == QLatin1String("no folder")) {
            QVERIFY(QDir(*folder).removeRecursively());
            QVERIFY(QFile::link(elsewhere.path(), *folder));
        }
        // Declared after the temporary folder, so it runs first and the link goes before its
        // target does. Rows that kept the real folder are left alone by the isSymLink() test.
        const auto unlink = qScopeGuard([&] {
            if (QFileInfo(*folder).isSymLink())
                QFile::remove(*folder);
        });
        // Seconds since the epoch, far in the past, so an untouched stamp cannot be mistaken for a
        // new one.
        const double earlier = 1000.0;
        QVConfig::SetValue(QStringLiteral("LastUpdateCheck"), earlier);
        ScriptedMessages messages;
        const double before = double(QDateTime::currentSecsSinceEpoch());
        WinSettings::ShowPlain(m);
        WinSettings* w = WinSettings::existing();
        // Changed but never confirmed with OK, to show that writing the stamp does not take
        // pending choices along.
        w->CheckTABCopy->click();
        w->CheckInfoPass->click();
        w->ButtonSearchUpdate->click();
        QCOMPARE(WinSettings::existing(), w);
        // The check ends asynchronously; QTRY_VERIFY keeps the event loop running while it waits.
        QTRY_VERIFY(!QVUpdate::Checking());
        w->ButtonCancel->click();
        const auto stored = fileValues(settingsPath(), {"LastUpdateCheck", "TABCopy", "ShowInfoPass"});
        // Every one of these checks failed (an error page is no feed), and says so.
        QCOMPARE(messages.shown.size(), 1);
        // The earlier stamp was only set in memory, so the file may lack it or not exist at all.
        // Both are accepted, as long as no new stamp was written.
        if (!stamped) {
            QCOMPARE(QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck")), earlier);
            QVERIFY(!stored.contains("LastUpdateCheck") || stored.value("LastUpdateCheck").toDouble() == earlier);
            return;
        }
        QVERIFY(stored.value("LastUpdateCheck").toDouble() >= before);
        QVERIFY(stored.value("LastUpdateCheck").toDouble() <= double(QDateTime::currentSecsSinceEpoch()));
        // The stamp's writing takes the show-password toggle along, which Cancel keeps.
        QCOMPARE(stored.value("ShowInfoPass"), QVariant(true));
        QCOMPARE(stored.value("TABCopy"), QVariant(true));
    }

    // The toggle acts at once on open windows; here it must not create the drag window as a side
    // effect.
    void showPasswordToggleLeavesAClosedDragWindowClosed() {
        WinSettings::ShowPlain(m);
        WinSettings::existing()->CheckInfoPass->click();
        QVERIFY(!WinDrag::existing());
        QVERIFY(!Globale::WinDragOpen);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end.
CORVANE_GUI_TEST_MAIN(tst_WinSettings)
#include "tst_WinSettings.moc"
