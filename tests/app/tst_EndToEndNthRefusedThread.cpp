#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/AccessibilityBus.h"
#include "support/DesktopPortal.h"
#include "support/EndToEndKit.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>

// The real program on a private desktop, with exactly one thread start refused: the Nth,
// for every N, counted from the process's start or from a moment the test chooses (the
// login, a command). The system may refuse a thread at any moment (another
// program of the user takes the last one), so no N may leave a dead window, a crash, a
// start with no window or a program that never ends. Every run must end in one of the
// sound ways: the line on the terminal and exit 1; the notice, which Return ends with 1;
// or a window that answers through the login and the command, and a quit that ends with 0
// within seconds; after which the next start opens. N goes up until a run in which the
// Nth start never came; each run must show that its Nth start was refused, and a sweep
// at least one. The threads are refused by a small library the test loads into the
// program. The commands with a file dialog run under GNOME too, where Qt's GTK theme
// offers the desktop's own file dialogs.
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
// A window or an end that is coming comes within this, also on a loaded machine; a run
// that waits longer has hung.
constexpr int kRunWait = kWait;
// No run of a moment refuses more starts than this: the sweep would not end otherwise.
constexpr int kMostStarts = 80;

// Where the counting starts: at the process's start, or when the test makes the file just
// before the step it names. The quit starts no thread, with changes to save or without: a
// count from there would refuse nothing, and every run ends with the quit anyway.
enum class Moment { Start, Login, Command };

// The desktop the program starts in: a bare X session; a desktop's session, on a session
// bus, with an input method and the portal theme, which ask the bus while the application
// is made, and with accessibility on; or GNOME with Qt's GTK theme, as Debian installs it,
// whose file dialogs are GTK's unless the program chooses otherwise.
enum class Desktop { Plain, Session, Gnome };

struct Run {
    DesktopSession& desktop;
    QString main;
    QString home; // the session's home, where the command's files go
    QString backupToRestore;
    // The key that prints in the print dialog: Return, or under GNOME the Print button's
    // own key, as Return there is another test's matter.
    QString printKey;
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

// How many starts the refuser counted: one line each in its log. Threads that start at
// the same time write their lines in either order, so the last one may not be the highest.
int countedStarts(const QString& log) {
    return int(fileText(log).count(QStringLiteral("counted ")));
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

// Waits for a message of the program over the main window (a warning or a question before
// a command goes on, a notice after it), and closes it with Return.
QString answerMessage(Run& r, const QString& what, int waitMs = kRunWait) {
    if (r.desktop.windows(kMainTitle).size() < 2 &&
        !DesktopSession::waitUntil([&] { return r.desktop.windows(kMainTitle).size() >= 2; }, waitMs))
        return QStringLiteral("no ") + what;
    return closeNoticeIfAny(r, 0);
}

// Names path in the file dialog titled title, once it came (after the notice that its list
// of files can't be shown, where one comes), and waits for the command to write it.
QString writeThroughFileDialog(Run& r, const QString& title, const QString& path, const QString& what) {
    if (const QString failed = fileDialogAfterAnyNotice(r, title); !failed.isEmpty())
        return failed;
    if (!chooseFile(r.desktop, title, path))
        return QStringLiteral("the file dialog took no name");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kRunWait))
        return QStringLiteral("no %1 written").arg(what);
    return {};
}

// Ctrl+P, and Return on the warning before a print; empty once the print dialog is active,
// else what went wrong.
QString openPrintDialog(Run& r, QString& dialog) {
    if (!r.desktop.activate(r.main) || !r.desktop.key(QStringLiteral("ctrl+p")))
        return QStringLiteral("no keys");
    if (const QString failed = answerMessage(r, QStringLiteral("warning before the print")); !failed.isEmpty())
        return failed;
    dialog = r.desktop.waitForWindow(kPrintTitle, kRunWait);
    if (dialog.isEmpty() || !r.desktop.activate(dialog))
        return QStringLiteral("no print dialog");
    QTest::qWait(500);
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
    if (const QString failed = answerMessage(r, QStringLiteral("notice after the update check"), 90000);
        !failed.isEmpty())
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
    return writeThroughFileDialog(r, kBackupTitle, path, QStringLiteral("backup"));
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
    QString dialog;
    if (const QString failed = openPrintDialog(r, dialog); !failed.isEmpty())
        return failed;
    if (!r.desktop.key(r.printKey))
        return QStringLiteral("the print dialog took no key");
    return waitForPdfUnder(r.home, kRunWait) ? QString() : QStringLiteral("no PDF printed");
}

// The export asks first whether the records may leave the vault unencrypted; Return agrees.
QString exportCsv(Run& r) {
    const QString path = r.home + QStringLiteral("/export.csv");
    QFile::remove(path);
    if (!openFileItem(r.desktop, r.main, kExportItem))
        return QStringLiteral("no File menu");
    if (const QString failed = answerMessage(r, QStringLiteral("question before the export")); !failed.isEmpty())
        return failed;
    return writeThroughFileDialog(r, kBackupTitle, path, QStringLiteral("CSV file"));
}

// The print dialog's file button opens a file dialog of Qt's making (or the desktop's),
// whose chosen name the print dialog then prints to.
QString printToAChosenFile(Run& r) {
    const QString path = r.home + QStringLiteral("/choisi.pdf");
    QFile::remove(path);
    QString dialog;
    if (const QString failed = openPrintDialog(r, dialog); !failed.isEmpty())
        return failed;
    // The output file's field ("&Fichier de sortie"), then its file button beside it.
    if (!r.desktop.key(QStringLiteral("alt+f")) || !r.desktop.key(QStringLiteral("Tab")) ||
        !r.desktop.key(QStringLiteral("space")))
        return QStringLiteral("the print dialog took no key");
    if (const QString failed = fileDialogAfterAnyNotice(r, kPrintChooserTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(r.desktop, kPrintChooserTitle, path))
        return QStringLiteral("the file dialog took no name");
    if (!r.desktop.activate(dialog) || !r.desktop.key(r.printKey))
        return QStringLiteral("the print dialog took no key after the file dialog");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kRunWait))
        return QStringLiteral("no PDF printed to the chosen file");
    return {};
}

QString nothing(Run&) {
    return {};
}

// What a run came to: what went wrong (empty when it ended soundly), how many starts the
// refuser counted, and how many it refused.
struct Outcome {
    QString failed;
    int counted = 0;
    int refused = 0;
};

// One run with the Nth start refused.
Outcome runOnce(Run& r, int n, Moment moment, const Command& command) {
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
        const QString refusals = fileText(refused);
        Outcome outcome{{}, countedStarts(counted), int(refusals.count(QStringLiteral("refused:")))};
        // Which thread this N was, by the first of Qt's or the program's callers that asked.
        const QString refusal = refusals.section(u'\n', 0, 0);
        qInfo("N = %d: %s", n,
              refusal.isEmpty() ? "never asked for"
                                : qPrintable(refusal.section(u' ', 1, 3, QString::SectionSkipEmpty)));
        if (failed.isEmpty())
            return outcome;
        desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_nth_thread_%1_%2.png")
                                   .arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_'))
                                   .arg(n));
        const QString state = desktop.programRunning() ? QStringLiteral("still running") : QStringLiteral("gone");
        desktop.killProgram(kRunWait);
        outcome.failed = QStringLiteral("N = %1: %2\nprogram %3\nrefused:\n%4\noutput:\n%5")
                             .arg(n)
                             .arg(failed, state, refusals, desktop.programOutput());
        return outcome;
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
        kStartWait);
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

// The start after a run opens: nothing of that run keeps it out. Under GNOME it has loaded
// Qt's GTK theme, as every run of the row has.
QString nextStartOpens(DesktopSession& desktop, Desktop kind) {
    desktop.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QString());
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString());
    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)))
        return QStringLiteral("no launch: ") + desktop.lastError();
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty()) {
        const QString output = desktop.programOutput();
        desktop.killProgram(kRunWait);
        return QStringLiteral("the next start has no login window; it said:\n") + output;
    }
    if (kind == Desktop::Gnome &&
        !fileText(QStringLiteral("/proc/%1/maps").arg(desktop.programId())).contains(QLatin1String("libqgtk3.so"))) {
        desktop.killProgram(kRunWait);
        return QStringLiteral("Qt did not load its GTK theme under GNOME");
    }
    if (!desktop.activate(login) || !desktop.key(QStringLiteral("Escape")) || !desktop.waitForExit(kRunWait)) {
        desktop.killProgram(kRunWait);
        return QStringLiteral("the next start did not end at Escape");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Moment)
Q_DECLARE_METATYPE(Desktop)

void tst_EndToEndNthRefusedThread::everyRunEndsSoundly_data() {
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("weeklyCheck");
    QTest::addColumn<Desktop>("kind");
    QTest::newRow("start") << Moment::Start << Command(nothing) << false << Desktop::Plain;
    QTest::newRow("start in a desktop session") << Moment::Start << Command(nothing) << false << Desktop::Session;
    QTest::newRow("weekly update check") << Moment::Login << Command(weeklyCheck) << true << Desktop::Plain;
    QTest::newRow("update button") << Moment::Command << Command(updateButton) << false << Desktop::Plain;
    // The commands with a file dialog, on a bare desktop and under GNOME.
    const struct {
        const char* name;
        Command command;
    } dialogs[] = {{"backup", backup},
                   {"restore", restore},
                   {"CSV export", exportCsv},
                   {"print to PDF", printToPdf},
                   {"print to a chosen file", printToAChosenFile}};
    for (const auto& [name, command] : dialogs) {
        QTest::newRow(name) << Moment::Command << command << false << Desktop::Plain;
        QTest::addRow("%s under GNOME", name) << Moment::Command << command << false << Desktop::Gnome;
    }
}

void tst_EndToEndNthRefusedThread::everyRunEndsSoundly() {
    QFETCH(Moment, moment);
    QFETCH(Command, command);
    QFETCH(bool, weeklyCheck);
    QFETCH(Desktop, kind);

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // scripts/setup installs the buses and the portal: a row that can't start them fails,
    // rather than passing with nothing run.
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<DesktopPortal> portal;
    if (kind == Desktop::Session) {
        bus = std::make_unique<AccessibilityBus>(desktop);
        QVERIFY2(bus->start(), qPrintable(QStringLiteral("no session bus: ") + bus->lastError()));
        desktop.setEnvironmentValue(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
        desktop.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("xdgdesktopportal"));
        desktop.setEnvironmentValue(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    } else if (kind == Desktop::Gnome) {
        portal = std::make_unique<DesktopPortal>(desktop);
        QVERIFY2(portal->start(), qPrintable(QStringLiteral("no desktop portal: ") + portal->lastError()));
        desktop.setEnvironmentValue(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        desktop.setEnvironmentValue(QStringLiteral("XDG_SESSION_DESKTOP"), QStringLiteral("gnome"));
        desktop.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    }
    Run r{desktop,
          {},
          desktop.home(),
          desktop.home() + QStringLiteral("/restaurer.corvanedata"),
          kind == Desktop::Gnome ? QStringLiteral("alt+p") : QStringLiteral("Return")};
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

    // Each run refuses its Nth start, where the refuser counted that many, and nothing
    // else; a sweep that refused nothing has not tested anything.
    int n = 1;
    for (bool reached = true; reached; ++n) {
        QVERIFY2(n <= kMostStarts, "the runs never stopped asking for threads");
        QVERIFY(freshVault());
        const Outcome run = runOnce(r, n, moment, command);
        QVERIFY2(run.failed.isEmpty(), qPrintable(run.failed));
        reached = run.counted >= n;
        QVERIFY2(run.refused == (reached ? 1 : 0),
                 qPrintable(QStringLiteral("N = %1: the refuser counted %2 starts and refused %3")
                                .arg(n)
                                .arg(run.counted)
                                .arg(run.refused)));
        const QString next = nextStartOpens(desktop, kind);
        QVERIFY2(next.isEmpty(), qPrintable(QStringLiteral("after N = %1: %2").arg(n).arg(next)));
    }
    const int refusedRuns = n - 2;
    QVERIFY2(refusedRuns > 0, "no run had a thread refused: the refuser counted no start of the moment");
    qInfo("%s: every N up to %d ended soundly", QTest::currentDataTag(), refusedRuns);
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
    QVERIFY2(desktop.waitForExit(kStartWait), "the start neither went on nor ended");
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 1);
    QVERIFY2(desktop.programOutput().contains(QStringLiteral("QV Corvane ne peut pas d\u00e9marrer")),
             qPrintable(desktop.programOutput()));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_THREADS_WHILE"), QString());
    const QString next = nextStartOpens(desktop, Desktop::Plain);
    QVERIFY2(next.isEmpty(), qPrintable(next));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndNthRefusedThread)
#include "tst_EndToEndNthRefusedThread.moc"
