#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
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

// The kernel gives the files under /proc/<pid> of a process that can't be dumped to root,
// whoever runs it, and those of any other process to the process's own user and group.
// Run by root, the program gets another group, so that the two can be told apart there too.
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

// The effective user and group the process runs as, "uid:gid", from its status file.
QString effectiveOwner(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("<unreadable>");
    const QString text = QString::fromLatin1(status.readAll());
    const auto effective = [&text](const QString& line) {
        return text.section(line, 1).section(QLatin1Char('\n'), 0, 0).simplified().section(QLatin1Char(' '), 1, 1);
    };
    return effective(QStringLiteral("Uid:")) + QLatin1Char(':') + effective(QStringLiteral("Gid:"));
}

} // namespace

void tst_CoreDumps::programRunsWithoutCoreDumps() {
    const bool root = ::geteuid() == 0;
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
    program.setChildProcessModifier([root] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The user allows core files of any size, or as large as the hard limit lets a
        // user who may not raise it.
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        if (::setrlimit(RLIMIT_CORE, &unlimited) != 0) {
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = core.rlim_max;
            ::setrlimit(RLIMIT_CORE, &core);
        }
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kProgramGroup) != 0))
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
    const QString owner = effectiveOwner(pid);
    QVERIFY2(owner != QStringLiteral("0:0"), qPrintable("the program runs as " + owner));
    const QString statusPath = QStringLiteral("/proc/%1/status").arg(pid);
    struct stat status {};
    QCOMPARE(::stat(qPrintable(statusPath), &status), 0);
    QVERIFY2(status.st_uid == 0 && status.st_gid == 0,
             qPrintable(QStringLiteral("%1 belongs to %2:%3 and the program runs as %4: it can be dumped")
                            .arg(statusPath)
                            .arg(status.st_uid)
                            .arg(status.st_gid)
                            .arg(owner)));
    if (!root) {
        // What that means to another process of the same user: it can't read the
        // program's memory, nor even its environment.
        const QByteArray environment = QStringLiteral("/proc/%1/environ").arg(pid).toLocal8Bit();
        const int fd = ::open(environment.constData(), O_RDONLY);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        QVERIFY2(fd < 0 && error == EACCES, "another process of the user reads the program's environment");
    }
}

CORVANE_GUI_TEST_MAIN(tst_CoreDumps)
#include "tst_CoreDumps.moc"
