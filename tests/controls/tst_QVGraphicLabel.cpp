/*
 * Drives QVGraphicLabel with synthetic events and checks its caption, frame width, drags, menu
 * signal, hover look and pixels. A static drag runner stands in for the real drag and copies what
 * the QDrag holds into drags, which init clears before each test row. The label works out its
 * frame while painting, so tests that aim at the frame call rendered before they send mouse
 * events. The hover look ends by a timer, so those tests also have to let the event loop run.
 */
#include "TestMain.h"

#include "controls/QVGraphicLabel.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Plain copies of what a drag carried, so nothing refers to the QDrag once the runner has
// returned. The pixmap size is in device pixels, the hot spot in points.
struct DragRecord {
    int count = 0;
    QString text;
    QSize pixmapSize;
    QPoint hotSpot;
};

void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // button is the one that caused the event, buttons those held after it. A drag move therefore
    // passes NoButton and LeftButton, a release LeftButton and NoButton.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &e);
}

void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so untouched pixels stay transparent
    // and the alpha checks can tell painted from unpainted. Rendering also makes the label compute
    // its frame.
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

} // namespace

class tst_QVGraphicLabel : public QObject {
    Q_OBJECT

    DragRecord drags;

private slots:
    void initTestCase() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
        // The runner is static and serves each label created later. It captures this test object,
        // and a test that installs another runner has to put this one back.
        QVGraphicLabel::setDragRunnerForTests([this](QDrag& drag) {
            ++drags.count;
            drags.text = drag.mimeData()->text();
            drags.pixmapSize = drag.pixmap().size();
            drags.hotSpot = drag.hotSpot();
        });
    }
    void init() {
        // The record would otherwise add up across rows. AppActive is restored because
        // looksFollowTheApplicationState turns it off.
        drags = DragRecord();
        Globale::AppActive = true;
    }

    void captionReadsBackUnchanged_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << "jean.dupont";
        QTest::newRow("accents and symbols") << QString::fromUtf8("àéîõü ß € «»");
        QTest::newRow("outside the basic plane") << QString::fromUtf8("clé 🔑 ok");
        QTest::newRow("long, no line breaks kept") << QString(5000, QChar('x'));
        // The literal is split because a hex escape takes in all the hex digits that follow:
        // unsplit, \x01 and c would become one character, \x1c.
        QTest::newRow("separators") << QString("a|b\x01"
                                               "c\nd");
    }
    void captionReadsBackUnchanged() {
        QFETCH(QString, value);
        QVGraphicLabel label;
        label.setCaption(value);
        QCOMPARE(label.Caption(), value);
        // The caller owns the returned data, so the scoped pointer deletes it.
        QScopedPointer<QMimeData> data(label.SubDragData());
        QCOMPARE(data->text(), value);
    }

    void frameWidthFollowsTheValue_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("masked");
        QTest::addColumn<int>("width");
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("empty, masked") << "" << true << 0;
        QTest::newRow("masked, short") << "a" << true << 110;
        QTest::newRow("masked, long") << QString(200, 'w') << true << 110;
        QTest::newRow("wider than the control") << QString(200, 'w') << false << 300;
        // -1 marks a width that depends on the font; the test works it out for itself.
        QTest::newRow("text") << "jean" << false << -1;
    }
    void frameWidthFollowsTheValue() {
        QFETCH(QString, caption);
        QFETCH(bool, masked);
        QFETCH(int, width);
        QVGraphicLabel label;
        label.resize(300, 24);
        label.setCaption(caption);
        label.setIsPass(masked);
        // Without a paint the width is still 0, even though caption and mask are set.
        QCOMPARE(label.TextWidth(), 0);
        rendered(label);
        // Text advance plus 32 points, cut to a whole number: an advance of 23.6 gives 55. The
        // application font is measured, so the label must draw with that one.
        if (width < 0)
            width = int(QFontMetricsF(QApplication::font()).horizontalAdvance(caption) + 32);
        QCOMPARE(label.TextWidth(), width);
    }

    // A masked value gives a 110-point frame whatever the font, so the zones are exact:
    // uncentred the frame spans 0..110, centred in 300 points it spans 95..205.
    void pressesAndDragsByZone_data() {
        QTest::addColumn<bool>("hasMenu");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<qreal>("dragX");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("dragged");

        QTest::newRow("chevron raises the menu, never a drag")
            << true << false << QPointF(100, 12) << 50.0 << true << false;
        // Without a menu a press at 92 is tracked as a press on the value, so the two zones
        // overlap near here. The chevron has to be tested first.
        QTest::newRow("chevron zone wins over the press zone")
            << true << false << QPointF(91, 12) << 50.0 << true << false;
        QTest::newRow("value drags") << true << false << QPointF(50, 12) << 60.0 << false << true;
        QTest::newRow("no chevron: its place is value") << false << false << QPointF(100, 12) << 50.0 << false << false;
        // The press zone reaches further right than the drag zone. Without a menu, a press at 92
        // counts but one at 100 does not, while a drag starts at 89 but not at 91.
        QTest::newRow("tracked near the end, no drag there")
            << false << false << QPointF(92, 12) << 91.0 << false << false;
        QTest::newRow("tracked near the end, drags further left")
            << false << false << QPointF(92, 12) << 89.0 << false << true;
        QTest::newRow("left edge is outside") << false << false << QPointF(0, 12) << 20.0 << false << false;
        QTest::newRow("top edge is outside") << false << false << QPointF(20, 0) << 20.0 << false << false;
        // The left edge itself is outside, just as 0 is when uncentred: with the frame starting at
        // (300 - 110) / 2 = 95, a press at 95 is ignored and one at 96 counts.
        QTest::newRow("centred, left of the frame") << false << true << QPointF(95, 12) << 120.0 << false << false;
        QTest::newRow("centred, in the frame") << false << true << QPointF(96, 12) << 120.0 << false << true;
        QTest::newRow("centred chevron") << true << true << QPointF(200, 12) << 120.0 << true << false;
    }
    void pressesAndDragsByZone() {
        QFETCH(bool, hasMenu);
        QFETCH(bool, centred);
        QFETCH(QPointF, press);
        QFETCH(qreal, dragX);
        QFETCH(bool, menu);
        QFETCH(bool, dragged);

        QVGraphicLabel label;
        label.resize(300, 24);
        label.setCaption("s3cret!");
        label.setIsPass(true);
        label.setHasMenu(hasMenu);
        label.setIsCentered(centred);
        // Fixes the frame that the presses below are measured against.
        rendered(label);
        QSignalSpy menus(&label, &QVGraphicLabel::MenuAction);

        sendMouse(&label, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&label, QEvent::MouseMove, QPointF(dragX, 12), Qt::NoButton, Qt::LeftButton);
        sendMouse(&label, QEvent::MouseButtonRelease, QPointF(dragX, 12), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(menus.count(), menu ? 1 : 0);
        QCOMPARE(drags.count, dragged ? 1 : 0);
        if (dragged) {
            // The real value travels, not the dots.
            QCOMPARE(drags.text, QStringLiteral("s3cret!"));
            QCOMPARE(drags.pixmapSize, QSize(400, 60) * label.devicePixelRatioF());
            // The hot spot is measured from the frame's left edge, moved 10 points right when
            // there is no chevron. A centred label without a menu dragged to 120 gives 120 - 105 =
            // 15.
            const int left = (centred ? 95 : 0) + (hasMenu ? 0 : 10);
            QCOMPARE(drags.hotSpot, QPoint(int(dragX) - left, 12));
        }
    }

    void nothingHappensBeforeTheFirstPaint() {
        QVGraphicLabel label;
        label.setCaption("value");
        label.setHasMenu(true);
        QSignalSpy menus(&label, &QVGraphicLabel::MenuAction);
        // Would fall within the frame after a paint, but the width is still 0, so neither the menu
        // nor a drag can start.
        sendMouse(&label, QEvent::MouseButtonPress, QPointF(5, 12), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&label, QEvent::MouseMove, QPointF(3, 12), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(menus.count(), 0);
        QCOMPARE(drags.count, 0);
    }

    void onePressStartsOneDrag() {
        QVGraphicLabel label;
        label.setCaption("value");
        rendered(label);
        sendMouse(&label, QEvent::MouseButtonPress, QPointF(20, 12), Qt::LeftButton, Qt::LeftButton);
        // A move of 2 points is enough, well below Qt's default drag distance of 10. The second
        // move, with the button still held, must not start another drag.
        sendMouse(&label, QEvent::MouseMove, QPointF(22, 12), Qt::NoButton, Qt::LeftButton);
        sendMouse(&label, QEvent::MouseMove, QPointF(24, 12), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(drags.count, 1);
        QCOMPARE(drags.text, QStringLiteral("value"));
    }

    void dragPictureDrawsDotsOrText_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("masked");
        QTest::newRow("dots, scale 1") << 1.0 << true;
        QTest::newRow("dots, scale 2") << 2.0 << true;
        QTest::newRow("text, scale 1") << 1.0 << false;
        QTest::newRow("text, scale 2") << 2.0 << false;
    }
    void dragPictureDrawsDotsOrText() {
        QFETCH(qreal, scale);
        QFETCH(bool, masked);
        QVGraphicLabel label;
        label.setCaption("WWWWWWWW");
        label.setIsPass(masked);
        // The picture is made from caption and mask alone; no earlier paint is needed.
        const QImage pic = label.DragPic(scale);
        QCOMPARE(pic.size(), QSize(400, 60) * scale);
        QCOMPARE(pic.devicePixelRatio(), scale);
        // Takes points and converts them to pixels, so the same positions serve both scales.
        auto at = [&](qreal x, qreal y) { return pic.pixelColor(int(x * scale), int(y * scale)); };
        // The centre of the first and the eighth dot, and the gap after the last one.
        QCOMPARE(at(8, 13).alpha() == 255, masked);
        // With dots 10 points apart, the eighth centre lies at 8 + 7 * 10 = 78. In text mode the
        // same points must not be fully opaque.
        QCOMPARE(at(78, 13).alpha() == 255, masked);
        if (masked)
            QCOMPARE(at(84, 13).alpha(), 0);
        // Counts the pixels with any ink, so an empty picture fails in either mode. The last
        // check, far from the content, shows that no background is filled in.
        int inked = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                inked += pic.pixelColor(x, y).alpha() > 0;
        QVERIFY(inked > 0);
        QCOMPARE(at(300, 40).alpha(), 0);
    }

    void hoverEndsOneTimerPeriodAfterLeaving() {
        QVGraphicLabel label;
        label.setCaption("value");
        rendered(label);
        enter(&label);
        QVERIFY(label.isMouseOver());
        leave(&label);
        QVERIFY(label.isMouseOver());
        // The macro runs the event loop so that the timer can fire; 1000 ms is only the upper
        // limit, not the period.
        QTRY_VERIFY_WITH_TIMEOUT(!label.isMouseOver(), 1000);

        // Back within the period: the timer still ends the hover look, and the next
        // movement over the frame brings it back.
        enter(&label);
        leave(&label);
        enter(&label);
        QTRY_VERIFY_WITH_TIMEOUT(!label.isMouseOver(), 1000);
        sendMouse(&label, QEvent::MouseMove, QPointF(5, 12), Qt::NoButton, Qt::NoButton);
        QVERIFY(label.isMouseOver());
        // Right of the frame (2 points of grace) the hover look goes at once.
        sendMouse(&label, QEvent::MouseMove, QPointF(label.TextWidth() + 2, 12), Qt::NoButton, Qt::NoButton);
        QVERIFY(!label.isMouseOver());
    }

    void leavingAgainPostponesTheTimer() {
        QVGraphicLabel label;
        label.setCaption("value");
        rendered(label);
        enter(&label);
        leave(&label);
        // Uses up part of the first period before the second leave starts it afresh.
        QTest::qWait(90);
        QElapsedTimer sinceRestart;
        leave(&label);
        sinceRestart.start();
        QTest::qWait(70);
        // qWait can overrun on a busy machine. After 120 ms or more even a restarted timer may be
        // nearly done, so the result would prove nothing and the test is skipped instead of
        // failing.
        if (sinceRestart.elapsed() >= 120)
            QSKIP("the machine was too slow to tell a restart from the first period");
        // About 160 ms after the first leave the hover look must still be there, because the
        // period was restarted 70 ms ago.
        QVERIFY(label.isMouseOver());
        QTRY_VERIFY_WITH_TIMEOUT(!label.isMouseOver(), 1000);
    }

    void menuActionEndsTheHoverAfterThePeriod() {
        QVGraphicLabel label;
        label.setCaption("s");
        label.setIsPass(true);
        label.setHasMenu(true);
        rendered(label);
        enter(&label);
        // No leave event is sent, so it is the press on the chevron that has to start the timer.
        sendMouse(&label, QEvent::MouseButtonPress, QPointF(100, 12), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(label.isMouseOver());
        QTRY_VERIFY_WITH_TIMEOUT(!label.isMouseOver(), 1000);
    }

    void deletionWithAPendingTimerIsSafe() {
        auto* label = new QVGraphicLabel;
        label->setCaption("value");
        rendered(*label);
        enter(label);
        leave(label);
        delete label;
        // Runs the event loop after the deletion, so a timer still aimed at the label would get
        // its chance to fire.
        QTest::qWait(200);
    }

    void deletionDuringTheMenuOrTheDragIsSafe_data() {
        QTest::addColumn<bool>("duringMenu");
        QTest::newRow("menu") << true;
        QTest::newRow("drag") << false;
    }
    void deletionDuringTheMenuOrTheDragIsSafe() {
        QFETCH(bool, duringMenu);
        // QPointer turns null when the label is deleted, which lets the end of the test confirm
        // that the deletion really happened inside the callback.
        QPointer<QVGraphicLabel> label = new QVGraphicLabel;
        label->setCaption("s");
        label->setIsPass(true);
        label->setHasMenu(true);
        rendered(*label);
        enter(label);
        if (duringMenu) {
            // The slot deletes the sender while its signal is being emitted, so the label's press
            // handler returns into an object that no longer exists and must not touch its members
            // afterwards.
            connect(label, &QVGraphicLabel::MenuAction, label, [&label] { delete label.data(); });
            sendMouse(label, QEvent::MouseButtonPress, QPointF(100, 12), Qt::LeftButton, Qt::LeftButton);
        } else {
            // This runner holds a reference to a local variable, so it must not stay installed
            // after the test.
            QVGraphicLabel::setDragRunnerForTests([&label](QDrag&) { delete label.data(); });
            sendMouse(label, QEvent::MouseButtonPress, QPointF(20, 12), Qt::LeftButton, Qt::LeftButton);
            sendMouse(label, QEvent::MouseMove, QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
            // Puts the recording runner back for the tests that follow.
            initTestCase();
        }
        QVERIFY(!label);
        QTest::qWait(200);
    }

    void disabledLabelNeitherHoversNorDrags() {
        QWidget top;
        auto* label = new QVGraphicLabel(&top);
        label->setCaption("value");
        top.show();
        rendered(*label);
        // Sent while the label is still enabled, so the press is tracked. The move that follows
        // would start a drag if disabling did not stop it.
        sendMouse(label, QEvent::MouseButtonPress, QPointF(20, 12), Qt::LeftButton, Qt::LeftButton);
        label->setEnabled(false);
        sendMouse(label, QEvent::MouseMove, QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(drags.count, 0);
    }

    // Pixels of a masked 110-point frame: the outline at the top middle, the hover fill at
    // the bottom middle (below the dots), and the colour of the first dot.
    void looksFollowTheApplicationState_data() {
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<bool>("isActiv");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QColor>("ink");
        // The text colour is copied while the table is built, before init runs for a row, so the
        // light colours have to be in place already.
        Appearance::setDarkForTests(false);
        QVColor::Init();
        const QColor plain = QVColor::textPlain;
        const QColor grey(127, 127, 127);
        QTest::newRow("active") << true << false << false << true << false << plain;
        QTest::newRow("active, hover") << true << false << true << true << true << plain;
        // isActiv keeps the outline and the plain ink even in a background application, but it
        // also suppresses the hover fill.
        QTest::newRow("always active, hover fills nothing") << true << true << true << true << false << plain;
        QTest::newRow("background") << false << false << false << false << false << grey;
        QTest::newRow("background, hover") << false << false << true << false << false << grey;
        QTest::newRow("background, always active") << false << true << false << true << false << plain;
    }
    void looksFollowTheApplicationState() {
        QFETCH(bool, appActive);
        QFETCH(bool, isActiv);
        QFETCH(bool, hover);
        QFETCH(bool, outline);
        QFETCH(bool, fill);
        QFETCH(QColor, ink);
        QVGraphicLabel label;
        label.setCaption("pw");
        label.setIsPass(true);
        label.setIsActiv(isActiv);
        Globale::AppActive = appActive;
        // Entering before the first paint is enough: unlike presses, the hover look needs no known
        // frame.
        if (hover)
            enter(&label);
        const QImage img = rendered(label);
        QCOMPARE(img.pixelColor(55, 0).alpha() > 0, outline);
        QCOMPARE(img.pixelColor(55, 21).alpha() > 0, fill);
        // First dot: 14 + 3 across, 9 + 3 down.
        QCOMPARE(img.pixelColor(17, 12).rgb(), ink.rgb());
    }
};

CORVANE_GUI_TEST_MAIN(tst_QVGraphicLabel)
#include "tst_QVGraphicLabel.moc"
