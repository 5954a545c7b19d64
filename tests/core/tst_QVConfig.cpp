/*
 * Checks the settings store QVConfig: its defaults, its reading and writing of a plist file, and
 * what it does when the file is damaged, not a file, held by another program or can't be written.
 * QVConfig is used through static calls, so its path and values are shared by the tests. The usual
 * order is Init for the path, SetDefaults, then Read, which lays the file's values over the
 * defaults. Several tests then Write and read again, to see what a later run would find.
 */
#include "TestMain.h"
#include "core/QVBundleVersion.h"
#include "core/QVConfig.h"
#include "support/LeaseHolder.h"
#include "support/NameSwapper.h"
#include "support/OpenWatch.h"
#include "support/SpecialEntries.h"
#include "support/ThreadAlarm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <csignal>
#include <sys/resource.h>

class tst_QVConfig : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString file() const { return m_dir.path() + QStringLiteral("/Configurations.plist"); }
    static QString fixture(const QString& name) { return QStringLiteral(CORVANE_TEST_FIXTURES "/settings/") + name; }

private slots:
    // Qt Test runs this before each test function and each of its data rows, so a test starts with
    // no settings file and with the shared store pointing at the temporary folder.
    void init() {
        QFile::remove(file());
        QVConfig::Init(file());
    }

    void defaultsPlaceTheMainWindow_data();
    void defaultsPlaceTheMainWindow();
    void fileOverridesOnlyWhatItHolds();
    void writeThenReadKeepsValues();
    void writtenFileHasItsHead();
    void readsFixtures_data();
    void readsFixtures();
    void entryWithoutTagInheritsThePreviousValue();
    void missingOrUnreadableFileKeepsDefaults();
    void damagedFilesKeepUnnamedDefaults_data();
    void damagedFilesKeepUnnamedDefaults();
    void oversizedFileIsDamage_data();
    void oversizedFileIsDamage();
    void notAFileIsNeverOpened_data();
    void notAFileIsNeverOpened();
    void pipeSwappedInAtTheNameIsNeverWaitedOn_data();
    void pipeSwappedInAtTheNameIsNeverWaitedOn();
    void fileBehindALeaseIsWaitedFor_data();
    void fileBehindALeaseIsWaitedFor();
    void failedWriteKeepsOldFile();
    void writeCutShortLeavesTheOldFileWhole();
};

void tst_QVConfig::defaultsPlaceTheMainWindow_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("left");
    // The expected places fit (width - 800) / 2 and (height - y - 400) / 2, although the default
    // width is 860: here (1440 - 800) / 2 = 320 and (900 - 25 - 400) / 2 = 237.5, cut to 237.
    QTest::newRow("menu bar of 25") << QRect(0, 25, 1440, 900) << qint64(237) << qint64(320);
    // Here (799 - 800) / 2 is -0.5, which has to become 0; rounding down would give -1.
    QTest::newRow("small screen, cut toward zero") << QRect(0, 0, 799, 401) << qint64(0) << qint64(0);
    QTest::newRow("smaller than the window") << QRect(0, 0, 700, 300) << qint64(-50) << qint64(-50);
}

void tst_QVConfig::defaultsPlaceTheMainWindow() {
    QFETCH(QRect, area);
    QFETCH(qint64, top);
    QFETCH(qint64, left);
    QVConfig::SetDefaults(area);
    QCOMPARE(QVConfig::Value("MainTop"), QVariant(top));
    QCOMPARE(QVConfig::Value("MainLeft"), QVariant(left));
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(qint64(860)));
    QCOMPARE(QVConfig::Value("DoubleClick"), QVariant(qint64(1)));
    // A number other than 0 counts as true, so a setting kept as a number can also be asked for as
    // a bool.
    QVERIFY(QVConfig::BoolValue("DoubleClick"));
    QVERIFY(QVConfig::BoolValue("TABCopy"));
    // This setting has no default: Value gives an invalid variant and BoolValue reads that as
    // false.
    QVERIFY(!QVConfig::Value("InverseSortOrder").isValid());
    QVERIFY(!QVConfig::BoolValue("InverseSortOrder"));
}

void tst_QVConfig::fileOverridesOnlyWhatItHolds() {
    QVConfig::Init(fixture("only-mainwidth.plist"));
    // The defaults have to be in place before Read; set afterwards, they would cover the 1000 that
    // the file holds.
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(1000.0));
    QCOMPARE(QVConfig::IntValue("MainWidth"), 1000);
    QCOMPARE(QVConfig::Value("MainHeight"), QVariant(qint64(440)));
    QVERIFY(QVConfig::BoolValue("TABCopy"));
    // Write saves to whatever path was given last, so the store is moved off the fixture again.
    QVConfig::Init(file());
}

void tst_QVConfig::writeThenReadKeepsValues() {
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVConfig::SetValue("InverseSortOrder", true);
    QVConfig::SetValue("LastUpdateCheck", 1.6);
    // The ampersand and the angle brackets would be taken for markup if they were written as they
    // are, so this text shows that they survive the way out and back.
    QVConfig::SetValue("Label", QStringLiteral("caf\u00e9 & <b>"));
    QVConfig::SetValue("Nothing", QVariant());
    QVERIFY(QVConfig::Write());
    QVConfig::Init(QString()); // the same file stays in use
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::Value("InverseSortOrder"), QVariant(true));
    QCOMPARE(QVConfig::Value("ShowRecInfo"), QVariant(true));
    QCOMPARE(QVConfig::Value("AppQuit"), QVariant(false));
    QCOMPARE(QVConfig::Value("LastUpdateCheck"), QVariant(2.0)); // written as a whole number
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(860.0));     // numbers come back as reals
    QCOMPARE(QVConfig::Value("DoubleClick"), QVariant(1.0));
    QVERIFY(QVConfig::BoolValue("DoubleClick"));
    QCOMPARE(QVConfig::Value("Label"), QVariant(QStringLiteral("caf\u00e9 & <b>")));
    // A setting without a value is written as an empty string entry, so it comes back as an empty
    // text and no longer as an invalid variant.
    QCOMPARE(QVConfig::Value("Nothing"), QVariant(QString()));
}

void tst_QVConfig::writtenFileHasItsHead() {
    // No defaults are set here, so MainWidth is the one entry and the line numbers checked below
    // are fixed.
    QVConfig::SetValue("MainWidth", qint64(900));
    QVERIFY(QVConfig::Write());
    QFile f(file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // value() gives an empty array past the end, so a file that is too short fails the comparison
    // instead of tripping an assertion.
    QCOMPARE(lines.value(0), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QCOMPARE(lines.value(1), QByteArray("<!--Quilor Software configuration file-->"));
    QVERIFY(lines.value(2).startsWith("<!--"));
    QVERIFY(lines.value(2).endsWith(" version " + QVBundleVersion().FullVersion.toUtf8() + "-->"));
    QCOMPARE(lines.value(3), QByteArray("<plist version=\"1.0\">"));
    QCOMPARE(lines.value(4), QByteArray("<dict>"));
    QCOMPARE(lines.value(5), QByteArray("  <key>MainWidth</key>"));
    QCOMPARE(lines.value(6), QByteArray("  <integer>900</integer>"));
    QCOMPARE(lines.value(7), QByteArray("</dict>"));
    QCOMPARE(lines.value(8), QByteArray("</plist>"));
    // The settings are for the user alone: neither the group nor others may read the file.
    QVERIFY(!(QFileInfo(file()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
}

void tst_QVConfig::readsFixtures_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("one line: bool") << "one-line.plist" << "A" << QVariant(true);
    QTest::newRow("one line: text") << "one-line.plist" << "B" << QVariant(QStringLiteral("text"));
    QTest::newRow("one line: real") << "one-line.plist" << "C" << QVariant(2.5);
    // These two rows belong together: a key without a value takes over the value before it, and
    // the first key has none to take over.
    QTest::newRow("first without tag: nothing") << "malformed.plist" << "NoValueFirst" << QVariant();
    QTest::newRow("inherits the previous value") << "malformed.plist" << "Inherits" << QVariant(true);
    QTest::newRow("text beats bool") << "malformed.plist" << "Both" << QVariant(QStringLiteral("wins"));
    QTest::newRow("cut at the first close tag") << "malformed.plist" << "Cut" << QVariant(QStringLiteral("before"));
    // Without a close tag the text runs to the end of the file, so even the last line break and
    // indent belong to the value.
    QTest::newRow("missing close tag takes the rest")
        << "malformed.plist" << "Open" << QVariant(QStringLiteral("to the end\n  "));
    QTest::newRow("not a number reads 0") << "malformed.plist" << "NotANumber" << QVariant(0.0);
    QTest::newRow("leading number") << "malformed.plist" << "Prefix" << QVariant(12.5);
    QTest::newRow("overflow reads 0") << "malformed.plist" << "Huge" << QVariant(0.0);
    QTest::newRow("unclosed number") << "malformed.plist" << "Unclosed" << QVariant(42.0);
}

void tst_QVConfig::readsFixtures() {
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    // No defaults are set, so what is compared comes from the fixture. The local variable hides
    // the function of the same name, which is why the call goes through this.
    QVConfig::Init(this->fixture(fixture));
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::Value(name), value);
    QVConfig::Init(file());
}

void tst_QVConfig::entryWithoutTagInheritsThePreviousValue() {
    // "Empty" comes first and has nothing to inherit, while "Y" takes the 7 of "X" before it.
    QVConfig::FromText(QStringLiteral("<key>Empty</key><key>X</key><integer>7</integer><key>Y</key>"));
    QVERIFY(!QVConfig::Value("Empty").isValid());
    QCOMPARE(QVConfig::Value("Y"), QVariant(7.0));
    QVERIFY(QVConfig::ToText().contains("  <key>Empty</key>\n  <string></string>\n"));
}

void tst_QVConfig::missingOrUnreadableFileKeepsDefaults() {
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(QVConfig::Read()); // no file yet: nothing to read, not a failure
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(qint64(860)));
    // A folder at the settings path can be neither read nor replaced, so both calls must fail and
    // the defaults must stay. It remains in the temporary folder after this test.
    const QString folder = m_dir.path() + QStringLiteral("/folder.plist");
    QVERIFY(QDir().mkpath(folder));
    QVConfig::Init(folder);
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(!QVConfig::Read());
    QVERIFY(!QVConfig::Write());
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(qint64(860)));
    QVConfig::Init(file());
}

void tst_QVConfig::damagedFilesKeepUnnamedDefaults_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray random(4096, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    quint32 seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // while; the lowest one merely alternates.
        c = char(seed >> 24);
    }
    const QByteArray whole = "<plist><dict><key>CheckUpdate</key><integer>3</integer><key>AppQuit</key><true/>"
                             "</dict></plist>";
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("1 byte") << QByteArray("<");
    // The length is given because the text holds a zero byte, at which the array would otherwise
    // end.
    QTest::newRow("3 bytes") << QByteArray("\xff\xfe\x00", 3);
    QTest::newRow("random bytes") << random;
    // The first 18 bytes end with the opening key tag, so 20 bytes leave just "Ch" of the name.
    QTest::newRow("cut inside a key") << whole.left(20);
    // 50 bytes end in "3</int": the number is there, but its close tag is cut.
    QTest::newRow("cut inside a value") << whole.left(50);
    // No row names MainWidth or TABCopy in a readable entry, which is what lets the test expect
    // their defaults throughout.
    QTest::newRow("bare tags") << QByteArray("<key><key></key><integer><double></double><string>");
}

// Whatever the file holds, reading it succeeds and leaves every setting it doesn't
// name at its default.
void tst_QVConfig::damagedFilesKeepUnnamedDefaults() {
    QFETCH(QByteArray, bytes);
    QFile f(file());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(qint64(860)));
    QCOMPARE(QVConfig::Value("TABCopy"), QVariant(true));
}

void tst_QVConfig::oversizedFileIsDamage_data() {
    QTest::addColumn<QString>("path"); // empty for the test's own file
    QTest::addColumn<int>("size");     // bytes, padding after one MainWidth entry
    QTest::addColumn<bool>("read");
    // The limit is inclusive: 1048576 bytes are still read and one more is refused.
    QTest::newRow("1 MB") << QString() << 1024 * 1024 << true;
    QTest::newRow("1 MB and 1 byte") << QString() << 1024 * 1024 + 1 << false;
    QTest::newRow("50 MB") << QString() << 50 * 1024 * 1024 << false;
    // The device never reports an end, so a read that went on until there was nothing left would
    // not return. The size column isn't used for this row.
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << 0 << false;
}

// A settings file far larger than ours is taken as damaged: nothing of it is read, and
// the defaults stay, without reading it all first.
void tst_QVConfig::oversizedFileIsDamage() {
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, read);
    if (path.isEmpty()) {
        path = file();
        // The entry stands at the very front, so a reader that took just the first megabyte of a
        // larger file would come back with 1000 and be caught.
        QByteArray bytes = "<key>MainWidth</key><integer>1000</integer>";
        bytes.append(QByteArray(size - bytes.size(), ' '));
        // The file object goes out of scope with this block, which flushes and closes it before
        // Read opens the same path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(size));
    }
    QVConfig::Init(path);
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QCOMPARE(QVConfig::Read(), read);
    QCOMPARE(QVConfig::Value("MainWidth"), read ? QVariant(1000.0) : QVariant(qint64(860)));
    QCOMPARE(QVConfig::Value("TABCopy"), QVariant(true));
    QVConfig::Init(file());
}

void tst_QVConfig::notAFileIsNeverOpened_data() {
    SpecialEntries::addRows();
}

// Whatever else stands at the settings file's name is read as a damaged file: the
// defaults stay, nothing waits and nothing opens it. A save then puts the settings file
// in place of an entry at the name, but never replaces what a link leads to.
void tst_QVConfig::notAFileIsNeverOpened() {
    QFETCH(SpecialEntries::Kind, kind);
    // Declared before the watch and the release object, so it is destroyed after them and the
    // entries are removed last.
    const auto removeEntry = qScopeGuard([this] {
        QFile::remove(file());
        QFile::remove(file() + QStringLiteral("-pipe"));
    });
    SPECIAL_ENTRY_MAKE(kind, file());
    const OpenWatch watch(file());
    QVERIFY(watch.watching());
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    // The results are kept in variables and checked after the block, because a failed check
    // returns at once and would skip finish().
    bool read = true;
    bool written = false;
    bool released = false;
    {
        SpecialEntries::StuckReaderRelease release(file());
        read = QVConfig::Read();
        // Differs from the default of 860, so the second read shows whether the save reached the
        // file.
        QVConfig::SetValue("MainWidth", qint64(900));
        written = QVConfig::Write();
        released = release.finish();
    }
    QVERIFY2(!released, "the settings were read from a pipe, waiting for a writer");
    // Covers the save as well as the read: Write may put a new file at the name but must not open
    // what stands there.
    QVERIFY(!watch.touched());
    QVERIFY(!read);
    QCOMPARE(QVConfig::Value("TABCopy"), QVariant(true));

    const bool throughLink = kind == SpecialEntries::Kind::LinkToPipe;
    QCOMPARE(written, !throughLink);
    // isSymLink looks at the name itself and isFile at what it leads to, so a link to a pipe that
    // was left alone gives true and false.
    QCOMPARE(QFileInfo(file()).isSymLink(), throughLink);
    QCOMPARE(QFileInfo(file()).isFile(), !throughLink);
    // Starts over from the defaults: 900 can now come only from the saved file, and for the link
    // the second read must fail like the first.
    QVConfig::Init(file());
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QCOMPARE(QVConfig::Read(), !throughLink);
    QCOMPARE(QVConfig::Value("MainWidth"), throughLink ? QVariant(qint64(860)) : QVariant(900.0));
}

void tst_QVConfig::pipeSwappedInAtTheNameIsNeverWaitedOn_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("settings file") << false;
    QTest::newRow("link to the settings file") << true;
}

// Another program keeps putting a pipe at the settings file's name and the file back, so
// that the name may change between the look and the open. Every read finds either the
// settings or something that is no file, which leaves the defaults: none waits on the
// pipe (the alarm breaks off a read that does, and fails the test), and none takes what
// the pipe holds for the settings.
void tst_QVConfig::pipeSwappedInAtTheNameIsNeverWaitedOn() {
    QFETCH(bool, throughLink);
    const QString real = m_dir.path() + QStringLiteral("/real.plist");
    const QString pipe = m_dir.path() + QStringLiteral("/swapped");
    // Guards and helpers are destroyed in reverse order, so the entries are removed after the
    // swapper and the alarm are gone, even when a check returns early.
    const auto removeEntries = qScopeGuard([&] {
        for (const QString& entry : {file(), real, pipe})
            QFile::remove(entry);
    });
    QVConfig::Init(real);
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    // 900 marks values that came from the file; the default is 860.
    QVConfig::SetValue("MainWidth", qint64(900));
    QVERIFY(QVConfig::Write());
    // With the link, the entry that gets swapped is the link itself, and the settings stay under
    // their own name behind it.
    if (throughLink)
        QVERIFY(QFile::link(real, file()));
    else
        QVERIFY(QFile::rename(real, file()));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    NameSwapper swapper;
    if (!swapper.start(file(), pipe))
        QSKIP(qPrintable(swapper.error()));
    ThreadAlarm alarm;
    QVERIFY(alarm.ready());

    // 10000 reads at least, and more until each way was met 50 times, for 20 s at most.
    int found = 0;
    int missed = 0;
    int reads = 0;
    QElapsedTimer clock;
    clock.start();
    for (; reads < 10000 || ((found < 50 || missed < 50) && clock.elapsed() < 20000); ++reads) {
        // Each round starts again from the defaults. Otherwise the 900 of an earlier read would
        // still be there after a read that failed, and the comparison below could not tell the two
        // apart.
        QVConfig::Init(file());
        QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
        // Set just before the read and stopped right after it, so the time spent on the rest of
        // the round doesn't count.
        QVERIFY(alarm.set(5000));
        const bool ok = QVConfig::Read();
        QVERIFY(alarm.stop());
        QVERIFY2(!alarm.rang(),
                 qPrintable(QStringLiteral("read %1 waited on the pipe at the settings file's name").arg(reads + 1)));
        QCOMPARE(QVConfig::Value("MainWidth"), ok ? QVariant(900.0) : QVariant(qint64(860)));
        // The conditional picks the counter itself, not a copy, so the increment lands in found or
        // missed.
        ++(ok ? found : missed);
    }
    swapper.stop();
    // Weaker than the 50 the loop aims for: on a slow machine the time limit may end it sooner,
    // and one of each already shows that the name changed between reads.
    QVERIFY2(found > 0 && missed > 0,
             qPrintable(QStringLiteral("the name did not change while it was read: %1 reads found the settings, "
                                       "%2 did not")
                            .arg(found)
                            .arg(missed)));
}

void tst_QVConfig::fileBehindALeaseIsWaitedFor_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("settings file") << false;
    QTest::newRow("link to the settings file") << true;
}

// A file server or a sync tool holding a lease on the settings makes an open wait until
// it lets go: the settings are read once it has, never left at the defaults, which the
// save at the end would then write over the user's.
void tst_QVConfig::fileBehindALeaseIsWaitedFor() {
    QFETCH(bool, throughLink);
    const QString real = m_dir.path() + QStringLiteral("/served.plist");
    const auto removeEntries = qScopeGuard([&] {
        QFile::remove(file());
        QFile::remove(real);
    });
    QVConfig::Init(real);
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    // Both values differ from the defaults, 860 and true, so a read that gave up on the lease
    // can't look like a good one.
    QVConfig::SetValue("MainWidth", qint64(900));
    QVConfig::SetValue("TABCopy", false);
    QVERIFY(QVConfig::Write());
    if (throughLink)
        QVERIFY(QFile::link(real, file()));
    else
        QVERIFY(QFile::rename(real, file()));
    LeaseHolder holder;
    // A lease belongs to the file and not to a link, so with a link the file behind it has to be
    // held.
    if (!holder.start(throughLink ? real : file(), 500))
        QSKIP(qPrintable(QStringLiteral("the kernel grants no lease here (%1)").arg(holder.error())));

    QVConfig::Init(file());
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QElapsedTimer clock;
    clock.start();
    const bool read = QVConfig::Read();
    const qint64 waited = clock.elapsed();
    QVERIFY2(read, qPrintable(QStringLiteral("the settings were not read (after %1 ms)").arg(waited)));
    // Shows that the read really ran into the lease; without this a lease that was never tested
    // would pass unnoticed.
    QVERIFY(holder.asked());
    // Kept below the 500 given to the holder, since part of that time may be gone before the read
    // starts.
    QVERIFY2(waited >= 300, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(900.0));
    QVERIFY(!QVConfig::BoolValue("TABCopy"));

    // What the end of the run writes back is the user's.
    QVERIFY(QVConfig::Write());
    // Read back from the defaults once more: had the save written those, this would find 860 and
    // true.
    QVConfig::Init(file());
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::Value("MainWidth"), QVariant(900.0));
    QVERIFY(!QVConfig::BoolValue("TABCopy"));
}

void tst_QVConfig::failedWriteKeepsOldFile() {
    // The folder does not exist, so there is nowhere to create the file and Write has to report
    // failure.
    QVConfig::Init(m_dir.path() + QStringLiteral("/no/such/folder/Configurations.plist"));
    QVConfig::SetValue("A", true);
    QVERIFY(!QVConfig::Write());
    QVConfig::Init(file());
}

// A write that fails part-way (full disk) must not leave a cut settings file behind.
void tst_QVConfig::writeCutShortLeavesTheOldFileWhole() {
    QVConfig::SetDefaults(QRect(0, 0, 1600, 1000));
    QVERIFY(QVConfig::Write());
    QFile f(file());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // 200 values of 36 characters come to 7200 bytes without their tags, far more than the 100
    // bytes of growth allowed below.
    for (int i = 0; i < 200; ++i)
        QVConfig::SetValue(QStringLiteral("Extra%1").arg(i), QStringLiteral("a value long enough to grow the file"));
    // A file-size limit makes the write fail as a full disk would, even for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without special rights. It lies
    // above the old size, so the failure comes after part of the new text is written.
    small.rlim_cur = rlim_t(before.size() + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool wrote = QVConfig::Write();
    // Put back before any check, since a failed check returns at once and would leave the limit on
    // for the rest of the run.
    setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!wrote);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // No half-written temporary file may stay behind. Folders are not listed, and the other tests
    // have to remove the files they make here for this to hold.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Configurations.plist")});
}

CORVANE_CORE_TEST_MAIN(tst_QVConfig)
#include "tst_QVConfig.moc"
