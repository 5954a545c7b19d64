#include "TestMain.h"
#include "core/Clock.h"
#include "core/DatabaseCipher.h"
#include "core/DecodedRecordCache.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/SharedDecodedRecords.h"
#include "core/VaultRecord.h"
#include "core/Vectors.h"
#include "support/LeaseHolder.h"
#include "support/OpenWatch.h"
#include "support/RecordFixtures.h"
#include "support/SpecialEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr char kHelperOption[] = "--save-under-limit";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The helper (arguments: the database, its key text in hex, a file-size limit): opens the
// database and saves it with the limit in force and SIGXFSZ as it comes, so a write
// that outgrows the limit kills it the way a power cut or a kill would stop it.
int saveUnderLimit(int argc, char** argv) {
    if (argc != 5)
        return 2;
    Globale::DataPath = QString::fromLocal8Bit(argv[2]);
    Globale::UserPass = QByteArray::fromHex(argv[3]);
    if (!Globale::SubOpen())
        return 3;
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(QByteArray(argv[4]).toLongLong());
    std::signal(SIGXFSZ, SIG_DFL);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    return Globale::SubSave() ? 0 : 1;
}

} // namespace

class tst_DatabaseFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_notices = 0;

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    static QByteArray element(const QString& name) {
        return QVCrypto::Encode(VaultRecord{"TP1", "1", name, "user", "pass", {}, {}}.toText(), {});
    }
    static void writeFile(const QString& p, const QByteArray& bytes) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Re-encodes a content under the current key text, as a damaged save would leave it.
    static QByteArray storedFor(const QByteArray& content) { return Globale::EncodeDB(content, Globale::UserPass); }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // A database of count records whose check sum no longer matches: one element was
    // lost, as on a damaged disk. Written to DataPath; its bytes are returned.
    QByteArray writeDamagedDatabase(int count) {
        QByteArrayList elements;
        for (int i = 0; i < count; ++i)
            elements << element("record " + QString::number(i));
        const QByteArray sum = QVCrypto::Hash(elements.join());
        elements.removeAt(1);
        const QByteArray bytes = storedFor("FileCheck:" + sum + '\x01' + elements.join('\x01'));
        writeFile(Globale::DataPath, bytes);
        return bytes;
    }
    QStringList keptNotices;

private slots:
    void initTestCase();
    void init();

    void saveThenOpenGivesSameList();
    void opensAFileMadeElsewhere();
    void wrongKeyLeavesListAlone();
    void emptyListSavesHeaderAlone();
    void alteredCheckSumWarnsAndKeepsRecords();
    void lostElementWarnsAndKeepsOthers();
    void blankSectionsAreSkipped();
    void checkDbThreshold_data();
    void checkDbThreshold();
    void unreadableTargetsFailCleanly_data();
    void unreadableTargetsFailCleanly();
    void notAFileIsNeverOpened_data();
    void notAFileIsNeverOpened();
    void vaultBehindALeaseIsWaitedFor();
    void damagedFilesNeverLoadSilently_data();
    void damagedFilesNeverLoadSilently();
    void failedSaveLeavesOldFile();
    void savedFilesAreOwnerOnly();
    void saveMainFollowsTheTarget();
    void noTargetWritesNothing();
    void newDatabaseHoldsTwoSamples();
    void dataFolderIsCreated();
    void largeVaultSavesItsContentAndReadsBack();
    void largeVaultDamagedLateNeverLoadsSilently_data();
    void largeVaultDamagedLateNeverLoadsSilently();
    void aLineEndAddedToTheFileChangesNoRecord_data();
    void aLineEndAddedToTheFileChangesNoRecord();
    void damagedDatabaseIsKeptBeforeTheFirstSave();
    void damagedDatabaseStaysWhenItsCopyCannotBeKept();
    void damagedDatabaseGoneFromItsNameIsNotKept_data();
    void damagedDatabaseGoneFromItsNameIsNotKept();
    void aCopyCutShortNeverLooksKept();
    void recordsAreCheckedWhileReadingWhenAsked_data();
    void recordsAreCheckedWhileReadingWhenAsked();
};

void tst_DatabaseFile::initTestCase() {
    QVERIFY(m_dir.isValid());
    Globale::SetCheckErrorNotice([this] { ++m_notices; });
    Globale::SetDamagedKeptNotice([this](const QString& kept) { keptNotices << kept; });
}

void tst_DatabaseFile::init() {
    m_notices = 0;
    keptNotices.clear();
    Clock::setForTests({});
    Globale::ListData.clear();
    Globale::DataPath = path("CorvaneDB");
    for (const QString& name : QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files))
        QFile::remove(path(name));
    Globale::UserPass = QVCrypto::Encode("*secret#", "fixed key text for tests");
    Globale::SaveMain = true;
}

void tst_DatabaseFile::saveThenOpenGivesSameList() {
    Globale::ListData = {element("b"), element("a"), element("c")};
    const QByteArrayList saved = Globale::ListData;
    QVERIFY(Globale::SubSave());
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData, saved);
    QCOMPARE(m_notices, 0);
}

void tst_DatabaseFile::opensAFileMadeElsewhere() {
    const auto vectors = loadVectors("dbfile");
    QVERIFY(!vectors.isEmpty());
    const Vector& v = vectors.first();
    writeFile(Globale::DataPath, v.fields[2]);
    Globale::UserPass = v.fields[0];
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
    QCOMPARE(Globale::QVField(QVCrypto::Decode(Globale::ListData[0], {}), 3), QStringLiteral("Demo"));
    QCOMPARE(m_notices, 0);
}

void tst_DatabaseFile::wrongKeyLeavesListAlone() {
    Globale::ListData = {element("kept")};
    QVERIFY(Globale::SubSave());
    Globale::UserPass = QVCrypto::Encode("*other#", "fixed key text for tests");
    QVERIFY(!Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 1);
}

void tst_DatabaseFile::emptyListSavesHeaderAlone() {
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(Globale::DecodeDB(f.readAll(), Globale::UserPass), "FileCheck:" + QVCrypto::Hash({}));
    QVERIFY(Globale::SubCheckDB());
    Globale::ListData = {element("gone")};
    QVERIFY(Globale::SubOpen());
    QVERIFY(Globale::ListData.isEmpty());
    QCOMPARE(m_notices, 0);
}

void tst_DatabaseFile::alteredCheckSumWarnsAndKeepsRecords() {
    const QByteArrayList elements = {element("a"), element("b")};
    writeFile(Globale::DataPath,
              storedFor("FileCheck:" + QByteArray(64, '0') + '\x01' + elements[0] + '\x01' + elements[1]));
    QVERIFY(Globale::SubOpen());
    QCOMPARE(m_notices, 1);
    QCOMPARE(Globale::ListData, elements);
}

void tst_DatabaseFile::lostElementWarnsAndKeepsOthers() {
    const QByteArrayList elements = {element("a"), element("b"), element("c")};
    const QByteArray sum = QVCrypto::Hash(elements.join());
    writeFile(Globale::DataPath, storedFor("FileCheck:" + sum + '\x01' + elements[0] + '\x01' + elements[2]));
    QVERIFY(Globale::SubOpen());
    QCOMPARE(m_notices, 1);
    QCOMPARE(Globale::ListData, (QByteArrayList{elements[0], elements[2]}));
}

void tst_DatabaseFile::blankSectionsAreSkipped() {
    const QByteArray e = element("a");
    writeFile(Globale::DataPath, storedFor("FileCheck:" + QVCrypto::Hash(e) + "\x01 \x01" + e + "\x01\x01"));
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData, QByteArrayList{e});
    QCOMPARE(m_notices, 0);
}

void tst_DatabaseFile::checkDbThreshold_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << -1 << false;
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("10 bytes") << 10 << false;
    QTest::newRow("11 bytes") << 11 << true;
}

void tst_DatabaseFile::checkDbThreshold() {
    QFETCH(int, size);
    QFETCH(bool, exists);
    if (size >= 0)
        writeFile(Globale::DataPath, QByteArray(size, 'z'));
    QCOMPARE(Globale::SubCheckDB(), exists);
}

void tst_DatabaseFile::unreadableTargetsFailCleanly_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("folder") << QByteArray() << true;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("1 byte") << QByteArray("A") << false;
    QTest::newRow("3 bytes") << QByteArray("ABC") << false;
    QTest::newRow("random") << QVCrypto::RandomBytes(3000) << false;
    QTest::newRow("header of garbage") << QByteArray("FileCheck:FileCheck:") << false;
}

void tst_DatabaseFile::unreadableTargetsFailCleanly() {
    QFETCH(QByteArray, contents);
    QFETCH(bool, asFolder);
    Globale::ListData = {element("kept")};
    if (asFolder)
        QVERIFY(QDir().mkpath(Globale::DataPath));
    else
        writeFile(Globale::DataPath, contents);
    QVERIFY(!Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 1);
    if (asFolder) {
        QVERIFY(!Globale::SubCheckDB());
        QVERIFY(!Globale::SubSave()); // a folder can't be replaced by the database
        QVERIFY(QDir().rmdir(Globale::DataPath));
    }
}

void tst_DatabaseFile::notAFileIsNeverOpened_data() {
    SpecialEntries::addRows();
}

// What else stands at the vault's name, also put there after the start looked, is an
// unreadable vault: the login fails at once instead of waiting, and nothing opens it.
void tst_DatabaseFile::notAFileIsNeverOpened() {
    QFETCH(SpecialEntries::Kind, kind);
    Globale::ListData = {element("kept")};
    const auto removeEntry = qScopeGuard([] {
        QFile::remove(Globale::DataPath);
        QFile::remove(Globale::DataPath + QStringLiteral("-pipe"));
    });
    SPECIAL_ENTRY_MAKE(kind, Globale::DataPath);
    const OpenWatch watch(Globale::DataPath);
    QVERIFY(watch.watching());
    bool opened = true;
    bool released = false;
    {
        SpecialEntries::StuckReaderRelease release(Globale::DataPath);
        opened = Globale::SubOpen(Globale::RecordChecks::WhileReading);
        released = release.finish();
    }
    QVERIFY2(!released, "the vault was read from a pipe, waiting for a writer");
    QVERIFY(!watch.touched());
    QVERIFY(!opened);
    QVERIFY(!Globale::SubCheckDB());
    QCOMPARE(Globale::ListData.size(), 1);
}

// A file server or a sync tool holding a lease on the vault makes an open wait until it
// lets go: the login then reads the vault, never takes it for unreadable.
void tst_DatabaseFile::vaultBehindALeaseIsWaitedFor() {
    Globale::ListData = {element("b"), element("a")};
    const QByteArrayList saved = Globale::ListData;
    QVERIFY(Globale::SubSave());
    Globale::ListData.clear();
    LeaseHolder holder;
    if (!holder.start(Globale::DataPath, 500))
        QSKIP(qPrintable(QStringLiteral("the kernel grants no lease here (%1)").arg(holder.error())));

    const bool opened = Globale::SubOpen(Globale::RecordChecks::WhileReading);

    QVERIFY2(opened, "the vault behind the lease was taken for unreadable");
    QVERIFY(holder.asked());
    QCOMPARE(Globale::ListData, saved);
    QCOMPARE(m_notices, 0);
}

void tst_DatabaseFile::damagedFilesNeverLoadSilently_data() {
    QTest::addColumn<int>("cutTo");  // bytes kept, -1 for all
    QTest::addColumn<int>("flipAt"); // byte whose low bit flips, -1 for none; negative from the end
    QTest::newRow("cut inside the header") << 6 << -1;
    QTest::newRow("cut after the header") << 75 << -1;
    QTest::newRow("cut inside the first element") << 200 << -1;
    QTest::newRow("last byte lost") << -2 << -1;
    QTest::newRow("first byte flipped") << -1 << 0;
    QTest::newRow("check sum byte flipped") << -1 << 40;
    QTest::newRow("element byte flipped") << -1 << 300;
    QTest::newRow("last byte flipped") << -1 << -2;
}

// A file damaged on disk either fails to open (the list stays) or opens with the
// check-sum notice; it never loads something else without a word.
void tst_DatabaseFile::damagedFilesNeverLoadSilently() {
    QFETCH(int, cutTo);
    QFETCH(int, flipAt);
    const QByteArrayList saved = {element("first"), element("second"), element("third")};
    Globale::ListData = saved;
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    if (cutTo == -2)
        bytes.chop(1);
    else if (cutTo >= 0)
        bytes.truncate(cutTo);
    if (flipAt != -1) {
        const qsizetype at = flipAt >= 0 ? flipAt : bytes.size() - 1;
        bytes[at] = char(bytes[at] ^ 1);
    }
    writeFile(Globale::DataPath, bytes);

    const QByteArrayList before = {element("kept")};
    Globale::ListData = before;
    if (!Globale::SubOpen()) {
        QCOMPARE(Globale::ListData, before);
        return;
    }
    if (Globale::ListData != saved)
        QCOMPARE(m_notices, 1);
    for (const QByteArray& e : std::as_const(Globale::ListData))
        QVCrypto::Decode(e, {}); // a damaged element decodes to nothing, never out of bounds
}

void tst_DatabaseFile::failedSaveLeavesOldFile() {
    Globale::ListData = {element("old")};
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Globale::SaveMain = true; // unsaved changes pending
    // A file-size limit makes the write fail part-way, as a full disk would, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 20; ++i)
        Globale::ListData.append(element("new " + QString::number(i)));
    const bool wrote(Globale::SubSave());
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!wrote);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QVERIFY(Globale::SaveMain);
    QCOMPARE(QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files), QStringList{"CorvaneDB"});
}

void tst_DatabaseFile::savedFilesAreOwnerOnly() {
    Globale::ListData = {element("a")};
    QVERIFY(Globale::SubSave());
    QVERIFY(Globale::SubSave(path("backup.bak")));
    for (const QString& p : {Globale::DataPath, path("backup.bak")}) {
        const auto perms = QFileInfo(p).permissions();
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                           QFileDevice::WriteOther)));
    }
}

void tst_DatabaseFile::saveMainFollowsTheTarget() {
    Globale::ListData = {element("a")};
    QVERIFY(Globale::SubSave(path("backup.bak")));
    QVERIFY(Globale::SaveMain);
    QVERIFY(Globale::SubSave());
    QVERIFY(!Globale::SaveMain);
    Globale::SaveMain = true;
    QVERIFY(Globale::SubSave(Globale::DataPath));
    QVERIFY(!Globale::SaveMain);
}

void tst_DatabaseFile::noTargetWritesNothing() {
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
    Globale::DataPath.clear();
    Globale::ListData = {element("a")};
    QVERIFY(!Globale::SubSave());
    QVERIFY(!Globale::SubCheckDB());
    QVERIFY(!Globale::SubOpen());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
}

void tst_DatabaseFile::newDatabaseHoldsTwoSamples() {
    QVERIFY(Globale::SubCreateNewDB());
    QVERIFY(Globale::SubCheckDB());
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
    const VaultRecord first = VaultRecord::fromText(QVCrypto::Decode(Globale::ListData[0], {}));
    const VaultRecord second = VaultRecord::fromText(QVCrypto::Decode(Globale::ListData[1], {}));
    QCOMPARE(first.Kind, QStringLiteral("TP1"));
    QCOMPARE(first.Designation, QStringLiteral("Demo"));
    QCOMPARE(first.Field1, QStringLiteral("DemoName"));
    QCOMPARE(first.Field2, QStringLiteral("tulipQuern"));
    QCOMPARE(second.Kind, QStringLiteral("TP2"));
    QCOMPARE(second.Designation, QStringLiteral("Visa"));
    QCOMPARE(second.Field1, QStringLiteral("8056 2097 4318 6092"));
    QCOMPARE(first.Modified, second.Modified);
    QVERIFY(qAbs(first.Modified.toLongLong() - VaultRecord::NowSeconds()) < 60);
}

void tst_DatabaseFile::dataFolderIsCreated() {
    const auto folder = Globale::SubDataFolder();
    QVERIFY(folder.has_value());
    QVERIFY(folder->endsWith(QStringLiteral("/QuilorSoftware/Corvane")));
    QVERIFY(folder->startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(QFileInfo(*folder).isDir());
    QCOMPARE(Globale::SubDataFolder(), folder);
}

namespace {

// Enough records for the file to span several of the pieces it is read and written in.
QByteArrayList manyElements() {
    static const QByteArrayList made = [] {
        QByteArrayList list;
        for (int i = 0; list.join().size() < 3 * DatabaseCipher::kPieceBytes; ++i)
            list.append(QVCrypto::Encode(
                VaultRecord{
                    "TP1", "1", "record " + QString::number(i), "user", QString(300, QChar('p' + i % 7)), {}, {}}
                    .toText(),
                {}));
        return list;
    }();
    return made;
}

} // namespace

void tst_DatabaseFile::largeVaultSavesItsContentAndReadsBack() {
    const QByteArrayList saved = manyElements();
    Globale::ListData = saved;
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray content = "FileCheck:" + QVCrypto::HashOfParts(saved);
    for (const QByteArray& e : saved)
        content += '\x01' + e;
    QCOMPARE(Globale::DecodeDB(f.readAll(), Globale::UserPass), content);
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData, saved);
    QCOMPARE(m_notices, 0);
    Globale::UserPass = QVCrypto::Encode("*other#", "fixed key text for tests");
    QVERIFY(!Globale::SubOpen());
    QCOMPARE(Globale::ListData, saved);
}

void tst_DatabaseFile::largeVaultDamagedLateNeverLoadsSilently_data() {
    QTest::addColumn<qsizetype>("at");
    QTest::addColumn<QByteArray>("change"); // replaces one character; empty cuts it out
    QTest::newRow("flipped in the second piece") << DatabaseCipher::kPieceText + 17 << QByteArray("\x01");
    QTest::newRow("stray character in the third piece") << 2 * DatabaseCipher::kPieceText + 3 << QByteArray("\n");
    QTest::newRow("character lost in the second piece") << DatabaseCipher::kPieceText + 40 << QByteArray();
}

void tst_DatabaseFile::largeVaultDamagedLateNeverLoadsSilently() {
    QFETCH(qsizetype, at);
    QFETCH(QByteArray, change);
    const QByteArrayList saved = manyElements();
    Globale::ListData = saved;
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // A change must change what the decoder reads there: the deciphered character's
    // place in the alphabet, a character outside it reading as 0 (what an 'A' stands for).
    const auto readAs = [](char stored, qsizetype position) {
        DatabaseCipher::DecodeOuter(&stored, 1, position);
        const qsizetype value = QByteArrayView(kAlphabet).indexOf(stored);
        return value < 0 ? 0 : value;
    };
    const auto changed = [&change](char stored) { return change == "\x01" ? char(stored ^ 1) : change.front(); };
    while (!change.isEmpty() && readAs(changed(bytes[at]), at) == readAs(bytes[at], at))
        ++at;
    if (change.isEmpty())
        bytes.remove(at, 1);
    else
        bytes[at] = changed(bytes[at]);
    writeFile(Globale::DataPath, bytes);

    const QByteArrayList before = {element("kept")};
    Globale::ListData = before;
    if (!Globale::SubOpen()) {
        QCOMPARE(Globale::ListData, before);
        return;
    }
    QVERIFY(Globale::ListData != saved);
    QCOMPARE(m_notices, 1);
}

void tst_DatabaseFile::aLineEndAddedToTheFileChangesNoRecord_data() {
    QTest::addColumn<QByteArrayList>("saved");
    QTest::addColumn<QByteArray>("added");
    const QList<std::pair<const char*, QByteArray>> added = {
        {"LF", "\n"},
        {"CR LF", "\r\n"},
        {"three blanks", "   "},
        {"four blanks", "    "},
        {"NUL", QByteArray("\0", 1)},
        {"two LF", "\n\n"},
        {"tab, CR LF and blanks", "\t\r\n  "},
    };
    QRandomGenerator random(27006);
    for (int pads = 0; pads <= 2; ++pads) {
        // The largest spans several of the pieces a file is read in.
        const QList<QByteArrayList> vaults = {RecordFixtures::randomElements(random, 1, pads),
                                              RecordFixtures::randomElements(random, 12, pads),
                                              RecordFixtures::randomElements(random, 150, pads),
                                              RecordFixtures::randomElements(random, 0, pads, manyElements())};
        for (const QByteArrayList& vault : vaults) {
            for (const auto& [what, chars] : added)
                QTest::addRow("%d pads, %d records, %s", pads, int(vault.size()), what) << vault << chars;
        }
    }
}

// A text editor or a transfer that ends files with a line break (or blanks, or a NUL)
// leaves a vault that opens whole: no check-sum notice, every record as it was saved,
// whether the file's text ends in two pads, one or none.
void tst_DatabaseFile::aLineEndAddedToTheFileChangesNoRecord() {
    QFETCH(QByteArrayList, saved);
    QFETCH(QByteArray, added);
    Globale::ListData = saved;
    QVERIFY(Globale::SubSave());
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(added), added.size());
    f.close();

    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen(Globale::RecordChecks::WhileReading));
    Globale::ClearDecodedRecords();
    QCOMPARE(m_notices, 0);
    QCOMPARE(Globale::ListData.size(), saved.size());
    QCOMPARE(Globale::ListData, saved);
}

// A database that opened with a wrong check sum holds records the load could not read;
// the save that replaces it first keeps the damaged file beside it, byte for byte and
// owner-only, under a dated name that never overwrites an earlier copy, and says where.
void tst_DatabaseFile::damagedDatabaseIsKeptBeforeTheFirstSave() {
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 30, 15));
    Clock::setForTests([now] { return now.toMSecsSinceEpoch(); });
    const QString kept = path("CorvaneDB.damaged-20261213-093015");
    QCOMPARE(Globale::DamagedCopyName(Globale::DataPath, now), kept);
    // An earlier copy of the same second stays as it is.
    writeFile(kept, "an earlier copy");

    const QByteArray damaged = writeDamagedDatabase(40);
    QVERIFY(Globale::SubOpen());
    QCOMPARE(m_notices, 1);
    QCOMPARE(Globale::ListData.size(), 39);
    Globale::ListData.append(element("typed after the load"));
    QVERIFY(Globale::SubSave());

    const QString second = kept + QStringLiteral("-2");
    QCOMPARE(keptNotices, QStringList{second});
    QCOMPARE(readFile(second), damaged);
    QCOMPARE(QFileInfo(second).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(readFile(kept), QByteArray("an earlier copy"));
    QVERIFY(readFile(Globale::DataPath) != damaged);

    // Kept once: later saves, and the saved database opening cleanly, keep nothing more.
    QVERIFY(Globale::SubSave());
    QVERIFY(Globale::SubSave(path("backup.bak")));
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 40);
    QVERIFY(Globale::SubSave());
    QCOMPARE(m_notices, 1);
    QCOMPARE(keptNotices.size(), 1);
    QCOMPARE(QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files),
             (QStringList{"CorvaneDB", "CorvaneDB.damaged-20261213-093015", "CorvaneDB.damaged-20261213-093015-2"}));
}

void tst_DatabaseFile::damagedDatabaseGoneFromItsNameIsNotKept_data() {
    QTest::addColumn<bool>("pipe");
    QTest::newRow("removed") << false;
    QTest::newRow("a pipe in its place") << true;
}

// Once the damaged file has left the vault's name (removed, or something that is no file
// put there), there is nothing to keep: the save goes through without opening what stands
// there, and the good vault it writes is never taken for the damaged one later.
void tst_DatabaseFile::damagedDatabaseGoneFromItsNameIsNotKept() {
    QFETCH(bool, pipe);
    writeDamagedDatabase(40);
    QVERIFY(Globale::SubOpen());
    QCOMPARE(m_notices, 1);
    QVERIFY(QFile::remove(Globale::DataPath));
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(Globale::DataPath).constData(), 0600), 0);
    {
        const OpenWatch watch(Globale::DataPath);
        QVERIFY(!pipe || watch.watching());
        QVERIFY(Globale::SubSave());
        QVERIFY(!watch.touched());
    }
    QVERIFY(QFileInfo(Globale::DataPath).isFile());
    QVERIFY(Globale::SubSave());
    QVERIFY(keptNotices.isEmpty());
    QCOMPARE(QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::AllEntries | QDir::System), QStringList{"CorvaneDB"});
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 39);
}

void tst_DatabaseFile::damagedDatabaseStaysWhenItsCopyCannotBeKept() {
    const QByteArray damaged = writeDamagedDatabase(200);
    QVERIFY(Globale::SubOpen());
    Globale::ListData = {element("all that is left")};
    Globale::SaveMain = true;

    // Room for the small new database but not for the copy of the large damaged one.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = rlim_t(damaged.size() / 2);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote(Globale::SubSave());
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!wrote);
    QCOMPARE(readFile(Globale::DataPath), damaged);
    QVERIFY(Globale::SaveMain);
    QVERIFY(keptNotices.isEmpty());
    QCOMPARE(QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files), QStringList{"CorvaneDB"});

    // Once there is room, the next save keeps the copy and goes through.
    QVERIFY(Globale::SubSave());
    QCOMPARE(keptNotices.size(), 1);
    QCOMPARE(readFile(keptNotices.first()), damaged);
    QVERIFY(!Globale::SaveMain);
}

// A program killed while it keeps the damaged database aside leaves no file under a
// kept copy's name: only a temporary file, which the next save of the database takes
// away as it keeps a whole copy.
void tst_DatabaseFile::aCopyCutShortNeverLooksKept() {
    const QByteArray damaged = writeDamagedDatabase(200);
    QProcess helper;
    helper.setProgram(QCoreApplication::applicationFilePath());
    helper.setArguments({kHelperOption, Globale::DataPath, QString::fromLatin1(Globale::UserPass.toHex()),
                         QString::number(damaged.size() / 2)});
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readFile(Globale::DataPath), damaged);
    const QStringList left = QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files);
    QCOMPARE(left.size(), 2);
    QVERIFY2(QRegularExpression("^CorvaneDB\\.corvane-tmp-[A-Za-z0-9]{6}$").match(left[1]).hasMatch(),
             qPrintable(left.join(", ")));

    QVERIFY(Globale::SubOpen());
    QVERIFY(Globale::SubSave());
    QCOMPARE(keptNotices.size(), 1);
    QCOMPARE(readFile(keptNotices.first()), damaged);
    QCOMPARE(QDir(m_dir.path()).entryList({"CorvaneDB*"}, QDir::Files),
             (QStringList{"CorvaneDB", QFileInfo(keptNotices.first()).fileName()}));
}

// The login opens the file for a main window that sorts every record at once: they are
// checked (decoded) on the other cores while the file is read, and every answer after
// the open sees them. Other opens leave them to be checked when asked for, and a file
// that does not open leaves nothing behind.
void tst_DatabaseFile::recordsAreCheckedWhileReadingWhenAsked_data() {
    QTest::addColumn<Globale::RecordChecks>("checks");
    QTest::addColumn<bool>("rightKey");
    QTest::addColumn<bool>("checked");
    QTest::newRow("when asked") << Globale::RecordChecks::WhenAsked << true << false;
    QTest::newRow("while reading") << Globale::RecordChecks::WhileReading << true << true;
    QTest::newRow("while reading, wrong key") << Globale::RecordChecks::WhileReading << false << false;
}

void tst_DatabaseFile::recordsAreCheckedWhileReadingWhenAsked() {
    QFETCH(Globale::RecordChecks, checks);
    QFETCH(bool, rightKey);
    QFETCH(bool, checked);
    // More records than one batch of checks holds, and not a whole number of batches.
    static const QByteArrayList saved = [] {
        QByteArrayList list;
        for (int i = 0; i < 2500; ++i)
            list.append(
                QVCrypto::Encode(VaultRecord{"TP1", "1", "record " + QString::number(i), {}, {}, {}, {}}.toText(), {}));
        list.append(QByteArray(100, 'Z')); // an element that does not decode
        return list;
    }();
    Globale::ListData = saved;
    QVERIFY(Globale::SubSave());
    Globale::ListData.clear();
    Globale::ClearDecodedRecords();
    if (!rightKey)
        Globale::UserPass = QVCrypto::Encode("*other#", "fixed key text for tests");
    QCOMPARE(Globale::SubOpen(checks), rightKey);
    QCOMPARE(sharedDecodedRecords().size(), checked ? saved.size() : 0);
    if (checked) {
        for (const QByteArray& e : saved)
            QCOMPARE(Globale::DecodedRecord(e), QVCrypto::Decode(e, {}));
        QCOMPARE(sharedDecodedRecords().size(), saved.size());
    }
    Globale::ClearDecodedRecords();
}

CORVANE_TEST_MAIN_WITH_HELPER(QCoreApplication, tst_DatabaseFile, kHelperOption, saveUnderLimit)
#include "tst_DatabaseFile.moc"
