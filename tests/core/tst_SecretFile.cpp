#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"
#include "support/OpenWatch.h"
#include "support/SpecialEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <grp.h>
#include <new>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kWriteOption[] = "--write-whole";

// The helper that writes as another user (arguments: the target and its new text): 0 when
// the write went through, 1 when it was refused.
int writeWhole(int argc, char** argv) {
    if (argc != 4)
        return 2;
    return SecretFile::WriteWhole(QFile::decodeName(argv[2]), argv[3]) ? 0 : 1;
}

// Every file of the temporary name under folder, however deep.
QStringList temporariesUnder(const QString& folder) {
    QStringList found;
    QDirIterator all(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString entry = all.next();
        if (entry.contains(QLatin1String("corvane-tmp")))
            found << entry;
    }
    return found;
}

// The descriptors of this process that lead to a file of the temporary name, removed or not.
QStringList descriptorsOfTemporaries() {
    QStringList found;
    const QFileInfoList descriptors =
        QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& fd : descriptors) {
        if (fd.symLinkTarget().contains(QLatin1String("corvane-tmp")))
            found << fd.fileName() + QStringLiteral(" -> ") + fd.symLinkTarget();
    }
    return found;
}

} // namespace

class tst_SecretFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    static void writeFile(const QString& p, const QByteArray& bytes, QFileDevice::Permissions permissions) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        QVERIFY(f.setPermissions(permissions));
    }
    // The permission bits of a file, 0 when there is none.
    static int modeOf(const QString& p) {
        struct stat st {};
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0;
    }
    static QByteArray readFile(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void init();
    void cleanup();
    void leftoversOfOurSavesGo_data();
    void leftoversOfOurSavesGo();
    void eachSaveTakesItsOwnLeftoversAway();
    void theTextGoesToAFileOfOurOwnName();
    void writeReplacesWhatASaveReplaced_data();
    void writeReplacesWhatASaveReplaced();
    void notAFileIsNeitherCopiedNorOpened_data();
    void notAFileIsNeitherCopiedNorOpened();
    void whatStandsAtTheTemporaryNameIsPassedOver_data();
    void whatStandsAtTheTemporaryNameIsPassedOver();
    void theBytesReachTheDiskBeforeTheName_data();
    void theBytesReachTheDiskBeforeTheName();
    void aFailedSyncOrCloseLeavesEverythingAsItWas_data();
    void aFailedSyncOrCloseLeavesEverythingAsItWas();
    void interruptedCallsAreMadeAgain_data();
    void interruptedCallsAreMadeAgain();
    void anExceptionWhileFillingLeavesNothingBehind();
    void longNamesAreWrittenAndTheirLeftoversTaken_data();
    void longNamesAreWrittenAndTheirLeftoversTaken();

private:
    std::optional<int> writeAsNobody(const QString& target, const QByteArray& text);
};

void tst_SecretFile::init() {
    QDir dir(m_dir.path());
    QVERIFY(dir.removeRecursively());
    QVERIFY(QDir().mkpath(m_dir.path()));
}

void tst_SecretFile::cleanup() {
    SecretFile::setSystemCallsForTests({});
}

void tst_SecretFile::leftoversOfOurSavesGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, link or folder
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<bool>("removed");
    QTest::newRow("temporary file") << "CorvaneDB.corvane-tmp-AbCdEf"
                                    << "file" << true << true;
    QTest::newRow("digits too") << "CorvaneDB.corvane-tmp-x1Y2z3"
                                << "file" << true << true;
    // Copies the user made beside the database, owner-only as cp -p keeps them.
    QTest::newRow("user's copy, six letters") << "CorvaneDB.AbCdEf"
                                              << "file" << true << false;
    QTest::newRow("user's backup") << "CorvaneDB.backup"
                                   << "file" << true << false;
    QTest::newRow("user's old123") << "CorvaneDB.old123"
                                   << "file" << true << false;
    QTest::newRow("user's 2024Q1") << "CorvaneDB.2024Q1"
                                   << "file" << true << false;
    QTest::newRow("five characters") << "CorvaneDB.corvane-tmp-AbCdE"
                                     << "file" << true << false;
    QTest::newRow("seven characters") << "CorvaneDB.corvane-tmp-AbCdEfG"
                                      << "file" << true << false;
    QTest::newRow("not a letter") << "CorvaneDB.corvane-tmp-Ab-dEf"
                                  << "file" << true << false;
    QTest::newRow("other name") << "CorvaneDX.corvane-tmp-AbCdEf"
                                << "file" << true << false;
    QTest::newRow("another file's") << "CorvaneDB.backup.corvane-tmp-AbCdEf"
                                    << "file" << true << false;
    QTest::newRow("readable by others") << "CorvaneDB.corvane-tmp-AbCdEf"
                                        << "file" << false << false;
    QTest::newRow("link") << "CorvaneDB.corvane-tmp-LinkAb"
                          << "link" << true << false;
    QTest::newRow("folder") << "CorvaneDB.corvane-tmp-Folder"
                            << "folder" << true << false;
}

// Only what a cut-short save of ours leaves is taken away; files that merely look
// like it stay, and a link is neither followed nor removed.
void tst_SecretFile::leftoversOfOurSavesGo() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, ownerOnly);
    QFETCH(bool, removed);
    const auto permissions = ownerOnly ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther;
    const QString target = path("CorvaneDB");
    writeFile(target, "database", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString linked = path("elsewhere");
    if (kind == "file") {
        writeFile(path(name), "leftover", permissions);
    } else if (kind == "link") {
        writeFile(linked, "not ours", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFile::link(linked, path(name)));
    } else {
        QVERIFY(QDir().mkpath(path(name)));
    }

    QCOMPARE(SecretFile::RemoveLeftovers(target), removed ? 1 : 0);
    QCOMPARE(QFileInfo::exists(path(name)) || QFileInfo(path(name)).isSymLink(), !removed);
    QVERIFY(QFileInfo::exists(target));
    if (kind == "link")
        QVERIFY(QFileInfo::exists(linked));
}

// Every write through here (database, backup, settings, CSV) takes away the leftovers
// of its own target, and only those: the user's own copies beside it stay.
void tst_SecretFile::eachSaveTakesItsOwnLeftoversAway() {
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    Globale::DataPath = path("CorvaneDB");
    Globale::UserPass = QVCrypto::Encode("*secret#", "fixed key text for tests");
    Globale::ListData = {QVCrypto::Encode("TP1|record", {})};
    writeFile(path("CorvaneDB.corvane-tmp-QwErTy"), "cut-short save", ownerOnly);
    writeFile(path("Backup.corvane-tmp-QwErTy"), "cut-short backup", ownerOnly);
    writeFile(path("list.csv.corvane-tmp-AsDfGh"), "cut-short export", ownerOnly);
    const QStringList usersCopies{"Backup.weekly", "CorvaneDB.backup", "list.csv.2024Q1", "list.csv.old123"};
    for (const QString& name : usersCopies)
        writeFile(path(name), "the user's own copy", ownerOnly);
    const auto filesBut = [&](const QStringList& ours) {
        QStringList all = ours + usersCopies;
        all.sort();
        return all;
    };

    QVERIFY(Globale::SubSave(path("Backup")));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             filesBut({"Backup", "CorvaneDB.corvane-tmp-QwErTy", "list.csv.corvane-tmp-AsDfGh"}));
    QVERIFY(SecretFile::WriteWhole(path("list.csv"), "a,b\n"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name),
             filesBut({"Backup", "CorvaneDB.corvane-tmp-QwErTy", "list.csv"}));
    QVERIFY(Globale::SubSave());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files, QDir::Name), filesBut({"Backup", "CorvaneDB", "list.csv"}));
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 1);
}

// While a write is under way its text is in a file of the program's own name beside the
// target, owner-only; that is what a write killed there leaves for the next to remove.
void tst_SecretFile::theTextGoesToAFileOfOurOwnName() {
    const QString target = path("passwords.csv");
    QStringList during;
    const bool written = SecretFile::WriteWith(target, [&](const SecretFile::Sink& sink) {
        const bool half = sink("a,", 2);
        const QFileInfoList files = QDir(m_dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo& file : files)
            during << QStringLiteral("%1 %2").arg(file.fileName()).arg(modeOf(file.filePath()), 0, 8);
        return half && sink("b\n", 2);
    });
    QVERIFY(written);
    QCOMPARE(during.size(), 1);
    QVERIFY2(QRegularExpression("^passwords\\.csv\\.corvane-tmp-[A-Za-z0-9]{6} 600$").match(during.first()).hasMatch(),
             qPrintable(during.first()));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"passwords.csv"});
}

// What a save did before holds: a link has the file it leads to replaced and stays a
// link, a folder or a file this user may not write is refused, and a write that gives up
// leaves the old file as it was. No temporary file stays in any case.
void tst_SecretFile::writeReplacesWhatASaveReplaced_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("file") << "file" << true;
    QTest::newRow("link to the file") << "link" << true;
    QTest::newRow("link to a link") << "link to link" << true;
    QTest::newRow("link to no file yet") << "dangling link" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("file this user may not write") << "read-only" << false;
    QTest::newRow("the text given up") << "given up" << false;
}

void tst_SecretFile::writeReplacesWhatASaveReplaced() {
    QFETCH(QString, kind);
    QFETCH(bool, written);
    // The superuser may write any file; the refusal is seen as another user, in a folder
    // of that user's.
    const bool asNobody = kind == "read-only" && ::geteuid() == 0;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString target = path(asNobody ? "nobody's/CorvaneDB" : "CorvaneDB");
    QString real = target; // the file a write of target replaces
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(target));
    } else if (kind.contains("link")) {
        QVERIFY(QDir().mkpath(path("elsewhere")));
        real = path("elsewhere/vault");
        if (kind != "dangling link")
            writeFile(real, "old", ownerOnly);
        QVERIFY(QFile::link(kind == "link to link" ? path("middle") : real, target));
        if (kind == "link to link")
            QVERIFY(QFile::link(real, path("middle")));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        writeFile(target, "old", kind == "read-only" ? QFileDevice::ReadOwner : ownerOnly);
    }

    if (asNobody) {
        const std::optional<int> exitCode = writeAsNobody(target, "new");
        if (!exitCode)
            QSKIP("this test can't run a program as the user nobody here");
        QVERIFY2(*exitCode == 0 || *exitCode == 1, qPrintable(QString::number(*exitCode)));
        QCOMPARE(*exitCode == 0, written);
    } else {
        QCOMPARE(SecretFile::WriteWith(
                     target, [&](const SecretFile::Sink& sink) { return sink("new", 3) && kind != "given up"; }),
                 written);
    }
    if (kind != "folder")
        QCOMPARE(readFile(real), QByteArray(written ? "new" : "old"));
    if (kind.contains("link"))
        QVERIFY(QFileInfo(target).isSymLink());
    if (written)
        QCOMPARE(modeOf(real), 0600);
    QDirIterator all(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        QVERIFY2(!all.next().contains("corvane-tmp"), qPrintable(all.filePath()));
}

// Runs a write of text to target as the user nobody, who is given target's folder and the
// file there: the helper's exit code, or nothing when no program can run as nobody here.
std::optional<int> tst_SecretFile::writeAsNobody(const QString& target, const QByteArray& text) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // nobody passes through the test's folder and runs a copy of this program from there,
    // wherever the build folder is.
    const QString helper = path("helper");
    if (::chmod(QFile::encodeName(m_dir.path()).constData(), 0711) != 0 ||
        !QFile::copy(QCoreApplication::applicationFilePath(), helper) ||
        ::chmod(QFile::encodeName(helper).constData(), 0755) != 0 ||
        ::chown(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), uid, gid) != 0 ||
        ::chown(QFile::encodeName(target).constData(), uid, gid) != 0)
        return std::nullopt;
    QProcess process;
    process.setProgram(helper);
    process.setArguments({QString::fromLatin1(kWriteOption), target, QString::fromLatin1(text)});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    constexpr int kNotAsNobody = 126;
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(kNotAsNobody);
    });
    process.start();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return process.error() == QProcess::FailedToStart ? std::nullopt : std::optional<int>(-1);
    if (process.exitCode() == kNotAsNobody)
        return std::nullopt;
    return process.exitCode();
}

void tst_SecretFile::notAFileIsNeitherCopiedNorOpened_data() {
    SpecialEntries::addRows();
}

// A damaged vault is copied aside before a save replaces it; if something else stands at
// its name by then, there is nothing to copy, and it is not opened. A write puts its file
// in place of such an entry at the name, but what a link leads to, if not a file, stays.
void tst_SecretFile::notAFileIsNeitherCopiedNorOpened() {
    QFETCH(SpecialEntries::Kind, kind);
    const QString target = path("CorvaneDB");
    SPECIAL_ENTRY_MAKE(kind, target);
    const OpenWatch watch(target);
    QVERIFY(watch.watching());
    QString copy = QStringLiteral("<none>");
    bool written = false;
    bool released = false;
    {
        SpecialEntries::StuckReaderRelease release(target);
        copy = SecretFile::CopyToNew(target, {path("CorvaneDB.kept")});
        written = SecretFile::WriteWhole(target, "new");
        released = release.finish();
    }
    QVERIFY2(!released, "a pipe was opened, waiting for a writer");
    QVERIFY(!watch.touched());
    QCOMPARE(copy, QString());
    QVERIFY(!QFileInfo::exists(path("CorvaneDB.kept")));
    const bool throughLink = kind == SpecialEntries::Kind::LinkToPipe;
    QCOMPARE(written, !throughLink);
    if (throughLink)
        QVERIFY(!QFileInfo(target).isFile());
    else
        QCOMPARE(readFile(target), QByteArray("new"));
    QCOMPARE(temporariesUnder(m_dir.path()), QStringList());
}

// The temporary file's name is drawn at random, but someone who can write the folder may
// have put something there under the very name drawn: it is neither written through,
// nor reused, nor taken away; the write goes to a new file of another name.
void tst_SecretFile::whatStandsAtTheTemporaryNameIsPassedOver_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to another file") << "link";
    QTest::newRow("link to no file") << "dangling link";
    QTest::newRow("file of another program, longer than the text") << "file";
}

void tst_SecretFile::whatStandsAtTheTemporaryNameIsPassedOver() {
    QFETCH(QString, planted);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto readable = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const QString target = path("CorvaneDB");
    writeFile(target, "old", ownerOnly);
    const QString taken = path("CorvaneDB.corvane-tmp-Taken1");
    const QString other = path("someone's");
    const QByteArray plantedText = "planted there by another program, and longer than the text";
    if (planted == "link") {
        writeFile(other, plantedText, readable);
        QVERIFY(QFile::link(other, taken));
    } else if (planted == "dangling link") {
        QVERIFY(QFile::link(other, taken));
    } else {
        writeFile(taken, plantedText, readable);
    }
    QStringList drawn{"Taken1", "Fresh2"};
    SecretFile::SystemCalls calls;
    calls.randomPart = [&drawn] { return drawn.isEmpty() ? QStringLiteral("Later3") : drawn.takeFirst(); };
    SecretFile::setSystemCallsForTests(calls);

    const bool written = SecretFile::WriteWhole(target, "the new text");
    if (planted == "file") {
        QCOMPARE(readFile(taken), plantedText);
        QCOMPARE(modeOf(taken), 0644);
    } else {
        QCOMPARE(QFileInfo(taken).symLinkTarget(), other);
        QCOMPARE(readFile(other), planted == "link" ? plantedText : QByteArray("<unreadable>"));
    }
    QVERIFY(written);
    QVERIFY(!QFileInfo(target).isSymLink());
    QCOMPARE(readFile(target), QByteArray("the new text"));
    QCOMPARE(modeOf(target), 0600);
    QVERIFY2(drawn.isEmpty(), "the write did not go past the name drawn first");
    QVERIFY(!QFileInfo::exists(path("CorvaneDB.corvane-tmp-Fresh2")));
}

// The file under its new name must survive a power cut: its bytes are synced while it
// still has its temporary name, and only then does it take the name. Every sync is
// recorded with what the file synced held and what stood under the name at that moment.
void tst_SecretFile::theBytesReachTheDiskBeforeTheName_data() {
    QTest::addColumn<bool>("copy"); // CopyToNew instead of a write
    QTest::newRow("write") << false;
    QTest::newRow("copy") << true;
}

void tst_SecretFile::theBytesReachTheDiskBeforeTheName() {
    QFETCH(bool, copy);
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "line " + QByteArray::number(i) + '\n';
    const QString source = path("CorvaneDB");
    writeFile(source, copy ? text : QByteArray("old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString name = copy ? path("CorvaneDB.kept") : source;
    const auto heldByName = [&name] {
        return QFileInfo::exists(name) ? QStringLiteral("%1 bytes").arg(readFile(name).size())
                                       : QStringLiteral("nothing");
    };
    const QString before = heldByName();
    QStringList synced;
    SecretFile::SystemCalls calls;
    calls.fsync = [&](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        const QString file = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget();
        synced << QStringLiteral("%1, %2 bytes; the name held %3")
                      .arg(QFileInfo(file).fileName().replace(QRegularExpression("tmp-[A-Za-z0-9]{6}$"), "tmp-*"))
                      .arg(qint64(st.st_size))
                      .arg(heldByName());
        return ::fsync(fd);
    };
    SecretFile::setSystemCallsForTests(calls);

    if (copy)
        QCOMPARE(SecretFile::CopyToNew(source, {name}), name);
    else
        QVERIFY(SecretFile::WriteWhole(source, text));
    QCOMPARE(readFile(name), text);
    QCOMPARE(synced,
             QStringList{
                 QStringLiteral("CorvaneDB.corvane-tmp-*, %1 bytes; the name held %2").arg(text.size()).arg(before)});
}

// A sync or a close can fail (a disk that reports an error late, a network file system
// that reports a failed write only at the close): the write fails, the old file stays
// byte for byte, and nothing of the write is left beside it.
void tst_SecretFile::aFailedSyncOrCloseLeavesEverythingAsItWas_data() {
    QTest::addColumn<bool>("copy"); // CopyToNew instead of a write
    QTest::addColumn<QString>("failing");
    for (const bool copy : {false, true}) {
        for (const char* call : {"fsync", "close"})
            QTest::addRow("%s, %s fails", copy ? "copy" : "write", call) << copy << QString::fromLatin1(call);
    }
    QTest::newRow("copy, read fails") << true << "read";
}

void tst_SecretFile::aFailedSyncOrCloseLeavesEverythingAsItWas() {
    QFETCH(bool, copy);
    QFETCH(QString, failing);
    const QString target = path("CorvaneDB");
    const QByteArray old = "the vault as it was";
    writeFile(target, old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SecretFile::SystemCalls calls;
    if (failing == "fsync") {
        calls.fsync = [](int) {
            errno = EIO;
            return -1;
        };
    } else if (failing == "close") {
        // The descriptor is gone all the same.
        calls.close = [](int fd) {
            ::close(fd);
            errno = EIO;
            return -1;
        };
    } else {
        calls.read = [](int, void*, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        };
    }
    SecretFile::setSystemCallsForTests(calls);

    if (copy)
        QCOMPARE(SecretFile::CopyToNew(target, {path("CorvaneDB.kept")}), QString());
    else
        QVERIFY(!SecretFile::WriteWhole(target, "the new vault, longer than the one before"));
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"CorvaneDB"});
    QCOMPARE(descriptorsOfTemporaries(), QStringList());
}

// A signal that arrives while a call waits interrupts it, and a call may do only part of
// its work: each is made again until the whole file is there.
void tst_SecretFile::interruptedCallsAreMadeAgain_data() {
    QTest::addColumn<bool>("copy"); // CopyToNew instead of a write
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("interrupted"); // else the call does only part of the work
    QTest::newRow("write, writes interrupted") << false << "write" << true;
    QTest::newRow("write, writes cut short") << false << "write" << false;
    QTest::newRow("copy, reads interrupted") << true << "read" << true;
    QTest::newRow("copy, writes interrupted") << true << "write" << true;
    QTest::newRow("copy, writes cut short") << true << "write" << false;
}

void tst_SecretFile::interruptedCallsAreMadeAgain() {
    QFETCH(bool, copy);
    QFETCH(QString, call);
    QFETCH(bool, interrupted);
    QByteArray text;
    for (int i = 0; text.size() < 300000; ++i)
        text += "record " + QByteArray::number(i) + '\n';
    const QString source = path("CorvaneDB");
    writeFile(source, copy ? text : QByteArray("old"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Every other call is interrupted before it does anything, or does at most 1000 bytes.
    int calls = 0;
    int hindered = 0;
    const auto hinder = [&](size_t n) -> std::optional<size_t> {
        ++calls;
        if (interrupted && calls % 2 == 1) {
            ++hindered;
            return std::nullopt;
        }
        if (!interrupted && n > 1000) {
            ++hindered;
            return 1000;
        }
        return n;
    };
    SecretFile::SystemCalls seam;
    if (call == "write") {
        seam.write = [&](int fd, const void* bytes, size_t n) -> ssize_t {
            const std::optional<size_t> allowed = hinder(n);
            if (!allowed) {
                errno = EINTR;
                return -1;
            }
            return ::write(fd, bytes, *allowed);
        };
    } else {
        seam.read = [&](int fd, void* bytes, size_t n) -> ssize_t {
            const std::optional<size_t> allowed = hinder(n);
            if (!allowed) {
                errno = EINTR;
                return -1;
            }
            return ::read(fd, bytes, *allowed);
        };
    }
    SecretFile::setSystemCallsForTests(seam);

    const QString name = copy ? path("CorvaneDB.kept") : source;
    if (copy)
        QCOMPARE(SecretFile::CopyToNew(source, {name}), name);
    else
        QVERIFY(SecretFile::WriteWhole(source, text));
    QVERIFY(hindered > 0);
    QCOMPARE(readFile(name), text);
    QCOMPARE(temporariesUnder(m_dir.path()), QStringList());
}

// Memory can run out while the text is made: the write fails as a full disk fails it,
// and nothing is left, neither the temporary file nor a descriptor open on it.
void tst_SecretFile::anExceptionWhileFillingLeavesNothingBehind() {
    const QString target = path("CorvaneDB");
    const QByteArray old = "the vault as it was";
    writeFile(target, old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList openWhileFilling;
    bool written = true;
    try {
        written = SecretFile::WriteWith(target, [&](const SecretFile::Sink& sink) -> bool {
            sink("the first piece", 15);
            openWhileFilling = descriptorsOfTemporaries();
            throw std::bad_alloc();
        });
    } catch (const std::bad_alloc&) {
        QFAIL("the exception went on past the write");
    }
    QVERIFY(!written);
    QCOMPARE(openWhileFilling.size(), 1);
    QCOMPARE(descriptorsOfTemporaries(), QStringList());
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"CorvaneDB"});
}

// A file system takes names of up to 255 bytes. Any name it takes can be written: the
// temporary name keeps as much of the name's beginning as fits, in whole characters, and
// what a write killed under such a name left is taken away by the next one, while the
// user's files beside it stay.
void tst_SecretFile::longNamesAreWrittenAndTheirLeftoversTaken_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    QTest::newRow("236 bytes, the longest kept whole") << QString(236, u'a') << 236;
    QTest::newRow("237 bytes") << QString(237, u'a') << 237;
    QTest::newRow("255 bytes") << QString(255, u'a') << 255;
    QTest::newRow("255 bytes of two-byte letters") << QString(127, u'é') + u'x' << 255;
    QTest::newRow("237 bytes, a three-byte letter across the cut") << QString(234, u'a') + u'€' << 237;
    QTest::newRow("255 bytes, a four-byte character across the cut")
        << QString(233, u'a') + QStringLiteral("\U0001F511") + QString(18, u'b') << 255;
}

void tst_SecretFile::longNamesAreWrittenAndTheirLeftoversTaken() {
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QCOMPARE(QFile::encodeName(name).size(), bytes);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString target = path(name);
    writeFile(target, "old", ownerOnly);
    QString temporary;
    QVERIFY(SecretFile::WriteWith(target, [&](const SecretFile::Sink& sink) {
        for (const QString& entry : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (entry != name)
                temporary = entry;
        return sink("new", 3);
    }));
    QCOMPARE(readFile(target), QByteArray("new"));

    const QByteArray encoded = QFile::encodeName(temporary);
    QVERIFY2(encoded.size() <= 255 && encoded.size() > 255 - 4, encoded.constData());
    QVERIFY2(!temporary.contains(QChar::ReplacementCharacter) && QString::fromUtf8(encoded).toUtf8() == encoded,
             encoded.constData());
    const QRegularExpressionMatch ours =
        QRegularExpression(QStringLiteral("^(.+)\\.corvane-tmp-[A-Za-z0-9]{6}$")).match(temporary);
    QVERIFY2(ours.hasMatch() && name.startsWith(ours.captured(1)), qPrintable(temporary));
    const QString stem = ours.captured(1) + QStringLiteral(".corvane-tmp-");

    const QStringList usersFiles{stem + QStringLiteral("AbCdE"), ours.captured(1) + QStringLiteral(".backup")};
    for (const QString& file : usersFiles)
        writeFile(path(file), "the user's own", ownerOnly);
    writeFile(path(stem + QStringLiteral("QwErTy")), "a killed write's", ownerOnly);
    QVERIFY(SecretFile::WriteWhole(target, "newer"));
    QStringList expected = usersFiles + QStringList{name};
    expected.sort();
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, expected);
    QCOMPARE(readFile(target), QByteArray("newer"));
}

CORVANE_TEST_MAIN_WITH_HELPER(QCoreApplication, tst_SecretFile, kWriteOption, writeWhole)
#include "tst_SecretFile.moc"
