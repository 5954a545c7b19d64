/*
 * Drives the about box through its controls and checks what it shows, what it opens and how it
 * closes. withBox installs a hook, calls WinAbout::ShowModal and runs the test's step on the box
 * inside that call, so the step is the place for everything that touches the box. Addresses the
 * box asks to open are caught by a fake opener and gathered in opened, which tests read once the
 * box is done. init and cleanup set and clear that shared state around each test, and cleanup also
 * checks that no box has outlived it.
 */
#include "TestMain.h"
#include "controls/IconControlTestKit.h"

#include "core/Globale.h"
#include "support/KeyboardKit.h"
#include "ui/AppServices.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVColor.h"
#include "ui/UrlOpener.h"
#include "windows/tools/WinAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// The about box: its link and badge with their press and release rules, the licence
// page and its late loading, and the fresh state of every opening.
class tst_WinAbout : public QObject {
    Q_OBJECT

    QStringList opened;

    // Opens the box through its modal call and runs step inside it.
    void withBox(const std::function<void(WinAbout&)>& step) {
        // The step is captured by reference, which holds only because the hook is cleared before
        // withBox returns. A failed QCOMPARE in a step leaves only the step: the lines after
        // withBox in the test still run.
        AppServices::setShowModalForTests([&](QWidget& w) { step(static_cast<WinAbout&>(w)); });
        WinAbout::ShowModal();
        AppServices::setShowModalForTests({});
    }

    static void release(QWidget* w, QPoint at, QPoint pressAt = QPoint(5, 5)) {
        // The press lands at pressAt, by default 5,5 inside the widget, and only the release point
        // varies, so a refusal can come from the release alone.
        IconKit::enter(*w, pressAt);
        IconKit::press(*w, pressAt);
        IconKit::release(*w, at);
    }

private slots:
    void initTestCase() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }
    void init() {
        opened.clear();
        UrlOpener::setForTests([this](const QString& a) {
            opened << a;
            return true;
        });
        // One test sets this to false inside the box, so it is set again before each test.
        Globale::AppActive = true;
    }
    void cleanup() {
        UrlOpener::setForTests({});
        // A closed box may still wait for its deferred deletion, so the deletions are run before
        // the check that none is left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WinAbout::existing());
    }

    // The link is 233 by 20, so its own pixels run from 0,0 to 232,19. The points 233,10 and 10,20
    // are one step beyond; 0,10 and 10,0 are on the widget yet must not open either, which is what
    // strictly inside means here.
    void linkOpensOnlyForAReleaseStrictlyInside_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("opens");
        QTest::newRow("inside") << QPoint(10, 10) << true;
        QTest::newRow("left edge") << QPoint(0, 10) << false;
        QTest::newRow("top edge") << QPoint(10, 0) << false;
        QTest::newRow("right edge") << QPoint(233, 10) << false;
        QTest::newRow("bottom edge") << QPoint(10, 20) << false;
        QTest::newRow("dragged out") << QPoint(300, 60) << false;
    }
    void linkOpensOnlyForAReleaseStrictlyInside() {
        QFETCH(QPoint, at);
        QFETCH(bool, opens);
        withBox([&](WinAbout& w) {
            QCOMPARE(w.LabelWeb->size(), QSize(233, 20));
            QVERIFY(w.LabelWeb->font().underline());
            IconKit::enter(*w.LabelWeb);
            QCOMPARE(w.LabelWeb->palette().color(QPalette::WindowText), QVColor::link);
            QCOMPARE(w.LabelWeb->cursor().shape(), Qt::PointingHandCursor);
            release(w.LabelWeb, at);
            // Every release greys the link and takes its underline off for good.
            QCOMPARE(w.LabelWeb->palette().color(QPalette::WindowText), QVColor::textGray);
            QVERIFY(!w.LabelWeb->font().underline());
            IconKit::leave(*w.LabelWeb);
            QCOMPARE(w.LabelWeb->cursor().shape(), Qt::ArrowCursor);
        });
        QCOMPARE(opened, opens ? QStringList{"https://www.quilorsoftware.com"} : QStringList{});
    }

    void badgeOpensTheVendorPageOnlyForAReleaseInside_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("opens");
        QTest::newRow("inside") << QPoint(50, 20) << true;
        QTest::newRow("left edge") << QPoint(0, 20) << false;
        QTest::newRow("right edge") << QPoint(100, 20) << false;
        QTest::newRow("bottom edge") << QPoint(50, 39) << false;
    }
    void badgeOpensTheVendorPageOnlyForAReleaseInside() {
        QFETCH(QPoint, at);
        QFETCH(bool, opens);
        withBox([&](WinAbout& w) {
            QCOMPARE(w.CanvasBadge->toolTip(), QString::fromLatin1(WinAbout::kPlatformAddress));
            release(w.CanvasBadge, at);
        });
        QCOMPARE(opened, opens ? QStringList{WinAbout::kPlatformAddress} : QStringList{});
    }

    void nothingReactsWhileTheProgramIsInactive() {
        withBox([&](WinAbout& w) {
            // Set inside the step, after the box is up, so only the pointer events meet the
            // inactive state.
            Globale::AppActive = false;
            IconKit::enter(*w.LabelWeb);
            QCOMPARE(w.LabelWeb->palette().color(QPalette::WindowText), QVColor::textGray);
            QVERIFY(w.LabelWeb->cursor().shape() != Qt::PointingHandCursor);
            release(w.LabelWeb, QPoint(10, 10));
            // The release still takes the underline off; what the inactive state holds back is the
            // hand cursor and the opening of the page.
            QVERIFY(!w.LabelWeb->font().underline());
            IconKit::enter(*w.CanvasBadge);
            QVERIFY(w.CanvasBadge->cursor().shape() != Qt::PointingHandCursor);
            release(w.CanvasBadge, QPoint(50, 20));
        });
        QVERIFY(opened.isEmpty());
    }

    // Goes both ways between the pages: ButtonLicense turns to page 1 and ButtonOk back to page 0,
    // while the text comes from the timer and not from the click.
    void agreementArrivesAfter200MsWithTheProductName() {
        withBox([&](WinAbout& w) {
            QCOMPARE(w.PagePanel1->currentIndex(), 0);
            w.ButtonLicense->click();
            QCOMPARE(w.PagePanel1->currentIndex(), 1);
            QVERIFY(w.TextArea1->toPlainText().isEmpty());
            QVERIFY(w.TimerLoadLicense->isActive());
            QCOMPARE(w.TimerLoadLicense->interval(), 200);
            QTRY_VERIFY_WITH_TIMEOUT(!w.TextArea1->toPlainText().isEmpty(), 2000);
            const QString text = w.TextArea1->toPlainText();
            QVERIFY(text.contains(QStringLiteral("QV Corvane")));
            QVERIFY(!text.contains(QStringLiteral("$$$")));
            QVERIFY(!text.contains(QLatin1Char('\\')));
            w.ButtonOk->click();
            QCOMPARE(w.PagePanel1->currentIndex(), 0);
            // The box is closed while on page 1, so the second opening can tell a reset page from
            // one that was kept.
            w.ButtonLicense->click();
            w.close();
        });
        // The next opening starts afresh: first page, link underlined, no agreement yet.
        withBox([&](WinAbout& w) {
            QCOMPARE(w.PagePanel1->currentIndex(), 0);
            QVERIFY(w.LabelWeb->font().underline());
            QVERIFY(w.TextArea1->toPlainText().isEmpty());
        });
    }

    void licencePageOpensAtTheTop_data() {
        QTest::addColumn<bool>("beforeTheAgreement");
        QTest::newRow("agreement loaded first") << false;
        QTest::newRow("page opened before the agreement arrives") << true;
    }
    void licencePageOpensAtTheTop() {
        QFETCH(bool, beforeTheAgreement);
        withBox([&](WinAbout& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // In the first row the text is awaited while page 0 still shows, so it must load
            // without the button being pressed; in the second the page is turned first and the
            // text fills it while visible.
            if (!beforeTheAgreement)
                QTRY_VERIFY_WITH_TIMEOUT(!w.TextArea1->toPlainText().isEmpty(), 2000);
            KeyboardKit::click(w.ButtonLicense);
            QCOMPARE(w.PagePanel1->currentIndex(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!w.TextArea1->toPlainText().isEmpty(), 2000);
            QScrollBar* bar = w.TextArea1->verticalScrollBar();
            // Without something to scroll, a value of 0 would prove nothing, so the text must be
            // longer than its view.
            QTRY_VERIFY(bar->maximum() > 0);
            QVERIFY(bar->isVisible());
            QCOMPARE(bar->value(), 0);
            // Taking the focus does not scroll it either.
            w.TextArea1->setFocus();
            QCoreApplication::processEvents();
            QCOMPARE(bar->value(), 0);
        });
    }

    void keysOfTheBox_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("pageAfter"); // -1: closed
        QTest::newRow("Escape on the first page") << 0 << int(Qt::Key_Escape) << -1;
        QTest::newRow("Escape on the agreement") << 1 << int(Qt::Key_Escape) << -1;
        // Neither page has a default button: Return presses the one the focus is on.
        QTest::newRow("Return on the licence button") << 0 << int(Qt::Key_Return) << 1;
        QTest::newRow("Return on OK of the agreement") << 1 << int(Qt::Key_Return) << 0;
    }
    void keysOfTheBox() {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(int, pageAfter);
        withBox([&](WinAbout& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            if (page == 1)
                w.ButtonLicense->click();
            // What Return does depends on the focus, so it is first brought to the button the row
            // is about: ButtonLicense on page 0, ButtonOk on page 1.
            QVERIFY(KeyboardKit::tabTo(page == 0 ? w.ButtonLicense : w.ButtonOk));
            // A closed box may already be gone once the key's events have run.
            const QPointer<WinAbout> box(&w);
            KeyboardKit::press(&w, Qt::Key(key));
            if (pageAfter < 0) {
                QVERIFY(!box || !box->isVisible());
                QVERIFY(!WinAbout::existing());
            } else {
                QVERIFY(w.isVisible());
                QCOMPARE(w.PagePanel1->currentIndex(), pageAfter);
            }
        });
    }

    void showsTheVersionAndPaintsItsBottomBand_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void showsTheVersionAndPaintsItsBottomBand() {
        QFETCH(bool, dark);
        // QVColor::Init follows each change of look here, since the colours compared below are
        // read from QVColor and must match the look of the box.
        Appearance::setDarkForTests(dark);
        QVColor::Init();
        withBox([&](WinAbout& w) {
            QCOMPARE(w.windowTitle(), Globale::Cons_About());
            QCOMPARE(w.size(), QSize(620, 300));
            QCOMPARE(w.TextSoftware->text(), QStringLiteral("QV Corvane V ") + AppServices::QVVersion.FullVersion);
            QCOMPARE(w.LabelVersion->text(), QStringLiteral("Version ") + AppServices::QVVersion.FullVersion);
            const QImage img = IconKit::render(w);
            // The samples go down the left side at x 5: 100 and 259 are the body, 260 the grey
            // line right under it and 280 the band. The pair 259 and 260 pins the border to the
            // exact pixel row.
            QVERIFY(IconKit::near(IconKit::at(img, 5, 100), dark ? QVColor::frameBackground : QColor(Qt::white)));
            QVERIFY(IconKit::near(IconKit::at(img, 5, 260), QColor(128, 128, 128)));
            QVERIFY(IconKit::near(IconKit::at(img, 5, 280), QVColor::menuBackground));
            QVERIFY(IconKit::near(IconKit::at(img, 5, 259), dark ? QVColor::frameBackground : QColor(Qt::white)));
        });
        // initTestCase sets the light look only once, so the dark row has to put it back for
        // whatever runs next.
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }
};

CORVANE_GUI_TEST_MAIN(tst_WinAbout)
#include "tst_WinAbout.moc"
