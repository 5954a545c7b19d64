#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/AccessibilityBus.h"
#include "support/EndToEndKit.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>

// The real program on a private desktop, with exactly one thread start refused: the Nth,
// for every N, counted from the process's start or from a moment the test chooses (before
// a command, before the quit). The system may refuse a thread at any moment (another
// program of the user takes the last one), so no N may leave a dead window, a crash, a
// start with no window or a program that never ends. Every run must end in one of the
// sound ways: the line on the terminal and exit 1; the notice, which Return ends with 1;
// or a window that answers through the login and the command, and a quit that ends with 0
// within seconds; after which the next start opens. N goes up until a run in which the
// Nth start never came. The threads are refused by a small library the test loads into
// the program.
class tst_EndToEndNthRefusedThread : public QObject {
    Q_OBJECT
private slots:
    void everyRunEndsSoundly_data();
    void everyRunEndsSoundly();
    // Every thread refused from the process's start, where no limit says why.
    void everyThreadRefusedFromTheStart();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Noisetier");
const QString kSettingsTitle = QStringLiteral("^Pr\u00e9f\u00e9rences$");
// A window or an end that is coming comes within this; a run that waits longer has hung.
constexpr int kRunWait = 30000;
// No run of a moment refuses more starts than this: the sweep would not end otherwise.
constexpr int kMostStarts = 80;

// Where the counting starts: at the process's start, or when the test makes the file just
// before the step it names.
enum class Moment { Start, Login, Command, Quit };

struct Run {
    DesktopSession& desktop;
    QString main;
    QString home; // the session's home, where the command's files go
    QString backupToRestore;
};

// A command of a row, run from the main window: empty when it answered as it should,
// else what went wrong.
using Command = std::function<QString(Run&)>;

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The highest start the refuser counted, from its log.
int countedStarts(const QString& log) {
    const QStringList lines = fileText(log).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? 0 : lines.last().section(u' ', 1).toInt();
}

// A notice of the program (a window of its name other than main) if one comes within
// waitMs, closed with Return; empty when none came or it closed, else what went wrong.
QString closeNoticeIfAny(Run& r, int waitMs) {
    QString notice;
    DesktopSession::waitUntil(
        [&] {
            for (const QString& id : r.desktop.windows(kMainTitle))
                if (id != r.main)
                    notice = id;
            return !notice.isEmpty();
        },
        waitMs);
    if (notice.isEmpty())
        return {};
    if (!r.desktop.activate(notice) || !r.desktop.key(QStringLiteral("Return")) ||
        !DesktopSession::waitUntil([&] { return !r.desktop.windows(kMainTitle).contains(notice); }, kRunWait))
        return QStringLiteral("a notice that Return did not close");
    return {};
}

// Waits for a file dialog titled title, or for the notice that its list of files can't be
// shown first (its thread refused), which Return closes.
QString fileDialogAfterAnyNotice(Run& r, const QString& title) {
    QString notice;
    const bool came = DesktopSession::waitUntil(
        [&] {
            if (!r.desktop.windows(title).isEmpty())
                return true;
            for (const QString& id : r.desktop.windows(kMainTitle))
                if (id != r.main)
                    notice = id;
            return !notice.isEmpty();
        },
        kRunWait);
    if (!came)
        return QStringLiteral("neither the file dialog nor a notice came");
    if (!notice.isEmpty()) {
        if (const QString failed = closeNoticeIfAny(r, 0); !failed.isEmpty())
            return failed;
        if (r.desktop.waitForWindow(title, kRunWait).isEmpty())
            return QStringLiteral("no file dialog after the notice");
    }
    return {};
}

QString updateButton(Run& r) {
    if (!r.desktop.activate(r.main) || !r.desktop.key(QStringLiteral("ctrl+comma")))
        return QStringLiteral("no keys");
    const QString settings = r.desktop.waitForWindow(kSettingsTitle, kRunWait);
    if (settings.isEmpty() || !r.desktop.activate(settings))
        return QStringLiteral("no settings window");
    QTest::qWait(300);
    if (!r.desktop.click(settings, 474, 30))
        return QStringLiteral("no click");
    // No feed can be reached from the test's desktop: the check ends on its notice, at
    // once where a thread was refused.
    if (r.desktop.windows(kMainTitle).size() < 2 &&
        !DesktopSession::waitUntil([&] { return r.desktop.windows(kMainTitle).size() >= 2; }, 90000))
        return QStringLiteral("no notice after the update check");
    if (const QString failed = closeNoticeIfAny(r, 0); !failed.isEmpty())
        return failed;
    if (!r.desktop.activate(settings) || !r.desktop.key(QStringLiteral("Escape")) ||
        !r.desktop.waitForWindowGone(kSettingsTitle, kRunWait))
        return QStringLiteral("the settings window stayed");
    return {};
}

// The weekly check starts about two seconds after the login and gives up without a word.
QString weeklyCheck(Run& r) {
    QTest::qWait(4000);
    if (!r.desktop.programRunning())
        return QStringLiteral("the program ended");
    if (r.desktop.windows(kMainTitle) != QStringList{r.main})
        return QStringLiteral("a notice after the weekly update check");
    return {};
}

QString backup(Run& r) {
    const QString path = r.home + QStringLiteral("/sauvegarde.corvanedata");
    QFile::remove(path);
    if (!openFileItem(r.desktop, r.main, kBackupItem))
        return QStringLiteral("no File menu");
    if (const QString failed = fileDialogAfterAnyNotice(r, kBackupTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(r.desktop, kBackupTitle, path))
        return QStringLiteral("the file dialog took no name");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kRunWait))
        return QStringLiteral("no backup written");
    return {};
}

QString restore(Run& r) {
    if (!openFileItem(r.desktop, r.main, kRestoreItem))
        return QStringLiteral("no File menu");
    if (const QString failed = fileDialogAfterAnyNotice(r, kRestoreTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(r.desktop, kRestoreTitle, r.backupToRestore))
        return QStringLiteral("the file dialog took no name");
    return mergeChosenBackup(r.desktop, kRunWait);
}

QString printToPdf(Run& r) {
    QDirIterator old(r.home, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (old.hasNext())
        QFile::remove(old.next());
    if (!r.desktop.activate(r.main) || !r.desktop.key(QStringLiteral("ctrl+p")))
        return QStringLiteral("no keys");
    if (r.desktop.windows(kMainTitle).size() < 2 &&
        !DesktopSession::waitUntil([&] { return r.desktop.windows(kMainTitle).size() >= 2; }, kRunWait))
        return QStringLiteral("no warning before the print");
    if (const QString failed = closeNoticeIfAny(r, 0); !failed.isEmpty())
        return failed;
    const QString dialog = r.desktop.waitForWindow(kPrintTitle, kRunWait);
    if (dialog.isEmpty() || !r.desktop.activate(dialog))
        return QStringLiteral("no print dialog");
    QTest::qWait(500);
    if (!r.desktop.key(QStringLiteral("Return")))
        return QStringLiteral("the print dialog took no key");
    return waitForPdfUnder(r.home, kRunWait) ? QString() : QStringLiteral("no PDF printed");
}

QString nothing(Run&) {
    return {};
}

// One run with the Nth start refused; empty when it ended soundly, else what went wrong.
// reached tells whether the refuser counted N starts.
QString runOnce(Run& r, int n, Moment moment, const Command& command, bool* reached) {
    DesktopSession& desktop = r.desktop;
    const QString from = r.home + QStringLiteral("/count-from-here");
    const QString counted = r.home + QStringLiteral("/counted-threads.log");
    const QString refused = r.home + QStringLiteral("/refused-threads.log");
    for (const QString& f : {from, counted, refused})
        QFile::remove(f);
    desktop.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString::number(n));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_COUNT_THREADS_FROM"),
                                moment == Moment::Start ? QString() : from);
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_COUNTED_THREADS_LOG"), counted);
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSED_THREADS_LOG"), refused);

    const auto finish = [&](const QString& failed) {
        *reached = countedStarts(counted) >= n;
        // Which thread this N was, by the first of Qt's or the program's callers that asked.
        const QString refusal = fileText(refused).section(u'\n', 0, 0);
        qInfo("N = %d: %s", n,
              refusal.isEmpty() ? "never asked for"
                                : qPrintable(refusal.section(u' ', 1, 3, QString::SectionSkipEmpty)));
        if (failed.isEmpty())
            return failed;
        desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_nth_thread_%1_%2.png")
                                   .arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_'))
                                   .arg(n));
        const QString state = desktop.programRunning() ? QStringLiteral("still running") : QStringLiteral("gone");
        desktop.killProgram(kRunWait);
        return QStringLiteral("N = %1: %2\nprogram %3\nrefused:\n%4\noutput:\n%5")
            .arg(n)
            .arg(failed, state, fileText(refused), desktop.programOutput());
    };

    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)))
        return finish(QStringLiteral("no launch: ") + desktop.lastError());
    // The start: its line and exit 1, its notice, or the login window.
    QString login;
    QString notice;
    DesktopSession::waitUntil(
        [&] {
            login = desktop.windows(kLoginTitle).value(0);
            notice = desktop.windows(kMainTitle).value(0);
            return !login.isEmpty() || !notice.isEmpty() || !desktop.programRunning();
        },
        kRunWait);
    if (login.isEmpty() && notice.isEmpty()) {
        if (desktop.programRunning())
            return finish(QStringLiteral("no window and no end"));
        if (desktop.exitStatus() != QProcess::NormalExit || desktop.exitCode() != 1 ||
            !desktop.programOutput().contains(QStringLiteral("QV Corvane")))
            return finish(QStringLiteral("the start ended without its line and exit 1 (status %1, code %2)")
                              .arg(desktop.exitStatus())
                              .arg(desktop.exitCode()));
        return finish({});
    }
    if (login.isEmpty()) {
        r.main.clear();
        QTest::qWait(300);
        if (!desktop.activate(notice) || !desktop.key(QStringLiteral("Return")))
            return finish(QStringLiteral("the start's notice took no key"));
        if (!desktop.waitForExit(kRunWait))
            return finish(QStringLiteral("the start's notice closed, and the program did not end"));
        if (desktop.exitStatus() != QProcess::NormalExit || desktop.exitCode() != 1)
            return finish(QStringLiteral("the notice ended with status %1, code %2")
                              .arg(desktop.exitStatus())
                              .arg(desktop.exitCode()));
        return finish({});
    }

    if (moment == Moment::Login && !touch(from))
        return finish(QStringLiteral("no file to count from"));
    if (!logIn(desktop, kPassword))
        return finish(QStringLiteral("the login window took no password"));
    r.main = desktop.waitForWindow(kMainTitle, kRunWait);
    if (r.main.isEmpty() || !desktop.activate(r.main))
        return finish(QStringLiteral("no main window after the login"));
    // A search that finds nothing leaves no record selected, so the File menu's items
    // are where the commands expect them.
    if (!searchFor(desktop, r.main, QStringLiteral("zzzz")))
        return finish(QStringLiteral("the main window took no search"));
    if (moment == Moment::Command && !touch(from))
        return finish(QStringLiteral("no file to count from"));
    if (const QString failed = command(r); !failed.isEmpty())
        return finish(failed);

    if (moment == Moment::Quit && !touch(from))
        return finish(QStringLiteral("no file to count from"));
    if (!desktop.activate(r.main) || !desktop.key(QStringLiteral("ctrl+q")))
        return finish(QStringLiteral("the main window took no key"));
    // A question about unsaved changes (after a restore) is answered with its default.
    if (const QString failed = closeNoticeIfAny(r, 1500); !failed.isEmpty())
        return finish(failed);
    if (!desktop.waitForExit(kRunWait))
        return finish(QStringLiteral("the program did not end after the quit"));
    if (desktop.exitStatus() != QProcess::NormalExit || desktop.exitCode() != 0)
        return finish(
            QStringLiteral("the quit ended with status %1, code %2").arg(desktop.exitStatus()).arg(desktop.exitCode()));
    return finish({});
}

// The start after a run opens: nothing of that run keeps it out.
QString nextStartOpens(DesktopSession& desktop) {
    desktop.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QString());
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString());
    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)))
        return QStringLiteral("no launch: ") + desktop.lastError();
    const QString login = desktop.waitForWindow(kLoginTitle, kRunWait);
    if (login.isEmpty()) {
        const QString output = desktop.programOutput();
        desktop.killProgram(kRunWait);
        return QStringLiteral("the next start has no login window; it said:\n") + output;
    }
    if (!desktop.activate(login) || !desktop.key(QStringLiteral("Escape")) || !desktop.waitForExit(kRunWait)) {
        desktop.killProgram(kRunWait);
        return QStringLiteral("the next start did not end at Escape");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Moment)

void tst_EndToEndNthRefusedThread::everyRunEndsSoundly_data() {
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("weeklyCheck");
    // Whether the program starts as a desktop's session starts it: on a session bus, with
    // an input method and the portal theme, which ask the bus while the application is
    // made, and with accessibility on.
    QTest::addColumn<bool>("desktopSession");
    QTest::newRow("start") << Moment::Start << Command(nothing) << false << false;
    QTest::newRow("start in a desktop session") << Moment::Start << Command(nothing) << false << true;
    QTest::newRow("weekly update check") << Moment::Login << Command(weeklyCheck) << true << false;
    QTest::newRow("update button") << Moment::Command << Command(updateButton) << false << false;
    QTest::newRow("backup") << Moment::Command << Command(backup) << false << false;
    QTest::newRow("restore") << Moment::Command << Command(restore) << false << false;
    QTest::newRow("print to PDF") << Moment::Command << Command(printToPdf) << false << false;
    QTest::newRow("quit") << Moment::Quit << Command(nothing) << false << false;
}

void tst_EndToEndNthRefusedThread::everyRunEndsSoundly() {
    QFETCH(Moment, moment);
    QFETCH(Command, command);
    QFETCH(bool, weeklyCheck);
    QFETCH(bool, desktopSession);

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    std::unique_ptr<AccessibilityBus> bus;
    if (desktopSession) {
        bus = std::make_unique<AccessibilityBus>(desktop);
        if (!bus->start())
            QSKIP(qPrintable(QStringLiteral("no session bus here: ") + bus->lastError()));
        desktop.setEnvironmentValue(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
        desktop.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("xdgdesktopportal"));
        desktop.setEnvironmentValue(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    }
    Run r{desktop, {}, desktop.home(), desktop.home() + QStringLiteral("/restaurer.corvanedata")};
    // Every run starts from the same vault and settings, the weekly check due, whatever the
    // run before stamped or saved.
    const auto freshVault = [&] {
        const QByteArray mail = VaultRecord{"TP1", "1765540000", "Courrier", "moi", "pw", "", ""}.toElement();
        return makeVaultWith(
            desktop, kPassword, {mail},
            {{QStringLiteral("CheckForUpdates"), weeklyCheck}, {QStringLiteral("LastUpdateCheck"), 1.0}});
    };
    QVERIFY(freshVault());
    const QString vault = Globale::DataPath;
    Globale::ListData = {VaultRecord{"TP1", "1765540000", "Restaur\u00e9e", "moi", "pw", "", ""}.toElement()};
    QVERIFY(Globale::SubSave(r.backupToRestore));
    Globale::DataPath = vault;
    // In the sanitizer build libasan would want to be loaded first.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    desktop.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                                    QStringLiteral("verify_asan_link_order=0"));

    int n = 1;
    for (bool reached = true; reached; ++n) {
        QVERIFY2(n <= kMostStarts, "the runs never stopped asking for threads");
        QVERIFY(freshVault());
        const QString failed = runOnce(r, n, moment, command, &reached);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString next = nextStartOpens(desktop);
        QVERIFY2(next.isEmpty(), qPrintable(QStringLiteral("after N = %1: %2").arg(n).arg(next)));
    }
    qInfo("%s: every N up to %d ended soundly", QTest::currentDataTag(), n - 2);
}

void tst_EndToEndNthRefusedThread::everyThreadRefusedFromTheStart() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QString trigger = desktop.home() + QStringLiteral("/refuse-threads");
    QVERIFY(touch(trigger));
    desktop.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_THREADS_WHILE"), trigger);
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    desktop.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                                    QStringLiteral("verify_asan_link_order=0"));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(desktop.waitForExit(kRunWait), "the start neither went on nor ended");
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 1);
    QVERIFY2(desktop.programOutput().contains(QStringLiteral("QV Corvane ne peut pas d\u00e9marrer")),
             qPrintable(desktop.programOutput()));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_THREADS_WHILE"), QString());
    const QString next = nextStartOpens(desktop);
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndNthRefusedThread)
#include "tst_EndToEndNthRefusedThread.moc"
