#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/ProgramLock.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The real program against what real data folders hold. A lock file that no live
// process holds (left empty by a kill, garbled, written on another machine, kept in a
// read-only folder) or that is no file at all (a FIFO, a link) never keeps the user out;
// a folder where no lock file can be written (full, read-only) still lets no second copy
// in; a file-size limit fails a save with its notice instead of ending the program.
class tst_EndToEndLockOut : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void leftLockFileNeverKeepsTheUserOut_data();
    void leftLockFileNeverKeepsTheUserOut();
    void lockFileThatIsNotAFileNeverKeepsTheUserOut_data();
    void lockFileThatIsNotAFileNeverKeepsTheUserOut();
    void liveHolderThatDoesNotAnswerIsANote();
    void folderWithoutALockFileLetsNoSecondCopyIn_data();
    void folderWithoutALockFileLetsNoSecondCopyIn();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Meleze 7");
const QString kLockName = QStringLiteral("Corvane.lock");
constexpr int kRowHeight = 52;
// Room for the vault to be read, not for a lock file (its pid, name and host) or a save.
constexpr int kFileSizeLimit = 16;

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_lockout_%1.png").arg(name);
}

bool makeVault(DesktopSession& desktop) {
    QByteArrayList elements;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        elements.append(RecordFixtures::element("TP1", QString::fromLatin1(name), "user", "pw"));
    // No update check: it would write the settings file.
    return makeVaultWith(desktop, kPassword, elements, {{QStringLiteral("CheckForUpdates"), false}});
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Starts program (a shell command line, "$0" the program) as the user's launcher would.
bool launchWith(DesktopSession& desktop, const QString& commandLine) {
    return desktop.launch(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), commandLine, QStringLiteral(CORVANE_PROGRAM)});
}

struct SecondStart {
    bool ended = false;
    int exitCode = -1;
    bool ownLoginWindow = false;
    QString output;
};

// A second start of the program on the same data folder, while the first one runs.
SecondStart startSecond(DesktopSession& desktop, const QString& commandLine) {
    QProcess second;
    second.setProcessEnvironment(desktop.environment());
    second.setWorkingDirectory(desktop.home());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    second.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine, QStringLiteral(CORVANE_PROGRAM)});
    SecondStart result;
    if (!second.waitForStarted(kWait))
        return result;
    result.ended = second.waitForFinished(kWait);
    // A second login window is the copy that would save over the first one's records.
    result.ownLoginWindow = !desktop.windows(kLoginTitle).isEmpty();
    if (!result.ended) {
        second.kill();
        second.waitForFinished();
    } else {
        result.exitCode = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
    result.output = QString::fromLocal8Bit(second.readAll());
    return result;
}

// Deletes the first row and saves with Ctrl+S; the notice that follows, or what went wrong.
QString deleteFirstAndSave(DesktopSession& desktop, const QString& main, QString* failure) {
    const auto fail = [&](const QString& what) {
        desktop.saveScreenshot(shot(QStringLiteral("save_step_failed")));
        *failure = what;
        return QString();
    };
    if (!desktop.activate(main) || !desktop.click(main, 300, kTitleBand + 42 + kRowHeight / 2) ||
        !desktop.key(QStringLiteral("Delete")))
        return fail(QStringLiteral("the row could not be chosen"));
    if (waitForMessage(desktop, main).isEmpty())
        return fail(QStringLiteral("no delete question"));
    // The question's Yes is the button after No.
    if (!desktop.key(QStringLiteral("Tab")) || !desktop.key(QStringLiteral("space")) ||
        !waitForMessageGone(desktop, main))
        return fail(QStringLiteral("the delete question stayed"));
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+s")))
        return fail(QStringLiteral("no Ctrl+S"));
    const QString notice = waitForMessage(desktop, main);
    if (notice.isEmpty())
        return fail(QStringLiteral("no notice after Ctrl+S"));
    return notice;
}

// A read-only folder whatever the user: a file system mounted read-only for root, whom
// permissions don't stop, and a folder without write permission for anyone else.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path) : m_path(std::move(path)) {}
    ~ReadOnlyFolder() { undo(); }

    // Before the files are written: root gets a fresh file system there.
    bool prepare() {
        if (::geteuid() != 0)
            return true;
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, "mode=0700,size=4m") == 0;
        return m_mounted;
    }
    bool seal() {
        if (m_mounted)
            return ::mount(nullptr, QFile::encodeName(m_path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) ==
                   0;
        return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    }
    void undo() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_mounted = false;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

void tst_EndToEndLockOut::initTestCase() {
    // Started programs inherit an ignored signal; the program must not rely on that.
    std::signal(SIGXFSZ, SIG_DFL);
}

void tst_EndToEndLockOut::leftLockFileNeverKeepsTheUserOut_data() {
    QTest::addColumn<QByteArray>("lock");
    const QByteArray host = QHostInfo::localHostName().toUtf8();
    QTest::newRow("empty, killed as it was made") << QByteArray();
    QTest::newRow("garbled") << QByteArray("\xff\xfe\x01 not a lock\n");
    QTest::newRow("another machine's") << QByteArray("2417\nQV Corvane\nportable-de-jean\n9f2c1e\n");
    // Its process number now belongs to a program that is not this one (init).
    QTest::newRow("this machine's, number in use") << QByteArray("1\nQV Corvane\n" + host + "\n");
}

void tst_EndToEndLockOut::leftLockFileNeverKeepsTheUserOut() {
    QFETCH(QByteArray, lock);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop));
    const QString lockFile = dataFolder(desktop) + u'/' + kLockName;
    QVERIFY(writeFile(lockFile, lock));

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty())
        desktop.saveScreenshot(shot(QStringLiteral("locked_out")));
    QVERIFY2(!login.isEmpty(), qPrintable(QStringLiteral("no login window; running: %1; output: %2")
                                              .arg(desktop.programRunning())
                                              .arg(desktop.programOutput())));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(!desktop.waitForWindow(kMainTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
    // The lock is the program's own now: it names a running process of the program (by
    // its status, which the kernel shows also of a process that can't be attached to).
    const QByteArray pid = readAll(lockFile).split('\n').first();
    const QByteArray status = readAll(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid)));
    QVERIFY2(status.startsWith("Name:\t" + QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName().toLatin1() + '\n'),
             pid.constData());
}

void tst_EndToEndLockOut::lockFileThatIsNotAFileNeverKeepsTheUserOut_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
    QTest::newRow("socket") << QStringLiteral("socket");
    QTest::newRow("dangling link") << QStringLiteral("dangling link");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void tst_EndToEndLockOut::lockFileThatIsNotAFileNeverKeepsTheUserOut() {
    QFETCH(QString, kind);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop));
    const QString lockFile = dataFolder(desktop) + u'/' + kLockName;
    const QString elsewhere = desktop.home() + QStringLiteral("/elsewhere");
    const QByteArray native = QFile::encodeName(lockFile);
    if (kind == QStringLiteral("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    if (kind == QStringLiteral("link to fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
    if (kind.contains(QStringLiteral("link")))
        QVERIFY(QFile::link(elsewhere, lockFile));
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(lockFile));
    if (kind == QStringLiteral("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(native.size() < qsizetype(sizeof address.sun_path));
        qstrcpy(address.sun_path, native.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        QVERIFY(bound);
    }

    // An open that waits for a writer would wait for ever: the login window must come.
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty())
        desktop.saveScreenshot(shot(QStringLiteral("lock_not_a_file")));
    QVERIFY2(!login.isEmpty(), qPrintable(QStringLiteral("no login window; running: %1; output: %2")
                                              .arg(desktop.programRunning())
                                              .arg(desktop.programOutput())));
    struct stat entry {};
    QCOMPARE(::lstat(native.constData(), &entry), 0);
    QVERIFY2(kind == QStringLiteral("folder") ? S_ISDIR(entry.st_mode) : S_ISREG(entry.st_mode),
             "the lock file is not the program's own");
    if (kind == QStringLiteral("link to fifo")) {
        QCOMPARE(::lstat(QFile::encodeName(elsewhere).constData(), &entry), 0);
        QVERIFY2(S_ISFIFO(entry.st_mode), "what the link pointed to is gone");
    }

    // A second start finds the first one and brings it forward.
    const SecondStart second = startSecond(desktop, QStringLiteral("exec \"$0\""));
    QVERIFY2(second.ended, qPrintable(second.output));
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(desktop.windows(kLoginTitle), QStringList{login});
    QVERIFY(desktop.programRunning());
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(!desktop.waitForWindow(kMainTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
}

void tst_EndToEndLockOut::liveHolderThatDoesNotAnswerIsANote() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop));
    const QString folder = dataFolder(desktop);
    // A live process holds the lock and answers nobody (a program busy elsewhere, or on
    // another machine sharing the folder).
    QLockFile holder(folder + u'/' + kLockName);
    QVERIFY(lockAsAProgramDoes(holder));
    const QByteArray vault = readAll(folder + QStringLiteral("/CorvaneDB"));

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString message = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!message.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("already_running")));
    // The note picture (blue), not the failure cross (red).
    const QImage box = desktop.screenshot().copy(desktop.geometry(message));
    int red = 0;
    int blue = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 0; x < box.width(); ++x) {
            const QColor c = box.pixelColor(x, y);
            red += c.red() > 170 && c.green() < 100 && c.blue() < 100;
            blue += c.blue() > 150 && c.red() < 120 && c.blue() > c.green() + 20;
        }
    }
    QVERIFY2(red == 0 && blue > 20, qPrintable(QStringLiteral("red %1, blue %2").arg(red).arg(blue)));
    QVERIFY(desktop.activate(message) && desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForExit(kWait), "the program runs on beside the holder");
    QCOMPARE(desktop.exitCode(), 0);
    QVERIFY(desktop.windows(kLoginTitle).isEmpty());
    QCOMPARE(readAll(folder + QStringLiteral("/CorvaneDB")), vault);
    QVERIFY(holder.isLocked());
}

void tst_EndToEndLockOut::folderWithoutALockFileLetsNoSecondCopyIn_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("full: a file-size limit below a lock file") << false;
    QTest::newRow("read-only, with a lock file nobody holds") << true;
}

void tst_EndToEndLockOut::folderWithoutALockFileLetsNoSecondCopyIn() {
    QFETCH(bool, readOnly);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString folder = dataFolder(desktop);
    QVERIFY(QDir().mkpath(folder));
    ReadOnlyFolder sealed(folder);
    const auto cleanUp = qScopeGuard([&] {
        desktop.stop();
        sealed.undo();
    });
    if (readOnly && !sealed.prepare())
        QSKIP("root may not mount a file system here, and permissions don't stop root");
    QVERIFY(makeVault(desktop));
    const QString lockFile = folder + u'/' + kLockName;
    if (readOnly) {
        QVERIFY(writeFile(lockFile, QByteArray()));
        QVERIFY(sealed.seal());
    }
    const QByteArray vault = readAll(folder + QStringLiteral("/CorvaneDB"));
    // No trap of the test's own: the program itself must survive a write past the limit.
    const QString start =
        readOnly ? QStringLiteral("exec \"$0\"") : QStringLiteral("exec prlimit --fsize=%1 \"$0\"").arg(kFileSizeLimit);

    QVERIFY2(launchWith(desktop, start), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(QStringLiteral("no login window; running: %1, exit %2; output: %3")
                                              .arg(desktop.programRunning())
                                              .arg(desktop.exitCode())
                                              .arg(desktop.programOutput())));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    QCOMPARE(readAll(lockFile), readOnly ? QByteArray() : QByteArray("<unreadable>"));

    // The second start finds the first one and brings it forward.
    QVERIFY(desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main}));
    QVERIFY2(desktop.waitForWindowGone(kMainTitle, kWait), qPrintable(desktop.lastError()));
    const SecondStart second = startSecond(desktop, start);
    QVERIFY2(second.ended && !second.ownLoginWindow,
             qPrintable(QStringLiteral("the second start %1%2; its output:\n%3")
                            .arg(second.ended ? QStringLiteral("ended") : QStringLiteral("still runs"),
                                 second.ownLoginWindow ? QStringLiteral(" with its own login window") : QString(),
                                 second.output)));
    QCOMPARE(second.exitCode, 0);
    QVERIFY(desktop.programRunning());
    QVERIFY2(DesktopSession::waitUntil(
                 [&] { return desktop.windows(kMainTitle).contains(main) && activeWindow(desktop) == main; }, kWait),
             "the first program's window did not come forward");
    // The window manager animates the restore from the task bar; a click during it is lost.
    QTest::qWait(1000);

    // A save fails there with its notice; the program, its records and the file stay.
    QString failure;
    const QString notice = deleteFirstAndSave(desktop, main, &failure);
    QVERIFY2(!notice.isEmpty(), qPrintable(QStringLiteral("%1; running: %2, exit %3, %4")
                                               .arg(failure)
                                               .arg(desktop.programRunning())
                                               .arg(desktop.exitCode())
                                               .arg(desktop.exitStatus())));
    desktop.saveScreenshot(shot(readOnly ? QStringLiteral("read_only_save") : QStringLiteral("full_save")));
    QVERIFY(desktop.activate(notice) && desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(desktop.programRunning());
    QCOMPARE(readAll(folder + QStringLiteral("/CorvaneDB")), vault);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndLockOut)
#include "tst_EndToEndLockOut.moc"
