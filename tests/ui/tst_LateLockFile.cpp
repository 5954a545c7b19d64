#include "TestMain.h"

#include "support/ProgramLock.h"
#include "ui/RunningInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// A program that started while its data folder could take no lock file (full) takes the
// lock file once it can, before it saves, and keeps it; another program that took it in
// the meantime keeps it, and this one is told so.
class tst_LateLockFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cleanupTestCase();
    void lockFileIsTakenOnceTheFolderHasRoom_data();
    void lockFileIsTakenOnceTheFolderHasRoom();

private:
    QString folder() const { return m_dirs.back()->filePath(QStringLiteral("Corvane")); }
    QString lockPath() const { return folder() + QStringLiteral("/Corvane.lock"); }

    // Kept to the end: the program holds the last folder's lock until it claims the next.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// No room for more than a few bytes in any file this process writes, as on a full disk.
class FullDisk {
public:
    FullDisk() {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = 16;
        m_set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FullDisk() { freeSpace(); }
    bool set() const { return m_set; }
    void freeSpace() {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        m_set = false;
    }

private:
    rlimit m_old{};
    bool m_set = false;
};

} // namespace

void tst_LateLockFile::init() {
    m_dirs.push_back(std::make_unique<QTemporaryDir>());
    qputenv("XDG_RUNTIME_DIR", m_dirs.back()->path().toLocal8Bit());
    QVERIFY(QDir().mkpath(folder()));
}

void tst_LateLockFile::cleanup() {
    qputenv("XDG_RUNTIME_DIR", QByteArray());
}

void tst_LateLockFile::cleanupTestCase() {
    // The last lock file goes while its folder is still there: a claim elsewhere lets it go.
    qputenv("XDG_RUNTIME_DIR", m_dirs.back()->path().toLocal8Bit());
    RunningInstance::claim(m_dirs.back()->filePath(QStringLiteral("absent/Corvane")), [] { return nullptr; });
    qputenv("XDG_RUNTIME_DIR", QByteArray());
}

void tst_LateLockFile::lockFileIsTakenOnceTheFolderHasRoom_data() {
    // What became of the folder between the start and the save.
    QTest::addColumn<QString>("since");
    QTest::addColumn<bool>("mayReplace");
    QTest::addColumn<bool>("taken");
    QTest::newRow("room again") << "room" << true << true;
    QTest::newRow("still full") << "full" << true << false;
    QTest::newRow("another program took the lock file") << "taken by another" << false << false;
    QTest::newRow("another program took it and has quit") << "released by another" << true << true;
}

void tst_LateLockFile::lockFileIsTakenOnceTheFolderHasRoom() {
    QFETCH(QString, since);
    QFETCH(bool, mayReplace);
    QFETCH(bool, taken);
    auto full = std::make_unique<FullDisk>();
    QVERIFY(full->set());
    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);
    QVERIFY(!RunningInstance::holdsLockFile(folder()));
    QVERIFY(!QFile::exists(lockPath()));

    QLockFile other(lockPath());
    if (since != QLatin1String("full"))
        full.reset();
    if (since.endsWith(QLatin1String("by another")))
        QVERIFY(lockAsAProgramDoes(other));
    if (since == QLatin1String("released by another"))
        other.unlock();
    const QByteArray lockBefore = readAll(lockPath());

    QCOMPARE(RunningInstance::takeLockFileNow(folder()), mayReplace);
    QCOMPARE(RunningInstance::holdsLockFile(folder()), taken);
    full.reset();
    if (taken) {
        QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
        // Kept for the rest of the run: nobody else gets it now.
        QLockFile later(lockPath());
        QVERIFY(!later.tryLock(0));
        QVERIFY(RunningInstance::takeLockFileNow(folder()));
    } else {
        QCOMPARE(readAll(lockPath()), lockBefore);
        QCOMPARE(other.isLocked(), !mayReplace);
    }
}

CORVANE_GUI_TEST_MAIN(tst_LateLockFile)
#include "tst_LateLockFile.moc"
