#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The real program turns core dumps off as it starts, whatever core limit the user gave
// it: a crash then writes no core file holding the key text and the decoded records, and
// no other process of the user can attach to it and read its memory.
class tst_CoreDumps : public QObject {
    Q_OBJECT
private slots:
    void programRunsWithoutCoreDumps();
};

namespace {

// A group other than root's for the program. The kernel gives the files under /proc/<pid>
// of a process that can't be dumped to root, and those of any other process to the
// process's own user and group; the group is what tells the two apart here.
constexpr gid_t kProgramGroup = 65534;

// The soft and hard limits on the "Max core file size" line of /proc/<pid>/limits.
QString coreLimits(qint64 pid) {
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("<unreadable>");
    const QString label = QStringLiteral("Max core file size");
    for (const QString& line : QString::fromLatin1(limits.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(label))
            return line.mid(label.size()).simplified().section(QLatin1Char(' '), 0, 1);
    }
    return QStringLiteral("<no line>");
}

} // namespace

void tst_CoreDumps::programRunsWithoutCoreDumps() {
    if (::geteuid() != 0)
        QSKIP("starting the program under another group needs root");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The user allows core files of any size.
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kProgramGroup) != 0)
            ::_exit(99);
    });
    program.start(QStringLiteral(CORVANE_PROGRAM));
    QVERIFY2(program.waitForStarted(60000), qPrintable(program.errorString()));
    const auto end = qScopeGuard([&] {
        program.kill();
        program.waitForFinished();
    });
    const qint64 pid = program.processId();

    // The start-up makes the data folder, well after main() began; the program then waits
    // in its first-run window.
    const QString folder = home.path() + QStringLiteral("/data/QuilorSoftware/Corvane");
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo(folder).isDir() || program.state() == QProcess::NotRunning, "no data folder",
                              60000);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());

    QCOMPARE(coreLimits(pid), QStringLiteral("0 0"));
    QFile statusFile(QStringLiteral("/proc/%1/status").arg(pid));
    QVERIFY(statusFile.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString groups =
        QString::fromLatin1(statusFile.readAll()).section(QStringLiteral("Gid:"), 1).section(QLatin1Char('\n'), 0, 0);
    QCOMPARE(groups.simplified().section(QLatin1Char(' '), 1, 1), QString::number(kProgramGroup));
    struct stat status {};
    QCOMPARE(::stat(qPrintable(QStringLiteral("/proc/%1/status").arg(pid)), &status), 0);
    QVERIFY2(status.st_gid == 0,
             qPrintable(QStringLiteral("/proc/%1/status belongs to group %2: the program can be dumped")
                            .arg(pid)
                            .arg(status.st_gid)));
}

CORVANE_GUI_TEST_MAIN(tst_CoreDumps)
#include "tst_CoreDumps.moc"
