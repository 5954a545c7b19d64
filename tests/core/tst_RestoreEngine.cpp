/*
 * Runs RestoreEngine's Probe, OpenBackup and OpenBackupV3 against a small vault in a temporary
 * folder and checks three things: the outcome returned, the list in memory and the database on
 * disk. The vault lives in the process-wide Globale state (ListData, UserPass, DataPath), which
 * init sets up before a test and which the helpers put back after borrowing it. A typical test
 * builds or damages a file, calls the engine with load off (probe) or on, then compares names()
 * with what namesOnDisk() reads back. Where a load is refused, both the list and the file's bytes
 * must be as they were before the call.
 */
#include "TestMain.h"

#include "core/DatabaseCipher.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/RestoreEngine.h"
#include "core/VaultRecord.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Probe, replace and merge of backups and version-3 files. Backups are written by the
// program's own save and damaged by deciphering, editing and enciphering them again;
// version-3 files come from fixtures/make_legacy.py.
class tst_RestoreEngine : public QObject {
    Q_OBJECT
private slots:
    // QTest calls the private slots in the order declared and takes a test's rows from the slot of
    // the same name with _data added. init and cleanup run around each row, so rows don't see each
    // other's vault.
    void init();
    void cleanup();
    void probesChangeNothing_data();
    void probesChangeNothing();
    void replaceTakesTheFilesRecordsAndSaves();
    void replaceRefusesWhatWouldLoseTheVault_data();
    void replaceRefusesWhatWouldLoseTheVault();
    void mergeAddsMissingDesignationsOnly();
    void mergeSavesUnsavedChangesEvenWhenNothingIsAdded();
    void loadFollowsTheInverseSortOrder();
    void failedSaveKeepsTheRecordsInMemory_data();
    void failedSaveKeepsTheRecordsInMemory();
    void legacyReplaceConvertsUsableRecords();
    void legacyFieldsGoByteForByte();
    void legacyMergeComparesTrimmedDesignations();
    void legacyReplaceOfAFileWithoutRecordsIsRefused();
    void mergeOfADamagedBackupCountsWhatItCouldNotRead_data();
    void mergeOfADamagedBackupCountsWhatItCouldNotRead();
    void aChangedByteCostsOnlyTheRecordsItLiesIn();
    void aLineEndAddedToABackupChangesNoRecord_data();
    void aLineEndAddedToABackupChangesNoRecord();
    void refusesWhatNoBackupCanBeUnread_data();
    void refusesWhatNoBackupCanBeUnread();
    void probeTellsTheFormatFromOneRead_data();
    void probeTellsTheFormatFromOneRead();

private:
    // Valid only once init has made the folder.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A backup of records written by the program's own save under keyText.
    QString backupOf(const QString& name, const QByteArrayList& records, const QByteArray& keyText);
    // The fixtures are opened where they lie in the source tree, so a test may read them but must
    // not hand such a path to writeAll.
    static QString legacy(const QString& name) { return QStringLiteral(CORVANE_TEST_FIXTURES "/legacy/") + name; }
    // A file that can't be opened gives an empty array, the same as an empty file. Comparisons of
    // bytes before and after therefore rely on init having checked that the database was really
    // written.
    static QByteArray readAll(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file is flushed and closed when f goes out of scope, so the engine sees all the bytes
    // once this returns.
    static void writeAll(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        // QVERIFY returns from this helper only: the test is marked as failed, but its caller runs
        // on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Kind and Modified are fixed; name becomes the designation and user becomes Field1. The other
    // three fields stay empty.
    static QByteArray element(const QString& name, const QString& user = QStringLiteral("u")) {
        return VaultRecord{QStringLiteral("TP1"), QStringLiteral("1765540000"), name, user, {}, {}, {}}.toElement();
    }
    // Follows the order of the list, so comparing the result also checks the sorting. An element
    // that doesn't decode shows up as an empty name.
    static QStringList names() {
        QStringList out;
        for (const QByteArray& e : std::as_const(Globale::ListData))
            out << VaultRecord::fromElement(e).Designation;
        return out;
    }
    // The database file read back through the program's own open.
    QStringList namesOnDisk() {
        // SubOpen fills the same ListData the tests look at, so the list is set aside first and
        // put back afterwards. Clearing it in between makes sure that the names come from the file
        // and not from memory.
        const QByteArrayList kept = Globale::ListData;
        Globale::ListData.clear();
        const bool opened = Globale::SubOpen();
        // The marker keeps a failed open apart from a vault that opens with no records in it.
        const QStringList out = opened ? names() : QStringList{QStringLiteral("<unreadable>")};
        Globale::ListData = kept;
        return out;
    }

    // A pointer, so that init can put a new folder in its place; the old QTemporaryDir deletes its
    // folder and files as it goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Key text of the password "master", under which the vault at DataPath is saved.
    QByteArray m_master;
};

// Outcomes by name in the messages of a failed comparison.
char* toString(RestoreOutcome o) {
    // The outcome's number is the index, so the names must stand in the order of the enumerators,
    // and a new enumerator needs its name here too.
    static const char* const names[] = {"NotOpened",   "NotAFile",         "TooLarge",
                                        "Opens",       "Loaded",           "SaveFailed",
                                        "SaveRefused", "CheckSumMismatch", "NoRecordToReplace"};
    // QTest frees the text with delete[], so it has to be a copy made by qstrdup and not the
    // literal itself.
    return qstrdup(names[int(o)]);
}

// SubSave takes records and key from Globale, so both are swapped for the backup's and restored
// before returning; DataPath stays as it is, since the target is passed in. A failed save gives a
// null path.
QString tst_RestoreEngine::backupOf(const QString& name, const QByteArrayList& records, const QByteArray& keyText) {
    const QByteArrayList kept = Globale::ListData;
    const QByteArray keptPass = Globale::UserPass;
    Globale::ListData = records;
    Globale::UserPass = keyText;
    const QString p = path(name);
    const bool saved(Globale::SubSave(p));
    Globale::ListData = kept;
    Globale::UserPass = keptPass;
    return saved ? p : QString();
}

// The key text and DataPath must be set before SubSave, which is called without a path. Mail
// stands before Bank on purpose for the checks: a load sorts the list, so finding "Mail", "Bank"
// in this order later shows that it was not touched.
void tst_RestoreEngine::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // One test turns InverseSortOrder on; the others expect ascending names and need it off again.
    QVConfig::Init(QString());
    m_master = Globale::KeyTextOf(QStringLiteral("master"));
    Globale::UserPass = m_master;
    Globale::DataPath = path(QStringLiteral("CorvaneDB"));
    Globale::ListData = {element(QStringLiteral("Mail")), element(QStringLiteral("Bank"))};
    QVERIFY(Globale::SubSave());
}

// Runs after a failed test as well. A guard left behind by failedSaveKeepsTheRecordsInMemory would
// have the save in the next init refused.
void tst_RestoreEngine::cleanup() {
    Globale::SetSharedDatabaseGuard({});
}

// Here file names what the test has to build, v3 picks the reader and opens is the expected
// answer. Each real file is also given to the wrong reader, which has to turn it down even with
// the right password.
void tst_RestoreEngine::probesChangeNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("v3");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("backup, its password") << "backup" << false << "master" << true;
    QTest::newRow("backup, another password") << "backup" << false << "other" << false;
    QTest::newRow("backup read as version 3") << "backup" << true << "master" << false;
    QTest::newRow("version 3, its password") << "v3" << true << "abc" << true;
    QTest::newRow("version 3, another password") << "v3" << true << "abd" << false;
    QTest::newRow("version 3 read as backup") << "v3" << false << "abc" << false;
    QTest::newRow("csv") << "csv" << false << "master" << false;
    QTest::newRow("csv as version 3") << "csv" << true << "master" << false;
    QTest::newRow("missing") << "missing" << false << "master" << false;
    QTest::newRow("missing as version 3") << "missing" << true << "master" << false;
    QTest::newRow("folder") << "folder" << false << "master" << false;
    QTest::newRow("folder as version 3") << "folder" << true << "master" << false;
    // The empty name matches no branch in the test, so the reader gets a null path.
    QTest::newRow("empty name") << "" << true << "master" << false;
    // The length travels in the name: for "short2" the test reads the 2 after the fifth letter and
    // writes two bytes.
    for (int size : {0, 1, 2, 3})
        QTest::addRow("version 3 of %d bytes", size) << QStringLiteral("short%1").arg(size) << true << "abc" << false;
}

// With load off, a call may only report. The rows that don't open are tried with load on as well,
// and after all calls the list and the database must be byte for byte the same.
void tst_RestoreEngine::probesChangeNothing() {
    QFETCH(QString, file);
    QFETCH(bool, v3);
    QFETCH(QString, password);
    QFETCH(bool, opens);
    QString p;
    if (file == QLatin1String("backup"))
        p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("X"))}, m_master);
    else if (file == QLatin1String("v3"))
        p = legacy(QStringLiteral("small-seed0.v3"));
    else if (file == QLatin1String("csv"))
        writeAll(p = path(QStringLiteral("x.csv")), "Designation;User\nMail;me\n");
    else if (file == QLatin1String("missing"))
        p = path(QStringLiteral("nothing-here"));
    else if (file == QLatin1String("folder"))
        QDir().mkpath(p = path(QStringLiteral("folder")));
    else if (file.startsWith(QLatin1String("short")))
        writeAll(p = path(file), QByteArray(file.mid(5).toInt(), '\x07'));

    const QByteArrayList before = Globale::ListData;
    const QByteArray onDisk = readAll(Globale::DataPath);
    // The version-3 reader takes the password between '*' and '#' as UTF-8, so "abc" becomes
    // "*abc#". The backup reader takes the result of KeyTextOf instead.
    const QString pw = QLatin1Char('*') + password + QLatin1Char('#');
    // While nothing is loaded, replaceAll must make no difference to the answer.
    for (bool replaceAll : {false, true}) {
        const RestoreOutcome o = v3 ? RestoreEngine::OpenBackupV3(p, false, pw.toUtf8(), replaceAll)
                                    : RestoreEngine::OpenBackup(p, false, Globale::KeyTextOf(password), replaceAll);
        QCOMPARE(o, opens ? RestoreOutcome::Opens : RestoreOutcome::NotOpened);
        // A file that does not open is not loaded either.
        if (!opens) {
            QCOMPARE(v3 ? RestoreEngine::OpenBackupV3(p, true, pw.toUtf8(), replaceAll)
                        : RestoreEngine::OpenBackup(p, true, Globale::KeyTextOf(password), replaceAll),
                     RestoreOutcome::NotOpened);
        }
    }
    QCOMPARE(Globale::ListData, before);
    QCOMPARE(readAll(Globale::DataPath), onDisk);
}

void tst_RestoreEngine::replaceTakesTheFilesRecordsAndSaves() {
    // Made under another password: elements are the same whatever key wraps the file.
    const QByteArrayList records = {element(QStringLiteral("Zeta")), element(QStringLiteral("alpha")),
                                    element(QStringLiteral("Mail"), QStringLiteral("from backup"))};
    const QString p = backupOf(QStringLiteral("old.corvanedata"), records, Globale::KeyTextOf(QStringLiteral("old")));
    QCOMPARE(RestoreEngine::OpenBackup(p, true, Globale::KeyTextOf(QStringLiteral("old")), true),
             RestoreOutcome::Loaded);
    // Sorted without regard to case: by plain byte order "alpha" would come last, after "Zeta".
    // Bank is gone because a replace keeps nothing of the old list.
    QCOMPARE(names(), (QStringList{"alpha", "Mail", "Zeta"}));
    // Index 1 is Mail, which both sides had; the user shows that the backup's record took the
    // place of the vault's.
    QCOMPARE(VaultRecord::fromElement(Globale::ListData.at(1)).Field1, QStringLiteral("from backup"));
    for (const QByteArray& e : records)
        QVERIFY(Globale::ListData.contains(e));
    // Saved at once, under the current key text.
    QCOMPARE(namesOnDisk(), names());
}

// Each edit leaves a file that deciphers properly, so a refusal comes from its content and not
// from the key. The blank sections added between two good records are the one edit that must load:
// they count neither as records nor towards the check sum.
void tst_RestoreEngine::replaceRefusesWhatWouldLoseTheVault_data() {
    QTest::addColumn<QByteArray>("edit"); // what is done to the backup's plain text
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("element changed") << QByteArray("change") << RestoreOutcome::CheckSumMismatch;
    QTest::newRow("element lost") << QByteArray("drop") << RestoreOutcome::CheckSumMismatch;
    QTest::newRow("check sum changed") << QByteArray("sum") << RestoreOutcome::CheckSumMismatch;
    QTest::newRow("header alone") << QByteArray("header") << RestoreOutcome::NoRecordToReplace;
    QTest::newRow("blank sections alone") << QByteArray("blank") << RestoreOutcome::NoRecordToReplace;
    QTest::newRow("blank sections added") << QByteArray("addblank") << RestoreOutcome::Loaded;
}

void tst_RestoreEngine::replaceRefusesWhatWouldLoseTheVault() {
    QFETCH(QByteArray, edit);
    QFETCH(RestoreOutcome, outcome);
    const QString p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("A")), element("B")}, m_master);
    // The plain text is a "FileCheck:" header and the elements, joined by the byte 1. Two records
    // make three sections, with A at index 1 and B at index 2.
    QByteArrayList sections = Globale::DecodeDB(readAll(p), m_master).split('\x01');
    QCOMPARE(sections.size(), 3);
    // Changing, dropping or zeroing leaves a check sum that no longer fits the records. "header"
    // and "blank" carry the hash of empty input instead, so the expected ground for refusal there
    // is the lack of records.
    if (edit == "change")
        sections[2] = element(QStringLiteral("B2"));
    else if (edit == "drop")
        sections.removeLast();
    else if (edit == "sum")
        sections[0] = "FileCheck:" + QByteArray(64, '0');
    else if (edit == "header")
        sections = {"FileCheck:" + QVCrypto::Hash({})};
    else if (edit == "blank")
        sections = {"FileCheck:" + QVCrypto::Hash({}), " ", "\t\n"};
    else if (edit == "addblank")
        sections.insert(2, "  ");
    writeAll(p, Globale::EncodeDB(sections.join('\x01'), m_master));

    const QByteArrayList before = Globale::ListData;
    const QByteArray onDisk = readAll(Globale::DataPath);
    // Opens says only that the key fits. A probe does not foretell a refused replace, even with
    // replaceAll set.
    QCOMPARE(RestoreEngine::OpenBackup(p, false, m_master, true), RestoreOutcome::Opens);
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, true), outcome);
    if (outcome == RestoreOutcome::Loaded) {
        QCOMPARE(names(), (QStringList{"A", "B"}));
        return;
    }
    // A refusal must come before the list is touched and before anything is saved.
    QCOMPARE(Globale::ListData, before);
    QCOMPARE(readAll(Globale::DataPath), onDisk);
    // What is readable can still be merged.
    if (edit == "change") {
        // The check sum that stops a replace doesn't stop a merge: A and the changed B2 join Bank
        // and Mail. This has to follow the comparisons above, as it alters both list and file.
        QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false), RestoreOutcome::Loaded);
        QCOMPARE(names(), (QStringList{"A", "B2", "Bank", "Mail"}));
    }
}

void tst_RestoreEngine::mergeAddsMissingDesignationsOnly() {
    // An undecodable element in the vault itself must survive the merge. It counts as having an
    // empty designation and sorts to the front.
    Globale::ListData << QByteArray("not an element");
    QVERIFY(Globale::SubSave());
    // Kept in a variable so that its exact bytes can be looked for afterwards; names() alone would
    // not tell which of the two Mail records stayed.
    const QByteArray mailFromFile = element(QStringLiteral("  mail "), QStringLiteral("from file"));
    const QString p = backupOf(QStringLiteral("b.corvanedata"),
                               {mailFromFile, element(QStringLiteral("New")), element(QStringLiteral("New")),
                                element(QStringLiteral("BANK")), QByteArray("damaged section"), element(QString())},
                               Globale::KeyTextOf(QStringLiteral("other")));
    QCOMPARE(RestoreEngine::OpenBackup(p, true, Globale::KeyTextOf(QStringLiteral("other")), false),
             RestoreOutcome::Loaded);
    // The same designation by the one rule (trimmed, any letter case) stays as it was;
    // two file records with a missing designation both come in; an element that does
    // not decode comes in neither way, and the empty designation is already taken by
    // the list's own undecodable element.
    QCOMPARE(names(), (QStringList{"", "Bank", "Mail", "New", "New"}));
    QVERIFY(!Globale::ListData.contains(mailFromFile));
    QCOMPARE(namesOnDisk(), names());

    // The names taken are those in the list before a merge begins, which is why both "New" records
    // came in together. On the second run "New" is already there, so neither is added and the list
    // stays the same, bytes and order.
    const QByteArrayList once = Globale::ListData;
    QCOMPARE(RestoreEngine::OpenBackup(p, true, Globale::KeyTextOf(QStringLiteral("other")), false),
             RestoreOutcome::Loaded);
    QCOMPARE(Globale::ListData, once);
}

void tst_RestoreEngine::mergeSavesUnsavedChangesEvenWhenNothingIsAdded() {
    const QString p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("Mail"))}, m_master);
    // This record exists in memory only, and the backup holds nothing but Mail, which is already
    // known. If a merge skipped its save when no record came in, "Unsaved" would be missing from
    // the disk below.
    Globale::ListData << element(QStringLiteral("Unsaved"));
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false), RestoreOutcome::Loaded);
    QCOMPARE(names(), (QStringList{"Bank", "Mail", "Unsaved"}));
    QCOMPARE(namesOnDisk(), names());
}

void tst_RestoreEngine::loadFollowsTheInverseSortOrder() {
    // Set before the first load, because the order is applied when records come in. Both readers
    // have to follow it.
    QVConfig::SetValue(QStringLiteral("InverseSortOrder"), true);
    const QString p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("Cloud"))}, m_master);
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false), RestoreOutcome::Loaded);
    QCOMPARE(names(), (QStringList{"Mail", "Cloud", "Bank"}));
    // The version-3 record Solo goes in front of Mail, as S comes after M and the order is
    // descending.
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("seed65535.v3")), true, "*x#", false),
             RestoreOutcome::Loaded);
    QCOMPARE(names(), (QStringList{"Solo", "Mail", "Cloud", "Bank"}));
}

void tst_RestoreEngine::failedSaveKeepsTheRecordsInMemory_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("the database's folder is a file") << "disk" << RestoreOutcome::SaveFailed;
    // Saving again can't get past another copy of the program: the caller must tell it apart.
    QTest::newRow("another copy holds the database") << "other copy" << RestoreOutcome::SaveRefused;
}

// A load whose save fails is still a load: the new records stay in memory for another attempt, and
// the old database file keeps its bytes. Both a merge of a backup and a replace from version 3 are
// held to this.
void tst_RestoreEngine::failedSaveKeepsTheRecordsInMemory() {
    QFETCH(QString, trouble);
    QFETCH(RestoreOutcome, outcome);
    // Made before the trouble is set up, because backupOf goes through the same SubSave that the
    // guard can refuse.
    const QString p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("Cloud"))}, m_master);
    const QByteArray before = readAll(Globale::DataPath);
    if (trouble == QLatin1String("disk")) {
        writeAll(path(QStringLiteral("plainfile")), "x");
        // A path that leads through a plain file can't be opened by anyone, whereas a folder
        // without write permission would not stop a test run as root.
        Globale::DataPath = path(QStringLiteral("plainfile/CorvaneDB"));
    } else {
        // A guard that answers false stands for another copy holding the database; cleanup takes
        // it away again.
        Globale::SetSharedDatabaseGuard([] { return false; });
    }
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false), outcome);
    QCOMPARE(names(), (QStringList{"Bank", "Cloud", "Mail"}));
    // Succeeded looks at the list and not at the disk, so SaveFailed and SaveRefused both count as
    // success.
    QVERIFY(RestoreEngine::Succeeded(outcome));
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("seed65535.v3")), true, "*x#", true), outcome);
    QCOMPARE(names(), (QStringList{"Solo"}));
    // Read by its original path, since DataPath points elsewhere in the "disk" row.
    QCOMPARE(readAll(path(QStringLiteral("CorvaneDB"))), before);
}

void tst_RestoreEngine::legacyReplaceConvertsUsableRecords() {
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("small-seed0.v3")), true, "*abc#", true),
             RestoreOutcome::Loaded);
    // Records of 4 or 8 fields and the one with an empty designation are left out;
    // duplicates all come in; the designation keeps its leading space.
    QCOMPARE(names(), (QStringList{" Bravo", "Alpha", "Alpha"}));
    // The sort doesn't trim: the leading space puts " Bravo" ahead of "Alpha", hence index 0.
    const VaultRecord bravo = VaultRecord::fromElement(Globale::ListData.at(0));
    QCOMPARE(bravo.Kind, QStringLiteral("TP1"));
    QCOMPARE(bravo.Modified, QStringLiteral("1600000001"));
    QCOMPARE(bravo.Field1, QStringLiteral("bob"));
    // An element separates its fields with '|'. The Base64 around each field keeps this one from
    // being split in two.
    QCOMPARE(bravo.Field2, QStringLiteral("pw|2"));
    QCOMPARE(bravo.Field3, QString());
    QCOMPARE(bravo.Field4, QStringLiteral("remark\nline"));
    VaultRecord alpha = VaultRecord::fromElement(Globale::ListData.at(1));
    // The two Alpha records are equal to the sort, so either may come first; the user name tells
    // which one is at hand.
    if (alpha.Field1 != QLatin1String("alice"))
        alpha = VaultRecord::fromElement(Globale::ListData.at(2));
    QCOMPARE(alpha.Field3, QStringLiteral("https://a.example"));
    QCOMPARE(alpha.Field4, QString());
    QCOMPARE(namesOnDisk(), names());
}

// Version-3 fields can hold bytes that are not UTF-8, and a conversion has to carry them over
// unchanged. The password has accented letters, so its UTF-8 form is longer than its count of
// characters.
void tst_RestoreEngine::legacyFieldsGoByteForByte() {
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("long-seed1000.v3")), true,
                                         QStringLiteral("*Tulipe été#").toUtf8(), true),
             RestoreOutcome::Loaded);
    QCOMPARE(Globale::ListData.size(), 41);
    QHash<QByteArray, QByteArrayList> byName;
    for (const QByteArray& e : std::as_const(Globale::ListData)) {
        // Taken apart by hand, because VaultRecord holds QString fields, where invalid UTF-8 would
        // be replaced on the way in. The seven Base64 fields are in the order of the record: index
        // 2 is the designation, 4 is Field2 and 6 is Field4.
        QByteArrayList fields = QVCrypto::Decode(e, {}).split('|');
        QCOMPARE(fields.size(), 7);
        for (QByteArray& f : fields)
            f = QByteArray::fromBase64(f);
        byName.insert(fields.at(2), fields);
    }
    // The literal is split because the digit 7 right after \xfe would be read as a further
    // hexadecimal digit of the escape.
    QCOMPARE(byName.value("Site 07").at(4), QByteArray("p\xff\xfe"
                                                       "7"));
    QCOMPARE(byName.value("Site 39").at(6), QByteArray("note ").repeated(8));
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 can't continue one, so this name has no
    // faithful QString form.
    QVERIFY(byName.contains("Bad \xc3\x28 name"));

    // The same file merged again adds nothing, also the record whose name is not UTF-8.
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("long-seed1000.v3")), true,
                                         QStringLiteral("*Tulipe été#").toUtf8(), false),
             RestoreOutcome::Loaded);
    QCOMPARE(Globale::ListData.size(), 41);
}

// The file's " Bravo" equals the list's "bravo" once trimmed and compared without case, so it
// stays out. Both Alpha records are new and come in: three plus two makes five, and a second merge
// leaves it at five.
void tst_RestoreEngine::legacyMergeComparesTrimmedDesignations() {
    Globale::ListData << element(QStringLiteral("bravo"));
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("small-seed0.v3")), true, "*abc#", false),
             RestoreOutcome::Loaded);
    QCOMPARE(names(), (QStringList{"Alpha", "Alpha", "Bank", "bravo", "Mail"}));
    QCOMPARE(RestoreEngine::OpenBackupV3(legacy(QStringLiteral("small-seed0.v3")), true, "*abc#", false),
             RestoreOutcome::Loaded);
    QCOMPARE(names().size(), 5);
    QCOMPARE(namesOnDisk(), names());
}

void tst_RestoreEngine::legacyReplaceOfAFileWithoutRecordsIsRefused() {
    const QString p = legacy(QStringLiteral("header-only.v3"));
    const QByteArray onDisk = readAll(Globale::DataPath);
    QCOMPARE(RestoreEngine::OpenBackupV3(p, false, "*abc#", true), RestoreOutcome::Opens);
    QCOMPARE(RestoreEngine::OpenBackupV3(p, true, "*abc#", true), RestoreOutcome::NoRecordToReplace);
    // Still in init's unsorted order, so the refused replace did not even sort the list.
    QCOMPARE(names(), (QStringList{"Mail", "Bank"}));
    QCOMPARE(readAll(Globale::DataPath), onDisk);
    // For a merge, a file without records is no error: nothing is added, yet the list is sorted
    // and the outcome is Loaded.
    QCOMPARE(RestoreEngine::OpenBackupV3(p, true, "*abc#", false), RestoreOutcome::Loaded);
    QCOMPARE(names(), (QStringList{"Bank", "Mail"}));
}

void tst_RestoreEngine::mergeOfADamagedBackupCountsWhatItCouldNotRead_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<qsizetype>("unreadable");
    QTest::addColumn<bool>("checkSumFails");
    QTest::addColumn<bool>("cutShort");
    QTest::newRow("whole") << QByteArray("none") << qsizetype(0) << false << false;
    // The record the cut goes through can't be read; those after it are gone uncounted.
    QTest::newRow("cut in half") << QByteArray("half") << qsizetype(1) << true << true;
    // A line feed after the cut must not make the file pass for a complete one.
    QTest::newRow("cut in half, then a line break") << QByteArray("half LF") << qsizetype(1) << true << true;
    // The text is cut between two records and enciphered anew, so the file itself is well formed
    // and no record is broken. Only the check sum tells that the rest is missing.
    QTest::newRow("cut at the end of a record") << QByteArray("boundary") << qsizetype(0) << true << false;
    QTest::newRow("two records damaged inside") << QByteArray("flip") << qsizetype(2) << true << false;
}

// A damaged backup gives every record that still reads, and the caller learns how many
// could not be read and whether more are missing.
void tst_RestoreEngine::mergeOfADamagedBackupCountsWhatItCouldNotRead() {
    QFETCH(QByteArray, damage);
    QFETCH(qsizetype, unreadable);
    QFETCH(bool, checkSumFails);
    QFETCH(bool, cutShort);
    constexpr int kRecords = 600;
    QByteArrayList records;
    QStringList inFileOrder;
    for (int i = 0; i < kRecords; ++i) {
        // Padded to four digits so that sorted order equals file order; without it "r10" would
        // come before "r2" and the comparisons below would fail.
        inFileOrder << QStringLiteral("r%1").arg(i, 4, 10, QLatin1Char('0'));
        records << element(inFileOrder.last());
    }
    const QString p = backupOf(QStringLiteral("b.corvanedata"), records, m_master);
    QByteArray stored = readAll(p);
    // The "half" damage cuts the enciphered file as it lies on disk. The other two kinds edit the
    // plain text and encipher it again, so that only the content is wrong.
    if (damage.startsWith("half")) {
        stored.truncate(stored.size() / 2);
        if (damage.endsWith("LF"))
            stored += '\n';
    } else if (damage == "boundary" || damage == "flip") {
        QByteArray plain = Globale::DecodeDB(stored, m_master);
        if (damage == "boundary") {
            // Cuts in front of the mark that precedes record 300, which leaves records 0 to 299
            // whole.
            plain.truncate(plain.indexOf('\x01' + records.at(kRecords / 2)));
        } else {
            for (int i : {10, 20}) {
                const qsizetype at = plain.indexOf(records.at(i)) + 100;
                // Swaps in another letter whatever stood there, so the byte really changes and
                // can't turn into a section mark. Records 10 and 20 each stay one section.
                plain[at] = plain[at] == 'A' ? 'B' : 'A';
            }
        }
        stored = Globale::EncodeDB(plain, m_master);
    }
    writeAll(p, stored);

    RestoreEngine::MergeLosses losses;
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false, &losses), RestoreOutcome::Loaded);
    QCOMPARE(losses.unreadable, unreadable);
    QCOMPARE(losses.checkSumFails, checkSumFails);
    QCOMPARE(losses.cutShort, cutShort);
    // The cut at a record's end has no unreadable record, but the failed check sum alone must
    // still report a loss.
    QCOMPARE(losses.any(), unreadable > 0 || checkSumFails);
    // Only a count that is the whole of what is missing is told.
    QCOMPARE(losses.counted(), damage == "flip");

    // What came in is the records that read, in the file's order up to the damage.
    QStringList added = names();
    // Both were in the vault before the merge and are no part of the file.
    added.removeOne(QStringLiteral("Bank"));
    added.removeOne(QStringLiteral("Mail"));
    QVERIFY(added.size() + unreadable <= kRecords);
    if (damage == "none") {
        QCOMPARE(added, inFileOrder);
    } else if (damage == "flip") {
        QStringList expected = inFileOrder;
        // The higher index goes first; removing 10 before 20 would shift record 20 down to index
        // 19.
        expected.removeAt(20);
        expected.removeAt(10);
        QCOMPARE(added, expected);
    } else {
        // The records are of equal length, so half the file holds about half of them. The margin
        // of 30 either way, 270 to 330, allows for the header and for the place of the cut.
        QVERIFY2(added.size() >= kRecords / 2 - 30 && added.size() <= kRecords / 2 + 30,
                 qPrintable(QString::number(added.size())));
        QCOMPARE(added, inFileOrder.mid(0, added.size()));
    }
    QCOMPARE(namesOnDisk(), names());
}

// One byte of a backup changed at random, as a failing disk or a bad copy does: a merge
// still takes every record the byte does not lie in. A record spans its element and the
// section marks on both sides (a changed mark joins two records into one section). A
// byte of the check sum costs no record; one of the seed or the header marker leaves
// nothing to read and is not drawn.
void tst_RestoreEngine::aChangedByteCostsOnlyTheRecordsItLiesIn() {
    constexpr int kRecords = 200;
    constexpr int kChanges = 150;
    QByteArrayList records;
    // The user name grows from 0 to 36 letters and starts over (record 40 has 3), so records
    // differ in length and begin at varying places within the file's Base64 groups.
    for (int i = 0; i < kRecords; ++i)
        records << element(QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')),
                           QString(i % 37, QLatin1Char('u')));
    const QString p = backupOf(QStringLiteral("b.corvanedata"), records, m_master);
    const QByteArray stored = readAll(p);
    const QByteArray plain = Globale::DecodeDB(stored, m_master);
    QList<qsizetype> marks; // the section mark in front of each record
    for (qsizetype at = plain.indexOf('\x01'); at >= 0; at = plain.indexOf('\x01', at + 1))
        marks << at;
    // Exactly one mark for each record also proves that no element contains the mark byte.
    QCOMPARE(marks.size(), kRecords);
    // The end of the text serves as closing mark of the last record, so marks.at(i + 1) exists for
    // record 199 too.
    marks << plain.size();
    const QByteArrayView alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

    // The fixed seed makes the draws the same in each run, so a failure can be repeated.
    QRandomGenerator random(24060);
    int foreign = 0;
    // Counts only the changes really made; a draw that is skipped below doesn't use up a turn.
    for (int change = 0; change < kChanges;) {
        const qsizetype at = qsizetype(random.bounded(quint32(stored.size())));
        // The content bytes that stored character at stands for, after the two seed bytes;
        // the padding at the end belongs to the last record.
        const qsizetype first = std::min(6 * at / 8 - 2, plain.size());
        const qsizetype last = std::min((6 * at + 5) / 8 - 2, plain.size());
        // "FileCheck:" takes content bytes 0 to 9, and the seed comes out as -2 and -1.
        if (first < 10)
            continue;
        ++change;
        QByteArray damaged = stored;
        // The random part is 1 to 255 and never 0, so the exclusive-or always alters the byte.
        damaged[at] = char(uchar(stored[at]) ^ uchar(1 + random.bounded(255)));
        char deciphered = damaged[at];
        // Deciphers the one character at its own position in the file, to learn whether the Base64
        // underneath now has a character foreign to its alphabet.
        DatabaseCipher::DecodeOuter(&deciphered, 1, at);
        foreign += alphabet.contains(deciphered) ? 0 : 1;
        writeAll(p, damaged);

        // Starting from an empty list, whatever is in it after the merge came from the damaged
        // file, and the lost records can be counted.
        Globale::ListData.clear();
        RestoreEngine::MergeLosses losses;
        QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, false, &losses), RestoreOutcome::Loaded);
        int mayLose = 0;
        for (int i = 0; i < kRecords; ++i) {
            // Both bounds are inclusive, so a byte that falls on a mark touches the records on
            // either side. With first and last both on marks.at(5), records 4 and 5 may be lost
            // and the others must be there.
            if (marks.at(i) <= last && first <= marks.at(i + 1)) {
                ++mayLose;
                continue;
            }
            QVERIFY2(Globale::ListData.contains(records.at(i)),
                     qPrintable(QStringLiteral("record %1 lost to a change at %2").arg(i).arg(at)));
        }
        // A record split by a new mark must not come in as two.
        QVERIFY(Globale::ListData.size() <= kRecords);
        // One character reaches into two neighbouring bytes at most, and these can't touch more
        // than two records.
        QVERIFY(mayLose <= 2);
        const qsizetype lost = kRecords - Globale::ListData.size();
        if (lost > 0)
            QVERIFY(losses.any());
        // What is counted stays near what is lost: a mark made inside a record splits it in two.
        if (losses.counted())
            QVERIFY2(losses.unreadable <= lost + 1, qPrintable(QString::number(losses.unreadable)));
    }
    // The draw must have met the damage that used to shift the rest of the file.
    QVERIFY2(foreign > kChanges / 2, qPrintable(QString::number(foreign)));
}

void tst_RestoreEngine::aLineEndAddedToABackupChangesNoRecord_data() {
    QTest::addColumn<QByteArrayList>("records");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<bool>("replaceAll");
    // The NUL needs its length given, since as a plain C string it would be empty.
    const QList<std::pair<const char*, QByteArray>> added = {
        {"LF", "\n"}, {"CR LF", "\r\n"}, {"four blanks", "    "}, {"NUL", QByteArray("\0", 1)}};
    // Seeded with a constant, so each run tests the same records. Three values of pads, two sizes,
    // four endings and two modes make 48 rows.
    QRandomGenerator random(27106);
    for (int pads = 0; pads <= 2; ++pads) {
        // The larger backup spans several of the pieces a file is read in.
        for (int count : {3, 700}) {
            const QByteArrayList records = RecordFixtures::randomElements(random, count, pads);
            for (const auto& [what, chars] : added) {
                for (bool replaceAll : {false, true})
                    QTest::addRow("%d pads, %d records, %s, %s", pads, int(records.size()), what,
                                  replaceAll ? "replace" : "merge")
                        << records << chars << replaceAll;
            }
        }
    }
}

// A backup that a transfer or a text editor ended with a line break (or blanks, or a
// NUL) opens, merges and replaces whole: no record changed, no loss or check-sum
// failure reported.
void tst_RestoreEngine::aLineEndAddedToABackupChangesNoRecord() {
    QFETCH(QByteArrayList, records);
    QFETCH(QByteArray, added);
    QFETCH(bool, replaceAll);
    const QString p = backupOf(QStringLiteral("b.corvanedata"), records, m_master);
    writeAll(p, readAll(p) + added);
    // A replace leaves just the file's records. A merge also keeps the vault's two, which works
    // out only as long as no generated record is named Mail or Bank.
    QByteArrayList expected = records;
    if (!replaceAll)
        expected += Globale::ListData;

    QCOMPARE(RestoreEngine::Probe(p, m_master, "*master#").outcome, RestoreOutcome::Opens);
    RestoreEngine::MergeLosses losses;
    QCOMPARE(RestoreEngine::OpenBackup(p, true, m_master, replaceAll, &losses), RestoreOutcome::Loaded);
    QVERIFY(!losses.any());
    QByteArrayList got = Globale::ListData;
    // The list is sorted by designation and the expectation is in file order, so both are sorted
    // by their bytes and compared as collections.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got, expected);
    QCOMPARE(namesOnDisk(), names());
}

void tst_RestoreEngine::refusesWhatNoBackupCanBeUnread_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RestoreOutcome>("outcome");
    QTest::newRow("named pipe") << "fifo" << RestoreOutcome::NotAFile;
    QTest::newRow("endless device") << "/dev/zero" << RestoreOutcome::NotAFile;
    QTest::newRow("larger than any vault") << "sparse" << RestoreOutcome::TooLarge;
}

// A pipe would hang the window, a device never ends, a huge file would hold the window
// for seconds and take gigabytes: none is read, each says why, nothing changes.
void tst_RestoreEngine::refusesWhatNoBackupCanBeUnread() {
    QFETCH(QString, kind);
    QFETCH(RestoreOutcome, outcome);
    // "/dev/zero" matches neither branch below and is itself the path to open.
    QString p = kind;
    if (kind == QLatin1String("fifo")) {
        p = path(QStringLiteral("pipe.corvanedata"));
        // Opening a pipe for reading blocks until a writer comes, and none ever does here, so an
        // engine that opened it in the usual way would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    } else if (kind == QLatin1String("sparse")) {
        p = path(QStringLiteral("huge.corvanedata"));
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        QVERIFY(f.resize(RestoreEngine::kLargestFile + 1)); // a hole: nothing is written
    }
    const QByteArrayList before = Globale::ListData;
    const QByteArray onDisk = readAll(Globale::DataPath);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RestoreEngine::Probe(p, m_master, "*master#").outcome, outcome);
    // Both readers have to refuse with and without load, in either mode; a load may not get past a
    // check that a probe makes.
    for (bool load : {false, true}) {
        for (bool replaceAll : {false, true}) {
            QCOMPARE(RestoreEngine::OpenBackup(p, load, m_master, replaceAll), outcome);
            QCOMPARE(RestoreEngine::OpenBackupV3(p, load, "*master#", replaceAll), outcome);
        }
    }
    // Nine calls share these two seconds, which reading the file or the device through would
    // overrun.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(Globale::ListData, before);
    QCOMPARE(readAll(Globale::DataPath), onDisk);
}

void tst_RestoreEngine::probeTellsTheFormatFromOneRead_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<RestoreOutcome>("outcome");
    // True only in the row where the version-3 reader is the one that opens; it stays false when
    // neither does.
    QTest::addColumn<bool>("version3");
    QTest::newRow("backup, its password") << "backup"
                                          << "master" << RestoreOutcome::Opens << false;
    QTest::newRow("backup, another password") << "backup"
                                              << "abc" << RestoreOutcome::NotOpened << false;
    // The first piece of a large backup tells; a damaged start needs the whole file.
    QTest::newRow("large backup cut short") << "large cut"
                                            << "master" << RestoreOutcome::Opens << false;
    QTest::newRow("large backup cut short, another password") << "large cut"
                                                              << "abc" << RestoreOutcome::NotOpened << false;
    QTest::newRow("backup with a stray character") << "stray"
                                                   << "master" << RestoreOutcome::Opens << false;
    QTest::newRow("backup with a stray character, another password") << "stray"
                                                                     << "abc" << RestoreOutcome::NotOpened << false;
    QTest::newRow("version 3, its password") << "v3"
                                             << "abc" << RestoreOutcome::Opens << true;
    QTest::newRow("version 3, another password") << "v3"
                                                 << "master" << RestoreOutcome::NotOpened << false;
    QTest::newRow("missing") << "missing"
                             << "master" << RestoreOutcome::NotOpened << false;
    QTest::newRow("folder") << "folder"
                            << "master" << RestoreOutcome::NotOpened << false;
    QTest::newRow("two bytes") << "short"
                               << "abc" << RestoreOutcome::NotOpened << false;
}

// The probe answers as the two readers' probes would, one after the other.
void tst_RestoreEngine::probeTellsTheFormatFromOneRead() {
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(RestoreOutcome, outcome);
    QFETCH(bool, version3);
    QString p;
    if (file == QLatin1String("backup")) {
        p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("X"))}, m_master);
    } else if (file == QLatin1String("large cut")) {
        QByteArrayList records;
        for (int i = 0; i < 300; ++i)
            records << element(QStringLiteral("r%1").arg(i), QString(1000, u'u'));
        p = backupOf(QStringLiteral("large.corvanedata"), records, m_master);
        QByteArray stored = readAll(p);
        // The file has to be large enough for the cut at its end to lie well beyond the first
        // piece, where the probe finds its answer.
        QVERIFY(stored.size() > 2 * 262144);
        // Three characters less leaves the last Base64 group of four incomplete, while the start
        // of the file is untouched.
        stored.chop(3);
        writeAll(p, stored);
    } else if (file == QLatin1String("stray")) {
        p = backupOf(QStringLiteral("b.corvanedata"), {element(QStringLiteral("X"))}, m_master);
        // An inserted character moves all that follows by one place. So close to the start it
        // spoils the first piece, and the probe can't settle the matter from that alone.
        writeAll(p, readAll(p).insert(100, '!'));
    } else if (file == QLatin1String("v3")) {
        p = legacy(QStringLiteral("small-seed0.v3"));
    } else if (file == QLatin1String("missing")) {
        p = path(QStringLiteral("nothing-here"));
    } else if (file == QLatin1String("folder")) {
        QDir().mkpath(p = path(QStringLiteral("folder")));
    } else {
        writeAll(p = path(QStringLiteral("short")), "\x07\x07");
    }
    // The same password in both forms, as a caller doesn't know yet which format the file has.
    const QByteArray keyText = Globale::KeyTextOf(password);
    const QByteArray legacyKey = (QLatin1Char('*') + password + QLatin1Char('#')).toUtf8();
    const RestoreEngine::ProbeResult probe = RestoreEngine::Probe(p, keyText, legacyKey);
    QCOMPARE(probe.outcome, outcome);
    QCOMPARE(probe.version3, version3);
    // Probe must not disagree with the readers: it says Opens exactly when at least one of them
    // does with load off.
    QCOMPARE(RestoreEngine::OpenBackup(p, false, keyText, false) == RestoreOutcome::Opens ||
                 RestoreEngine::OpenBackupV3(p, false, legacyKey, false) == RestoreOutcome::Opens,
             outcome == RestoreOutcome::Opens);
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class.
CORVANE_CORE_TEST_MAIN(tst_RestoreEngine)
#include "tst_RestoreEngine.moc"
