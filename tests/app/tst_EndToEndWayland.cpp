#include "TestMain.h"

#include "support/AccessibilityBus.h"
#include "support/EndToEndKit.h"
#include "support/WaylandSession.h"

#include <QFile>
#include <QTest>

// The real program as a Wayland client, on a headless weston of its own. Where no
// compositor can run here (weston or Qt's Wayland plugin not installed, or no right to run
// it), every test skips and says why.
class tst_EndToEndWayland : public QObject {
    Q_OBJECT
private slots:
    // Exactly one thread start refused, the Nth from the process's start, for every N: the
    // system may refuse a thread at any moment, Qt's Wayland event threads included. Every
    // run must end in one of the sound ways: the line on the terminal and exit 1; the
    // notice; or the login window, on the screen and painting. The next start then opens.
    // N goes up until a run in which the Nth start never came.
    void everyStartEndsSoundly();
    // Wayland tells no program where its window is: a run there keeps the place the last
    // run that knew it stored (an X11 run's), and stores the window's size as ever.
    void aRunKeepsThePlaceItCantKnow();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Noisetier");
// A window or an end that is coming comes within this; a run that waits longer has hung.
constexpr int kRunWait = 60000;
// No start asks for more threads than this: the sweep would not end otherwise.
constexpr int kMostStarts = 40;

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList linesOf(const QString& path) {
    return fileText(path).split(u'\n', Qt::SkipEmptyParts);
}

// Skips the test, saying why, where no compositor can run.
#define START_OR_SKIP(session)                                                                                         \
    do {                                                                                                               \
        if (!(session).start())                                                                                        \
            QSKIP(qPrintable(QStringLiteral("no Wayland compositor here: ") + (session).lastError()));                 \
    } while (false)

// Waits for the start to end or to show the login window or a notice; empty when it
// ended soundly, else what went wrong.
QString startEndsSoundly(WaylandSession& wayland) {
    QString shown;
    DesktopSession::waitUntil(
        [&] {
            shown = wayland.windows(kLoginTitle).value(0);
            if (shown.isEmpty())
                shown = wayland.windows(kMainTitle).value(0);
            return !shown.isEmpty() || !wayland.programRunning();
        },
        kRunWait);
    if (!shown.isEmpty())
        return {};
    if (wayland.programRunning())
        return QStringLiteral("no window and no end");
    if (wayland.exitStatus() != QProcess::NormalExit || wayland.exitCode() != 1 ||
        !wayland.programMessages().contains(QStringLiteral("QV Corvane ne peut pas d\u00e9marrer")))
        return QStringLiteral("the start ended without its line and exit 1 (status %1, code %2)")
            .arg(wayland.exitStatus())
            .arg(wayland.exitCode());
    return {};
}

// The start after a run shows its login window: nothing of that run keeps it out.
QString nextStartOpens(WaylandSession& wayland) {
    for (const char* name : {"LD_PRELOAD", "CORVANE_REFUSE_NTH_THREAD"})
        wayland.setEnvironmentValue(QString::fromLatin1(name), QString());
    if (!wayland.launch(QStringLiteral(CORVANE_PROGRAM)))
        return QStringLiteral("no launch: ") + wayland.lastError();
    const bool opened = !wayland.waitForWindow(kLoginTitle, kRunWait).isEmpty();
    const QString said = wayland.programMessages();
    wayland.killProgram(kRunWait);
    return opened ? QString() : QStringLiteral("the next start has no login window; it said:\n") + said;
}

} // namespace

void tst_EndToEndWayland::everyStartEndsSoundly() {
    WaylandSession wayland;
    START_OR_SKIP(wayland);
    QVERIFY(makeVault(wayland, kPassword));
    const QString counted = wayland.home() + QStringLiteral("/counted-threads.log");
    const QString refused = wayland.home() + QStringLiteral("/refused-threads.log");
    wayland.setEnvironmentValue(QStringLiteral("CORVANE_COUNTED_THREADS_LOG"), counted);
    wayland.setEnvironmentValue(QStringLiteral("CORVANE_REFUSED_THREADS_LOG"), refused);
    // In the sanitizer build libasan would want to be loaded first.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    wayland.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                                    QStringLiteral("verify_asan_link_order=0"));

    // The refusals of Qt's Wayland client, by the callers that asked.
    QStringList waylandRefusals;
    int n = 1;
    for (bool reached = true; reached; ++n) {
        QVERIFY2(n <= kMostStarts, "the starts never stopped asking for threads");
        for (const QString& log : {counted, refused})
            QFile::remove(log);
        wayland.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
        wayland.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString::number(n));
        QVERIFY2(wayland.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(wayland.lastError()));
        const QString failed = startEndsSoundly(wayland);
        const QString said = wayland.programMessages();
        wayland.killProgram(kRunWait);
        const QString refusal = linesOf(refused).value(0);
        qInfo("N = %d: %s", n,
              refusal.isEmpty() ? "never asked for"
                                : qPrintable(refusal.section(u' ', 1, 3, QString::SectionSkipEmpty)));
        QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("N = %1: %2\nrefused:\n%3\nthe program said:\n%4")
                                                  .arg(n)
                                                  .arg(failed, fileText(refused), said)));
        reached = linesOf(counted).size() >= n;
        // A run that counted its Nth start refused it: the refuser is in the program.
        QVERIFY2(!reached || !refusal.isEmpty(),
                 qPrintable(QStringLiteral("N = %1 counted, but nothing refused").arg(n)));
        if (refusal.contains(QLatin1String("libQt6WaylandClient")))
            waylandRefusals << refusal;
        const QString next = nextStartOpens(wayland);
        QVERIFY2(next.isEmpty(), qPrintable(QStringLiteral("after N = %1: %2").arg(n).arg(next)));
    }
    // Both of Qt's Wayland event threads were among them: the one that reads the
    // compositor's events, and the one that hands on its answers to the calls to paint.
    QVERIFY2(waylandRefusals.size() >= 2, qPrintable(waylandRefusals.join(u'\n')));
    qInfo("every N up to %d ended soundly", n - 2);
}

void tst_EndToEndWayland::aRunKeepsThePlaceItCantKnow() {
    WaylandSession wayland;
    START_OR_SKIP(wayland);
    // The compositor takes no keys from the test: the password goes in, and OK is pressed,
    // through the accessibility bridge.
    AccessibilityBus a11y(wayland);
    if (!a11y.start())
        QSKIP(qPrintable(QStringLiteral("no accessibility bus here: ") + a11y.lastError()));
    // The main window closes itself after two minutes without input, the ordinary way.
    QVERIFY(makeVaultWith(wayland, kPassword, {},
                          {{QStringLiteral("AppQuit"), true},
                           {QStringLiteral("CheckForUpdates"), false},
                           {QStringLiteral("MainLeft"), 77},
                           {QStringLiteral("MainTop"), 123},
                           {QStringLiteral("MainWidth"), 900}}));
    QVERIFY2(wayland.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(wayland.lastError()));
    QVERIFY2(!wayland.waitForWindow(kLoginTitle, kRunWait).isEmpty(), qPrintable(wayland.lastError()));
    // The window reaches the bus a moment after the screen.
    QVERIFY2(DesktopSession::waitUntil([&] { return a11y.setFieldText(kPassword); }, kRunWait),
             qPrintable(a11y.lastError() + u'\n' + a11y.texts().join(u'\n')));
    QVERIFY2(a11y.pressButton(QStringLiteral("OK")), qPrintable(a11y.lastError()));
    QVERIFY2(!wayland.waitForWindow(kMainTitle, kRunWait).isEmpty(), qPrintable(wayland.lastError()));
    QVERIFY2(wayland.waitForExit(5 * 60000), qPrintable(wayland.programMessages()));
    QCOMPARE(wayland.exitStatus(), QProcess::NormalExit);
    QCOMPARE(wayland.exitCode(), 0);

    QVConfig::Init(dataFolder(wayland) + QStringLiteral("/Configurations.plist"));
    QVERIFY(QVConfig::Read());
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainLeft")), qint64(77));
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainTop")), qint64(123));
    // The size is the window's own, which Wayland leaves to the program.
    QCOMPARE(QVConfig::IntValue(QStringLiteral("MainWidth")), qint64(900));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndWayland)
#include "tst_EndToEndWayland.moc"
