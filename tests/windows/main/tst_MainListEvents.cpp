// The record list's events in the main window: what each row shows, keys on the list,
// the buttons that follow the selection, and the context menu's items and copies.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/SecretClipboard.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

using namespace MainKit;

namespace {

// One write to the clipboard as the test writer receives it: the exact text, and whether it was
// marked as secret.
struct Copy {
    QString text;
    bool secret;
    // QCOMPARE on two lists of copies compares them element by element with this.
    bool operator==(const Copy& o) const { return text == o.text && secret == o.secret; }
};

// Starts the text of each copy item. The expected menus are built with it, and
// copiesAreExactAndSecretsMarked picks the items to run by it.
QString prefix() {
    return Globale::Cons_Copy() + " - ";
}

} // namespace

// Lets a list of copies be a test data column and be fetched back by QFETCH.
Q_DECLARE_METATYPE(QList<Copy>)

class tst_MainListEvents : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m = nullptr;

    // Texts of the context menu for the current row ("-" for separators), with tags.
    QStringList menuOf(QMenu& menu) {
        QStringList out;
        for (QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }

private slots:
    void init() { freshState(m_dir); }
    // Runs even when a check fails and leaves the test early. The writer set in
    // copiesAreExactAndSecretsMarked refers to a local list of that test, so it must not stay
    // installed afterwards.
    void cleanup() { SecretClipboard::setWriterForTests({}); }
    void cleanupTestCase() { Main::destroyForTests(); }

    void rowLines_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("second");
        // Builds the plain text of a record from its parts, so that the rows below can feed
        // RowLinesOf directly without opening a window.
        const auto text = [](const Rec& r) {
            return VaultRecord{r.kind, "1", r.designation, r.f1, r.f2, r.f3, r.f4}.toText();
        };
        QTest::newRow("password shows its web address")
            << text({"TP1", "A", "user", "pw", "https://a.example", "r"}) << 1 << "https://a.example";
        QTest::newRow("card shows its number in clear")
            << text({"TP2", "C", "4970 1234", "123", "9876", ""}) << 2 << "4970 1234";
        QTest::newRow("licence shows its user name")
            << text({"TP3", "L", "licensee", "KEY", "", ""}) << 3 << "licensee";
        const QString longNote = "  first line\r\nsecond\tline " + QString(300, 'x');
        // The note is cut before it is cleaned: the 26 characters before the x's, line break and
        // tab included, count towards the 128, which leaves 102 of the 300 x's. Cleaning first
        // would let more of them in.
        QTest::newRow("note: first 128 characters, one line, trimmed")
            << text({"TP4", "N", "", "", "", longNote}) << 4 << Globale::SubClearString(longNote.left(128), true);
        // A record that yields nothing gets kind 0 and an empty second line, not an error.
        QTest::newRow("undecodable record") << QByteArray() << 0 << "";
    }

    void rowLines() {
        QFETCH(QByteArray, record);
        QFETCH(int, kind);
        QFETCH(QString, second);
        const Main::RowLines lines = Main::RowLinesOf(record);
        QCOMPARE(lines.kind, kind);
        QCOMPARE(lines.second, second);
        // These two limits hold for each kind of record, not just for the long note: the second
        // line stays on one line and within 128 characters.
        QVERIFY(!lines.second.contains('\n'));
        QVERIFY(lines.second.size() <= 128);
    }

    void rowIconsAndSelectionBars_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("selectedRowLight");
        QTest::addColumn<bool>("plainRowLight");
        QTest::newRow("light, in front") << false << true << true << false;
        // A selected row in a window in the background keeps the plain icon in light mode, while
        // in dark mode both rows have the light icon even then.
        QTest::newRow("light, in the background") << false << false << false << false;
        QTest::newRow("dark") << true << false << true << true;
    }

    void rowIconsAndSelectionBars() {
        QFETCH(bool, dark);
        QFETCH(bool, active);
        QFETCH(bool, selectedRowLight);
        QFETCH(bool, plainRowLight);
        Appearance::setDarkForTests(dark);
        // The colours are set up again after the switch of appearance and before the window opens,
        // so that the rows are painted with those of the chosen mode.
        QVColor::Init();
        AppActivity::setActiveForTests(active);
        m = open(elements({{"TP1", "Anna", "", "", "https://a", ""}, {"TP1", "Bert", "", "", "https://b", ""}}));
        m->ListItems->SetListIndex(0);
        QWidget* canvas = m->ListItems->CanvasList();
        QImage shot(canvas->size(), QImage::Format_ARGB32);
        canvas->render(&shot);
        // The picture is taken, so the overrides are undone before the first check. A failing
        // check returns at once and would otherwise leave them on for the tests that follow.
        AppActivity::setActiveForTests(std::nullopt);
        Appearance::setDarkForTests(std::nullopt);
        QVColor::Init();

        // Which of the two icons stands at the row's icon place, drawn on the row's own
        // background.
        const auto drawnLight = [&](int row) {
            // The icon starts 5 pixels below the top of its row, so with rows 52 high the one in
            // row 1 starts at 57.
            const int top = row * m->ListItems->RowHeight() + 5;
            // Column 4 lies between the bar at the edge and the icon, which starts at column 8, so
            // it shows the row's bare background.
            const QColor background = shot.pixelColor(4, top);
            const auto distance = [&](const QVPicture* icon) {
                QImage expected(icon->size(), QImage::Format_ARGB32);
                expected.fill(background);
                QPainter p(&expected);
                icon->paint(p, QRectF(QPointF(0, 0), icon->size()));
                p.end();
                qint64 sum = 0;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x) {
                        const QColor a = expected.pixelColor(x, y), b = shot.pixelColor(8 + x, top + y);
                        // Sums the differences in red, green and blue over all pixels; 0 would be
                        // a perfect match. A pixel of (250, 10, 10) against (240, 10, 15) adds 15.
                        sum += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
                    }
                return sum;
            };
            return distance(Pictures::IcSelID()) < distance(Pictures::IcID());
        };
        QCOMPARE(drawnLight(0), selectedRowLight);
        QCOMPARE(drawnLight(1), plainRowLight);

        // The selected row carries a bar at each side; the other row does not.
        const int mid0 = m->ListItems->RowHeight() / 2, mid1 = mid0 + m->ListItems->RowHeight();
        QVERIFY(shot.pixelColor(0, mid0) != shot.pixelColor(4, mid0));
        QCOMPARE(shot.pixelColor(0, mid1), shot.pixelColor(4, mid1));
    }

    // With two records no row is current after opening, so both buttons start disabled. A list
    // with a single record selects it at once, as contextMenuByKind relies on.
    void buttonsAndPanelFollowTheCurrentRow() {
        m = open(elements({{"TP1", "Anna", "", "", "", ""}, {"TP1", "Bert", "", "", "", ""}}));
        QVERIFY(!m->ButtonEdit->isEnabled());
        QVERIFY(!m->ButtonDelete->isEnabled());
        m->ListItems->SetListIndex(1);
        QVERIFY(m->ButtonEdit->isEnabled());
        QVERIFY(m->ButtonDelete->isEnabled());
        // Index -1 means no current row.
        m->ListItems->SetListIndex(-1);
        QVERIFY(!m->ButtonEdit->isEnabled());
    }

    // Calls KeyDown directly with the character of each key. True means that the window has used
    // the key up, false that it is left to others. The steps build on each other, so their order
    // matters.
    void keysOnTheList() {
        m = open(elements({{"TP1", "Anna", "", "", "", ""}, {"TP1", "Bert", "", "", "", ""}}));
        m->ListItems->SetListIndex(0);
        // A printable key types into the search.
        QVERIFY(m->KeyDown(m->ListItems, "b"));
        QCOMPARE(m->QVSearchField1->Value(), QString("b"));
        // The search ignores case: "b" finds "Bert", and "Anna" has no b.
        QCOMPARE(listedDesignations(m), QStringList{"Bert"});
        // Escape empties the search and the selection.
        QVERIFY(m->KeyDown(m->ListItems, QString(QChar(27))));
        QCOMPARE(m->QVSearchField1->Value(), QString());
        QCOMPARE(m->ListItems->ListCount(), 2);
        QCOMPARE(m->ListItems->ListIndex(), -1);
        // Backspace on a row asks before deleting; the answer no keeps everything.
        m->ListItems->SetListIndex(1);
        ScriptedMessages msgs;
        // The reply has to be queued before the key is sent, because the question comes up inside
        // KeyDown.
        msgs.then(ScriptedMessages::Reply::No);
        QVERIFY(m->KeyDown(m->ListItems, QString(QChar(8))));
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(Globale::ListData.size(), 2);
        m->ListItems->SetListIndex(-1);
        // Return without a current row opens nothing and travels on; arrows are the list's.
        QVERIFY(!m->KeyDown(m->ListItems, QString(QChar(13))));
        QVERIFY(!m->KeyDown(m->ListItems, QString(QChar(28))));
        // A space is not taken for the search as the "b" above is.
        QVERIFY(!m->KeyDown(m->ListItems, " "));
    }

    // Sends real key events, unlike keysOnTheList, to check where the focus goes.
    void typingOnTheListFocusesTheSearch() {
        m = open(elements({{"TP1", "Anna", "", "", "", ""}, {"TP1", "Bert", "", "", "", ""}}));
        m->activateWindow();
        // Without an active window there is no focus widget to send the second key to.
        QVERIFY(QTest::qWaitForWindowActive(m));
        m->ListItems->SetFocus();
        QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_A);
        // Goes to whatever has the focus after the first key. "an" can only result if that is the
        // search field and the first letter was not left selected, as the "n" would then have
        // replaced it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N);
        QCOMPARE(m->QVSearchField1->Value(), QString("an"));
        QCOMPARE(listedDesignations(m), QStringList{"Anna"});
    }

    void contextMenuByKind_data() {
        QTest::addColumn<Rec>("record");
        QTest::addColumn<QStringList>("copyItems");
        const QString d = prefix() + Globale::Cons_Designation();
        QTest::newRow("password, all fields")
            << Rec{"TP1", "A", "u", "p", "w", "r"}
            << QStringList{d, prefix() + Globale::Cons_Name(), prefix() + Globale::Cons_Pass(),
                           prefix() + Globale::Cons_URL(), prefix() + Globale::Cons_Remark()};
        // Blank covers fields of spaces or tabs as well as empty ones; just the designation is
        // left to copy.
        QTest::newRow("password, blank fields offer nothing")
            << Rec{"TP1", "A", "", "   ", "", " \t "} << QStringList{d};
        QTest::newRow("card") << Rec{"TP2", "C", "4970", "123", "99", ""}
                              << QStringList{d, prefix() + Globale::Cons_CardNo(), prefix() + Globale::Cons_CardCVV(),
                                             prefix() + Globale::Cons_CardPIN()};
        // The user name is empty here, so its item is missing between the designation and the
        // licence number.
        QTest::newRow("licence") << Rec{"TP3", "L", "", "KEY", "https://l", "r"}
                                 << QStringList{d, prefix() + Globale::Cons_LicenseNo(), prefix() + Globale::Cons_URL(),
                                                prefix() + Globale::Cons_Remark()};
        QTest::newRow("note") << Rec{"TP4", "N", "", "", "", "text"}
                              << QStringList{d, prefix() + Globale::Cons_SecureNotes()};
        QTest::newRow("blank note") << Rec{"TP4", "N", "", "", "", "  "} << QStringList{d};
    }

    // Only the copy items in the middle depend on the record. Opening the address comes first for
    // each kind, even for cards and notes, and the three commands come last.
    void contextMenuByKind() {
        QFETCH(Rec, record);
        QFETCH(QStringList, copyItems);
        m = open(elements({record}));
        // The menu is built for the current row, and the only record is already selected after
        // opening.
        QCOMPARE(m->ListItems->ListIndex(), 0);
        QMenu menu;
        QVERIFY(m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        const QStringList expected =
            QStringList{Globale::Cons_OpenURL(), "-"} + copyItems +
            QStringList{"-", Globale::Cons_Edit(), Globale::Cons_Duplicate(), Globale::Cons_Del()};
        QCOMPARE(menuOf(menu), expected);
    }

    void contextMenuOfAnUndecodableRecord() {
        // Ninety bytes that do not decode still make a row with a menu. With no field to copy, the
        // two separators stand next to each other.
        m = open({QByteArray(90, 'q')});
        QMenu menu;
        QVERIFY(m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        QCOMPARE(menuOf(menu), QStringList({Globale::Cons_OpenURL(), "-", "-", Globale::Cons_Edit(),
                                            Globale::Cons_Duplicate(), Globale::Cons_Del()}));
    }

    // The same menu serves both refusals, so the last check proves that neither of them added an
    // item before returning false.
    void noMenuWithoutRowOrWhenDisabled() {
        m = open(elements({{"TP1", "A", "", "", "", ""}, {"TP1", "B", "", "", "", ""}}));
        QMenu menu;
        // Two records, so nothing is selected yet.
        QVERIFY(!m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        m->ListItems->SetListIndex(0);
        m->ListItems->setEnabled(false);
        QVERIFY(!m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        QVERIFY(menu.actions().isEmpty());
    }

    void copiesAreExactAndSecretsMarked_data() {
        QTest::addColumn<Rec>("record");
        QTest::addColumn<QList<Copy>>("copies"); // in the order of the copy items
        // The spaces around " user " must reach the clipboard untrimmed, and of these five fields
        // only the password is secret.
        QTest::newRow("password")
            << Rec{"TP1", "Des", " user ", "pw", "https://x", "rem"}
            << QList<Copy>{{"Des", false}, {" user ", false}, {"pw", true}, {"https://x", false}, {"rem", false}};
        // The card number is marked as secret in the clipboard although the list shows it in
        // clear.
        QTest::newRow("card") << Rec{"TP2", "Visa", "4970", "123", "9876", "r"}
                              << QList<Copy>{
                                     {"Visa", false}, {"4970", true}, {"123", true}, {"9876", true}, {"r", false}};
        QTest::newRow("licence") << Rec{"TP3", "App", "me", "KEY-1", "https://a", ""}
                                 << QList<Copy>{{"App", false}, {"me", false}, {"KEY-1", true}, {"https://a", false}};
        // The text of a note is secret, while the same last field is an ordinary remark in a
        // password or card record.
        QTest::newRow("note") << Rec{"TP4", "N", "", "", "", "secret text"}
                              << QList<Copy>{{"N", false}, {"secret text", true}};
    }

    void copiesAreExactAndSecretsMarked() {
        QFETCH(Rec, record);
        QFETCH(QList<Copy>, copies);
        QList<Copy> written;
        // Collects the copies in place of the real clipboard, in the order in which they are made.
        SecretClipboard::setWriterForTests([&](const QString& t, bool s) { written.append({t, s}); });
        m = open(elements({record}));
        QMenu menu;
        QVERIFY(m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        for (QAction* a : menu.actions()) {
            // Leaves out the separators and the commands for opening, editing, duplicating and
            // deleting. The running order is that of the menu, which the expected lists follow.
            if (a->text().startsWith(prefix()))
                QVERIFY(!m->ListItems_ContextualMenuAction(a));
        }
        QCOMPARE(written, copies);
    }

    void chosenCommandsRun() {
        m = open(elements({{"TP1", "A", "", "", "", ""}, {"TP1", "B", "", "", "", ""}}));
        m->ListItems->SetListIndex(1);
        QMenu menu;
        QVERIFY(m->ListItems_ConstructContextualMenu(&menu, 0, 0));
        ScriptedMessages msgs;
        msgs.then(ScriptedMessages::Reply::Yes);
        // Delete is the last item of the menu. The false returned here does not mean failure,
        // since the record is gone afterwards; copies and separators return it too.
        QVERIFY(!m->ListItems_ContextualMenuAction(menu.actions().last())); // delete
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(Globale::ListData.size(), 1);
        // A separator does nothing.
        QVERIFY(!m->ListItems_ContextualMenuAction(menu.actions().at(1)));
    }

    void rightClickShowsTheMenuOfTheClickedRow() {
        m = open(elements({{"TP1", "A", "", "", "", ""}, {"TP1", "B", "", "u", "", ""}}));
        QStringList shown;
        // Takes the place of showing the menu, which would wait for a user. It notes the items and
        // returns null, as if the menu had been closed without a choice.
        Main::setContextMenuRunnerForTests([&](QMenu& menu) {
            shown = menuOf(menu);
            return static_cast<QAction*>(nullptr);
        });
        QWidget* canvas = m->ListItems->CanvasList();
        // With rows 52 high, 52 + 10 = 62 lies 10 pixels inside row 1. The press comes before the
        // menu event, which is sent separately with the same position.
        QTest::mousePress(canvas, Qt::RightButton, {}, QPoint(50, 52 + 10));
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(50, 62), canvas->mapToGlobal(QPoint(50, 62)));
        QApplication::sendEvent(canvas, &e);
        // The runner refers to the local list above, so it is removed before the checks, which may
        // leave the test early.
        Main::setContextMenuRunnerForTests({});
        QCOMPARE(m->ListItems->ListIndex(), 1);
        // Only record B has a password, so this item shows that the menu was built for the clicked
        // row and not for row 0.
        QVERIFY(shown.contains(prefix() + Globale::Cons_Pass()));
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainListEvents)
#include "tst_MainListEvents.moc"
