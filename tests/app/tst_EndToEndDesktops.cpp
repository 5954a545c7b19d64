#include "TestMain.h"

#include "support/AccessibilityBus.h"
#include "support/DesktopPortal.h"
#include "support/EndToEndKit.h"

#include <QTest>

#include <QRegularExpression>

#include <memory>

// The real program started as users' desktops start it: with the input method, the theme,
// the desktop's name and the accessibility their sessions set. Several of these plugins
// reach the session bus while the application is made, before any of the program's own
// code, so the bus's thread already runs when the program starts it. Each must reach the
// login window, log in, and end with 0 at Ctrl+Q, with no limit anywhere.
class tst_EndToEndDesktops : public QObject {
    Q_OBJECT
private slots:
    void startsOnEveryDesktop_data();
    void startsOnEveryDesktop();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Bergamote");

// The session bus of a row: none (as on a bare X session), the desktop's real settings
// portal, or the accessibility bus's launcher on a private session bus.
enum class Bus { None, Portal, Accessibility };

using Settings = QList<QPair<QString, QString>>;

} // namespace

Q_DECLARE_METATYPE(Bus)

void tst_EndToEndDesktops::startsOnEveryDesktop_data() {
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<Bus>("bus");
    const auto im = [](const char* module) {
        return Settings{{QStringLiteral("QT_IM_MODULE"), QString::fromLatin1(module)}};
    };
    const auto theme = [](const char* name) {
        return Settings{{QStringLiteral("QT_QPA_PLATFORMTHEME"), QString::fromLatin1(name)}};
    };
    const auto desktop = [](const char* name) {
        return Settings{{QStringLiteral("XDG_CURRENT_DESKTOP"), QString::fromLatin1(name)},
                        {QStringLiteral("XDG_SESSION_DESKTOP"), QString::fromLatin1(name)}};
    };
    QTest::newRow("IBus, no bus") << im("ibus") << Bus::None;
    QTest::newRow("IBus, session bus") << im("ibus") << Bus::Portal;
    QTest::newRow("Fcitx, no bus") << im("fcitx") << Bus::None;
    QTest::newRow("Fcitx, session bus") << im("fcitx") << Bus::Portal;
    QTest::newRow("XIM") << im("xim") << Bus::None;
    QTest::newRow("compose") << im("compose") << Bus::None;
    QTest::newRow("portal theme, no bus") << theme("xdgdesktopportal") << Bus::None;
    QTest::newRow("portal theme, portal") << theme("xdgdesktopportal") << Bus::Portal;
    QTest::newRow("GTK theme") << theme("gtk3") << Bus::Portal;
    QTest::newRow("GNOME") << desktop("GNOME") << Bus::Portal;
    QTest::newRow("KDE") << desktop("KDE") << Bus::Portal;
    QTest::newRow("accessibility on") << Settings{{QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                                                   QStringLiteral("1")},
                                                  {QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1")}}
                                      << Bus::Accessibility;
    QTest::newRow("IBus, portal theme, GNOME, accessibility")
        << Settings{{QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus")},
                    {QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("xdgdesktopportal")},
                    {QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")},
                    {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}}
        << Bus::Accessibility;
}

void tst_EndToEndDesktops::startsOnEveryDesktop() {
    QFETCH(Settings, settings);
    QFETCH(Bus, bus);

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    std::unique_ptr<DesktopPortal> portal;
    std::unique_ptr<AccessibilityBus> accessibility;
    if (bus == Bus::Portal) {
        portal = std::make_unique<DesktopPortal>(desktop);
        if (!portal->start())
            QSKIP(qPrintable(QStringLiteral("no settings portal here: ") + portal->lastError()));
    } else if (bus == Bus::Accessibility) {
        accessibility = std::make_unique<AccessibilityBus>(desktop);
        if (!accessibility->start())
            QSKIP(qPrintable(QStringLiteral("no accessibility bus here: ") + accessibility->lastError()));
    }
    for (const auto& [name, value] : settings)
        desktop.setEnvironmentValue(name, value);

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty())
        QFAIL(qPrintable(QStringLiteral("no login window; the program %1; it said:\n%2")
                             .arg(desktop.programRunning() ? QStringLiteral("runs") : QStringLiteral("ended"),
                                  desktop.programOutput())));
    QTest::qWait(300); // painted
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_desktops_%1.png")
                               .arg(QString::fromUtf8(QTest::currentDataTag())
                                        .replace(QRegularExpression(QStringLiteral("[ ,]+")), QStringLiteral("_"))));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.programOutput()));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(20000), "the program did not end after Ctrl+Q");
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndDesktops)
#include "tst_EndToEndDesktops.moc"
