#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/HolderProcess.h"
#include "support/RecordFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The real program beside other users of the same machine. Nothing another user can
// write (the shared temporary folder above all) or open (a lock file, in a data folder
// others may enter) decides whether it starts, and nothing it makes, whatever the umask,
// lets another user write into it or move its data folder away.
class tst_EndToEndOtherUser : public QObject {
    Q_OBJECT
private slots:
    void anotherUserAtTheSharedAddressDoesNotKeepTheProgramOut_data();
    void anotherUserAtTheSharedAddressDoesNotKeepTheProgramOut();
    void anotherUserWatchingTheDataFolderDoesNotKeepTheProgramOut();
    void nothingTheProgramMakesIsWritableByOthers_data();
    void nothingTheProgramMakesIsWritableByOthers();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Tilleul 4");

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_other_user_%1.png").arg(name);
}

// A vault of one record, and settings that check for no update.
bool makeOneRecordVault(const DesktopSession& desktop) {
    return makeVaultWith(desktop, kPassword, {RecordFixtures::element("TP1", "Alpha", "ann", "pw1")},
                         {{QStringLiteral("CheckForUpdates"), false}});
}

// Starts the program and waits for its login window; empty once it is there, else what
// went wrong, with a screenshot named shotName.
QString startToLogin(DesktopSession& desktop, const QString& shotName) {
    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)))
        return desktop.lastError();
    if (!desktop.waitForWindow(kLoginTitle, kStartWait).isEmpty())
        return {};
    desktop.saveScreenshot(shot(shotName));
    return QStringLiteral("no login window; running: %1, exit %2; output: %3")
        .arg(desktop.programRunning())
        .arg(desktop.exitCode())
        .arg(desktop.programOutput());
}

// A folder that stands for the machine's temporary folder: anyone may make entries in
// it, only their owner may remove them.
bool makeSharedTemporaryFolder(const QTemporaryDir& dir) {
    return dir.isValid() && ::chmod(QFile::encodeName(dir.path()).constData(), 01777) == 0;
}

QString userName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

struct Entry {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
};

Entry entryAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_mode, st.st_uid};
}

// A field of the process's status ("Name", "Umask"), which the kernel shows every user
// even of a process that can't be attached to.
QByteArray statusOf(const QByteArray& pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(QString::fromLatin1(pid)));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

} // namespace

void tst_EndToEndOtherUser::anotherUserAtTheSharedAddressDoesNotKeepTheProgramOut_data() {
    QTest::addColumn<QString>("programsPlace");
    QTest::newRow("the shared address") << QString();
    QTest::newRow("also a folder in the program's place") << QStringLiteral("folder");
}

void tst_EndToEndOtherUser::anotherUserAtTheSharedAddressDoesNotKeepTheProgramOut() {
    QFETCH(QString, programsPlace);
    const std::optional<OtherUser> other = nobodyUser();
    if (!other)
        QSKIP("only root may run a process as another user");
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeOneRecordVault(desktop));
    QTemporaryDir shared;
    QVERIFY(makeSharedTemporaryFolder(shared));
    // No runtime folder named: the program has to find a place of its own.
    desktop.setEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"), QString());
    desktop.setEnvironmentValue(QStringLiteral("TMPDIR"), shared.path());

    // The other user, first on the machine, takes the runtime folder a program of this
    // user would be offered in the temporary folder, and holds the guard and answers
    // "brought forward" at the address a program on this data folder would compute
    // there, and, for the later rows, the name of the program's own folder too.
    const QString address = shared.filePath(instanceAddressName(dataFolder(desktop)));
    const QString programsFolder = shared.filePath(QStringLiteral("corvane-%1").arg(::geteuid()));
    HolderProcess::Plan plan;
    plan.folders = {shared.filePath(QStringLiteral("runtime-") + userName())};
    if (programsPlace == QStringLiteral("folder"))
        plan.folders << programsFolder;
    plan.flockFile = address + QStringLiteral(".lock");
    plan.answerAt = address;
    plan.as = other;
    HolderProcess theirs;
    QVERIFY2(theirs.start(plan), qPrintable(theirs.error()));
    const QString keptOut = startToLogin(desktop, QStringLiteral("kept_out"));
    QVERIFY2(keptOut.isEmpty(), qPrintable(keptOut));

    // The program listens in a folder of this user's alone.
    const QStringList sockets = ownSocketsUnder({shared.path(), desktop.home()});
    QVERIFY(!sockets.isEmpty());
    for (const QString& socket : sockets) {
        const Entry folder = entryAt(QFileInfo(socket).path());
        QVERIFY2(S_ISDIR(folder.mode) && folder.owner == ::geteuid() && !(folder.mode & (S_IWGRP | S_IWOTH)),
                 qPrintable(QStringLiteral("%1 is in a folder others control").arg(socket)));
    }

    // Every start of this user arrives at the same place: a second one brings the first
    // forward and ends.
    QProcess second;
    second.setProcessEnvironment(desktop.environment());
    second.setWorkingDirectory(desktop.home());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    second.start(QStringLiteral(CORVANE_PROGRAM));
    QVERIFY(second.waitForStarted(kWait));
    const bool ended = second.waitForFinished(kWait);
    const int logins = desktop.windows(kLoginTitle).size();
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY2(ended && logins == 1, qPrintable(QString::fromLocal8Bit(second.readAll())));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(desktop.programRunning());
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(!desktop.waitForWindow(kMainTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
}

void tst_EndToEndOtherUser::anotherUserWatchingTheDataFolderDoesNotKeepTheProgramOut() {
    const std::optional<OtherUser> other = nobodyUser();
    if (!other)
        QSKIP("only root may run a process as another user");
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeOneRecordVault(desktop));
    // A data folder others may enter, as one copied in is, below folders they may pass.
    const QString folder = dataFolder(desktop);
    for (const QString& above : {desktop.home(), desktop.dataHome(), QFileInfo(folder).path()})
        QCOMPARE(::chmod(QFile::encodeName(above).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

    // The other user opens the lock file the moment it is made, and keeps it open.
    HolderProcess::Plan plan;
    plan.openWhenMade = folder + QStringLiteral("/Corvane.lock");
    plan.as = other;
    HolderProcess watcher;
    QVERIFY2(watcher.start(plan), qPrintable(watcher.error()));
    const QString notStarted = startToLogin(desktop, QStringLiteral("first_start_beside_a_watcher"));
    QVERIFY2(notStarted.isEmpty(), qPrintable(notStarted));
    // Ended as a crash ends it, the program leaves its lock file; the other user then
    // locks whatever they kept open.
    QVERIFY(desktop.killProgram());
    const bool lockedByThem = watcher.lockKept();

    const QString keptOut = startToLogin(desktop, QStringLiteral("kept_out_by_a_watcher"));
    QVERIFY2(keptOut.isEmpty(), qPrintable(keptOut));
    // The lock file was never theirs to open.
    QVERIFY2(!lockedByThem, "the other user opened the lock file and locked it");
    QCOMPARE(watcher.error(), QStringLiteral("the file was never open"));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
}

void tst_EndToEndOtherUser::nothingTheProgramMakesIsWritableByOthers_data() {
    // Names in the temporary folder that something else has taken first, and the folder
    // the program's address then lies in.
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("addressFolder");
    const QString runtime = QStringLiteral("runtime-") + userName();
    const QString own = QStringLiteral("corvane-%1").arg(::geteuid());
    QTest::newRow("the session's runtime folder") << QStringList() << QStringLiteral("<session>");
    QTest::newRow("no runtime folder: one in the temporary folder") << QStringList() << runtime;
    QTest::newRow("that name taken: the program's own there") << QStringList{runtime} << own;
    QTest::newRow("both names taken: one in the cache folder")
        << QStringList{runtime, own} << QStringLiteral("<cache>");
}

void tst_EndToEndOtherUser::nothingTheProgramMakesIsWritableByOthers() {
    QFETCH(QStringList, taken);
    QFETCH(QString, addressFolder);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // A first start in a fresh home: the program makes ~/.local/share and all below it.
    desktop.setEnvironmentValue(QStringLiteral("XDG_DATA_HOME"), QString());
    QTemporaryDir shared;
    QVERIFY(makeSharedTemporaryFolder(shared));
    desktop.setEnvironmentValue(QStringLiteral("TMPDIR"), shared.path());
    if (addressFolder == QStringLiteral("<session>")) {
        addressFolder = desktop.home() + QStringLiteral("/runtime");
    } else {
        desktop.setEnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR"), QString());
        addressFolder = addressFolder == QStringLiteral("<cache>")
                            ? desktop.home() + QStringLiteral("/cache/QuilorSoftware/Corvane")
                            : shared.filePath(addressFolder);
    }
    for (const QString& name : std::as_const(taken)) {
        QFile file(shared.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QVERIFY2(desktop.launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("umask 0; exec \"$0\""),
                                                        QStringLiteral(CORVANE_PROGRAM)}),
             qPrintable(desktop.lastError()));
    // The first-run window bears the program's name.
    QVERIFY2(!desktop.waitForWindow(kMainTitle, kWait).isEmpty(),
             qPrintable(desktop.lastError() + desktop.programOutput()));

    const QString lockFile = desktop.home() + QStringLiteral("/.local/share/QuilorSoftware/Corvane/Corvane.lock");
    QFile lock(lockFile);
    QVERIFY2(lock.open(QIODevice::ReadOnly), "the program holds no lock file");
    const QByteArray pid = lock.readLine().trimmed();
    const QStringList sockets = ownSocketsUnder({addressFolder});
    QCOMPARE(sockets.size(), 1);
    QVERIFY(entryAt(sockets.first() + QStringLiteral(".lock")).exists);

    // Everything under the home and the temporary folder but what the test made itself.
    QStringList writable;
    for (const QString& root : {desktop.home(), shared.path()}) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const Entry entry = entryAt(path);
            if (!S_ISLNK(entry.mode) && (entry.mode & (S_IWGRP | S_IWOTH)))
                writable << QStringLiteral("%1 %2").arg(entry.mode & 07777, 4, 8, QLatin1Char('0')).arg(path);
        }
    }
    QVERIFY2(writable.isEmpty(), qPrintable(writable.join(u'\n')));

    // The umask stays the user's for whatever the program starts (a browser).
    QCOMPARE(statusOf(pid, "Name"), QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName().toLatin1().left(15));
    QCOMPARE(statusOf(pid, "Umask"), QByteArray("0000"));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndOtherUser)
#include "tst_EndToEndOtherUser.moc"
