/*
 * Judges a whole start of the main window by the messages shown, the designations listed and the
 * unsaved flag. Each data row gets a new folder and database in init, then copies in the legacy
 * fixture, sets Main::firstSetup and queues a reply, all before MainKit::open, because the offer
 * is made while the window opens. Password, records and database guard are process-wide, so each
 * row has to start from a reset state. One table varies whether the offer is made and accepted,
 * the other what stops the save.
 */
#include "TestMain.h"

#include "MainWindowKit.h"
#include "support/ScriptedMessages.h"
#include "ui/Pictures.h"

#include <QFile>
#include <QTest>

// The first start after the set-up offers to take over a version-3 database found
// beside the data folder; the offer imports for real and reports a save that fails.
class tst_MainLegacyImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    // The empty guard takes back the one set by the "other copy" row, which would otherwise go on
    // refusing in later rows.
    void cleanup() {
        Main::destroyForTests();
        Globale::SetSharedDatabaseGuard({});
    }
    void offerReplacesTheSampleRecords_data();
    void offerReplacesTheSampleRecords();
    void importThatCannotBeSavedIsReportedAndMarkedUnsaved_data();
    void importThatCannotBeSavedIsReportedAndMarkedUnsaved();

private:
    // The target must not exist yet, because QFile::copy never overwrites, and its folder must
    // already be there, because copy creates none.
    void placeLegacyFile(const QString& fixture);
    // init replaces it for each row, which deletes the folder of the row before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_MainLegacyImport::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    MainKit::freshState(*m_dir);
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("abc"));
    QVERIFY(Globale::SubCreateNewDB());
}

void tst_MainLegacyImport::placeLegacyFile(const QString& fixture) {
    QVERIFY(
        QFile::copy(QDir::cleanPath(QStringLiteral(CORVANE_TEST_FIXTURES "/../../../core/fixtures/legacy/") + fixture),
                    m_dir->filePath(QStringLiteral("QuilorSoftware/QuilorCorvaneDB"))));
}

void tst_MainLegacyImport::offerReplacesTheSampleRecords_data() {
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("listed");
    const QStringList samples{"Demo", "Visa"};
    // " Bravo" comes first because its leading space sorts before the letter A, and both "Alpha"
    // records survive the import.
    const QStringList legacy{" Bravo", "Alpha", "Alpha"};
    QTest::newRow("first start, yes") << true << "abc" << true << true << legacy;
    QTest::newRow("first start, no") << true << "abc" << false << true << samples;
    // Yes is queued here too, but with a password that does not fit the legacy file no question is
    // asked.
    QTest::newRow("first start, another password") << true << "abd" << true << false << samples;
    QTest::newRow("later start") << false << "abc" << true << false << samples;
}

void tst_MainLegacyImport::offerReplacesTheSampleRecords() {
    QFETCH(bool, firstStart);
    QFETCH(QString, password);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(QStringList, listed);
    placeLegacyFile(QStringLiteral("small-seed0.v3"));
    Globale::UserPass = Globale::KeyTextOf(password);
    QVERIFY(Globale::SubSave());
    Main::firstSetup = firstStart;
    ScriptedMessages messages;
    messages.then(yes ? ScriptedMessages::Reply::Yes : ScriptedMessages::Reply::No);
    Main* m = MainKit::open(Globale::ListData);
    QCOMPARE(messages.shown.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(messages.shown.first().method, QStringLiteral("AskRestore"));
    QCOMPARE(MainKit::listedDesignations(m), listed);
    QVERIFY(!m->needToSave());
    // What is listed is what the database file holds.
    Globale::ListData.clear();
    // The records were cleared just above, so those compared below can only come from the file;
    // sorting puts them in the listed order.
    QVERIFY(Globale::SubOpen());
    Globale::SubSortData(false);
    QCOMPARE(RecordFixtures::designations(), listed);
}

void tst_MainLegacyImport::importThatCannotBeSavedIsReportedAndMarkedUnsaved_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("notice"); // the title of the notice after the import
    QTest::newRow("the database's name is taken by a folder")
        << "folder" << QStringLiteral("Les données n'ont pas pu être enregistrées!");
    // Not the advice to save again, which can't get past the other copy.
    QTest::newRow("another copy of the program holds the database")
        << "other copy" << QStringLiteral("Vos modifications n'ont pas été enregistrées!");
}

void tst_MainLegacyImport::importThatCannotBeSavedIsReportedAndMarkedUnsaved() {
    QFETCH(QString, trouble);
    QFETCH(QString, notice);
    placeLegacyFile(QStringLiteral("small-seed0.v3"));
    Main::firstSetup = true;
    if (trouble == QLatin1String("folder")) {
        QVERIFY(QFile::remove(Globale::DataPath));
        // A folder at this path keeps the save from creating its file there.
        QVERIFY(QDir().mkpath(Globale::DataPath));
    } else {
        Globale::SetSharedDatabaseGuard([] { return false; });
    }
    ScriptedMessages messages;
    messages.then(ScriptedMessages::Reply::Yes);
    Main* m = MainKit::open(Globale::ListData);
    // The offer is message 0 and the notice about the save is message 1.
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown.at(1).title, notice);
    QCOMPARE(messages.shown.at(1).icon, Pictures::PicWarning());
    QCOMPARE(MainKit::listedDesignations(m), (QStringList{" Bravo", "Alpha", "Alpha"}));
    // The imported records stay listed although they are not on disk, so the window must still
    // count them as unsaved.
    QVERIFY(m->needToSave());
}

CORVANE_GUI_TEST_MAIN(tst_MainLegacyImport)
#include "tst_MainLegacyImport.moc"
