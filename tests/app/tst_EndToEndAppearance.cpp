#include "TestMain.h"

#include "core/Globale.h"
#include "support/DesktopPortal.h"
#include "support/EndToEndKit.h"

#include <QDir>
#include <QHash>
#include <QTest>

// The real program on a private desktop whose colour scheme comes from the desktop's
// real settings portal: every window's standard controls (fields, labels, buttons)
// follow the desktop from light to dark and back while the program runs, readable in
// both: a dark background takes light text, a light one dark text. The main window's
// divider follows too.
class tst_EndToEndAppearance : public QObject {
    Q_OBJECT
private slots:
    void standardControlsFollowTheDesktop();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Glycine 8");

// A standard control's area in the content of its window.
struct Probe {
    QString name;
    QRect area;
};

// The lightness of the commonest colour of an area (the control's background) and of
// the colour farthest from it (its text).
struct Look {
    int background = -1;
    int ink = -1;
};

Look lookOf(const QImage& screen, const QRect& area) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[screen.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    Look look;
    look.background = QColor(commonest).lightness();
    look.ink = look.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int l = QColor(it.key()).lightness();
        if (std::abs(l - look.background) > std::abs(look.ink - look.background))
            look.ink = l;
    }
    return look;
}

bool readable(const Look& look, bool dark) {
    return dark ? look.background < 110 && look.ink > 170 : look.background > 200 && look.ink < 110;
}

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_appearance_%1.png").arg(name);
}

// Polls until every probe of the window reads in the appearance; the looks seen last
// in failure.
bool waitForLook(DesktopSession& desktop, const QString& window, const QList<Probe>& probes, bool dark,
                 QString* failure) {
    return DesktopSession::waitUntil(
        [&] {
            const QPoint origin = contentOrigin(desktop, window);
            const QImage screen = desktop.screenshot();
            failure->clear();
            for (const Probe& p : probes) {
                const Look look = lookOf(screen, p.area.translated(origin));
                if (!readable(look, dark))
                    *failure +=
                        QStringLiteral("%1: background %2, text %3; ").arg(p.name).arg(look.background).arg(look.ink);
            }
            return failure->isEmpty();
        },
        15000);
}

// Polls until the divider between the main window's list and its detail panel (3
// points wide at x 580 of the content) is drawn in the appearance's own grey: a line
// darker than the panes beside it, never the light bar in the dark.
bool waitForDivider(DesktopSession& desktop, const QString& window, bool dark, QString* failure) {
    return DesktopSession::waitUntil(
        [&] {
            const QImage screen = desktop.screenshot();
            const int bar =
                lookOf(screen, QRect(580, 120, 3, 200).translated(contentOrigin(desktop, window))).background;
            *failure = QStringLiteral("divider lightness %1").arg(bar);
            return dark ? bar < 40 : bar > 190 && bar < 220;
        },
        15000);
}

} // namespace

void tst_EndToEndAppearance::standardControlsFollowTheDesktop() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    DesktopPortal portal(desktop);
    if (!portal.start())
        QSKIP(qPrintable(QStringLiteral("no desktop portal on this machine: ") + portal.lastError()));
    QVERIFY2(portal.setColorScheme(QStringLiteral("default")), qPrintable(portal.lastError()));

    QVERIFY(QDir().mkpath(dataFolder(desktop)));
    Globale::DataPath = dataFolder(desktop) + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    QVERIFY(Globale::SubCreateNewDB());
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));

    // ---- The login window: light, dark, light again ----
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(login));
    QVERIFY(desktop.type(QStringLiteral("xxxx")));
    const QList<Probe> loginProbes = {
        {QStringLiteral("password field"), QRect(216, 96, 100, 14)},
        {QStringLiteral("password label"), QRect(100, 95, 100, 16)},
        {QStringLiteral("cancel button"), QRect(215, 146, 80, 12)},
    };
    QString failure;
    const auto expectLook = [&](const QString& window, const QList<Probe>& probes, bool dark, const QString& name) {
        const bool ok = waitForLook(desktop, window, probes, dark, &failure);
        desktop.saveScreenshot(shot(name + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"))));
        return ok;
    };
    const auto turn = [&](bool dark) {
        return portal.setColorScheme(dark ? QStringLiteral("prefer-dark") : QStringLiteral("default"));
    };
    QVERIFY2(expectLook(login, loginProbes, false, QStringLiteral("login")), qPrintable(failure));
    QVERIFY2(turn(true), qPrintable(portal.lastError()));
    QVERIFY2(expectLook(login, loginProbes, true, QStringLiteral("login")), qPrintable(failure));
    QVERIFY2(turn(false), qPrintable(portal.lastError()));
    QVERIFY2(expectLook(login, loginProbes, false, QStringLiteral("login_again")), qPrintable(failure));

    // ---- The main window and its detail panel, opened in the dark ----
    QVERIFY2(turn(true), qPrintable(portal.lastError()));
    QVERIFY2(expectLook(login, loginProbes, true, QStringLiteral("login_again")), qPrintable(failure));
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.click(main, 300, kTitleBand + 42 + 20)); // the first record, shown in the panel
    const QList<Probe> mainProbes = {
        {QStringLiteral("panel label"), QRect(594, 232, 100, 16)},
        {QStringLiteral("count label"), QRect(390, 438, 60, 14)},
        {QStringLiteral("menu bar"), QRect(8, 3, 40, 14)},
    };
    QVERIFY2(expectLook(main, mainProbes, true, QStringLiteral("main")), qPrintable(failure));
    QVERIFY2(waitForDivider(desktop, main, true, &failure), qPrintable(failure));

    // ---- The record editor: dark, then light ----
    QVERIFY(desktop.key(QStringLiteral("ctrl+n")));
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(editor));
    QVERIFY(desktop.click(editor, 300, 131));
    QVERIFY(desktop.type(QStringLiteral("Banque")));
    const QList<Probe> editorProbes = {
        {QStringLiteral("designation field"), QRect(180, 124, 120, 14)},
        {QStringLiteral("user name label"), QRect(60, 154, 100, 14)},
        {QStringLiteral("cancel button"), QRect(570, 320, 80, 12)},
    };
    QVERIFY2(expectLook(editor, editorProbes, true, QStringLiteral("editor")), qPrintable(failure));
    QVERIFY2(turn(false), qPrintable(portal.lastError()));
    QVERIFY2(expectLook(editor, editorProbes, false, QStringLiteral("editor")), qPrintable(failure));

    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(desktop.waitForWindowGone(kEditorTitle, kWait));
    QVERIFY(desktop.activate(main));
    QVERIFY2(expectLook(main, mainProbes, false, QStringLiteral("main")), qPrintable(failure));
    QVERIFY2(waitForDivider(desktop, main, false, &failure), qPrintable(failure));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndAppearance)
#include "tst_EndToEndAppearance.moc"
