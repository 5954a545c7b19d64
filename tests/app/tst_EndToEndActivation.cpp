#include "TestMain.h"

#include "support/EndToEndKit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The real program on a private desktop: the controls inside the main window learn
// when the window gains and loses the focus. The selected row of the list is drawn in
// the link blue while the window is active and in the inactive grey once another
// program's window has the focus, and blue again when the user comes back; so is the
// selected kind button, which follows the application's activity.
class tst_EndToEndActivation : public QObject {
    Q_OBJECT
private slots:
    void selectedRowFollowsWindowActivation();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Tilleul 4");
// The fill of a selection while the window is active.
const QColor kActiveFill(62, 108, 168);

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_activation_%1.png").arg(name);
}

} // namespace

void tst_EndToEndActivation::selectedRowFollowsWindowActivation() {
    if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        QSKIP("xmessage is not installed (scripts/setup installs it)");
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), kPassword);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // The list's first row, below the tool band, selected by a click: its right part
    // holds no text. Left of the list, the selected kind button "all records".
    const int rowTop = kTitleBand + 42;
    QVERIFY(desktop.click(main, 300, rowTop + 20));
    const QRect geo = desktop.geometry(main);
    const QList<std::pair<QString, QPoint>> probes = {
        {QStringLiteral("selected row"), geo.topLeft() + QPoint(500, rowTop + 8)},
        {QStringLiteral("selected kind button"), geo.topLeft() + QPoint(60, rowTop + 4)},
    };
    // Every probe in the active blue, or none of them and all in a grey.
    const auto looks = [&](bool active) {
        const QImage screen = desktop.screenshot();
        for (const auto& [name, at] : probes) {
            const QColor c = screen.pixelColor(at);
            if (active ? c != kActiveFill : (c == kActiveFill || c.saturation() > 16))
                return false;
        }
        return true;
    };
    const auto drawn = [&] {
        const QImage screen = desktop.screenshot();
        QStringList parts;
        for (const auto& [name, at] : probes)
            parts << name + QStringLiteral(" ") + screen.pixelColor(at).name();
        return parts.join(QStringLiteral(", "));
    };

    QVERIFY2(DesktopSession::waitUntil([&] { return looks(true); }, 10000),
             qPrintable(QStringLiteral("active: ") + drawn()));
    desktop.saveScreenshot(shot(QStringLiteral("active")));

    // Another program's window takes the focus.
    QProcess other;
    other.setProcessEnvironment(desktop.environment());
    other.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("other"), QStringLiteral("-geometry"),
                 QStringLiteral("+20+20"), QStringLiteral("Another program")});
    QVERIFY(other.waitForStarted());
    const QString otherWindow = desktop.waitForWindow(QStringLiteral("^other$|^xmessage$"), kWait);
    QVERIFY2(!otherWindow.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(otherWindow));
    QVERIFY2(DesktopSession::waitUntil([&] { return looks(false); }, 10000),
             qPrintable(QStringLiteral("inactive: ") + drawn()));
    desktop.saveScreenshot(shot(QStringLiteral("inactive")));

    QVERIFY(desktop.activate(main));
    QVERIFY2(DesktopSession::waitUntil([&] { return looks(true); }, 10000),
             qPrintable(QStringLiteral("active again: ") + drawn()));

    other.kill();
    other.waitForFinished();
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndActivation)
#include "tst_EndToEndActivation.moc"
