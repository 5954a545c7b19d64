#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// The real program under a window manager: opening a password record's link with the
// drag-window setting on shows the drag window above the other windows, on every
// desktop, and closing the main window takes it away with the program. The windows
// with a top band move by a drag on it, never by a tap or a flick.
class tst_EndToEndDragWindow : public QObject {
    Q_OBJECT
private slots:
    void passwordLinkShowsTheDragWindowAboveAndMainCloseEndsIt();
    void aTapOrFlickOnTheBandLeavesTheWindowAndADragMovesIt_data();
    void aTapOrFlickOnTheBandLeavesTheWindowAndADragMovesIt();
};

namespace {

// The window ids of the root's stacking list, bottom to top, as decimal texts.
QStringList stacking(DesktopSession& desktop) {
    const auto out = desktop.runTool(QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    if (!out)
        return ids;
    const qsizetype hash = out->indexOf(QLatin1Char('#'));
    for (const QString& part : out->mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qulonglong id = part.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << QString::number(id);
    }
    return ids;
}

bool xdotool(DesktopSession& desktop, const QStringList& args) {
    return desktop.runTool(QStringLiteral("xdotool"), args).has_value();
}

// The pointer to a point of the screen.
QStringList pointerTo(QPoint p) {
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// The process that shows the window; 0 when the window does not say.
qint64 programOf(DesktopSession& desktop, const QString& window) {
    const auto out = desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window});
    return out ? out->trimmed().toLongLong() : 0;
}

// Holds a program still for its lifetime, as a busy one is: what the pointer does
// meanwhile waits in its queue and reaches it all at once.
class ProgramPause {
public:
    explicit ProgramPause(qint64 pid) : m_pid(pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0 ? pid : 0) {}
    ~ProgramPause() {
        if (m_pid)
            ::kill(pid_t(m_pid), SIGCONT);
    }
    ProgramPause(const ProgramPause&) = delete;
    ProgramPause& operator=(const ProgramPause&) = delete;
    bool paused() const { return m_pid != 0; }

private:
    qint64 m_pid;
};

// A pause between two steps of one xdotool run.
QStringList xdotoolPause() {
    return {QStringLiteral("sleep"), QStringLiteral("0.3")};
}

} // namespace

void tst_EndToEndDragWindow::aTapOrFlickOnTheBandLeavesTheWindowAndADragMovesIt_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QPoint>("inBand");   // a point of the band with no control on it
    QTest::addColumn<QString>("gesture"); // tap, flick or busy-flick
    for (const bool loggedIn : {false, true}) {
        const char* name = loggedIn ? "main window" : "login window";
        const QPoint inBand = loggedIn ? QPoint(90, EndToEndKit::kTitleBand + 20) : QPoint(100, 20);
        QTest::addRow("%s, tap", name) << loggedIn << inBand << QStringLiteral("tap");
        QTest::addRow("%s, flick", name) << loggedIn << inBand << QStringLiteral("flick");
        QTest::addRow("%s, flick while the program is busy", name)
            << loggedIn << inBand << QStringLiteral("busy-flick");
    }
}

void tst_EndToEndDragWindow::aTapOrFlickOnTheBandLeavesTheWindowAndADragMovesIt() {
    // A touchpad tap sends the button's press and release at once, a flick its press,
    // motion and release; a busy program gets a whole drag at once. A move asked of the
    // window manager after the release left the window on the pointer until the next
    // click.
    QFETCH(bool, loggedIn);
    QFETCH(QPoint, inBand);
    QFETCH(QString, gesture);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString masterPassword = QStringLiteral("Tilleul-4");
    QVERIFY(EndToEndKit::makeVault(desktop, masterPassword));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    if (loggedIn)
        QVERIFY2(EndToEndKit::logIn(desktop, masterPassword), qPrintable(desktop.lastError()));
    const QString window =
        desktop.waitForWindow(loggedIn ? EndToEndKit::kMainTitle : EndToEndKit::kLoginTitle, EndToEndKit::kWait);
    QVERIFY2(!window.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(window));
    // The pointer comes into the band first, as a hand's would.
    const QRect before = desktop.geometry(window);
    const QPoint press = before.topLeft() + inBand;
    QVERIFY(xdotool(desktop, pointerTo(press - QPoint(10, 0)) + pointerTo(press)));
    QTest::qWait(200);

    {
        // One xdotool run: the press, motion and release reach the X server within a
        // millisecond, as a hand's quick flick does.
        const bool busy = gesture == QLatin1String("busy-flick");
        const ProgramPause pause(busy ? programOf(desktop, window) : 0);
        QVERIFY(!busy || pause.paused());
        QStringList steps{QStringLiteral("mousedown"), QStringLiteral("1")};
        if (gesture != QLatin1String("tap"))
            steps << QStringLiteral("mousemove_relative") << QStringLiteral("30") << QStringLiteral("20");
        QVERIFY(xdotool(desktop, steps << QStringLiteral("mouseup") << QStringLiteral("1")));
    }
    QTest::qWait(300);
    QVERIFY(xdotool(desktop, pointerTo(press + QPoint(60, 40)) + pointerTo(press + QPoint(120, 80))));
    QTest::qWait(700);
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_band_%1_%2.png")
                               .arg(gesture, loggedIn ? QStringLiteral("main") : QStringLiteral("login")));
    QCOMPARE(desktop.geometry(window), before);

    // A press, the pointer moved with the button held, a release: the window follows.
    QVERIFY(xdotool(desktop, pointerTo(press)));
    QTest::qWait(200);
    QVERIFY(xdotool(desktop, QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} +
                                 pointerTo(press + QPoint(20, 10)) + xdotoolPause() +
                                 pointerTo(press + QPoint(80, 50)) + xdotoolPause() +
                                 pointerTo(press + QPoint(150, 100)) + xdotoolPause() +
                                 QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}));
    // The window manager moves it from where the pointer was when it took the move
    // over, one of the first steps on a slow run: the window goes at most the whole way.
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     const QPoint moved = desktop.geometry(window).topLeft() - before.topLeft();
                     return moved.x() >= 70 && moved.x() <= 150 && moved.y() >= 50 && moved.y() <= 100;
                 },
                 5000),
             qPrintable(QStringLiteral("the window went from (%1, %2) to (%3, %4)")
                            .arg(before.x())
                            .arg(before.y())
                            .arg(desktop.geometry(window).x())
                            .arg(desktop.geometry(window).y())));
    // Once let go, it stays.
    const QRect dropped = desktop.geometry(window);
    QVERIFY(xdotool(desktop, pointerTo(press + QPoint(300, 200))));
    QTest::qWait(500);
    QCOMPARE(desktop.geometry(window), dropped);
}

void tst_EndToEndDragWindow::passwordLinkShowsTheDragWindowAboveAndMainCloseEndsIt() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));

    const QString masterPassword = QStringLiteral("Tilleul-4");
    QVERIFY(EndToEndKit::makeVaultWith(
        desktop, masterPassword,
        {RecordFixtures::element("TP1", "Bank", "alice", "s3cret pass", "https://bank.example/login")},
        {{QStringLiteral("DoubleClick"), true},
         {QStringLiteral("TABCopy"), false},
         {QStringLiteral("WinDrag"), true},
         {QStringLiteral("CheckForUpdates"), false}}));
    QVERIFY(!EndToEndKit::recordOpenedAddresses(desktop).isEmpty());

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(EndToEndKit::logIn(desktop, masterPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(EndToEndKit::kMainTitle, EndToEndKit::kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(main));

    // Double-click the record's row: its link opens, and the drag window with it.
    QVERIFY(
        desktop.runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), main, QStringLiteral("300"),
                         QStringLiteral("90"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")}));
    QString drag;
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     for (const QString& id : desktop.windows(EndToEndKit::kMainTitle))
                         if (id != main && desktop.geometry(id).size() == QSize(420, 160))
                             drag = id;
                     return !drag.isEmpty();
                 },
                 EndToEndKit::kWait),
             qPrintable(QStringLiteral("no drag window; ") + desktop.programOutput()));

    const auto state =
        desktop.runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), drag, QStringLiteral("_NET_WM_STATE")});
    QVERIFY(state.has_value());
    QVERIFY2(state->contains(QStringLiteral("_NET_WM_STATE_ABOVE")), qPrintable(*state));
    // On every desktop: the sticky state where the window manager has it, else (as
    // with openbox) the window's desktop "all".
    const auto desktopOf =
        desktop.runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), drag, QStringLiteral("_NET_WM_DESKTOP")});
    QVERIFY(desktopOf.has_value());
    QVERIFY2(state->contains(QStringLiteral("_NET_WM_STATE_STICKY")) ||
                 desktopOf->contains(QStringLiteral("= 4294967295")),
             qPrintable(*state + *desktopOf));

    // The main window in front and focused: the drag window still stands above it.
    QVERIFY(desktop.activate(main));
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     const QStringList order = stacking(desktop);
                     return order.contains(main) && order.indexOf(drag) > order.indexOf(main);
                 },
                 10000),
             qPrintable(stacking(desktop).join(QLatin1Char(' '))));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_drag_window.png"));

    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForWindowGone(EndToEndKit::kMainTitle, EndToEndKit::kWait),
             "a window titled like the program's stayed open after the main window closed");
    QVERIFY2(desktop.waitForExit(EndToEndKit::kWait), "the program still runs after its main window closed");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndDragWindow)
#include "tst_EndToEndDragWindow.moc"
