#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"
#include "core/VaultRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// A program that runs without its data folder's lock file may share the database with a
// copy of the program it can't see. Its saves replace only the file it last read or
// wrote, and only while no other program holds the folder; a refused save says so, apart
// from a save the disk failed, and leaves every byte on disk as it was. A program that
// holds the folder saves as it always did.
class tst_SharedDatabaseSaves : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savesReplaceOnlyTheVaultTheyRead_data();
    void savesReplaceOnlyTheVaultTheyRead();
    void lockHoldsTheVaultItChecked();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

QByteArray element(const QString& name) {
    return QVCrypto::Encode(VaultRecord{"TP1", "1", name, "user", "pass", {}, {}}.toText(), {});
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What another copy's save leaves: a new file in the vault's place.
bool saveOfAnotherCopy() {
    const QByteArray e = element(QStringLiteral("typed in the other copy"));
    return SecretFile::WriteWhole(Globale::DataPath,
                                  Globale::EncodeDB("FileCheck:" + QVCrypto::Hash(e) + '\x01' + e, Globale::UserPass));
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The same bytes written over the file itself, as an editor saving in place would: only
// the time of change tells.
bool rewriteInPlace(const QString& path) {
    const QByteArray bytes = readFile(path);
    const struct stat before = statOf(path);
    // The file system's clock moves in ticks: write until the time has moved on.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite) || f.write(bytes) != bytes.size())
            return false;
        f.close();
        const struct stat after = statOf(path);
        if (after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
            return after.st_ino == before.st_ino && after.st_size == before.st_size;
        QThread::msleep(5);
    }
    return false;
}

// A file of the same bytes and the same time put in the vault's place: only its inode
// tells.
bool replaceWithTwin(const QString& path) {
    const QString twin = path + QStringLiteral(".twin");
    const struct stat before = statOf(path);
    if (!SecretFile::WriteWhole(twin, readFile(path)))
        return false;
    const timespec times[2] = {before.st_atim, before.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(twin).constData(), times, 0) != 0 ||
        ::rename(QFile::encodeName(twin).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    const struct stat after = statOf(path);
    return after.st_ino != before.st_ino && after.st_size == before.st_size &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// Every file under folder, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readFile(dir.filePath(name)));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (auto [file, bytes] : filesUnder(dir.filePath(name)).asKeyValueRange())
            files.insert(name + u'/' + file, bytes);
    return files;
}

} // namespace

void tst_SharedDatabaseSaves::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Globale::SetSharedDatabaseGuard({});
    Globale::DataPath = m_dir->filePath(QStringLiteral("CorvaneDB"));
    Globale::UserPass = QVCrypto::Encode("*secret#", "fixed key text for tests");
    Globale::ListData.clear();
    Globale::SaveMain = true;
}

void tst_SharedDatabaseSaves::cleanup() {
    Globale::SetSharedDatabaseGuard({});
    Globale::setBeforeLockForTests({});
    SecretFile::setSystemCallsForTests({});
}

void tst_SharedDatabaseSaves::savesReplaceOnlyTheVaultTheyRead_data() {
    // "free": this program runs without the folder's lock file and nobody else holds it;
    // "held": another program holds it; "none": this program held it from its start.
    QTest::addColumn<QString>("folder");
    // What happened to the vault between this program's open and its save.
    QTest::addColumn<QString>("between");
    QTest::addColumn<bool>("throughLink"); // DataPath is a link to the vault
    QTest::addColumn<bool>("backup");      // the save goes to a backup file instead
    QTest::addColumn<bool>("saved");       // else refused, but for a full disk

    QTest::newRow("unchanged") << "free"
                               << "nothing" << false << false << true;
    QTest::newRow("unchanged, folder held by another") << "held"
                                                       << "nothing" << false << false << false;
    QTest::newRow("another copy saved") << "free"
                                        << "other save" << false << false << false;
    QTest::newRow("another copy saved, folder held from the start") << "none"
                                                                    << "other save" << false << false << true;
    QTest::newRow("written over in place") << "free"
                                           << "in place" << false << false << false;
    QTest::newRow("replaced by a twin of the same size and time") << "free"
                                                                  << "twin" << false << false << false;
    QTest::newRow("another copy saving it now") << "free"
                                                << "saving now" << false << false << false;
    QTest::newRow("saved since by this program") << "free"
                                                 << "own save" << false << false << true;
    QTest::newRow("first run, no vault yet") << "free"
                                             << "no vault" << false << false << true;
    QTest::newRow("first run, another copy made one") << "free"
                                                      << "other new vault" << false << false << false;
    QTest::newRow("through a link, unchanged") << "free"
                                               << "nothing" << true << false << true;
    QTest::newRow("through a link, another copy saved") << "free"
                                                        << "other save" << true << false << false;
    QTest::newRow("backup, another copy saved and holds the folder") << "held"
                                                                     << "other save" << false << true << true;
    QTest::newRow("unchanged, the disk full") << "free"
                                              << "disk full" << false << false << false;
}

void tst_SharedDatabaseSaves::savesReplaceOnlyTheVaultTheyRead() {
    QFETCH(QString, folder);
    QFETCH(QString, between);
    QFETCH(bool, throughLink);
    QFETCH(bool, backup);
    QFETCH(bool, saved);
    const QString vault = throughLink ? m_dir->filePath(QStringLiteral("elsewhere/CorvaneDB")) : Globale::DataPath;
    if (throughLink) {
        QVERIFY(QDir().mkpath(QFileInfo(vault).path()));
        QVERIFY(QFile::link(vault, Globale::DataPath));
    }

    const QByteArrayList read = {element("Alpha"), element("Beta"), element("Gamma")};
    if (between == QLatin1String("no vault")) {
    } else if (between == QLatin1String("other new vault")) {
        QVERIFY(saveOfAnotherCopy());
    } else {
        Globale::ListData = read;
        QVERIFY(Globale::SubSave());
        Globale::ListData.clear();
        QVERIFY(Globale::SubOpen());
        QCOMPARE(Globale::ListData, read);
    }

    if (folder != QLatin1String("none"))
        Globale::SetSharedDatabaseGuard([held = folder == QLatin1String("held")] { return !held; });
    int holder = -1;
    if (between == QLatin1String("other save")) {
        QVERIFY(saveOfAnotherCopy());
    } else if (between == QLatin1String("in place")) {
        QVERIFY(rewriteInPlace(vault));
    } else if (between == QLatin1String("twin")) {
        QVERIFY(replaceWithTwin(vault));
    } else if (between == QLatin1String("saving now")) {
        holder = ::open(QFile::encodeName(vault).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) == 0);
    } else if (between == QLatin1String("own save")) {
        QVERIFY(Globale::SubSave());
    } else if (between == QLatin1String("disk full")) {
        SecretFile::SystemCalls full;
        full.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        SecretFile::setSystemCallsForTests(full);
    }

    // The first record deleted, as the user deletes it.
    Globale::ListData = {element("Beta"), element("Gamma")};
    Globale::SaveMain = true;
    const QString target = backup ? m_dir->filePath(QStringLiteral("backup.bak")) : QString();
    const QMap<QString, QByteArray> before = filesUnder(m_dir->path());
    const Globale::SaveResult result = Globale::SubSave(target);
    if (holder >= 0)
        ::close(holder);
    QCOMPARE(bool(result), saved);
    // Only a save the disk failed may be tried again.
    QCOMPARE(result.refused(), !saved && between != QLatin1String("disk full"));

    if (!saved) {
        QCOMPARE(filesUnder(m_dir->path()), before);
        QVERIFY(Globale::SaveMain);
        return;
    }
    const QByteArrayList written = Globale::ListData;
    if (backup)
        Globale::DataPath = target;
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData, written);
    QCOMPARE(Globale::SaveMain, backup);
    QCOMPARE(QFileInfo(Globale::DataPath).isSymLink(), throughLink);
}

// The save opened a file that stood in the vault's place for a moment, and the vault was
// back, locked by another copy saving it, before this save's lock: that lock holds the
// file that left, so the vault is not this save's to replace.
void tst_SharedDatabaseSaves::lockHoldsTheVaultItChecked() {
    const QByteArrayList read = {element("Alpha"), element("Beta")};
    Globale::ListData = read;
    QVERIFY(Globale::SubSave());
    QVERIFY(Globale::SubOpen());
    const QByteArray vault = readFile(Globale::DataPath);
    const QString aside = m_dir->filePath(QStringLiteral("aside"));
    QVERIFY(QFile::rename(Globale::DataPath, aside));
    QVERIFY(SecretFile::WriteWhole(Globale::DataPath, "a file that stands here a moment"));

    Globale::SetSharedDatabaseGuard([] { return true; });
    int holder = -1;
    Globale::setBeforeLockForTests([&] {
        if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(Globale::DataPath).constData()) != 0)
            return;
        holder = ::open(QFile::encodeName(Globale::DataPath).constData(), O_RDONLY | O_CLOEXEC);
        if (holder >= 0 && ::flock(holder, LOCK_EX | LOCK_NB) != 0) {
            ::close(holder);
            holder = -1;
        }
    });
    Globale::ListData = {element("Beta")};
    Globale::SaveMain = true;
    const Globale::SaveResult result = Globale::SubSave();
    Globale::setBeforeLockForTests({});
    if (holder >= 0)
        ::close(holder);
    QVERIFY(holder >= 0);

    QVERIFY(result.refused());
    QCOMPARE(readFile(Globale::DataPath), vault);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("CorvaneDB")});
    QVERIFY(Globale::SaveMain);
}

CORVANE_CORE_TEST_MAIN(tst_SharedDatabaseSaves)
#include "tst_SharedDatabaseSaves.moc"
