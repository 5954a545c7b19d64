#include "TestMain.h"

#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

// The real program under a limit on the user's threads (a process limit set by the
// administrator or a container): the record checks, the window's thread and Qt's own
// painting share the few threads there are, and the login still reaches a main window
// that answers. The limit counts every thread of the user and binds no one with root's
// rights, so the program runs as the user nobody, on a desktop of the test's own.
class tst_EndToEndThreadLimit : public QObject {
    Q_OBJECT
private slots:
    void loginReachesTheMainWindow_data();
    void loginReachesTheMainWindow();
};

namespace {

using namespace EndToEndKit;

constexpr uid_t kNobody = 65534;
const QString kPassword = QStringLiteral("Cloture 83");

// Enough records for several batches of checks, so that they ask for every core.
QByteArrayList records(int count) {
    QByteArrayList out;
    for (int i = 0; i < count; ++i)
        out << RecordFixtures::element("TP1", QStringLiteral("Compte %1").arg(i), "moi",
                                       QStringLiteral("pw %1").arg(i));
    return out;
}

// Gives path and everything under it to uid, so that the program run as that user has
// its HOME, data folder and runtime folder to itself.
bool giveTo(const QString& path, uid_t uid) {
    if (::lchown(QFile::encodeName(path).constData(), uid, uid) != 0)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, uid) != 0)
            return false;
    }
    return true;
}

// How many threads run as uid now, all processes together: what its limit already counts.
int threadsOf(uid_t uid) {
    int count = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        bool ours = false;
        int threads = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Uid:"))
                ours = line.mid(4).simplified().split(' ').value(0).toUInt() == uid;
            else if (line.startsWith("Threads:"))
                threads = line.mid(8).trimmed().toInt();
        }
        if (ours)
            count += threads;
    }
    return count;
}

} // namespace

void tst_EndToEndThreadLimit::loginReachesTheMainWindow_data() {
    QTest::addColumn<int>("threads");
    // Four is the fewest the program runs with: the window's thread, Qt's reader of the
    // display, its thread for the session bus, and one for Qt's painting.
    for (const int threads : {4, 6, 10})
        QTest::addRow("%d threads", threads) << threads;
}

void tst_EndToEndThreadLimit::loginReachesTheMainWindow() {
    QFETCH(int, threads);
    if (::geteuid() != 0)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the test runs the program as "
              "nobody, which takes root");

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVaultWith(desktop, kPassword, records(5000), {{QStringLiteral("CheckForUpdates"), false}}));
    // A copy nobody can run wherever the build lies (a folder closed to other users).
    const QString program =
        desktop.home() + QStringLiteral("/bin/") + QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName();
    QVERIFY(QDir().mkpath(desktop.home() + QStringLiteral("/bin")));
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_PROGRAM), program));
    QVERIFY(giveTo(desktop.home(), kNobody));

    // The threads nobody already runs elsewhere count against the same limit.
    const int limit = threadsOf(kNobody) + threads;
    const QString nobody = QString::number(kNobody);
    QVERIFY2(desktop.launch(QStringLiteral("setpriv"),
                            {QStringLiteral("--reuid=") + nobody, QStringLiteral("--regid=") + nobody,
                             QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--"),
                             QStringLiteral("prlimit"), QStringLiteral("--nproc=%1").arg(limit), QStringLiteral("--"),
                             program}),
             qPrintable(desktop.lastError()));

    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    // A window that is mapped may still hang in its first paint: it must answer its close
    // box, which, with nothing to save, ends the program.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait),
             qPrintable(QStringLiteral("the program hangs after the login:\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndThreadLimit)
#include "tst_EndToEndThreadLimit.moc"
