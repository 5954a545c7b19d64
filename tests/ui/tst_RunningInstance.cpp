#include "TestMain.h"

#include "support/HolderProcess.h"
#include "ui/RunningInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Who counts as running on a data folder: what lies in its lock file never does by
// itself, nor does anything at its name that is not a file, nor another user's process;
// a live process that holds the file's lock does, and a folder that can't take a lock
// file still lets the program start.
class tst_RunningInstance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lockFileNobodyHoldsIsTakenOver_data();
    void lockFileNobodyHoldsIsTakenOver();
    void liveHolderKeepsTheFolder();
    void folderThatTakesNoLockFileStillStarts();
    void lockFileThatIsNotAFileNeverBlocksAStart_data();
    void lockFileThatIsNotAFileNeverBlocksAStart();
    void holderThatDoesNotListenIsGivenUpPromptly();
    void answerFromAnotherUserDoesNotCount();

private:
    QString folder() const { return m_dirs.back()->filePath(QStringLiteral("Corvane")); }
    QString lockPath() const { return folder() + QStringLiteral("/Corvane.lock"); }

    // Kept to the end: the program holds the last folder's lock until it claims the next.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
};

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Fails the run, rather than letting it hang, when the guarded code still waits after
// the time given.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, QByteArray what)
        : m_thread([this, limit, what = std::move(what)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                  qFatal("still waiting after %lld s: %s", qlonglong(limit.count()), what.constData());
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// A socket file at path that nobody listens at any more.
bool makeSocketFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    qstrcpy(address.sun_path, native.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

QString kindOf(const QString& path) {
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return QStringLiteral("nothing");
    if (S_ISREG(entry.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(entry.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(entry.st_mode))
        return QStringLiteral("fifo");
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("link");
    return QStringLiteral("other");
}

} // namespace

void tst_RunningInstance::init() {
    m_dirs.push_back(std::make_unique<QTemporaryDir>());
    qputenv("XDG_RUNTIME_DIR", m_dirs.back()->path().toLocal8Bit());
    QVERIFY(QDir().mkpath(folder()));
}

void tst_RunningInstance::cleanup() {
    qputenv("XDG_RUNTIME_DIR", QByteArray());
}

void tst_RunningInstance::lockFileNobodyHoldsIsTakenOver_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    const QByteArray host = QHostInfo::localHostName().toUtf8();
    QTest::newRow("none") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("garbled") << true << QByteArray("\xff\x00\x01garbage", 10);
    QTest::newRow("another machine's") << true << QByteArray("2417\nQV Corvane\nportable-de-jean\n");
    QTest::newRow("a killed program's") << true << QByteArray("999999\nQV Corvane\n" + host + "\n");
    QTest::newRow("number now of another process") << true << QByteArray("1\nQV Corvane\n" + host + "\n");
}

void tst_RunningInstance::lockFileNobodyHoldsIsTakenOver() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    if (present) {
        QFile f(lockPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(RunningInstance::holdsLockFile(folder()));
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
}

void tst_RunningInstance::liveHolderKeepsTheFolder() {
    QLockFile holder(lockPath());
    QVERIFY(holder.tryLock(0));
    const QByteArray content = readAll(lockPath());

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::OtherRunning);

    QVERIFY(!RunningInstance::holdsLockFile(folder()));
    QCOMPARE(readAll(lockPath()), content);
    QVERIFY(holder.isLocked());
}

void tst_RunningInstance::folderThatTakesNoLockFileStillStarts() {
    // A lock file can't be made in a folder that is not there, whoever the user is.
    const QString gone = m_dirs.back()->filePath(QStringLiteral("absent/Corvane"));

    QCOMPARE(RunningInstance::claim(gone, [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(!RunningInstance::holdsLockFile(gone));
    QVERIFY(!QFile::exists(gone + QStringLiteral("/Corvane.lock")));
}

void tst_RunningInstance::lockFileThatIsNotAFileNeverBlocksAStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("takesTheLockFile");
    const QString lock = QStringLiteral("Corvane.lock");
    QTest::newRow("FIFO") << lock << QStringLiteral("fifo") << true;
    QTest::newRow("link to a FIFO") << lock << QStringLiteral("link to fifo") << true;
    QTest::newRow("socket") << lock << QStringLiteral("socket") << true;
    QTest::newRow("dangling link") << lock << QStringLiteral("dangling link") << true;
    QTest::newRow("link to a file of the user's") << lock << QStringLiteral("link to file") << true;
    QTest::newRow("folder") << lock << QStringLiteral("folder") << false;
    // QLockFile reads its removal lock before it takes a killed program's lock over.
    QTest::newRow("FIFO beside a killed program's lock")
        << QStringLiteral("Corvane.lock.rmlock") << QStringLiteral("fifo") << true;
}

void tst_RunningInstance::lockFileThatIsNotAFileNeverBlocksAStart() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, takesTheLockFile);
    const QString entry = folder() + u'/' + name;
    const QString elsewhere = m_dirs.back()->filePath(QStringLiteral("elsewhere"));
    const QByteArray usersFile("the user's own words\n");
    if (name != QStringLiteral("Corvane.lock"))
        QVERIFY(writeFile(lockPath(), "999999\nQV Corvane\n" + QHostInfo::localHostName().toUtf8() + "\n"));
    if (kind == QStringLiteral("fifo") || kind == QStringLiteral("link to fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(kind == QStringLiteral("fifo") ? entry : elsewhere).constData(), 0600), 0);
    if (kind == QStringLiteral("link to file"))
        QVERIFY(writeFile(elsewhere, usersFile));
    if (kind.startsWith(QStringLiteral("link")) || kind == QStringLiteral("dangling link"))
        QVERIFY(QFile::link(elsewhere, entry));
    if (kind == QStringLiteral("socket"))
        QVERIFY(makeSocketFile(entry));
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(entry));
    const QString target = kindOf(elsewhere);

    QElapsedTimer clock;
    clock.start();
    RunningInstance::Start start;
    {
        const Watchdog watchdog(std::chrono::seconds(20), QTest::currentDataTag());
        start = RunningInstance::claim(folder(), [] { return nullptr; });
    }

    QCOMPARE(start, RunningInstance::Start::First);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(RunningInstance::holdsLockFile(folder()), takesTheLockFile);
    if (takesTheLockFile) {
        QCOMPARE(kindOf(lockPath()), QStringLiteral("file"));
        QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
    } else {
        QCOMPARE(kindOf(entry), kind);
    }
    // What a link pointed to is not the program's to remove or change.
    QCOMPARE(kindOf(elsewhere), target);
    if (kind == QStringLiteral("link to file"))
        QCOMPARE(readAll(elsewhere), usersFile);
}

void tst_RunningInstance::holderThatDoesNotListenIsGivenUpPromptly() {
    // A program holds the address but could not listen there: the start that finds it
    // tells the user so after a short wait, not a long one.
    const QString address = m_dirs.back()->filePath(instanceAddressName(folder()));
    HolderProcess::Plan plan;
    plan.flockFile = address + QStringLiteral(".lock");
    HolderProcess holder;
    QVERIFY2(holder.start(plan), qPrintable(holder.error()));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::OtherRunning);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QVERIFY(!RunningInstance::holdsLockFile(folder()));
}

void tst_RunningInstance::answerFromAnotherUserDoesNotCount() {
    const std::optional<OtherUser> other = nobodyUser();
    if (!other)
        QSKIP("only root may run a process as another user");
    // Another user's process holds a guard and answers at the very address this start
    // asks, placed there as only root could: neither counts, and the program starts.
    QTemporaryDir theirs;
    QVERIFY(::chown(QFile::encodeName(theirs.path()).constData(), other->uid, other->gid) == 0);
    const QString address = m_dirs.back()->filePath(instanceAddressName(folder()));
    HolderProcess::Plan plan;
    plan.flockFile = theirs.filePath(QStringLiteral("guard"));
    plan.answerAt = theirs.filePath(QStringLiteral("socket"));
    plan.as = other;
    HolderProcess holder;
    QVERIFY2(holder.start(plan), qPrintable(holder.error()));
    QVERIFY(QFile::rename(theirs.filePath(QStringLiteral("guard")), address + QStringLiteral(".lock")));
    QVERIFY(QFile::rename(theirs.filePath(QStringLiteral("socket")), address));

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(RunningInstance::holdsLockFile(folder()));
    struct stat socket {};
    QCOMPARE(::lstat(QFile::encodeName(address).constData(), &socket), 0);
    QVERIFY(S_ISSOCK(socket.st_mode));
    QCOMPARE(socket.st_uid, ::geteuid());
}

CORVANE_GUI_TEST_MAIN(tst_RunningInstance)
#include "tst_RunningInstance.moc"
