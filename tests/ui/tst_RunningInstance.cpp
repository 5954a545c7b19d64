// The build's fortified headers make open() an inline function, which this file could not
// replace with its own (below).
#undef _FORTIFY_SOURCE

#include "TestMain.h"

#include "support/HolderProcess.h"
#include "support/ProgramLock.h"
#include "ui/RunningInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Who counts as running on a data folder: what lies in its lock file never does by
// itself, nor does anything at its name that is not a file, nor another user's process,
// nor a lock on a file others could open; a live process that holds the file's lock
// does, seen from here or from another machine; a folder that can't take a lock file
// still lets the program start; starts at the same moment leave one program; and a later
// start finds the first wherever its address lies, never in a folder others control.
class tst_RunningInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lockFileNobodyHoldsIsTakenOver_data();
    void lockFileNobodyHoldsIsTakenOver();
    void liveHolderKeepsTheFolder();
    void folderThatTakesNoLockFileStillStarts();
    void lockFileThatIsNotAFileNeverBlocksAStart_data();
    void lockFileThatIsNotAFileNeverBlocksAStart();
    void recordLockOfAHolderOnAnotherMachineKeepsTheFolder();
    void holderThatDoesNotListenIsGivenUpPromptly();
    void answerFromAnotherUserDoesNotCount();
    void lockThatOnlyAnotherUserCouldHoldNeverCounts_data();
    void lockThatOnlyAnotherUserCouldHoldNeverCounts();
    void guardThatIsNotAFileNeverKeepsTheProgramOut();
    void laterStartFindsTheFirstAtEveryAddressLength_data();
    void laterStartFindsTheFirstAtEveryAddressLength();
    void placeThatOthersControlIsNeverUsed_data();
    void placeThatOthersControlIsNeverUsed();
    void startsAtTheSameMomentLeaveOneProgram_data();
    void startsAtTheSameMomentLeaveOneProgram();
    void startWhileTheFirstEndsIsLetIn_data();
    void lockFileTakenByAnotherStartMeanwhileIsNeverTheProgramsOwn_data();
    void lockFileTakenByAnotherStartMeanwhileIsNeverTheProgramsOwn();
    void startWhileTheFirstEndsIsLetIn();
    void holderKilledWhenCalledLetsTheStartIn_data();
    void holderKilledWhenCalledLetsTheStartIn();

private:
    QString folder() const { return m_dirs.back()->filePath(QStringLiteral("Corvane")); }
    QString lockPath() const { return folder() + QStringLiteral("/Corvane.lock"); }

    // Kept to the end: the program holds the last folder's lock until it claims the next.
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    QByteArray m_tempFolder;
    QByteArray m_cacheFolder;
};

namespace {

constexpr char kHelperOption[] = "--claim-at-the-gate";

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

// True while some process holds path's flock() lock.
bool lockHeldByAProgram(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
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
    if (S_ISSOCK(entry.st_mode))
        return QStringLiteral("socket");
    return QStringLiteral("other");
}

// The name of a lock file that, in a helper started with it in kTakenFirstVariable, another
// start takes the first time the helper locks the file there: it removes it and makes and
// holds its own, as a start at the same moment may between this one's open and its lock.
constexpr char kTakenFirstVariable[] = "CORVANE_LOCK_FILE_TAKEN_FIRST";

// The name of a lock file that, in a helper started with it in kRemovedFirstVariable,
// another start removes the first time the helper fails to make it anew because it is
// there: as a start at the same moment that removes a killed program's lock file may,
// between this one's exclusive create and its open of what stands there.
constexpr char kRemovedFirstVariable[] = "CORVANE_LOCK_FILE_REMOVED_FIRST";

// A helper started with this variable set is killed the moment it takes a later start's
// call, before it can answer.
constexpr char kKilledWhenCalledVariable[] = "CORVANE_KILLED_WHEN_CALLED";

int (*realFlock())(int, int) {
    static const auto real = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
    return real;
}

void anotherStartTakesTheFileFirst(int fd, int operation) {
    static bool taken = false;
    const char* path = std::getenv(kTakenFirstVariable);
    if (!path || taken || !(operation & LOCK_EX))
        return;
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::lstat(path, &named) != 0 || open.st_dev != named.st_dev ||
        open.st_ino != named.st_ino)
        return;
    taken = true;
    ::unlink(path);
    // The other start's descriptor stays open, and locked, for the rest of the helper's run.
    const int other = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (other < 0 || realFlock()(other, LOCK_EX | LOCK_NB) != 0 || ::write(other, "another start\n", 14) != 14)
        std::fprintf(stderr, "the other start could not take the lock file\n");
}

} // namespace

// Every flock() of the test and its helpers goes through here; only a helper told to
// does anything more.
extern "C" int flock(int fd, int operation) {
    anotherStartTakesTheFileFirst(fd, operation);
    return realFlock()(fd, operation);
}

// Every open() of the test and its helpers goes through here, the program's code in them
// included; only a helper told to does anything more.
extern "C" int open(const char* path, int flags, ...) {
    static const auto real = reinterpret_cast<int (*)(const char*, int, ...)>(::dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = mode_t(va_arg(arguments, int));
        va_end(arguments);
    }
    const int fd = real(path, flags, mode);
    static const char* const removedFirst = std::getenv(kRemovedFirstVariable);
    static bool removed = false;
    if (fd < 0 && errno == EEXIST && (flags & O_EXCL) && removedFirst && !removed && qstrcmp(path, removedFirst) == 0) {
        removed = true;
        ::unlink(path);
        errno = EEXIST;
    }
    return fd;
}

// Every accept4() of the helpers, where Qt takes a later start's call, goes through here.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
    static const auto real = reinterpret_cast<int (*)(int, sockaddr*, socklen_t*, int)>(::dlsym(RTLD_NEXT, "accept4"));
    const int call = real(fd, address, length, flags);
    if (call >= 0 && std::getenv(kKilledWhenCalledVariable))
        ::kill(::getpid(), SIGKILL);
    return call;
}

namespace {

// The helper (arguments: the data folder, the gate file): waits until the test opens the
// gate, claims the folder and prints how; the first program then answers later starts
// until its standard input closes, and ends a moment later.
int claimAtTheGate(int argc, char** argv) {
    if (argc != 4)
        return 2;
    QCoreApplication app(argc, argv);
    const int gate = ::open(argv[3], O_RDONLY | O_CLOEXEC);
    std::printf("waiting\n");
    std::fflush(stdout);
    if (gate < 0 || ::flock(gate, LOCK_SH) != 0)
        return 3;
    const RunningInstance::Start start =
        RunningInstance::claim(QString::fromLocal8Bit(argv[2]), []() -> QWidget* { return nullptr; });
    std::printf("%d\n", int(start));
    std::fflush(stdout);
    if (start != RunningInstance::Start::First)
        return 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    const int code = app.exec();
    // A program that ends stops answering a moment before it lets go of the folder, as
    // the program does while it closes its windows and waits for its threads.
    QThread::msleep(150);
    return code;
}

// Starts the helper on folder; it claims it once the gate is open.
void startHelper(QProcess& p, const QString& folder, const QString& gate) {
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(QCoreApplication::applicationFilePath(), {kHelperOption, folder, gate});
}

// Starts the helper on folder through an open gate, waits until it has claimed it and
// returns how (-1 when it did not say); when first, it answers later starts until its
// input closes.
int claimInHelper(QProcess& p, const QString& folder, const QString& gate) {
    startHelper(p, folder, gate);
    if (!p.waitForReadyRead(20000) || p.readLine() != "waiting\n")
        return -1;
    if (!p.canReadLine() && !p.waitForReadyRead(20000))
        return -1;
    bool ok = false;
    const int start = p.readLine().trimmed().toInt(&ok);
    return ok ? start : -1;
}

// A small file system on path, only for root, which permissions don't stop: it turns
// read-only when told, and goes when this ends.
class MountedFolder {
public:
    explicit MountedFolder(const QString& path)
        : m_path(QFile::encodeName(path)),
          m_mounted(::geteuid() == 0 && ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "mode=0755,size=1m") == 0) {}
    ~MountedFolder() {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    bool mounted() const { return m_mounted; }
    bool makeReadOnly() {
        return m_mounted && ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray m_path;
    bool m_mounted;
};

} // namespace

void tst_RunningInstance::initTestCase() {
    m_tempFolder = qgetenv("TMPDIR");
    m_cacheFolder = qgetenv("XDG_CACHE_HOME");
}

void tst_RunningInstance::init() {
    m_dirs.push_back(std::make_unique<QTemporaryDir>());
    qputenv("XDG_RUNTIME_DIR", m_dirs.back()->path().toLocal8Bit());
    QVERIFY(QDir().mkpath(folder()));
}

void tst_RunningInstance::cleanup() {
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    if (m_tempFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_tempFolder);
    qputenv("XDG_CACHE_HOME", m_cacheFolder);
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
    QVERIFY(lockAsAProgramDoes(holder));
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

void tst_RunningInstance::recordLockOfAHolderOnAnotherMachineKeepsTheFolder() {
    // A holder on another machine shows through a network file system only as a record
    // lock, which flock() does not see; the folder, read-only from here, keeps the lock
    // file from being taken away. Root gets a file system mounted read-only, since
    // permissions don't stop root.
    const QByteArray native = QFile::encodeName(folder());
    const bool mounted = ::geteuid() == 0 && ::mount("tmpfs", native.constData(), "tmpfs", 0, "mode=0700,size=1m") == 0;
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(native.constData(), MNT_DETACH);
        else
            QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (::geteuid() == 0 && !mounted)
        QSKIP("root may not mount a file system here, and permissions don't stop root");
    const QByteArray content("2417\nQV Corvane\nportable-de-jean\n");
    QVERIFY(writeFile(lockPath(), content));
    QVERIFY(QFile::setPermissions(lockPath(), QFile::ReadOwner | QFile::WriteOwner));
    HolderProcess::Plan plan;
    plan.recordLockFile = lockPath();
    HolderProcess holder;
    QVERIFY2(holder.start(plan), qPrintable(holder.error()));
    QVERIFY(mounted ? ::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0
                    : QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::OtherRunning);

    QVERIFY(!RunningInstance::holdsLockFile(folder()));
    QCOMPARE(readAll(lockPath()), content);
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

void tst_RunningInstance::lockThatOnlyAnotherUserCouldHoldNeverCounts_data() {
    // Whose the lock file is and its mode, how another user's process holds it, and
    // whether the folder is read-only, so that the file can't be replaced.
    QTest::addColumn<bool>("theirs");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("recordLock");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("open to others, locked by another user") << false << 0644 << false << false;
    QTest::newRow("another user's, locked by them") << true << 0600 << false << false;
    QTest::newRow("open to others, locked by another user, read-only folder") << false << 0644 << false << true;
    QTest::newRow("open to others, record-locked by another user, read-only folder") << false << 0644 << true << true;
    QTest::newRow("another user's, locked by them, read-only folder") << true << 0600 << false << true;
}

void tst_RunningInstance::lockThatOnlyAnotherUserCouldHoldNeverCounts() {
    QFETCH(bool, theirs);
    QFETCH(int, mode);
    QFETCH(bool, recordLock);
    QFETCH(bool, readOnly);
    const std::optional<OtherUser> other = nobodyUser();
    if (!other)
        QSKIP("only root may run a process as another user");
    // A data folder others may enter, as one copied in is; the runtime folder stays the
    // user's alone.
    const QString runtime = m_dirs.back()->filePath(QStringLiteral("runtime"));
    QCOMPARE(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QCOMPARE(::chmod(QFile::encodeName(m_dirs.back()->path()).constData(), 0711), 0);
    MountedFolder mounted(folder());
    if (readOnly && !mounted.mounted())
        QSKIP("root may not mount a file system here, and permissions don't stop root");
    const QByteArray lock = QFile::encodeName(lockPath());
    const QByteArray content("999999\nQV Corvane\n" + QHostInfo::localHostName().toUtf8() + "\n");
    QVERIFY(writeFile(lockPath(), content));
    QCOMPARE(::chmod(lock.constData(), mode_t(mode)), 0);
    if (theirs)
        QCOMPARE(::chown(lock.constData(), other->uid, other->gid), 0);
    HolderProcess::Plan plan;
    (recordLock ? plan.recordLockFile : plan.readOnlyFlockFile) = lockPath();
    plan.as = other;
    HolderProcess holder;
    QVERIFY2(holder.start(plan), qPrintable(holder.error()));
    if (readOnly)
        QVERIFY(mounted.makeReadOnly());

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    // Replaced where the folder lets it be, passed by where it doesn't.
    QCOMPARE(RunningInstance::holdsLockFile(folder()), !readOnly);
    struct stat file {};
    QCOMPARE(::lstat(lock.constData(), &file), 0);
    if (readOnly) {
        QCOMPARE(readAll(lockPath()), content);
    } else {
        QVERIFY(S_ISREG(file.st_mode));
        QCOMPARE(file.st_uid, ::geteuid());
        QCOMPARE(file.st_mode & 0777, mode_t(0600));
        QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
    }
}

void tst_RunningInstance::guardThatIsNotAFileNeverKeepsTheProgramOut() {
    // A process of this user's, not the program, holds a pipe at the guard's name: only a
    // file is a guard, so nobody at the address holds the folder.
    const QString guard = m_dirs.back()->filePath(instanceAddressName(folder())) + QStringLiteral(".lock");
    QCOMPARE(::mkfifo(QFile::encodeName(guard).constData(), 0600), 0);
    HolderProcess::Plan plan;
    plan.flockFile = guard;
    HolderProcess holder;
    QVERIFY2(holder.start(plan), qPrintable(holder.error()));

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    QVERIFY(RunningInstance::holdsLockFile(folder()));
    QCOMPARE(kindOf(guard), QStringLiteral("fifo"));
}

void tst_RunningInstance::laterStartFindsTheFirstAtEveryAddressLength_data() {
    // The length of the address in the runtime folder, and whether it fits there; where
    // it does not, the program's own folder in the temporary folder takes it.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("inRuntimeFolder");
    QTest::newRow("105 bytes") << 105 << true;
    QTest::newRow("106 bytes") << 106 << true;
    QTest::newRow("107 bytes") << 107 << false;
    QTest::newRow("108 bytes") << 108 << false;
}

void tst_RunningInstance::laterStartFindsTheFirstAtEveryAddressLength() {
    QFETCH(int, length);
    QFETCH(bool, inRuntimeFolder);
    const QString name = instanceAddressName(folder());
    const QString base = m_dirs.back()->filePath(QStringLiteral("runtime-"));
    const qsizetype runtimeLength = length - 1 - name.size();
    QVERIFY(base.size() <= runtimeLength);
    const QString runtime = base + QString(runtimeLength - base.size(), u'x');
    QCOMPARE(QFile::encodeName(runtime + u'/' + name).size(), length);
    QCOMPARE(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
    const QString temporary = m_dirs.back()->filePath(QStringLiteral("tmp"));
    QCOMPARE(::mkdir(QFile::encodeName(temporary).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const QString gate = m_dirs.back()->filePath(QStringLiteral("gate"));
    QVERIFY(writeFile(gate, {}));

    QProcess first;
    const auto end = qScopeGuard([&] {
        first.closeWriteChannel();
        first.waitForFinished(20000);
    });
    QCOMPARE(claimInHelper(first, folder(), gate), int(RunningInstance::Start::First));
    QCOMPARE(kindOf(runtime + u'/' + name) == QStringLiteral("socket"), inRuntimeFolder);
    QProcess second;
    QCOMPARE(claimInHelper(second, folder(), gate), int(RunningInstance::Start::OtherBroughtForward));
    QVERIFY(second.waitForFinished(20000));
}

void tst_RunningInstance::placeThatOthersControlIsNeverUsed_data() {
    // The temporary folder's mode and whether another user owns it; what stands at the
    // name of the program's own folder there (the runtime folder Qt offers there taken
    // by a file first, so that the program looks for its own); and where the address is.
    QTest::addColumn<int>("temporaryMode");
    QTest::addColumn<bool>("temporaryOfAnotherUser");
    QTest::addColumn<QString>("ownPlace");
    QTest::addColumn<QString>("expected");
    QTest::newRow("runtime folder in the machine's temporary folder")
        << 01777 << false << QString() << QStringLiteral("runtime");
    QTest::newRow("own folder in the machine's temporary folder")
        << 01777 << false << QStringLiteral("folder") << QStringLiteral("own");
    QTest::newRow("temporary folder anyone may move things out of")
        << 0777 << false << QString() << QStringLiteral("cache");
    QTest::newRow("temporary folder of another user's") << 01777 << true << QString() << QStringLiteral("cache");
    QTest::newRow("own folder others may write into")
        << 01777 << false << QStringLiteral("open folder") << QStringLiteral("cache");
    QTest::newRow("own folder a link to a folder of the user's")
        << 01777 << false << QStringLiteral("link") << QStringLiteral("cache");
}

void tst_RunningInstance::placeThatOthersControlIsNeverUsed() {
    QFETCH(int, temporaryMode);
    QFETCH(bool, temporaryOfAnotherUser);
    QFETCH(QString, ownPlace);
    QFETCH(QString, expected);
    const std::optional<OtherUser> other = nobodyUser();
    if (temporaryOfAnotherUser && !other)
        QSKIP("only root may give a folder to another user");
    const passwd* pw = ::getpwuid(::geteuid());
    QVERIFY(pw);
    const QString name = instanceAddressName(folder());
    const QString temporary = m_dirs.back()->filePath(QStringLiteral("tmp"));
    const QByteArray native = QFile::encodeName(temporary);
    QCOMPARE(::mkdir(native.constData(), 0700), 0);
    const QString runtime = temporary + QStringLiteral("/runtime-") + QString::fromLocal8Bit(pw->pw_name);
    const QString own = temporary + QStringLiteral("/corvane-%1").arg(::geteuid());
    const QString elsewhere = m_dirs.back()->filePath(QStringLiteral("elsewhere"));
    if (!ownPlace.isEmpty())
        QVERIFY(writeFile(runtime, {}));
    if (ownPlace == QStringLiteral("folder"))
        QCOMPARE(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
    if (ownPlace == QStringLiteral("open folder")) {
        QCOMPARE(::mkdir(QFile::encodeName(own).constData(), 0700), 0);
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    }
    if (ownPlace == QStringLiteral("link")) {
        QCOMPARE(::mkdir(QFile::encodeName(elsewhere).constData(), 0700), 0);
        QVERIFY(QFile::link(elsewhere, own));
    }
    QCOMPARE(::chmod(native.constData(), mode_t(temporaryMode)), 0);
    if (temporaryOfAnotherUser)
        QCOMPARE(::chown(native.constData(), other->uid, other->gid), 0);
    const QString cache = m_dirs.back()->filePath(QStringLiteral("cache"));
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    qputenv("TMPDIR", native);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));

    QCOMPARE(RunningInstance::claim(folder(), [] { return nullptr; }), RunningInstance::Start::First);

    const QString place = expected == QStringLiteral("runtime") ? runtime
                          : expected == QStringLiteral("own")   ? own
                                                                : cache + QStringLiteral("/QuilorSoftware/Corvane");
    QCOMPARE(ownSocketsUnder({m_dirs.back()->path()}), QStringList{place + u'/' + name});
}

void tst_RunningInstance::startsAtTheSameMomentLeaveOneProgram_data() {
    QTest::addColumn<bool>("folderTakesALockFile");
    // Each start from a runtime folder of its own (another login, a sandbox, a second
    // machine sharing the home folder): only the lock file keeps a second copy out, and
    // the starts make it, or take over the one left behind, at the same moment.
    QTest::addColumn<bool>("ownRuntimeFolders");
    QTest::addColumn<bool>("lockFileLeft");
    QTest::addColumn<int>("starts");
    QTest::newRow("folder with a lock file") << true << false << false << 3;
    // Full or read-only: only the address keeps a second copy out.
    QTest::newRow("folder that takes no lock file") << false << false << false << 3;
    QTest::newRow("runtime folders of their own") << true << true << false << 6;
    QTest::newRow("runtime folders of their own, a lock file left") << true << true << true << 6;
}

void tst_RunningInstance::startsAtTheSameMomentLeaveOneProgram() {
    QFETCH(bool, folderTakesALockFile);
    QFETCH(bool, ownRuntimeFolders);
    QFETCH(bool, lockFileLeft);
    QFETCH(int, starts);
    constexpr int kRounds = 12;
    const QString gatePath = m_dirs.back()->filePath(QStringLiteral("gate"));
    QVERIFY(writeFile(gatePath, {}));
    QStringList outcomes;
    for (int round = 0; round < kRounds; ++round) {
        const QString roundFolder = m_dirs.back()->filePath(
            QStringLiteral("%1%2/Corvane").arg(folderTakesALockFile ? "round" : "absent").arg(round));
        if (folderTakesALockFile)
            QVERIFY(QDir().mkpath(roundFolder));
        if (lockFileLeft) {
            const QString left = roundFolder + QStringLiteral("/Corvane.lock");
            QVERIFY(writeFile(left, "999999\nQV Corvane\n" + QHostInfo::localHostName().toUtf8() + "\n"));
            QVERIFY(QFile::setPermissions(left, QFile::ReadOwner | QFile::WriteOwner));
        }
        const int gate = ::open(QFile::encodeName(gatePath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(gate >= 0 && ::flock(gate, LOCK_EX) == 0);
        std::vector<std::unique_ptr<QProcess>> helpers;
        for (int i = 0; i < starts; ++i) {
            QProcess& p = *helpers.emplace_back(std::make_unique<QProcess>());
            if (ownRuntimeFolders) {
                const QString runtime = m_dirs.back()->filePath(QStringLiteral("runtime%1-%2").arg(round).arg(i));
                QCOMPARE(::mkdir(QFile::encodeName(runtime).constData(), 0700), 0);
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
                p.setProcessEnvironment(environment);
            }
            startHelper(p, roundFolder, gatePath);
        }
        for (auto& p : helpers)
            QVERIFY(p->waitForReadyRead(20000) && p->readLine() == "waiting\n");
        // Each waits at the gate now; opening it lets them all go at once.
        QTest::qWait(100);
        ::close(gate);
        int first = 0;
        QString line;
        for (auto& p : helpers) {
            QVERIFY(p->canReadLine() || p->waitForReadyRead(20000));
            const int start = p->readLine().trimmed().toInt();
            first += start == int(RunningInstance::Start::First);
            line += QString::number(start);
        }
        outcomes << line;
        for (auto& p : helpers) {
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished(20000));
        }
        QVERIFY2(first == 1, qPrintable(QStringLiteral("round %1 had %2 first programs; rounds so far: %3")
                                            .arg(round)
                                            .arg(first)
                                            .arg(outcomes.join(u' '))));
    }
}

void tst_RunningInstance::startWhileTheFirstEndsIsLetIn_data() {
    // How long after the first program begins to end the second claims the folder, and
    // whether both share a runtime folder (the second then meets the first's address
    // guard) or not (it meets only the lock file, which the first holds to its end).
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("sameRuntimeFolder");
    for (const int delay : {0, 10, 25, 50}) {
        QTest::addRow("%d ms later, same runtime folder", delay) << delay << true;
        QTest::addRow("%d ms later, another runtime folder", delay) << delay << false;
    }
}

void tst_RunningInstance::startWhileTheFirstEndsIsLetIn() {
    QFETCH(int, delayMs);
    QFETCH(bool, sameRuntimeFolder);
    constexpr int kRounds = 6;
    const QString openGate = m_dirs.back()->filePath(QStringLiteral("open gate"));
    const QString gatePath = m_dirs.back()->filePath(QStringLiteral("gate"));
    QVERIFY(writeFile(openGate, {}) && writeFile(gatePath, {}));
    const QString otherRuntime = m_dirs.back()->filePath(QStringLiteral("other runtime"));
    QCOMPARE(::mkdir(QFile::encodeName(otherRuntime).constData(), 0700), 0);
    QStringList outcomes;
    for (int round = 0; round < kRounds; ++round) {
        const QString roundFolder = m_dirs.back()->filePath(QStringLiteral("round%1/Corvane").arg(round));
        QVERIFY(QDir().mkpath(roundFolder));
        QProcess first;
        QProcess second;
        const auto end = qScopeGuard([&] {
            for (QProcess* p : {&first, &second}) {
                p->closeWriteChannel();
                p->waitForFinished(20000);
            }
        });
        QCOMPARE(claimInHelper(first, roundFolder, openGate), int(RunningInstance::Start::First));
        const int gate = ::open(QFile::encodeName(gatePath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(gate >= 0 && ::flock(gate, LOCK_EX) == 0);
        if (!sameRuntimeFolder) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime);
            second.setProcessEnvironment(environment);
        }
        startHelper(second, roundFolder, gatePath);
        QVERIFY(second.waitForReadyRead(20000) && second.readLine() == "waiting\n");
        QTest::qWait(50);

        // The first begins to end; the second goes through its gate a moment later.
        first.closeWriteChannel();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::close(gate);
        QVERIFY(second.canReadLine() || second.waitForReadyRead(20000));
        const int start = second.readLine().trimmed().toInt();
        outcomes << QString::number(start);
        QVERIFY(first.waitForFinished(20000));
    }
    // Never told that another copy runs once the first is gone.
    const qsizetype keptOut = outcomes.count(QString::number(int(RunningInstance::Start::OtherRunning)));
    QVERIFY2(
        keptOut == 0,
        qPrintable(
            QStringLiteral("kept out in %1 of %2 rounds (%3)").arg(keptOut).arg(kRounds).arg(outcomes.join(u' '))));
}

void tst_RunningInstance::lockFileTakenByAnotherStartMeanwhileIsNeverTheProgramsOwn_data() {
    // The lock file this start locks when another start takes the name: the one it has
    // just made, or one a killed program left that it is about to remove. Or the one a
    // killed program left, which another start removes just after this one found it
    // there: that start has not made its own yet, and this one makes it.
    QTest::addColumn<bool>("leftBehind");
    QTest::addColumn<QByteArray>("anotherStart");
    QTest::addColumn<int>("expected");
    const QByteArray takes(kTakenFirstVariable);
    const QByteArray removes(kRemovedFirstVariable);
    QTest::newRow("made by this start") << false << takes << int(RunningInstance::Start::OtherRunning);
    QTest::newRow("left by a killed program") << true << takes << int(RunningInstance::Start::OtherRunning);
    QTest::newRow("left by a killed program, removed between the exclusive create and the open")
        << true << removes << int(RunningInstance::Start::First);
}

void tst_RunningInstance::lockFileTakenByAnotherStartMeanwhileIsNeverTheProgramsOwn() {
    QFETCH(bool, leftBehind);
    QFETCH(QByteArray, anotherStart);
    QFETCH(int, expected);
    if (leftBehind)
        QVERIFY(writeFile(lockPath(), "999999\nQV Corvane\n" + QHostInfo::localHostName().toUtf8() + "\n"));
    QVERIFY(QFile::setPermissions(lockPath(), QFile::ReadOwner | QFile::WriteOwner) || !leftBehind);
    const QString gate = m_dirs.back()->filePath(QStringLiteral("gate"));
    QVERIFY(writeFile(gate, {}));
    QProcess start;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(anotherStart), lockPath());
    start.setProcessEnvironment(environment);
    const auto end = qScopeGuard([&] {
        start.closeWriteChannel();
        start.waitForFinished(20000);
    });

    const int claimed = claimInHelper(start, folder(), gate);

    if (expected == int(RunningInstance::Start::OtherRunning)) {
        // The other start holds the folder: its file stays, and this start gives way.
        QCOMPARE(readAll(lockPath()), QByteArray("another start\n"));
    } else {
        // This start holds the folder, by its own lock file: without it, a start from
        // another runtime folder would come in beside it.
        const QByteArray lock = readAll(lockPath());
        QVERIFY2(
            lock.startsWith(QByteArray::number(start.processId()) + '\n'),
            qPrintable(
                QStringLiteral("the folder's lock file: %1, \"%2\"").arg(kindOf(lockPath()), QString::fromUtf8(lock))));
        QVERIFY2(lockHeldByAProgram(lockPath()), "nobody holds the lock file");
    }
    QCOMPARE(claimed, expected);
}

void tst_RunningInstance::holderKilledWhenCalledLetsTheStartIn_data() {
    // Whether the holder has the address guard, or a pipe at the guard's name keeps it
    // from anyone: a later start then learns only from the call that the holder is gone.
    QTest::addColumn<bool>("guarded");
    QTest::newRow("holder of the address guard") << true;
    QTest::newRow("no guard to be had") << false;
}

// The program that holds the folder takes a later start's call and is killed before it
// answers. The later start comes in at once, as after any killed program, and never
// waits as for a holder busy with a long save.
void tst_RunningInstance::holderKilledWhenCalledLetsTheStartIn() {
    QFETCH(bool, guarded);
    const QString guard = m_dirs.back()->filePath(instanceAddressName(folder())) + QStringLiteral(".lock");
    if (!guarded)
        QCOMPARE(::mkfifo(QFile::encodeName(guard).constData(), 0600), 0);
    const QString gate = m_dirs.back()->filePath(QStringLiteral("gate"));
    QVERIFY(writeFile(gate, {}));
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kKilledWhenCalledVariable), QStringLiteral("1"));
    holder.setProcessEnvironment(environment);
    const auto end = qScopeGuard([&] {
        holder.closeWriteChannel();
        holder.waitForFinished(20000);
    });
    QCOMPARE(claimInHelper(holder, folder(), gate), int(RunningInstance::Start::First));

    QElapsedTimer clock;
    clock.start();
    RunningInstance::Start start;
    {
        const Watchdog watchdog(std::chrono::seconds(60), QTest::currentDataTag());
        start = RunningInstance::claim(folder(), [] { return nullptr; });
    }
    const qint64 waited = clock.elapsed();

    QVERIFY2(holder.waitForFinished(20000) && holder.exitStatus() == QProcess::CrashExit,
             "the holder was not killed by the call");
    QCOMPARE(start, RunningInstance::Start::First);
    QVERIFY2(waited < 5000, qPrintable(QStringLiteral("let in after %1 ms").arg(waited)));
    QVERIFY(RunningInstance::holdsLockFile(folder()));
    QVERIFY(readAll(lockPath()).startsWith(QByteArray::number(qint64(::getpid())) + '\n'));
}

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_RunningInstance, kHelperOption, claimAtTheGate)
#include "tst_RunningInstance.moc"
