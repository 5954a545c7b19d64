/*
 * Sends scripted pointer events to a QVListButton and compares the signals it raises and its
 * Selected, Down and Over states, then renders it to images and compares single pixels with
 * computed colours. A one-shot timer, already running when the button is created, clears Down and
 * Over, so tests that depend on these states first let it fire. The palette and Globale::AppActive
 * are shared by the whole program: init() resets them before each test or data row, and tests that
 * change them do so before rendering. Text colour is checked by comparing two renders that differ
 * only in the caption.
 */
#include "IconControlTestKit.h"
#include "TestMain.h"

#include "controls/QVListButton.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QPointer>
#include <QTimer>

using namespace IconKit;

namespace {
// Pure green, so that an untouched pixel is easy to tell from the greys, blues and whites the
// button draws. Translucent fills are expected as blends over it, computed by over().
const QColor kBackground(0, 255, 0);
const QColor kGrey(127, 127, 127);

// Lists the signals of a button in the order they arrive. The lambdas hold the address of this
// object and no receiver ties them to it, so a Recorder must not be moved or copied and has to
// live as long as the button raises signals.
struct Recorder {
    QStringList events;
    explicit Recorder(QVListButton& b) {
        // Selected() is read while the signal is being delivered, so the entry shows whether the
        // selection was already changed when Action was raised.
        QObject::connect(&b, &QVListButton::Action,
                         [this, &b] { events << (b.Selected() ? "Action(selected)" : "Action(unselected)"); });
        QObject::connect(&b, &QVListButton::Open, [this] { events << "Open"; });
        QObject::connect(&b, &QVListButton::MouseEnter, [this] { events << "MouseEnter"; });
        QObject::connect(&b, &QVListButton::MouseExit, [this] { events << "MouseExit"; });
    }
};

enum class Step { Enter, Leave, Press, Drag, Release };
struct Move {
    Step step;
    QPoint at;
};
using Script = QList<Move>;

void play(QVListButton& b, const Script& script) {
    for (const Move& m : script) {
        switch (m.step) {
        case Step::Enter:
            enter(b, m.at);
            break;
        case Step::Leave:
            leave(b);
            break;
        case Step::Press:
            press(b, m.at);
            break;
        case Step::Drag:
            drag(b, m.at);
            break;
        case Step::Release:
            release(b, m.at);
            break;
        }
    }
}

// Lets the pressed-look timer of a button fire.
void letTimerFire(QVListButton& b) {
    // The macro runs the event loop until the timer has fired, for two seconds at most. On a
    // timeout it returns from this helper only: the test is marked as failed, but its remaining
    // lines still run.
    QTRY_VERIFY_WITH_TIMEOUT(!b.TimerExit()->isActive(), 2000);
}

// Some pixel of the rectangle (in points) within tolerance of colour c.
bool anyPixelNear(const QImage& img, const QRectF& r, const QColor& c, int tolerance) {
    const qreal dpr = img.devicePixelRatio();
    const QRect px = QRectF(r.topLeft() * dpr, r.size() * dpr).toRect() & img.rect();
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            if (near(img.pixelColor(x, y), c, tolerance))
                return true;
    return false;
}

// Every pixel of the rectangle (in points) is the background.
bool blank(const QImage& img, const QRectF& r) {
    const qreal dpr = img.devicePixelRatio();
    const QRect px = QRectF(r.topLeft() * dpr, r.size() * dpr).toRect() & img.rect();
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            if (!near(img.pixelColor(x, y), kBackground, 2))
                return false;
    return true;
}

// Text is antialiased, so its pixels are blends of the ink and what lies under it. Takes
// the pixel of the rectangle that differs most from the render without the text and
// checks that it lies on the way from the underlying colour to ink.
bool inkIs(const QImage& withText, const QImage& withoutText, const QRectF& r, const QColor& ink) {
    const qreal dpr = withText.devicePixelRatio();
    const QRect px = QRectF(r.topLeft() * dpr, r.size() * dpr).toRect() & withText.rect();
    QPoint best;
    int bestDistance = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor a = withText.pixelColor(x, y), b = withoutText.pixelColor(x, y);
            const int d = qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            if (d > bestDistance) {
                bestDistance = d;
                best = QPoint(x, y);
            }
        }
    if (bestDistance == 0)
        return false;
    const QColor got = withText.pixelColor(best), under = withoutText.pixelColor(best);
    const int channels[3][2] = {{under.red(), ink.red()}, {under.green(), ink.green()}, {under.blue(), ink.blue()}};
    const int gotChannels[3] = {got.red(), got.green(), got.blue()};
    int widest = 0;
    // The channel with the longest way from the lower colour to the ink gives the smallest
    // rounding error. From (62, 108, 168) to white the ways are 193, 147 and 87, so red is used.
    for (int i = 1; i < 3; ++i)
        if (qAbs(channels[i][1] - channels[i][0]) > qAbs(channels[widest][1] - channels[widest][0]))
            widest = i;
    const int span = channels[widest][1] - channels[widest][0];
    // Ink and lower colour are equal, so there is no share to compute and the division below would
    // be by zero.
    if (span == 0)
        return false;
    const qreal coverage = qreal(gotChannels[widest] - channels[widest][0]) / span;
    if (coverage < 0.4 || coverage > 1.05)
        return false;
    for (int i = 0; i < 3; ++i)
        if (qAbs(gotChannels[i] - (channels[i][0] + coverage * (channels[i][1] - channels[i][0]))) > 8)
            return false;
    return true;
}

// Blends c over an opaque colour and returns an opaque one. Black with alpha 38 over the green
// background gives (0, 217, 0), since 255 * (1 - 38 / 255) = 217.
QColor over(const QColor& c, const QColor& under) {
    const qreal a = c.alphaF();
    return QColor(qRound(c.red() * a + under.red() * (1 - a)), qRound(c.green() * a + under.green() * (1 - a)),
                  qRound(c.blue() * a + under.blue() * (1 - a)));
}
} // namespace

// addColumn() and QFETCH pass the script through Qt's meta type system. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Script)

class tst_QVListButton : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
        Globale::AppActive = true;
    }
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }

    void pointerScripts_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("selectedBefore");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("downBeforeTimer");
        const QPoint in(70, 30), out(200, 30);
        QTest::newRow("click inside selects before Action")
            << true << false << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Release, in}}
            << QStringList{"MouseEnter", "Action(selected)"} << true << true;
        QTest::newRow("click on the selected button raises Action again")
            << true << true << Script{{Step::Press, in}, {Step::Release, in}} << QStringList{"Action(selected)"} << true
            << true;
        QTest::newRow("drag out, release outside")
            << true << false << Script{{Step::Press, in}, {Step::Drag, out}, {Step::Release, out}} << QStringList{}
            << false << true;
        QTest::newRow("release outside keeps the selection")
            << true << true << Script{{Step::Press, in}, {Step::Drag, out}, {Step::Release, out}} << QStringList{}
            << true << true;
        // Column 0 counts as outside, as row 0 does in the next case: a release there neither
        // selects nor raises Action. Down is still true because only the timer ends it.
        QTest::newRow("release on the left column")
            << true << false << Script{{Step::Press, in}, {Step::Drag, {0, 30}}, {Step::Release, {0, 30}}}
            << QStringList{} << false << true;
        QTest::newRow("release on the top row")
            << true << false << Script{{Step::Press, in}, {Step::Release, {70, 0}}} << QStringList{} << false << true;
        QTest::newRow("enter and leave") << true << false << Script{{Step::Enter, in}, {Step::Leave, {}}}
                                         << QStringList{"MouseEnter", "MouseExit"} << false << false;
        QTest::newRow("disabled: hover heard, presses not delivered")
            << false << false << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Release, in}, {Step::Leave, {}}}
            << QStringList{"MouseEnter", "MouseExit"} << false << false;
    }
    void pointerScripts() {
        QFETCH(bool, enabled);
        QFETCH(bool, selectedBefore);
        QFETCH(Script, script);
        QFETCH(QStringList, expected);
        QFETCH(bool, selected);
        QFETCH(bool, downBeforeTimer);
        QVListButton b;
        // The timer started at creation has to run out first, or it could clear Down and Over in
        // the middle of the script. Selection and enabled state are set before the Recorder
        // exists, so only signals from the script are listed.
        letTimerFire(b);
        b.setSelected(selectedBefore);
        b.setEnabled(enabled);
        Recorder r(b);
        play(b, script);
        QCOMPARE(r.events, expected);
        QCOMPARE(b.Selected(), selected);
        // Read before the event loop runs again, as the timer would clear Down as soon as it is
        // processed.
        QCOMPARE(b.Down(), downBeforeTimer);
        letTimerFire(b);
        QVERIFY(!b.Down());
        QVERIFY(!b.Over());
        QCOMPARE(b.Selected(), selected);
    }

    void hoverSetsOverOnlyWhenEnabled() {
        QVListButton b;
        letTimerFire(b);
        enter(b);
        QVERIFY(b.Over());
        leave(b);
        // Over stays until the timer ends the look.
        QVERIFY(b.Over());
        letTimerFire(b);
        QVERIFY(!b.Over());
        b.setEnabled(false);
        enter(b);
        QVERIFY(!b.Over());
    }

    void timerIsArmedAtCreation() {
        QVListButton b;
        QVERIFY(b.TimerExit()->isActive());
        QCOMPARE(b.TimerExit()->interval(), 50);
        QVERIFY(b.TimerExit()->isSingleShot());
        b.setDown(true);
        b.setOver(true);
        letTimerFire(b);
        QVERIFY(!b.Down());
        QVERIFY(!b.Over());
    }

    // The pressed look ends one period after the latest restart: a leave or a drag
    // outside postpones it, so it never ends while the pointer still moves outside.
    void restartingPostponesTheEndOfThePressedLook() {
        QVListButton b;
        letTimerFire(b);
        press(b, {70, 30});
        QVERIFY(b.Down());
        QVERIFY(!b.TimerExit()->isActive());
        drag(b, {200, 30});
        QVERIFY(b.TimerExit()->isActive());
        // The drag started a period of 50 ms, so after this wait at most 20 are left. More than 30
        // remaining after the second drag proves that the timer was restarted and not left
        // running.
        QTest::qWait(30);
        drag(b, {210, 30});
        QVERIFY(b.Down());
        QVERIFY2(b.TimerExit()->remainingTime() > 30, qPrintable(QString::number(b.TimerExit()->remainingTime())));
        letTimerFire(b);
        QVERIFY(!b.Down());
        // Back inside after the look ended: pressed again.
        drag(b, {70, 30});
        QVERIFY(b.Down());
        QVERIFY(b.Over());
    }

    void resetAndSetLeaveThePressedLookToTheTimer() {
        QVListButton b;
        letTimerFire(b);
        press(b, {70, 30});
        b.Set();
        QVERIFY(b.Selected());
        QVERIFY(!b.Over());
        QVERIFY(b.Down());
        b.Reset();
        QVERIFY(!b.Selected());
        QVERIFY(b.Down());
    }

    void deletionWithAPendingTimerIsSafe() {
        auto* b = new QVListButton;
        press(*b, {70, 30});
        release(*b, {70, 30});
        QVERIFY(b->TimerExit()->isActive());
        delete b;
        // Twice the timer's interval, so a timeout still pending for the deleted button would come
        // due within this test.
        QTest::qWait(100);

        // Deleted by its own Action, as a window does that closes on a click.
        QWidget window;
        QPointer<QVListButton> p = new QVListButton(&window);
        connect(p.data(), &QVListButton::Action, &window, [&p] { delete p.data(); });
        // The reference is taken while the button exists, because release() deletes it from within
        // the call and clears p. Neither the reference nor p may be dereferenced after that.
        QVListButton& button = *p;
        press(button, {70, 30});
        release(button, {70, 30});
        QVERIFY(!p);
        QTest::qWait(100);

        QPointer<QVListButton> q = new QVListButton(&window);
        connect(q.data(), &QVListButton::MouseExit, &window, [&q] { delete q.data(); });
        leave(*q);
        QVERIFY(!q);
        QTest::qWait(100);
    }

    void badgeGeometry_data() {
        QTest::addColumn<qreal>("tagWidth");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("off");
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<int>("textX");
        // In these rows the outer rectangle is b + 2 wide and ends 5 points before the right edge:
        // 86 + 49 = 140 - 5. off is half the space the text leaves in b, rounded up, (47 - 30) / 2
        // = 8.5 to 9. The text starts off points into the inner rectangle, 87 + 9 = 96.
        QTest::newRow("four digits") << 30.0 << 140 << 47 << 9 << QRect(86, 13, 49, 16) << 96;
        QTest::newRow("one digit, smallest badge") << 7.0 << 140 << 26 << 10 << QRect(107, 13, 28, 16) << 118;
        QTest::newRow("wider than the minimum truncates") << 17.5 << 140 << 28 << 6 << QRect(105, 13, 30, 16) << 112;
        QTest::newRow("narrow button") << 7.0 << 60 << 26 << 10 << QRect(27, 13, 28, 16) << 38;
    }
    void badgeGeometry() {
        QFETCH(qreal, tagWidth);
        QFETCH(int, width);
        QFETCH(int, b);
        QFETCH(int, off);
        QFETCH(QRect, outer);
        QFETCH(int, textX);
        const QVListButton::Badge g = QVListButton::badgeGeometry(tagWidth, width);
        QCOMPARE(g.b, b);
        QCOMPARE(g.off, off);
        QCOMPARE(g.outer, outer);
        QCOMPARE(g.inner, outer.adjusted(1, 1, -1, -1));
        QCOMPARE(g.textX, textX);
    }

    void badgeShowsOnlyPositiveCounts_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("shown");
        QTest::newRow("count") << "12" << true;
        QTest::newRow("large count") << "1254" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("not a number") << "abc" << false;
    }
    void badgeShowsOnlyPositiveCounts() {
        QFETCH(QString, tag);
        QFETCH(bool, shown);
        QVListButton b;
        b.setTag(tag);
        const QImage img = render(b, 1.0, kBackground);
        // The button has neither caption nor icon and is not selected, so within this area only a
        // badge can change the background.
        QCOMPARE(!blank(img, QRectF(60, 10, 80, 22)), shown);
    }

    void badgeColours_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("rim");    // colour at the rim above the inner rectangle
        QTest::addColumn<QString>("inside"); // colour inside, left of the count
        QTest::addColumn<QColor>("count");
        QTest::newRow("unselected") << false << true << true << "grey"
                                    << "fill" << kGrey;
        QTest::newRow("unselected, background") << false << false << true << "grey"
                                                << "fill" << kGrey;
        QTest::newRow("selected") << true << true << true << "dark rim"
                                  << "dark inner" << QColor(255, 255, 255);
        // The badge follows AppActive alone, while the fill behind it also needs the button
        // enabled. A disabled button in an active program therefore keeps the dark badge over the
        // pale fill.
        QTest::newRow("selected, disabled but app active") << true << true << false << "dark rim"
                                                           << "dark inner" << QColor(255, 255, 255);
        QTest::newRow("selected, background") << true << false << true << "fill"
                                              << "168" << QColor(64, 64, 64);
    }
    void badgeColours() {
        QFETCH(bool, selected);
        QFETCH(bool, appActive);
        QFETCH(bool, enabled);
        QFETCH(QString, rim);
        QFETCH(QString, inside);
        QFETCH(QColor, count);
        Globale::AppActive = appActive;
        QVListButton b;
        b.setTag("1254");
        b.setSelected(selected);
        b.setEnabled(enabled);
        const bool active = enabled && appActive;
        const QColor fill =
            selected ? (active ? QVColor::iconOver : over(QVColor::rowDisabled, kBackground)) : kBackground;
        // The data function runs before init() and knows neither the palette nor the fill of its
        // case, so it passes names that are turned into colours here.
        const auto colour = [&](const QString& name) {
            if (name == "grey")
                return kGrey;
            if (name == "fill")
                return fill;
            if (name == "168")
                return QColor(168, 168, 168);
            // iconOver 62, 108, 168 with its value lowered by 0.25 and by 0.1.
            if (name == "dark rim")
                return QColor(38, 67, 104);
            // A value of 168 less 0.1 * 255 is 142.5, rounded to 143. Red and green shrink by the
            // same ratio of 0.848, 62 to 53 and 108 to 92.
            return QColor(53, 92, 143);
        };
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(b, dpr, kBackground);
            // The font has to match the one the count is drawn with, or the measured width and
            // every position derived from it would be off.
            QFont f = b.font();
            f.setPixelSize(13);
            f.setBold(true);
            const auto g = QVListButton::badgeGeometry(QFontMetricsF(f).horizontalAdvance("1254"), b.width());
            // The outer rectangle starts at 13 and the inner one at 14, so 13.5 hits the one-point
            // rim. The middle of the badge is used to stay away from its ends.
            const QColor gotRim = at(img, g.outer.center().x() + 0.5, 13.5);
            QVERIFY2(near(gotRim, colour(rim), 4), qPrintable(describe(gotRim)));
            const QColor gotInside = at(img, g.inner.left() + 3.5, 21);
            QVERIFY2(near(gotInside, colour(inside), 4), qPrintable(describe(gotInside)));
            QVERIFY(anyPixelNear(img, QRectF(g.textX, 15, g.b - g.off, 11), count, 6));
        }
    }

    void looks_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        // In these cases the text colour follows selected or pressed alone, whereas fill and icon
        // also depend on an enabled button in an active program. Without that the icon is grey, a
        // selected button has the rowDisabled fill and a pressed one no fill.
        for (bool dark : {false, true}) {
            const QByteArray s = dark ? " (dark)" : " (light)";
            QTest::newRow("normal" + s) << dark << true << true << false << false << "none"
                                        << "icon"
                                        << "textPlain";
            QTest::newRow("selected" + s) << dark << true << true << true << false << "iconOver"
                                          << "white"
                                          << "textSelected";
            QTest::newRow("pressed" + s) << dark << true << true << false << true << "iconOver"
                                         << "white"
                                         << "textSelected";
            QTest::newRow("selected, background" + s) << dark << true << false << true << false << "rowDisabled"
                                                      << "grey"
                                                      << "textSelected";
            QTest::newRow("pressed, background" + s) << dark << true << false << false << true << "none"
                                                     << "grey"
                                                     << "textSelected";
            QTest::newRow("disabled" + s) << dark << false << true << false << false << "none"
                                          << "grey"
                                          << "textPlain";
        }
    }
    void looks() {
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(bool, appActive);
        QFETCH(bool, selected);
        QFETCH(bool, down);
        QFETCH(QString, fill);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        Appearance::setDarkForTests(dark);
        QVColor::Init();
        Globale::AppActive = appActive;
        // The buttons get a plain pointer to the icon. Declared before them, pic is destroyed
        // after them and so outlives their use of it.
        auto pic = quadrantIcon();
        QVListButton b(pic.get());
        letTimerFire(b);
        b.setCaption("HIL");
        b.setSelected(selected);
        b.setDown(down);
        b.setEnabled(enabled);
        const QColor fillColour = fill == "iconOver"      ? QVColor::iconOver
                                  : fill == "rowDisabled" ? over(QVColor::rowDisabled, kBackground)
                                                          : kBackground;
        const QColor iconColour = icon == "icon" ? QVColor::icon : icon == "white" ? QColor(Qt::white) : kGrey;
        const QColor textColour = text == "textPlain" ? QVColor::textPlain : QVColor::textSelected;
        // A twin in the same state but without a caption. Any difference between the two renders
        // is then text, which is what inkIs() relies on.
        QVListButton noText(pic.get());
        letTimerFire(noText);
        noText.setSelected(selected);
        noText.setDown(down);
        noText.setEnabled(enabled);
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(b, dpr, kBackground);
            QVERIFY(inkIs(img, render(noText, dpr, kBackground), QRectF(50, 38, 40, 14), textColour));
            // The icon sits at (10, 5), not centred: black quadrant, then the white one.
            QVERIFY2(near(at(img, 14, 9), iconColour), qPrintable(describe(at(img, 14, 9))));
            // The white quadrant of the icon must not appear as white: the fill shows through it,
            // whatever the state.
            QVERIFY2(near(at(img, 22, 9), fillColour), qPrintable(describe(at(img, 22, 9))));
            QVERIFY2(near(at(img, 3, 40), fillColour), qPrintable(describe(at(img, 3, 40))));
            QVERIFY2(near(at(img, 70, 59.5), QColor(92, 92, 92)), qPrintable(describe(at(img, 70, 59.5))));
        }
    }

    void captionIsShortenedOnlyWithoutIcon() {
        const QString longCaption = "Identifiants et mots de passe";
        auto pic = quadrantIcon();
        QVListButton withIcon(pic.get());
        withIcon.setCaption(longCaption);
        QVListButton plain;
        plain.setCaption(longCaption);
        // Without icon: larger type, cut with an ellipsis to leave a margin on the right.
        QVERIFY(blank(render(plain), QRectF(133, 36, 7, 20)));
        // Ink at the left proves that the caption was drawn at all; otherwise the blank strip at
        // the right would also pass for a button without text.
        QVERIFY(!blank(render(plain), QRectF(3, 36, 20, 20)));
        // With the icon: smaller type, never shortened, so it runs to the edge.
        QVERIFY(!blank(render(withIcon), QRectF(133, 36, 7, 20)));
    }

    void shadowStripAlongTheTopOfTheFirstButton() {
        QVListButton b;
        b.setShadowOnTop(true);
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(b, dpr, kBackground);
            // The expected blends over green are (11, 207, 11) for this top line and (0, 217, 0)
            // just below it. The offsets of a quarter point keep the sample in the first pixel row
            // of its point at both ratios.
            QVERIFY2(near(at(img, 70, 0.25), over(QColor(46, 46, 46, 59), kBackground)),
                     qPrintable(describe(at(img, 70, 0.25))));
            QVERIFY2(near(at(img, 3, 1.25), over(QColor(0, 0, 0, 38), kBackground)),
                     qPrintable(describe(at(img, 3, 1.25))));
            QVERIFY(near(at(img, 137, 7.25), kBackground));
        }
        b.setShadowOnTop(false);
        QVERIFY(near(at(render(b), 70, 0.25), kBackground));
    }
};

// The class is declared in a .cpp file, so the moc output is included after it; without that
// include its meta-object code would be missing at link time.
CORVANE_GUI_TEST_MAIN(tst_QVListButton)
#include "tst_QVListButton.moc"
