#include "TestMain.h"

#include "core/Globale.h"
#include "ui/AppActivity.h"
#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/QVColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {
// A window whose paint handler notes what a real window's handler would read.
class PaintProbe : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    int refreshPaints = 0;
    bool sawRefresh = false;
    QColor sawText;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        sawRefresh = Globale::AppRefresh;
        refreshPaints += Globale::AppRefresh ? 1 : 0;
        sawText = QVColor::textPlain;
        QPainter(this).fillRect(rect(), QVColor::frameBackground);
    }
};

// A control noting the activation changes it is told of and what it read then.
class ActivationProbe : public QWidget {
public:
    using QWidget::QWidget;
    QList<bool> seen; // isActiveWindow() at each change

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange)
            seen << isActiveWindow();
        QWidget::changeEvent(event);
    }
};

// The desktop's palette with another window colour.
QPalette paletteWithWindow(const QColor& window) {
    QPalette p = Appearance::desktopPalette();
    p.setColor(QPalette::Window, window);
    return p;
}

QColor textPlainFor(bool dark) {
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    return QVColor::textPlain;
}
} // namespace

class tst_Appearance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void isDarkFollowsOverridePortalThenPalette_data();
    void isDarkFollowsOverridePortalThenPalette();
    void appearanceChangeRepaintsEveryOpenWindowWithNewPalette();
    void platformNoticesRunTheChangeOnce();
    void activeFlagFollowsApplicationState();
    void controlsLearnTheirWindowsActivation();
    void standardControlsTakeTheAppearancesPalette_data();
    void standardControlsTakeTheAppearancesPalette();
    void desktopPaletteStillDecidesUnderTheProgramsOwn();
};

void tst_Appearance::init() {
    Appearance::setDarkForTests(std::nullopt);
    // "No preference": the palette decides unless a row says otherwise.
    Appearance::setPortalColorScheme(0u);
}

void tst_Appearance::cleanup() {
    Appearance::setDarkForTests(std::nullopt);
    AppActivity::setActiveForTests(std::nullopt);
    Globale::AppRefresh = false;
}

void tst_Appearance::isDarkFollowsOverridePortalThenPalette_data() {
    QTest::addColumn<int>("override"); // -1 none, 0 light, 1 dark
    QTest::addColumn<uint>("portalScheme");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");

    const QColor light(236, 236, 236), dark(40, 40, 40);
    QTest::newRow("palette light") << -1 << 0u << light << false;
    QTest::newRow("palette dark") << -1 << 0u << dark << true;
    QTest::newRow("portal dark over light palette") << -1 << 1u << light << true;
    QTest::newRow("portal light over dark palette") << -1 << 2u << dark << false;
    QTest::newRow("unknown portal value: palette") << -1 << 7u << dark << true;
    QTest::newRow("override light over portal dark") << 0 << 1u << dark << false;
    QTest::newRow("override dark over everything light") << 1 << 2u << light << true;
}

void tst_Appearance::isDarkFollowsOverridePortalThenPalette() {
    QFETCH(int, override);
    QFETCH(uint, portalScheme);
    QFETCH(QColor, window);
    QFETCH(bool, dark);

    const QPalette before = QApplication::palette();
    QApplication::setPalette(paletteWithWindow(window));
    Appearance::setPortalColorScheme(portalScheme);
    if (override >= 0)
        Appearance::setDarkForTests(override == 1);
    QCOMPARE(Appearance::isDark(), dark);
    QApplication::setPalette(before);
}

void tst_Appearance::appearanceChangeRepaintsEveryOpenWindowWithNewPalette() {
    const QColor lightText = textPlainFor(false);
    const QColor darkText = textPlainFor(true);
    QVERIFY(lightText != darkText);

    Appearance::setDarkForTests(false);
    QVColor::Init();
    PaintProbe first, second, hidden;
    // A window whose content is one opaque control: only the control paints.
    QWidget covered;
    auto* control = new PaintProbe(&covered);
    control->setAttribute(Qt::WA_OpaquePaintEvent);
    covered.resize(200, 100);
    control->setGeometry(covered.rect());
    covered.show();
    QVERIFY(QTest::qWaitForWindowExposed(&covered));
    first.show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCoreApplication::processEvents();
    first.paints = second.paints = hidden.paints = control->paints = 0;

    Appearance::setDarkForTests(true);
    AppearanceWatcher::Event_AppearanceChanged();

    // Painted before returning, not later from the event loop.
    for (PaintProbe* w : {&first, &second, control}) {
        QVERIFY(w->paints >= 1);
        QVERIFY(w->sawRefresh);
        QCOMPARE(w->sawText, darkText);
    }
    QCOMPARE(hidden.paints, 0);
    QVERIFY(!Globale::AppRefresh);
    QCOMPARE(QVColor::textPlain, darkText);
}

void tst_Appearance::platformNoticesRunTheChangeOnce() {
    AppearanceWatcher* watcher = AppearanceWatcher::install();
    QVERIFY(watcher);
    QCOMPARE(AppearanceWatcher::install(), watcher);
    QSignalSpy changes(watcher, &AppearanceWatcher::appearanceChanged);

    PaintProbe window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    changes.clear();

    // The desktop turns dark: the platform sends a theme notice to each window and a
    // new application palette. The palette decides here, since the portal states none.
    const QPalette before = Appearance::desktopPalette();
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(window.windowHandle(), &theme);
    QApplication::setPalette(paletteWithWindow(QColor(30, 30, 30)));
    QTRY_COMPARE(changes.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(window.refreshPaints, 1);
    QCOMPARE(QVColor::textPlain, textPlainFor(true));
    Appearance::setDarkForTests(std::nullopt);

    // Back to light.
    QApplication::setPalette(before);
    QTRY_COMPARE(changes.count(), 2);
    Appearance::setDarkForTests(std::nullopt);
    QVColor::Init();
    QCOMPARE(window.sawText, QVColor::textPlain);
    QVERIFY(!Globale::AppRefresh);
}

void tst_Appearance::activeFlagFollowsApplicationState() {
    AppActivity::install();
    QCOMPARE(Globale::AppActive, QGuiApplication::applicationState() == Qt::ApplicationActive);

    // Showing a window activates the application on this platform.
    QWidget window;
    window.show();
    QTRY_VERIFY(Globale::AppActive);

    // The offscreen platform never deactivates the application, so another
    // application's activation is announced the way the platform would.
    auto announce = [](Qt::ApplicationState state) { emit qApp->applicationStateChanged(state); };
    announce(Qt::ApplicationInactive);
    QVERIFY(!Globale::AppActive);
    announce(Qt::ApplicationActive);
    QVERIFY(Globale::AppActive);

    // Forced: the application's state no longer moves the flag.
    AppActivity::setActiveForTests(false);
    QVERIFY(!Globale::AppActive);
    announce(Qt::ApplicationActive);
    QVERIFY(!Globale::AppActive);
    AppActivity::setActiveForTests(true);
    announce(Qt::ApplicationInactive);
    QVERIFY(Globale::AppActive);

    // Handed back: the flag is the application's real state again at once.
    AppActivity::setActiveForTests(false);
    AppActivity::setActiveForTests(std::nullopt);
    QCOMPARE(Globale::AppActive, QGuiApplication::applicationState() == Qt::ApplicationActive);
    QVERIFY(Globale::AppActive);
}

void tst_Appearance::controlsLearnTheirWindowsActivation() {
    AppActivity::install();
    QWidget window;
    auto* shown = new ActivationProbe(&window);
    auto* hidden = new ActivationProbe(&window);
    auto* nested = new ActivationProbe(new QWidget(&window));
    hidden->hide();
    QWidget dialog(&window, Qt::Dialog);
    auto* inDialog = new ActivationProbe(&dialog);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(!shown->seen.isEmpty());
    for (ActivationProbe* control : {shown, hidden, nested})
        QCOMPARE(control->seen.constLast(), true);
    // A window the control's window owns has an activation of its own.
    QVERIFY(inDialog->seen.isEmpty());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    for (ActivationProbe* control : {shown, hidden, nested})
        QTRY_COMPARE(control->seen.constLast(), false);

    // The application going to the background changes the looks that follow it.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const qsizetype before = hidden->seen.size();
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(hidden->seen.size(), before + 1);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(hidden->seen.size(), before + 2);
}

void tst_Appearance::standardControlsTakeTheAppearancesPalette_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void tst_Appearance::standardControlsTakeTheAppearancesPalette() {
    QFETCH(bool, dark);
    Appearance::setDarkForTests(!dark);
    QVColor::Init();
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* label = new QLabel(QStringLiteral("Designation"), &window);
    label->move(0, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Switched while the window is open.
    Appearance::setDarkForTests(dark);
    AppearanceWatcher::Event_AppearanceChanged();
    QCOMPARE(field->palette().color(QPalette::Base), QVColor::fieldBackground);
    QCOMPARE(field->palette().color(QPalette::Text), QVColor::textPlain);
    QCOMPARE(label->palette().color(QPalette::WindowText), QVColor::textPlain);
    QCOMPARE(window.palette().color(QPalette::Window), QVColor::frameBackground);
    const QImage image = field->grab().toImage();
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QVColor::fieldBackground);
}

void tst_Appearance::desktopPaletteStillDecidesUnderTheProgramsOwn() {
    AppearanceWatcher* watcher = AppearanceWatcher::install();
    QSignalSpy changes(watcher, &AppearanceWatcher::appearanceChanged);
    const QPalette desktop = Appearance::desktopPalette();
    QVERIFY(desktop.color(QPalette::Window).lightness() >= 128);

    // The program's dark palette is in force: it is no sign of a dark desktop, and
    // installing it is no switch of the desktop.
    Appearance::setDarkForTests(true);
    QVColor::Init();
    QCOMPARE(QApplication::palette().color(QPalette::Window), QVColor::frameBackground);
    Appearance::setDarkForTests(std::nullopt);
    QVERIFY(!Appearance::isDark());
    QCOMPARE(Appearance::desktopPalette().color(QPalette::Window), desktop.color(QPalette::Window));
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);

    // The desktop turning dark still counts.
    QApplication::setPalette(paletteWithWindow(QColor(30, 30, 30)));
    QTRY_COMPARE(changes.count(), 1);
    QVERIFY(Appearance::isDark());
    QVERIFY(QVColor::frameBackground.lightness() < 128);
    QApplication::setPalette(desktop);
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(!Appearance::isDark());
    QVERIFY(QVColor::frameBackground.lightness() >= 128);
}

CORVANE_GUI_TEST_MAIN(tst_Appearance)
#include "tst_Appearance.moc"
