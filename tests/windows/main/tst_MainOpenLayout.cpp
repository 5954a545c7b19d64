// Opening the main window (saved frame, panel state, sort order, the timers it arms)
// and its layout: how list, divider and panel share the width, and the window-state
// flags.

#include "TestMain.h"
#include "windows/main/MainWindowKit.h"

#include "controls/QVSplit.h"
#include "windows/record/ContInfo.h"

#include <QDateTime>
#include <QScreen>
#include <QTimer>

using namespace MainKit;

// Opens the main window under various stored settings and checks what the opening makes of them,
// then resizes it or switches its parts and checks the resulting geometry. Settings go into
// QVConfig or Globale before open(), so that the opening finds them. The layout tests share one
// rule: the list ends where the divider begins, the panel starts 3 pixels after the divider's left
// edge, and the panel ends at the window's right edge. When the panel is hidden, the list takes
// the whole width up to that edge.
class tst_MainOpenLayout : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The names are in neither ascending nor descending order, so a sorted list cannot come from
    // the input order by chance.
    static QByteArrayList threeRecords() {
        return elements(
            {{"TP1", "beta", "", "", "", ""}, {"TP1", "Alpha", "", "", "", ""}, {"TP1", "gamma", "", "", "", ""}});
    }

private slots:
    void init() { freshState(m_dir); }
    void cleanupTestCase() { Main::destroyForTests(); }

    void savedFrame_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<bool>("applied");
        // The frames are derived from the available area, so the rows that must be refused stay
        // out of bounds on a screen of another size or origin.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("fits") << QRect(screen.x(), screen.y(), 800, 440) << true;
        QTest::newRow("wider than the screen") << QRect(screen.x(), screen.y(), screen.width() + 10, 440) << false;
        QTest::newRow("off to the left") << QRect(screen.x() - 50, screen.y(), 800, 440) << false;
        // QRect::bottom() is the last row inside the screen, so a frame 440 high starting there
        // shows a single row.
        QTest::newRow("below the screen") << QRect(screen.x(), screen.bottom(), 800, 440) << false;
    }

    void savedFrame() {
        QFETCH(QRect, saved);
        QFETCH(bool, applied);
        QVConfig::SetValue("MainLeft", qint64(saved.x()));
        QVConfig::SetValue("MainTop", qint64(saved.y()));
        QVConfig::SetValue("MainWidth", qint64(saved.width()));
        QVConfig::SetValue("MainHeight", qint64(saved.height()));
        Main* m = open(threeRecords());
        if (applied) {
            // The saved height leaves out the title band: a saved 440 gives a widget of 440 plus
            // TitleBand.
            QCOMPARE(m->size(), QSize(saved.width(), saved.height() + Main::TitleBand));
            // The platform may keep the frame's border on the screen.
            QVERIFY((m->pos() - saved.topLeft()).manhattanLength() <= 8);
        } else {
            // A refused frame is dropped as a whole, not trimmed to fit, and the window opens at
            // 800 by 440.
            QCOMPARE(m->Width(), 800);
            QCOMPARE(m->Height(), 440);
        }
    }

    void openingRestoresPanelAndOrder() {
        QVConfig::SetValue("ShowRecInfo", false);
        QVConfig::SetValue("InverseSortOrder", true);
        QVConfig::SetValue("ShowInfoPass", true);
        Main* m = open(threeRecords());
        QVERIFY(m->ContInfo1->isHidden());
        QVERIFY(m->SepListInfo->isHidden());
        QVERIFY(!m->ButtonInfo->Selected());
        // The setting and the flag have opposite senses: ShowInfoPass true gives hidePass false.
        QVERIFY(!m->ContInfo1->hidePass);
        QCOMPARE(m->ListItems->x() + m->ListItems->width(), m->Width());
        QCOMPARE(listedDesignations(m), QStringList({"gamma", "beta", "Alpha"}));
    }

    // The opening fills the list whole: it is settled by the time the window shows, so
    // the first paint shows it as it stays.
    void theListIsSettledWhenTheWindowShows() {
        // Goes to Main::instance() directly instead of through open(), so the list is examined
        // right after the window is made.
        Globale::ListData = threeRecords();
        Main* m = Main::instance();
        // Keeps the application running when a test closes its only window.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(m->isVisible());
        QCOMPARE(m->ListItems->ListCount(), 3);
        QVERIFY(!m->ListItems->SettlePending());
    }

    void updateCheck_data() {
        QTest::addColumn<bool>("check");
        QTest::addColumn<qint64>("ageDays"); // -1: never checked
        QTest::addColumn<bool>("armed");
        QTest::newRow("first start stores a week ago, no check") << true << qint64(-1) << false;
        // With the next row this brackets the limit: eight days since the last check arm the
        // timer, six do not.
        QTest::newRow("eight days old") << true << qint64(8) << true;
        QTest::newRow("six days old") << true << qint64(6) << false;
        QTest::newRow("checking off") << false << qint64(8) << false;
    }

    void updateCheck() {
        QFETCH(bool, check);
        QFETCH(qint64, ageDays);
        QFETCH(bool, armed);
        QVConfig::SetValue("CheckForUpdates", check);
        const QDateTime now = QDateTime::currentDateTime();
        // For -1 nothing is stored, which leaves the setting absent as on a first start.
        if (ageDays >= 0)
            QVConfig::SetValue("LastUpdateCheck", double(now.addDays(-ageDays).toSecsSinceEpoch()));
        Main* m = open(threeRecords());
        QCOMPARE(m->TimerCheckUpdate->isActive(), armed);
        // Period and single-shot mode are checked in every row, so they must be set even when the
        // timer is not started.
        QCOMPARE(m->TimerCheckUpdate->interval(), 2000);
        QVERIFY(m->TimerCheckUpdate->isSingleShot());
        // The opening reads the clock later than this test did, so the stored time may differ by a
        // few seconds from a week before now.
        if (ageDays < 0)
            QVERIFY(qAbs(QVConfig::DoubleValue("LastUpdateCheck") - double(now.addDays(-7).toSecsSinceEpoch())) < 5);
    }

    void timersHaveTheirPeriods() {
        // Must be set before the opening, which decides whether the quit timer starts.
        Globale::AppQuit = true;
        Main* m = open(threeRecords());
        QVERIFY(m->TimerQuit->isActive());
        // Periods are in milliseconds: two minutes for quitting, 10 for each repeat of the scan
        // and ten seconds for clearing the password.
        QCOMPARE(m->TimerQuit->interval(), 120000);
        QVERIFY(m->TimerQuit->isSingleShot());
        QCOMPARE(m->TimerScan->interval(), 10);
        QVERIFY(!m->TimerScan->isSingleShot());
        QVERIFY(!m->TimerScan->isActive());
        QCOMPARE(m->TimerClearPass->interval(), 10000);
        QVERIFY(m->TimerClearPass->isSingleShot());
        QVERIFY(!m->TimerClearPass->isActive());
        Globale::AppQuit = false;
        // The window has to go first, so that the next open() builds a new one that sees AppQuit
        // switched off.
        Main::destroyForTests();
        QVERIFY(!open(threeRecords())->TimerQuit->isActive());
    }

    void dividerAndPanelShareTheWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << 900 << 600 << 600;
        // The list keeps at least 460 pixels, so a divider put at 300 is moved right to 460.
        QTest::newRow("left of the list's minimum") << 800 << 300 << 460;
        // The divider's own 3 pixels must stay inside the window: 900 - 3 = 897.
        QTest::newRow("beyond the window") << 900 << 2000 << 897;
        QTest::newRow("both clamps: the window wins") << 800 << 799 << 797;
    }

    void dividerAndPanelShareTheWidth() {
        QFETCH(int, windowWidth);
        QFETCH(int, divider);
        QFETCH(int, expected);
        Main* m = open(threeRecords());
        // The width is set before the divider is placed, because the right-hand limit that
        // SubResize() applies depends on it.
        m->resize(windowWidth, m->height());
        m->SepListInfo->move(divider, m->SepListInfo->y());
        m->SubResize();
        QCOMPARE(m->SepListInfo->x(), expected);
        QCOMPARE(m->ListItems->x() + m->ListItems->width(), m->SepListInfo->x());
        QCOMPARE(m->ContInfo1->x(), expected + 3);
        // At 900 wide with the divider at 600, the panel runs from 603 and is 297 wide. With the
        // divider at 897 it starts at 900 and has no width left.
        QCOMPARE(m->ContInfo1->x() + m->ContInfo1->width(), m->Width());
    }

    void resizeKeepsAnchorsAndLimits() {
        Main* m = open(threeRecords());
        // Taken from the width the window really opened with; from 800 it is 200. The geometries
        // below are copied before the resize for the same comparison.
        const int dw = 1000 - m->Width();
        const int dh = 100;
        const QRect search = m->QVSearchField1->geometry();
        const QRect status = m->LabelBottom->geometry();
        const QRect list = m->ListItems->geometry();
        m->resize(1000, m->height() + dh);
        // The two limits, 580 and 820 here, leave between 420 and 180 pixels from the divider to
        // the right edge.
        QCOMPARE(m->SepListInfo->PosMin(), 1000 - 420);
        QCOMPARE(m->SepListInfo->PosMax(), 1000 - 180);
        // The search field moves with the right edge and keeps its size, while the status line
        // moves down and stretches, and the list grows in height.
        QCOMPARE(m->QVSearchField1->geometry(), search.translated(dw, 0));
        QCOMPARE(m->LabelBottom->geometry(), QRect(status.x(), status.y() + dh, status.width() + dw, status.height()));
        QCOMPARE(m->ListItems->height(), list.height() + dh);
        QCOMPARE(m->ButtonAll->geometry(), QRect(0, 42, 140, 60));
        QCOMPARE(m->ContInfo1->x() + m->ContInfo1->width(), 1000);
    }

    void panelButtonToggles() {
        Main* m = open(threeRecords());
        // The panel is shown after an opening with fresh settings, so the first call hides it and
        // the second brings it back.
        m->ButtonInfo_Action();
        QVERIFY(m->ContInfo1->isHidden());
        QVERIFY(!m->ButtonInfo->Selected());
        QCOMPARE(m->ListItems->x() + m->ListItems->width(), m->Width());
        m->ButtonInfo_Action();
        QVERIFY(!m->ContInfo1->isHidden());
        QVERIFY(m->ButtonInfo->Selected());
        QCOMPARE(m->ListItems->x() + m->ListItems->width(), m->SepListInfo->x());
    }

    void windowStateFlags() {
        Main* m = open(threeRecords());
        m->Event_Maximize();
        m->Event_Minimize();
        m->Event_Restore(); // a minimised zoomed window comes back zoomed
        QVERIFY(m->MainMaximed);
        QVERIFY(!m->MainMinimized);
        // The window is no longer minimised, so the same call now undoes the zoom.
        m->Event_Restore();
        QVERIFY(!m->MainMaximed);
    }

    void hoverOverBandControlsStopsTheWindowMove() {
        Main* m = open(threeRecords());
        QVERIFY(m->EnableMove());
        // The signals are emitted by hand, so the result does not hang on where the real pointer
        // is.
        emit m->ButtonSort->MouseEnter();
        QVERIFY(!m->EnableMove());
        emit m->ButtonSort->MouseExit();
        QVERIFY(m->EnableMove());
        emit m->QVSearchField1->MouseEnter();
        QVERIFY(!m->EnableMove());
        emit m->QVSearchField1->MouseExit();
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
CORVANE_GUI_TEST_MAIN(tst_MainOpenLayout)
#include "tst_MainOpenLayout.moc"
