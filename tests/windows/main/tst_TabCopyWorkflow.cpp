#include "TestMain.h"
#include "support/ManualClock.h"
#include "support/RecordedClipboard.h"
#include "support/ScriptedKeyProbe.h"
#include "windows/main/TabCopyFixture.h"

#include "core/Globale.h"
#include "ui/SecretClipboard.h"
#include "windows/main/TabCopyWorkflow.h"

#include <QtTest>

#include <memory>

// The watcher is driven tick by tick: a scripted keyboard, a clock the test moves and
// a clipboard that records every write stand in for the desktop.
class tst_TabCopyWorkflow : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedKeyProbe> probe;
    std::unique_ptr<RecordedClipboard> clipboard;
    std::unique_ptr<ManualClock> clock;
    QByteArray bank, mail;

    TabCopyWorkflow::Outcome tick(TabCopyWorkflow& w, KeyState keys) {
        probe->then(keys);
        return w.Tick();
    }
    // Started on the bank record, user name pasted, Tab pressed: the password is out.
    void reachPassword(TabCopyWorkflow& w) {
        w.Start(bank, QStringLiteral("alice"));
        tick(w, ScriptedKeyProbe::paste());
        QVERIFY(tick(w, ScriptedKeyProbe::tab()).passwordPlaced);
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
    }
    int ticksUntilStop(TabCopyWorkflow& w) {
        for (int n = 1; n <= 100; ++n)
            if (tick(w, ScriptedKeyProbe::none()).stop)
                return n;
        return -1;
    }

private slots:
    void init() {
        probe = std::make_unique<ScriptedKeyProbe>();
        clipboard = std::make_unique<RecordedClipboard>();
        clock = std::make_unique<ManualClock>();
        SecretClipboard::setWatchesFetchesForTests(false);
        bank = TabCopyFixture::password(QStringLiteral("Bank"), QStringLiteral("alice"), QStringLiteral("s3cret"));
        mail = TabCopyFixture::password(QStringLiteral("Mail"), QStringLiteral("bob"), QStringLiteral("hunter2"));
        Globale::ListData = {bank, mail};
    }
    void cleanup() {
        clock.reset();
        clipboard.reset();
        probe.reset();
        Globale::ListData.clear();
    }

    void userNameThenPasswordThenEmptyClipboard() {
        TabCopyWorkflow w;
        w.Start(bank, QStringLiteral("alice"));
        QCOMPARE(clipboard->current, QStringLiteral("alice"));
        QVERIFY(clipboard->writes.last().secret);

        QCOMPARE(tick(w, ScriptedKeyProbe::tab()).passwordPlaced, false); // Tab before the paste: nothing
        QCOMPARE(w.Pos(), int(TabCopyWorkflow::UserNamePlaced));
        tick(w, ScriptedKeyProbe::paste());
        tick(w, ScriptedKeyProbe::paste()); // held over two ticks: moves once
        QCOMPARE(w.Pos(), int(TabCopyWorkflow::UserNamePasted));
        QCOMPARE(clipboard->current, QStringLiteral("alice"));

        const auto placed = tick(w, ScriptedKeyProbe::tab());
        QVERIFY(placed.passwordPlaced);
        QVERIFY(!placed.stop);
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        QVERIFY(clipboard->writes.last().secret);

        tick(w, ScriptedKeyProbe::paste());
        QCOMPARE(clipboard->current, QString());
        // The clearing goes on for a few ticks, then the watcher stops by itself.
        QCOMPARE(ticksUntilStop(w), 7);
        QVERIFY(!w.Running());
        QCOMPARE(clipboard->current, QString());
    }

    void pasteChordAndTabInOneTickPlaceThePasswordAtOnce() {
        TabCopyWorkflow w;
        w.Start(bank, QStringLiteral("alice"));
        QVERIFY(tick(w, {true, true, true}).passwordPlaced);
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
    }

    void emptyUserNameStillStartsTheWorkflow() {
        Globale::ListData = {TabCopyFixture::password(QStringLiteral("Pin only"), QString(), QStringLiteral("p"))};
        TabCopyWorkflow w;
        w.Start(Globale::ListData[0], QString());
        QCOMPARE(clipboard->current, QString());
        tick(w, ScriptedKeyProbe::paste());
        QVERIFY(tick(w, ScriptedKeyProbe::tab()).passwordPlaced);
        QCOMPARE(clipboard->current, QStringLiteral("p"));
    }

    // What happens to the list between opening the link and Tab must never bring
    // another record's password.
    void passwordComesFromTheOpenedRecordOnly_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected"); // empty: nothing placed, workflow over
        QTest::newRow("nothing") << "nothing"
                                 << "s3cret";
        QTest::newRow("sorted the other way") << "sort"
                                              << "s3cret";
        QTest::newRow("record in front deleted") << "delete-before"
                                                 << "s3cret";
        QTest::newRow("record itself deleted") << "delete"
                                               << "";
        QTest::newRow("record edited") << "edit"
                                       << "";
        QTest::newRow("list replaced by a restore") << "restore"
                                                    << "";
    }
    void passwordComesFromTheOpenedRecordOnly() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        const QByteArray first =
            TabCopyFixture::password(QStringLiteral("Aaa"), QStringLiteral("x"), QStringLiteral("first"));
        Globale::ListData = {first, bank, mail};
        TabCopyWorkflow w;
        w.Start(bank, QStringLiteral("alice"));
        tick(w, ScriptedKeyProbe::paste());

        if (change == "sort")
            Globale::ListData = {mail, bank, first};
        else if (change == "delete-before")
            Globale::ListData.removeAt(0);
        else if (change == "delete")
            Globale::ListData.removeAt(1);
        else if (change == "edit")
            Globale::ListData[1] =
                TabCopyFixture::password(QStringLiteral("Bank"), QStringLiteral("alice"), QStringLiteral("changed"));
        else if (change == "restore")
            Globale::ListData = {mail, first};

        const auto outcome = tick(w, ScriptedKeyProbe::tab());
        QCOMPARE(outcome.passwordPlaced, !expected.isEmpty());
        QCOMPARE(clipboard->current, expected);
        QCOMPARE(outcome.stop, expected.isEmpty());
        for (const auto& write : clipboard->writes) {
            QVERIFY(write.text != QStringLiteral("hunter2"));
            QVERIFY(write.text != QStringLiteral("first"));
        }
    }

    void waitForTabEndsAfterTwoMinutes_data() {
        QTest::addColumn<bool>("userNamePasted");
        QTest::newRow("user name not pasted") << false;
        QTest::newRow("user name pasted") << true;
    }
    void waitForTabEndsAfterTwoMinutes() {
        QFETCH(bool, userNamePasted);
        TabCopyWorkflow w;
        w.Start(bank, QStringLiteral("alice"));
        if (userNamePasted)
            tick(w, ScriptedKeyProbe::paste());
        clock->advance(TabCopyWorkflow::TabWaitMs - 1);
        QVERIFY(!tick(w, ScriptedKeyProbe::none()).stop);
        QCOMPARE(clipboard->current, QStringLiteral("alice"));
        clock->advance(1);
        QVERIFY(tick(w, ScriptedKeyProbe::none()).stop);
        QCOMPARE(clipboard->current, QString());
        // A late Tab finds nothing to do.
        QVERIFY(!tick(w, ScriptedKeyProbe::tab()).passwordPlaced);
        QCOMPARE(clipboard->current, QString());
    }

    void passwordWaitsNoLongerThanTheClearingTimer() {
        TabCopyWorkflow w;
        reachPassword(w);
        // The clearing timer bounds the wait; the password is no longer needed there.
        clock->advance(TabCopyWorkflow::TabWaitMs * 2);
        QVERIFY(!tick(w, ScriptedKeyProbe::none()).stop);
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        w.ClearPassElapsed();
        QCOMPARE(clipboard->current, QString());
        QCOMPARE(w.Pos(), int(TabCopyWorkflow::LastClearing));
        QCOMPARE(ticksUntilStop(w), 1);
    }

    // Where transfers are watched, the password stays until the pasting application
    // has fetched it: clearing at the chord alone would race the paste.
    void watchedPasteClearsOnlyAfterTheFetch() {
        SecretClipboard::setWatchesFetchesForTests(true);
        TabCopyWorkflow w;
        reachPassword(w);

        SecretClipboard::noteFetchForTests(); // a clipboard manager, no key down
        tick(w, ScriptedKeyProbe::none());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));

        tick(w, ScriptedKeyProbe::paste()); // chord seen, the browser has not asked yet
        tick(w, ScriptedKeyProbe::none());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        QCOMPARE(w.Pos(), int(TabCopyWorkflow::PasswordPlaced));

        SecretClipboard::noteFetchForTests(); // the browser fetches it
        tick(w, ScriptedKeyProbe::none());
        QCOMPARE(clipboard->current, QString());
        QVERIFY(ticksUntilStop(w) > 0);
    }

    void watchedFetchCountsFromTheTickThatSeesTheChord() {
        SecretClipboard::setWatchesFetchesForTests(true);
        TabCopyWorkflow w;
        reachPassword(w);
        // Another client reads the clipboard while only Ctrl is down: not the paste.
        SecretClipboard::noteFetchForTests();
        tick(w, ScriptedKeyProbe::ctrl());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        // The browser was quicker than the watcher: its fetch precedes the tick that
        // first sees the chord.
        SecretClipboard::noteFetchForTests();
        tick(w, ScriptedKeyProbe::paste());
        QCOMPARE(clipboard->current, QString());
    }

    void watchedChordWithoutFetchKeepsThePasswordUntilTheTimer() {
        SecretClipboard::setWatchesFetchesForTests(true);
        TabCopyWorkflow w;
        reachPassword(w);
        tick(w, ScriptedKeyProbe::paste());
        for (int i = 0; i < 20; ++i)
            QVERIFY(!tick(w, ScriptedKeyProbe::none()).stop);
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        w.ClearPassElapsed();
        QCOMPARE(clipboard->current, QString());
        QCOMPARE(ticksUntilStop(w), 1);
    }

    void restartTakesTheNewRecord() {
        TabCopyWorkflow w;
        w.Start(bank, QStringLiteral("alice"));
        tick(w, ScriptedKeyProbe::paste());
        w.Start(mail, QStringLiteral("bob"));
        QCOMPARE(clipboard->current, QStringLiteral("bob"));
        QVERIFY(!tick(w, ScriptedKeyProbe::tab()).passwordPlaced); // the new user name is not pasted yet
        tick(w, ScriptedKeyProbe::paste());
        QVERIFY(tick(w, ScriptedKeyProbe::tab()).passwordPlaced);
        QCOMPARE(clipboard->current, QStringLiteral("hunter2"));
    }
};

CORVANE_GUI_TEST_MAIN(tst_TabCopyWorkflow)
#include "tst_TabCopyWorkflow.moc"
