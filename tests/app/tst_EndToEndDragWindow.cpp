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

// The real program under a window manager: opening a password record's link with the
// drag-window setting on shows the drag window above the other windows, on every
// desktop, and closing the main window takes it away with the program.
class tst_EndToEndDragWindow : public QObject {
    Q_OBJECT
private slots:
    void passwordLinkShowsTheDragWindowAboveAndMainCloseEndsIt();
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

} // namespace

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
