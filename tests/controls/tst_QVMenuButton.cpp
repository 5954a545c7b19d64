/*
 * Drives a QVMenuButton with synthetic pointer events and checks the events it raises, the state
 * it ends in and the pixels it paints. Pointer tests keep their steps as a Script in a data table;
 * play sends the steps in turn while a Recorder, attached after the button is set up, writes down
 * what comes out. Painting tests render the button over a plain background at scales 1 and 2 and
 * sample points of the image. Appearance, palette and the application's active flag are global
 * state, so init puts them back before a test and painting tests set them before they render.
 */
#include "IconControlTestKit.h"
#include "TestMain.h"

#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QPointer>

using namespace IconKit;

namespace {
// A colour that none of the literal colours in the tables comes near, so a sampled pixel matching
// it means that nothing was painted there.
const QColor kBackground(0, 255, 0);

// Writes every event of a button as it comes, SelectChanged with the state it announces.
struct Recorder {
    QStringList events;
    // The connections name no context object, so they last as long as the button does. The
    // recorder must therefore live until the button has raised its last event.
    explicit Recorder(QVMenuButton& b) {
        QObject::connect(&b, &QVMenuButton::Action, [this] { events << "Action"; });
        QObject::connect(&b, &QVMenuButton::Open, [this] { events << "Open"; });
        QObject::connect(&b, &QVMenuButton::MouseEnter, [this] { events << "MouseEnter"; });
        QObject::connect(&b, &QVMenuButton::MouseExit, [this] { events << "MouseExit"; });
        QObject::connect(&b, &QVMenuButton::MouseDown, [this] { events << "MouseDown"; });
        // The state is read while the signal is being raised. The sign thus shows what a holder
        // would see at that moment, and the same sign can come twice running when nothing changed
        // in between.
        QObject::connect(&b, &QVMenuButton::SelectChanged,
                         [this, &b] { events << (b.Selected() ? "SelectChanged+" : "SelectChanged-"); });
    }
};

// One step of a pointer script over a 24 x 24 button.
enum class Step { Enter, Leave, Press, Drag, Release };
struct Move {
    Step step;
    // In button coordinates. A Leave step ignores it, so the tables pass {} there.
    QPoint at;
};
using Script = QList<Move>;

// Keeps using the same button for the whole script, so the button has to survive it. A test whose
// button may die on the way passes one move per call and checks between calls.
void play(QVMenuButton& b, const Script& script) {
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
} // namespace

// addColumn and QFETCH go through Qt's metatype system; this lets a whole script travel as one
// table cell.
Q_DECLARE_METATYPE(Script)

class tst_QVMenuButton : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row too, so a dark palette or an inactive application left by one row
    // does not reach the next. The appearance is set before the palette is filled, the same order
    // as in the tint test.
    void init() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
        Globale::AppActive = true;
    }
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }

    // The rows pin the exact order of events, not just their presence. The type 0 rows cover
    // selecting on press and the edges of the hit area; the others show where types 1 and 2 and a
    // disabled button differ.
    void pointerScriptsRaiseEventsInOrder_data() {
        QTest::addColumn<int>("selectionType");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("selectedAfter");
        QTest::addColumn<bool>("overAfter");
        // On a button 24 wide, x 12 is the middle and x 30 lies past the right edge, on the same
        // row.
        const QPoint in(12, 12), out(30, 12);
        // Press selects before it raises MouseDown. Release deselects, raises Action, then
        // announces the state once more, which gives a handler's own change in Action an event of
        // its own. Over ends false although no Leave step came, so the release clears it.
        QTest::newRow("click inside, type 0")
            << 0 << true << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Release, in}}
            << QStringList{"MouseEnter", "SelectChanged+", "MouseDown", "SelectChanged-", "Action", "SelectChanged-"}
            << false << false;
        // After the click the button is already deselected and not Over, so leaving adds MouseExit
        // and no third SelectChanged-.
        QTest::newRow("click then leave, type 0")
            << 0 << true << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Release, in}, {Step::Leave, {}}}
            << QStringList{"MouseEnter", "SelectChanged+", "MouseDown", "SelectChanged-",
                           "Action",     "SelectChanged-", "MouseExit"}
            << false << false;
        // The deselection belongs to the drag out. The release outside then adds nothing: no
        // second SelectChanged- and no Action.
        QTest::newRow("drag out, release outside")
            << 0 << true << Script{{Step::Press, in}, {Step::Drag, out}, {Step::Release, out}}
            << QStringList{"SelectChanged+", "MouseDown", "SelectChanged-"} << false << false;
        // Coming back with the button still held selects again, and the release then counts as a
        // full click, with its two SelectChanged- around Action.
        QTest::newRow("drag out and back in, release inside")
            << 0 << true << Script{{Step::Press, in}, {Step::Drag, out}, {Step::Drag, in}, {Step::Release, in}}
            << QStringList{"SelectChanged+", "MouseDown", "SelectChanged-", "SelectChanged+",
                           "SelectChanged-", "Action",    "SelectChanged-"}
            << false << false;
        // Without a release the button stays selected. Over is true although the script has no
        // Enter step, so a press or drag inside is enough to set it.
        QTest::newRow("dragging inside changes nothing")
            << 0 << true << Script{{Step::Press, in}, {Step::Drag, {5, 5}}, {Step::Drag, {20, 20}}}
            << QStringList{"SelectChanged+", "MouseDown"} << true << true;
        // Column 0 belongs to the widget but not to the hit area, so the drag to x 0 already
        // deselects.
        QTest::newRow("release on the left column is outside")
            << 0 << true << Script{{Step::Press, in}, {Step::Drag, {0, 12}}, {Step::Release, {0, 12}}}
            << QStringList{"SelectChanged+", "MouseDown", "SelectChanged-"} << false << false;
        // No drag comes first here, so the release itself has to notice that y 0 is outside, and
        // deselect without Action.
        QTest::newRow("release on the top row is outside")
            << 0 << true << Script{{Step::Press, in}, {Step::Release, {12, 0}}}
            << QStringList{"SelectChanged+", "MouseDown", "SelectChanged-"} << false << false;
        // With the two rows above this fixes the hit area: coordinate 0 is out and 23, the last
        // pixel of 24, is in.
        QTest::newRow("release on the last column is inside")
            << 0 << true << Script{{Step::Press, in}, {Step::Release, {23, 23}}}
            << QStringList{"SelectChanged+", "MouseDown", "SelectChanged-", "Action", "SelectChanged-"} << false
            << false;
        // Type 1 does not select on press, so there is no SelectChanged+. Release still raises the
        // same three events as type 0, both SelectChanged- included.
        QTest::newRow("click, type 1") << 1 << true << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Release, in}}
                                       << QStringList{"MouseEnter", "MouseDown", "SelectChanged-", "Action",
                                                      "SelectChanged-"}
                                       << false << false;
        QTest::newRow("hover, type 2") << 2 << true << Script{{Step::Enter, in}} << QStringList{"MouseEnter"} << false
                                       << true;
        // As the press selected nothing, dragging out has nothing to undo, and the release outside
        // raises neither SelectChanged nor Action.
        QTest::newRow("type 1 ignores drags")
            << 1 << true << Script{{Step::Press, in}, {Step::Drag, out}, {Step::Release, out}}
            << QStringList{"MouseDown"} << false << false;
        // Qt does not hand mouse presses, moves and releases to a disabled widget, but enter and
        // leave still arrive. The release is inside on purpose: even that must not give an Action.
        QTest::newRow("disabled: hover raises enter and exit, presses do not arrive")
            << 0 << false
            << Script{{Step::Enter, in}, {Step::Press, in}, {Step::Drag, out}, {Step::Release, in}, {Step::Leave, {}}}
            << QStringList{"MouseEnter", "MouseExit"} << false << false;
        // The event and the state part ways here: MouseEnter is raised, yet Over stays false.
        QTest::newRow("disabled under the pointer keeps Over false")
            << 0 << false << Script{{Step::Enter, in}} << QStringList{"MouseEnter"} << false << false;
    }
    void pointerScriptsRaiseEventsInOrder() {
        QFETCH(int, selectionType);
        QFETCH(bool, enabled);
        QFETCH(Script, script);
        QFETCH(QStringList, expected);
        QFETCH(bool, selectedAfter);
        QFETCH(bool, overAfter);
        QVMenuButton b;
        b.resize(24, 24);
        b.setSelectionType(selectionType);
        b.setEnabled(enabled);
        // Attached after the type and the enabled state are set, so the list holds what the script
        // caused and nothing from the setup.
        Recorder r(b);
        play(b, script);
        QCOMPARE(r.events, expected);
        QCOMPARE(b.Selected(), selectedAfter);
        QCOMPARE(b.Over(), overAfter);
    }

    // Writing the state is not compared with the old value first: two writes of false give two
    // events. Holders may count on an event per write, so skipping equal values would break this
    // test.
    void holderWritesRaiseSelectChangedEveryTime() {
        QVMenuButton b;
        b.resize(24, 24);
        Recorder r(b);
        b.setSelected(false);
        b.setSelected(false);
        b.setSelected(true);
        enter(b);
        QVERIFY(b.Over());
        // Reset drops Over and raises a SelectChanged- even though Over was the visible change.
        b.Reset();
        QVERIFY(!b.Over());
        // Entered again without a leave in between, and MouseEnter still comes a second time. The
        // button is Over once more, so the check after Set proves something.
        enter(b);
        b.Set();
        QVERIFY(!b.Over());
        QVERIFY(b.Selected());
        // Changes the look but not the selection, so it must add nothing to the list below.
        b.setSaveDot(true);
        QCOMPARE(r.events, (QStringList{"SelectChanged-", "SelectChanged-", "SelectChanged+", "MouseEnter",
                                        "SelectChanged-", "MouseEnter", "SelectChanged+"}));
    }

    // The holder's last word wins: a toggle that sets Selected in Action keeps it, since
    // the button raises its last SelectChanged after Action and changes nothing after it.
    void actionHandlerDecidesTheFinalState() {
        QVMenuButton b;
        b.resize(24, 24);
        // Selected is already false when Action arrives, because the release deselects first. The
        // toggle therefore writes true, and the SelectChanged that follows must report that value
        // instead of resetting it.
        QObject::connect(&b, &QVMenuButton::Action, &b, [&b] { b.setSelected(!b.Selected()); });
        press(b, {12, 12});
        release(b, {12, 12});
        QVERIFY(b.Selected());
    }

    void openIsRaisedOnceBeforeTheFirstShow() {
        auto pic = quadrantIcon();
        QVMenuButton b(pic.get());
        QStringList seen;
        // Notes whether the icon has its mask at the very moment of Open, to show that Open comes
        // before the mask is made.
        QObject::connect(&b, &QVMenuButton::Open, [&] { seen << (b.icon().hasMask() ? "mask" : "no mask"); });
        // Rendered before any show, then shown twice: however the button gets on screen, the list
        // must hold a single entry.
        render(b);
        b.show();
        b.hide();
        b.show();
        QCOMPARE(seen, QStringList{"no mask"});
        QVERIFY(b.icon().hasMask());
    }

    // Rows name palette entries rather than hold colours. The table is built once, before any row
    // runs, while the test refills the palette for light or dark in each row; a colour stored here
    // would belong to the wrong palette.
    void tintFollowsStateAppearanceAndActivity_data() {
        QTest::addColumn<int>("selectionType");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<bool>("isActive");
        QTest::addColumn<QString>("state"); // "", "over" or "selected"
        QTest::addColumn<bool>("useActiveColor");
        QTest::addColumn<QString>("iconColour"); // palette entry name or #rrggbb
        QTest::addColumn<QString>("behindIcon"); // "background" or the circle colour
        for (bool dark : {false, true}) {
            const QByteArray s = dark ? " (dark)" : " (light)";
            QTest::newRow("normal" + s) << 0 << dark << true << true << false << "" << false << "icon"
                                        << "background";
            QTest::newRow("under the pointer" + s)
                << 0 << dark << true << true << false << "over" << false << "iconOver"
                << "background";
            QTest::newRow("selected" + s) << 0 << dark << true << true << false << "selected" << false << "iconOver"
                                          << "background";
            // The button's own highlight takes the place of iconOver. The value is the one the
            // test passes to setActiveColor.
            QTest::newRow("selected, own highlight" + s)
                << 0 << dark << true << true << false << "selected" << true << "#b30002"
                << "background";
            QTest::newRow("disabled" + s) << 0 << dark << false << true << false << "" << false << "iconDisabled"
                                          << "background";
            // An inactive application greys the icon even when the button is selected, so activity
            // ranks above selection.
            QTest::newRow("application in the background" + s)
                << 0 << dark << true << false << false << "selected" << false << "iconDisabled"
                << "background";
            // isActive stands in for the application being active, and the selected tint comes
            // back.
            QTest::newRow("background but isActive" + s)
                << 0 << dark << true << false << true << "selected" << false << "iconOver"
                << "background";
            // Disabled ranks highest: isActive lifts the greying of an inactive application but
            // not that of a disabled button.
            QTest::newRow("disabled despite isActive" + s)
                << 0 << dark << false << false << true << "" << false << "iconDisabled"
                << "background";
            QTest::newRow("type 1 selected" + s)
                << 1 << dark << true << true << false << "selected" << false << "iconOver"
                << "background";
            // Any special meaning for negative types would show here; -1 has to paint just as the
            // type 1 row does.
            QTest::newRow("negative type behaves as 1" + s)
                << -1 << dark << true << true << false << "selected" << false << "iconOver"
                << "background";
            QTest::newRow("type 2 normal" + s) << 2 << dark << true << true << false << "" << false << "icon"
                                               << "background";
            // Type 2 turns the colours round: the tint goes into a circle behind the icon and the
            // icon itself becomes white.
            QTest::newRow("type 2 under the pointer" + s)
                << 2 << dark << true << true << false << "over" << false << "#ffffff"
                << "iconOver";
            // The highlight colours the circle here, not the icon as it does for type 0.
            QTest::newRow("type 2 own highlight" + s)
                << 2 << dark << true << true << false << "selected" << true << "#ffffff"
                << "#b30002";
            // Without activity there is no circle at all, so the icon falls back to the grey of
            // the other types.
            QTest::newRow("type 2, application in the background" + s)
                << 2 << dark << true << false << false << "selected" << false << "iconDisabled"
                << "background";
            QTest::newRow("type 2, background but isActive" + s)
                << 2 << dark << true << false << true << "over" << false << "#ffffff"
                << "iconOver";
            // Type 3 keeps the plain icon colour. Both the disabled state and the inactive
            // application would grey a type 0 button; the next row shows that selection does not
            // tint it either.
            QTest::newRow("type 3 disabled" + s) << 3 << dark << false << false << false << "" << false << "icon"
                                                 << "background";
            QTest::newRow("type 3 selected" + s) << 3 << dark << true << true << false << "selected" << false << "icon"
                                                 << "background";
        }
    }
    void tintFollowsStateAppearanceAndActivity() {
        QFETCH(int, selectionType);
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(bool, appActive);
        QFETCH(bool, isActive);
        QFETCH(QString, state);
        QFETCH(bool, useActiveColor);
        QFETCH(QString, iconColour);
        QFETCH(QString, behindIcon);
        // The appearance has to be set before the palette is filled, and both before colour()
        // below reads an entry.
        Appearance::setDarkForTests(dark);
        QVColor::Init();
        Globale::AppActive = appActive;
        // Looks the name up when called, so it gives the entry of the palette just filled. Any
        // name it does not know, \"background\" among them, means the bare background.
        const auto colour = [](const QString& name) {
            if (name.startsWith('#'))
                return QColor(name);
            if (name == "icon")
                return QVColor::icon;
            if (name == "iconOver")
                return QVColor::iconOver;
            if (name == "iconDisabled")
                return QVColor::iconDisabled;
            return kBackground;
        };

        auto pic = quadrantIcon();
        QVMenuButton b(pic.get());
        b.resize(24, 24);
        b.setSelectionType(selectionType);
        b.setIsActive(isActive);
        b.setActiveColor(QColor(0xb3, 0x00, 0x02));
        b.setUseActiveColor(useActiveColor);
        if (state == "over")
            enter(b);
        else if (state == "selected")
            b.setSelected(true);
        // Disabled after the pointer state is set, since a button that is already disabled would
        // not take Over from enter.
        b.setEnabled(enabled);
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(b, dpr, kBackground);
            // One point in a black, a white and a clear part of the icon. Black parts take the
            // tint, while white and clear ones must both show what lies behind, so the icon's
            // darkness works as its mask. The same coordinates serve both scales.
            const QColor black = at(img, 8, 8), white = at(img, 16, 8), clear = at(img, 14, 16);
            QVERIFY2(near(black, colour(iconColour)), qPrintable(describe(black)));
            QVERIFY2(near(white, colour(behindIcon)), qPrintable(describe(white)));
            QVERIFY2(near(clear, colour(behindIcon)), qPrintable(describe(clear)));
            // Outside the circle the window shows through.
            QVERIFY2(near(at(img, 0.5, 0.5), kBackground), qPrintable(describe(at(img, 0.5, 0.5))));
        }
    }

    // The dot has its own colours, independent of the icon: the row without an icon expects the
    // same red as the one with it. An inactive application turns both parts grey.
    void saveDotSitsInTheCornerAndGreysInTheBackground_data() {
        QTest::addColumn<bool>("appActive");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QColor>("inner");
        QTest::addColumn<QColor>("rim");
        QTest::newRow("active") << true << true << QColor(255, 16, 8) << QColor(202, 16, 8);
        QTest::newRow("active, no icon") << true << false << QColor(255, 16, 8) << QColor(202, 16, 8);
        QTest::newRow("background") << false << true << QColor(192, 192, 192) << QColor(166, 166, 166);
    }
    void saveDotSitsInTheCornerAndGreysInTheBackground() {
        QFETCH(bool, appActive);
        QFETCH(bool, withIcon);
        QFETCH(QColor, inner);
        QFETCH(QColor, rim);
        Globale::AppActive = appActive;
        auto pic = quadrantIcon();
        // A null icon is a valid button; the dot must still be drawn on it.
        QVMenuButton b(withIcon ? pic.get() : nullptr);
        b.resize(24, 24);
        b.setSaveDot(true);
        for (qreal dpr : {1.0, 2.0}) {
            const QImage img = render(b, dpr, kBackground);
            // Outer dot (14, 14)-(24, 24), inner dot (15, 15)-(24, 24).
            QVERIFY2(near(at(img, 19.5, 19.5), inner), qPrintable(describe(at(img, 19.5, 19.5))));
            // Left of the inner dot's centre only the rim shows, from x 14 to 15; a whole
            // device pixel of it at scale 2.
            if (dpr == 2.0)
                QVERIFY2(near(at(img, 14.75, 19.5), rim, 12), qPrintable(describe(at(img, 14.75, 19.5))));
            QVERIFY2(near(at(img, 13.5, 19), kBackground), qPrintable(describe(at(img, 13.5, 19))));
        }
        // Taking the dot away has to show in the next render, with the background back where its
        // middle was.
        b.setSaveDot(false);
        QVERIFY(near(at(render(b), 19.5, 19.5), kBackground));
    }

    // Holders close windows from their handlers: the button must not touch itself after
    // one of its events deleted it.
    void deletedByItsOwnEventDoesNotCrash_data() {
        // Each row ends its script at the step that should delete the button, and covers a
        // different place in the button's code where it goes on after raising an event.
        QTest::addColumn<QString>("deleteOn");
        QTest::addColumn<Script>("script");
        const QPoint in(12, 12), out(30, 12);
        QTest::newRow("Action") << "Action" << Script{{Step::Press, in}, {Step::Release, in}};
        QTest::newRow("SelectChanged at press") << "SelectChanged" << Script{{Step::Press, in}};
        QTest::newRow("MouseDown") << "MouseDown" << Script{{Step::Press, in}};
        // The press raises SelectChanged as well, so a plain SelectChanged handler would delete
        // the button too early. The separate name waits for the deselection.
        QTest::newRow("SelectChanged at drag out")
            << "SelectChangedOff" << Script{{Step::Press, in}, {Step::Drag, out}};
        QTest::newRow("MouseEnter") << "MouseEnter" << Script{{Step::Enter, in}};
        QTest::newRow("MouseExit") << "MouseExit" << Script{{Step::Enter, in}, {Step::Leave, {}}};
    }
    void deletedByItsOwnEventDoesNotCrash() {
        QFETCH(QString, deleteOn);
        QFETCH(Script, script);
        QWidget window;
        window.resize(100, 100);
        // A QPointer turns null when the button is deleted, which is how the loop and the final
        // check learn of it.
        QPointer<QVMenuButton> b = new QVMenuButton(&window);
        b->resize(24, 24);
        // Deletes the button from inside its own signal, the harshest case; deleteLater would hide
        // a use after the event.
        const auto kill = [&b] { delete b.data(); };
        if (deleteOn == "Action")
            connect(b.data(), &QVMenuButton::Action, &window, kill);
        else if (deleteOn == "SelectChanged")
            connect(b.data(), &QVMenuButton::SelectChanged, &window, kill);
        else if (deleteOn == "SelectChangedOff")
            connect(b.data(), &QVMenuButton::SelectChanged, &window, [&b, kill] {
                // Lets the press pass, where Selected is true, and deletes at the drag out, where
                // it is false.
                if (!b->Selected())
                    kill();
            });
        else if (deleteOn == "MouseDown")
            connect(b.data(), &QVMenuButton::MouseDown, &window, kill);
        else if (deleteOn == "MouseEnter")
            connect(b.data(), &QVMenuButton::MouseEnter, &window, kill);
        else if (deleteOn == "MouseExit")
            connect(b.data(), &QVMenuButton::MouseExit, &window, kill);
        QVMenuButton& button = *b;
        for (const Move& m : script) {
            // The reference above is valid only while the pointer is not null, so it is checked
            // before each step.
            if (!b)
                break;
            play(button, {m});
        }
        // Also fails a row whose event never came, which would otherwise pass without testing
        // anything.
        QVERIFY(!b);
        // Gives timers and posted events that the button may have left behind a chance to run.
        QTest::qWait(10);
    }

    // A press whose release went elsewhere (the button was disabled meanwhile) must not
    // block the next click.
    void aLostReleaseDoesNotBlockTheNextClick() {
        QVMenuButton b;
        b.resize(24, 24);
        press(b, {12, 12});
        b.setEnabled(false);
        // The button is disabled, so Qt drops this release and the button never learns that the
        // press ended.
        release(b, {12, 12});
        b.setEnabled(true);
        // Attached after the lost release, so an Action in the list can come from the second click
        // alone.
        Recorder r(b);
        press(b, {12, 12});
        release(b, {12, 12});
        QVERIFY(r.events.contains("Action"));
    }

    // In a real window the pointer's crossing comes from the window system: a disabled
    // button must still hear it, since windows switch their background dragging there.
    void disabledButtonHearsThePointerInAWindow() {
        QWidget window;
        window.resize(100, 100);
        auto* b = new QVMenuButton(&window);
        // The button covers 20 to 44 on both axes: of the moves below, (5, 5) and (80, 80) miss it
        // and (30, 30) hits it.
        b->setGeometry(20, 20, 24, 24);
        b->setEnabled(false);
        // Attached before the window is shown, which is why Open heads the expected list.
        Recorder r(*b);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Starts outside so that the next move is a real crossing into the button.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(&window, QPoint(30, 30));
        QTest::mouseMove(&window, QPoint(80, 80));
        QCOMPARE(r.events, (QStringList{"Open", "MouseEnter", "MouseExit"}));
        QVERIFY(!b->Over());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well.
CORVANE_GUI_TEST_MAIN(tst_QVMenuButton)
#include "tst_QVMenuButton.moc"
