#include "TestMain.h"

#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"
#include "support/WorkerFailures.h"
#include "ui/GlobaleTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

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
    void tooFewThreadsEndTheStartWithANotice_data();
    void tooFewThreadsEndTheStartWithANotice();
    void idleWindowAnswersOnceNoThreadCanStart();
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

// Makes a vault in desktop's home and a copy of the program that nobody may run, and gives
// the home to nobody; the copy's path, or empty.
QString prepareForNobody(DesktopSession& desktop) {
    if (!makeVaultWith(desktop, kPassword, records(5000), {{QStringLiteral("CheckForUpdates"), false}}))
        return {};
    // A copy nobody can run wherever the build lies (a folder closed to other users).
    const QString program =
        desktop.home() + QStringLiteral("/bin/") + QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName();
    if (!QDir().mkpath(desktop.home() + QStringLiteral("/bin")) ||
        !QFile::copy(QStringLiteral(CORVANE_PROGRAM), program) || !giveTo(desktop.home(), kNobody))
        return {};
    return program;
}

// Starts program as nobody; with threads, under a limit of that many threads more than
// nobody already runs elsewhere, which count against the same limit.
bool launchAsNobody(DesktopSession& desktop, const QString& program, std::optional<int> threads) {
    const QString nobody = QString::number(kNobody);
    QStringList args{QStringLiteral("--reuid=") + nobody, QStringLiteral("--regid=") + nobody,
                     QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--")};
    if (threads)
        args << QStringLiteral("prlimit") << QStringLiteral("--nproc=%1").arg(threadsOfUser(kNobody) + *threads)
             << QStringLiteral("--");
    return desktop.launch(QStringLiteral("setpriv"), args << program);
}

// Closes the main window with its close box: with nothing to save, that ends the program,
// which only a window that answers does.
void closeAndExpectTheEnd(DesktopSession& desktop, const QString& main, const QString& what) {
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), qPrintable(what + QStringLiteral(":\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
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
    const QString program = prepareForNobody(desktop);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAsNobody(desktop, program, threads), qPrintable(desktop.lastError()));

    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    // A window that is mapped may still hang in its first paint.
    closeAndExpectTheEnd(desktop, main, QStringLiteral("the program hangs after the login"));
}

void tst_EndToEndThreadLimit::tooFewThreadsEndTheStartWithANotice_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notice");
    const QString english = QStringLiteral("your account's process limit has been reached");
    // The window's thread, Qt's reader of the display and its thread for the session bus:
    // a notice can be shown, but painting would wait for a thread that never starts.
    QTest::newRow("3 threads, French") << 3 << QStringLiteral("fr") << Globale::Cons_TooFewThreads() << true;
    QTest::newRow("3 threads, English") << 3 << QStringLiteral("en") << english << true;
    // Not even the session bus's thread: no window at all, only a line on the terminal.
    QTest::newRow("2 threads") << 2 << QStringLiteral("en") << english << false;
}

void tst_EndToEndThreadLimit::tooFewThreadsEndTheStartWithANotice() {
    QFETCH(int, threads);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, notice);
    if (::geteuid() != 0)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the test runs the program as "
              "nobody, which takes root");

    DesktopSession desktop;
    desktop.setEnvironmentValue(QStringLiteral("LANGUAGE"), language);
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareForNobody(desktop);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAsNobody(desktop, program, threads), qPrintable(desktop.lastError()));

    if (notice) {
        // The notice has the program's name for its title, as every plain message has.
        const QString box = desktop.waitForWindow(kMainTitle, kWait);
        QVERIFY2(!box.isEmpty(),
                 qPrintable(QStringLiteral("no notice; windows: ") + desktop.windows(QStringLiteral(".")).join(u' ') +
                            u'\n' + desktop.programOutput()));
        QVERIFY(desktop.windows(kLoginTitle).isEmpty());
        QVERIFY(desktop.activate(box));
        QVERIFY(desktop.key(QStringLiteral("Return")));
    }
    QVERIFY2(desktop.waitForExit(kWait), qPrintable(QStringLiteral("the start hangs:\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitCode(), 1);
    // What the notice says stays in the session's log, in the user's language.
    QVERIFY2(desktop.programOutput().contains(text), qPrintable(desktop.programOutput()));

    // The start took nothing of the folder: the next one, with room, is the user's, where a
    // program left hanging would have it told "already running".
    QVERIFY2(launchAsNobody(desktop, program, std::nullopt), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kWait).isEmpty(), qPrintable(desktop.programOutput()));
    QVERIFY(desktop.killProgram());
}

// Qt's pool lets idle threads go after 30 s; a limit reached later (tightened, or the
// user's other programs holding the last threads for a moment) must not freeze the
// window at its next large paint.
void tst_EndToEndThreadLimit::idleWindowAnswersOnceNoThreadCanStart() {
    if (::geteuid() != 0)
        QSKIP("the limit counts every thread of the user: the test runs the program as nobody, which takes root");

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareForNobody(desktop);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAsNobody(desktop, program, std::nullopt), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));

    QTest::qWait(35000);
    // Set by nobody itself: lowering a limit of one's own process takes no privilege, and
    // root may lack the one that changing another user's takes.
    const QString nobody = QString::number(kNobody);
    const auto limited = desktop.runTool(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=") + nobody, QStringLiteral("--regid=") + nobody, QStringLiteral("--clear-groups"),
         QStringLiteral("--"), QStringLiteral("prlimit"), QStringLiteral("--pid"), QString::number(desktop.programId()),
         QStringLiteral("--nproc=%1:%1").arg(threadsOfUser(kNobody))});
    QVERIFY2(limited, qPrintable(desktop.lastError()));

    QVERIFY2(searchFor(desktop, main, QStringLiteral("Compte 4242")), qPrintable(desktop.lastError()));
    for (const QSize& size : {QSize(1100, 800), QSize(700, 520)}) {
        QVERIFY(desktop.runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowsize"), main, QString::number(size.width()), QString::number(size.height())}));
        QTest::qWait(500);
    }
    closeAndExpectTheEnd(desktop, main, QStringLiteral("the window froze once no thread could start"));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndThreadLimit)
#include "tst_EndToEndThreadLimit.moc"
