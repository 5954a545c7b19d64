/*
 * Drives a ContInfo panel through its public members and checks the resulting geometry, texts,
 * signals and drawing. Each test fills the global list Globale::ListData with encoded records,
 * builds a fresh panel and calls ShowItem with an index into that list. Menus and clipboard writes
 * are diverted into members of the test class, and drags into a local runner, so no popup or real
 * drag has to be operated by hand. The order matters: init() empties the shared state before each
 * test row, then the record list is set, then the panel shows it. Tests that click or drag first
 * show the window and wait until it is exposed.
 */
#include "TestMain.h"

#include "controls/QVCanvas.h"
#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "support/LanguageScope.h"
#include "support/RecordFixtures.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/SecretClipboard.h"
#include "windows/record/ContInfo.h"

#include <QDrag>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>

using RecordFixtures::element;

namespace {

// The panel's width beside the list in a main window of its smallest width, 800, with
// the divider where a new installation puts it (580).
constexpr int kNarrowestPanel = 217;

// Delivers one mouse event straight to the widget. sendEvent returns after the handler has run, so
// a caller can check the effect on the next line without spinning the event loop. The position is
// in the widget's own coordinates and the global one is derived from it.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A click on a button, released at release (inside by default).
void click(QWidget* w, QPoint release = QPoint(8, 8)) {
    // The buttons argument is the state after the event: left is down after the press and no
    // button is down after the release. Both positions are relative to the same widget, so a
    // release point outside it still reaches the widget that was pressed.
    sendMouse(w, QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
}

// One row of the record page as "caption top/value top/value width[/lock top]", or "-".
QString rowOf(const QLabel* caption, const QWidget* value, const QVMenuButton* lock) {
    // isHidden() tells whether a widget was itself hidden, so it gives the right answer even while
    // the panel has not been shown; isVisible() would be false for every child then. A caption and
    // value that disagree yield a sentence instead of numbers, which makes the row comparison fail
    // with a readable text.
    if (caption->isHidden())
        return value->isHidden() && (!lock || lock->isHidden()) ? "-" : "caption hidden, value shown";
    // For a user name in the first row of a 300 wide panel this gives "165/185/270": caption at
    // 165, value 20 lower, width 300 - 30. A visible lock adds its own top, as in
    // "215/235/260/238", where the value is 10 narrower.
    QString s = QStringLiteral("%1/%2/%3").arg(caption->y()).arg(value->y()).arg(value->width());
    if (lock && !lock->isHidden())
        s += QStringLiteral("/%1").arg(lock->y());
    return s;
}

// The remark row is reported by height rather than width, because the area takes whatever the rows
// above leave. A caption at 315 puts the area at 335, and in a panel 366 high it gets 366 - 335 -
// 7 = 24.
QString remarkOf(const ContInfo& p) {
    if (p.LabelField4->isHidden())
        return p.AreaField4->isHidden() ? "-" : "caption hidden, area shown";
    return QStringLiteral("%1/%2/%3").arg(p.LabelField4->y()).arg(p.AreaField4->y()).arg(p.AreaField4->height());
}

} // namespace

// Qt Test runs the private slots as tests, with a slot ending in _data supplying the rows for the
// slot of the same name. The three lists and the choice below are written by the hooks installed
// in initTestCase() and read by the tests afterwards.
class tst_ContInfo : public QObject {
    Q_OBJECT

    QList<QList<ContInfo::MenuEntry>> menus;
    // What the replaced menu answers when the panel opens it: "COPY", "LINK" or "EDIT". Left
    // empty, it stands for a menu dismissed without a choice. It must be set before the action
    // that opens the menu.
    QString menuChoice;
    // Each clipboard write in order, with the text and whether the panel marked it as secret.
    QList<std::pair<QString, bool>> clipboard;

private slots:
    void initTestCase() {
        // The light palette is fixed before QVColor::Init() so that the colours do not depend on
        // the machine's setting. Tests that switch the appearance have to repeat both calls in
        // this order.
        Appearance::setDarkForTests(false);
        QVColor::Init();
        // The runner records the entries it was offered and returns at once, so a menu never
        // blocks the test. It captures this, which is why cleanupTestCase() takes it out again
        // before the test object goes away.
        ContInfo::setMenuRunnerForTests([this](const QList<ContInfo::MenuEntry>& entries) {
            menus.append(entries);
            return menuChoice;
        });
        SecretClipboard::setWriterForTests([this](const QString& text, bool secret) {
            clipboard.append({text, secret});
        });
    }
    void cleanupTestCase() {
        ContInfo::setMenuRunnerForTests({});
        ContInfo::setDragRunnerForTests({});
        SecretClipboard::setWriterForTests({});
    }
    // Runs before every data row, not just once per test function, so counts such as menus.size()
    // == 1 start from zero in each row. AppActive is set to true here because the value menus do
    // not open without it.
    void init() {
        menus.clear();
        menuChoice.clear();
        clipboard.clear();
        Globale::AppActive = true;
        Globale::ListData.clear();
    }

    void newPanelShowsTheEmptyPage();
    void positionsPerKind_data();
    void userTextsShowLiterally_data();
    void userTextsShowLiterally();
    void positionsPerKind();
    void linkButtonNeedsADotInTheWebAddress_data();
    void linkButtonNeedsADotInTheWebAddress();
    void maskingAndLockClicks_data();
    void maskingAndLockClicks();
    void lockReleasedOutsideChangesNothing();
    void everyShowStartsFromHidePass();
    void emptyPageLeavesTheRecordPageAlone();
    void recordOfNoKindShowsOnlyNameAndDate_data();
    void recordOfNoKindShowsOnlyNameAndDate();
    void indexOutOfRangeChangesNothing();
    void dateLineShowsLocalTime_data();
    void dateLineShowsLocalTime();
    void dateLineFitsThePanel();
    void valueMenus_data();
    void valueMenus();
    void valueMenuNeedsAnActiveApplication();
    void chevronPressOpensTheMenu();
    void designationDrag();
    void dragPicture_data();
    void dragPicture();
    void widerAndTallerPanel();
    void paintFollowsThePalette();
};

// Page 0 is the empty page and page 1 the record page, a numbering the other tests rely on. The
// shadow picture fades downwards: alpha 59 in the top row, 38 in the second and 0 in the eighth
// and last.
void tst_ContInfo::newPanelShowsTheEmptyPage() {
    ContInfo p;
    QCOMPARE(p.size(), QSize(300, 366));
    QVERIFY(p.hidePass);
    QCOMPARE(p.PagePanel1->currentIndex(), 0);
    QCOMPARE(p.LabelNoSelection->text(), Globale::Cons_SelectItem());
    QCOMPARE(p.IcShaTop.size(), QSize(16, 8));
    QCOMPARE(p.IcShaTop.pixelColor(0, 0), QColor(46, 46, 46, 59));
    QCOMPARE(p.IcShaTop.pixelColor(5, 1).alpha(), 38);
    QCOMPARE(p.IcShaTop.pixelColor(0, 7).alpha(), 0);
}

void tst_ContInfo::positionsPerKind_data() {
    QTest::addColumn<QStringList>("record"); // kind, name, field 1 to 4
    QTest::addColumn<QStringList>("rows");   // rows 1 to 3, then the remark row
    QTest::addColumn<QString>("kindName");
    QTest::addColumn<QString>("picture");
    const QString r = "remark";
    // The rows stack at a step of 50, starting at 165: 165, 215, 265, and the remark at 315. With
    // each field filled, the remark area is left with a height of 24.
    QTest::newRow("password, all filled") << QStringList{"TP1", "Bank", "anne", "pw", "bank.example", r}
                                          << QStringList{"165/185/270", "215/235/260/238", "265/285/270", "315/335/24"}
                                          << Globale::Cons_Passwords() << "PicID";
    // An empty field takes no room: the password moves up from 215 to 165 together with its lock
    // (238 to 188), and the remark area gains the freed 50, growing from 24 to 74.
    QTest::newRow("password, empty user name")
        << QStringList{"TP1", "Bank", "", "pw", "bank.example", r}
        << QStringList{"-", "165/185/260/188", "215/235/270", "265/285/74"} << Globale::Cons_Passwords() << "PicID";
    QTest::newRow("password, empty password")
        << QStringList{"TP1", "Bank", "anne", "", "bank.example", r}
        << QStringList{"165/185/270", "-", "215/235/270", "265/285/74"} << Globale::Cons_Passwords() << "PicID";
    // For a card the lock belongs to the third row, the PIN, so that row is the one narrowed to
    // 260 while the second keeps the full 270.
    QTest::newRow("card, all filled") << QStringList{"TP2", "Visa", "4970", "123", "0042", r}
                                      << QStringList{"165/185/270", "215/235/270", "265/285/260/288", "315/335/24"}
                                      << Globale::Cons_CreditCards() << "PicCard";
    QTest::newRow("licence, all filled") << QStringList{"TP3", "Editor", "anne", "KEY", "shop.example", r}
                                         << QStringList{"165/185/270", "215/235/270", "265/285/270", "315/335/24"}
                                         << Globale::Cons_SoftwareLicenses() << "PicCD";
    QTest::newRow("licence, only a remark")
        << QStringList{"TP3", "Editor", "", "", "", r} << QStringList{"-", "-", "-", "165/185/174"}
        << Globale::Cons_SoftwareLicenses() << "PicCD";
    // An empty remark hides its row for this kind, unlike the empty note further down, whose area
    // stays.
    QTest::newRow("password, nothing but its name")
        << QStringList{"TP1", "Bank", "", "", "", ""} << QStringList{"-", "-", "-", "-"} << Globale::Cons_Passwords()
        << "PicID";
    // Whether a row shows depends on the text being empty, not blank: a lone space is not trimmed
    // away and gets its row.
    QTest::newRow("a single space is a value")
        << QStringList{"TP1", "Bank", " ", "", "", ""} << QStringList{"165/185/270", "-", "-", "-"}
        << Globale::Cons_Passwords() << "PicID";
    QTest::newRow("note") << QStringList{"TP4", "Diary", "", "", "", "dear diary"}
                          << QStringList{"-", "-", "-", "165/185/174"} << Globale::Cons_SecureNotes() << "PicNotes";
    // A note shows its text area even when the text is empty, since it is the whole content of the
    // record. Values stored in the first three fields are ignored for this kind, so the area
    // starts at the first row and is 366 - 185 - 7 = 174 high.
    QTest::newRow("empty note, values stored anyway")
        << QStringList{"TP4", "Diary", "u", "p", "w", ""} << QStringList{"-", "-", "-", "165/185/174"}
        << Globale::Cons_SecureNotes() << "PicNotes";
    // The kind is read from the character at index 2, so "XY1z" is treated like "TP1": neither the
    // first two characters nor what follows the third matters.
    QTest::newRow("only the third character counts")
        << QStringList{"XY1z", "Odd", "anne", "pw", "", ""} << QStringList{"165/185/270", "215/235/260/238", "-", "-"}
        << Globale::Cons_Passwords() << "PicID";
}

void tst_ContInfo::positionsPerKind() {
    QFETCH(QStringList, record);
    QFETCH(QStringList, rows);
    QFETCH(QString, kindName);
    QFETCH(QString, picture);
    Globale::ListData = {element(record[0], record[1], record[2], record[3], record[4], record[5])};
    // The second record is appended after the panel exists, so ShowItem(1) also shows that the
    // panel reads the list at the time of the call and does not keep the one present at
    // construction.
    ContInfo p;
    // A record of another kind first: nothing of it may show through.
    Globale::ListData.append(element("TP2", "Other", "1", "2", "3", "4"));
    p.ShowItem(1);
    p.ShowItem(0);
    QCOMPARE(p.PagePanel1->currentIndex(), 1);
    QCOMPARE(p.LabelName->text(), record[1]);
    QCOMPARE(p.LabelType->text(), kindName);
    QCOMPARE(p.CanvasLogo->picture(), Pictures::ByName(picture));
    // The first row has no lock, hence the null pointer; rowOf then leaves the lock out of both
    // its check and its text. Comparing all four rows as one list makes a failure report the
    // position that went wrong.
    const QStringList shown{rowOf(p.LabelField1, p.QVGraphicField1, nullptr),
                            rowOf(p.LabelField2, p.QVGraphicField2, p.ButtonLockPass),
                            rowOf(p.LabelField3, p.QVGraphicField3, p.ButtonLockCard), remarkOf(p)};
    QCOMPARE(shown, rows);
    if (!p.QVGraphicField1->isHidden())
        QCOMPARE(p.QVGraphicField1->Caption(), record[2]);
    if (!p.AreaField4->isHidden()) {
        QCOMPARE(p.AreaField4->toPlainText(), record[5]);
        QCOMPARE(p.LabelField4->text(), record[0] == "TP4" ? Globale::Cons_SecureNotes() : Globale::Cons_Remark());
    }
}

namespace {
// The label's pixels against those of the same text drawn as plain text.
bool drawnAsPlainText(QLabel& l) {
    QLabel reference;
    reference.setTextFormat(Qt::PlainText);
    reference.setText(l.text());
    reference.setFont(l.font());
    reference.setPalette(l.palette());
    reference.setAlignment(l.alignment());
    reference.setWordWrap(l.wordWrap());
    reference.setIndent(l.indent());
    reference.setMargin(l.margin());
    reference.resize(l.size());
    const auto drawn = [](QWidget& w) {
        QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which could differ between a label
        // inside the panel and a reference without a parent. Both images start transparent, so
        // just the labels' own drawing is compared.
        w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    return drawn(l) == drawn(reference);
}
} // namespace

void tst_ContInfo::userTextsShowLiterally_data() {
    QTest::addColumn<QString>("designation");
    QTest::newRow("tags") << "<b>Bank</b>";
    QTest::newRow("entities") << "&lt;b&gt;";
    QTest::newRow("mixed") << "Tom & <i>Jerry</i>";
}

void tst_ContInfo::userTextsShowLiterally() {
    QFETCH(QString, designation);
    Globale::ListData = {element("TP1", designation, "<u>anne</u>", "pw", "bank.example", "")};
    ContInfo p;
    p.resize(kNarrowestPanel, 400);
    p.ShowItem(0);
    // text() returns the stored string whether or not it is drawn as markup, so this check cannot
    // tell the two apart; the pixel comparison after it does.
    QCOMPARE(p.LabelName->text(), designation);
    QVERIFY(drawnAsPlainText(*p.LabelName));
}

void tst_ContInfo::linkButtonNeedsADotInTheWebAddress_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field3");
    QTest::addColumn<bool>("shown");
    QTest::newRow("password, address") << "TP1"
                                       << "www.example.org" << true;
    QTest::newRow("password, one word") << "TP1"
                                        << "intranet" << false;
    QTest::newRow("password, empty") << "TP1"
                                     << "" << false;
    QTest::newRow("licence, address") << "TP3"
                                      << "shop.example" << true;
    // A dot in field 3 counts for passwords and licences, where the field is a web address. In a
    // card the same field is the PIN, so "12.34" must not bring up the link button.
    QTest::newRow("card, PIN with a dot") << "TP2"
                                          << "12.34" << false;
    QTest::newRow("note") << "TP4"
                          << "a.b" << false;
}

void tst_ContInfo::linkButtonNeedsADotInTheWebAddress() {
    QFETCH(QString, kind);
    QFETCH(QString, field3);
    QFETCH(bool, shown);
    Globale::ListData = {element(kind, "R", "u", "p", field3, "")};
    ContInfo p;
    QSignalSpy openLink(&p, &ContInfo::OpenLink);
    QSignalSpy action(&p, &ContInfo::Action);
    p.ShowItem(0);
    QCOMPARE(!p.ButtonLink->isHidden(), shown);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    if (shown) {
        // The link button emits OpenLink without Action, in contrast to the value menu's link
        // entry, which emits both.
        click(p.ButtonLink);
        QCOMPARE(openLink.count(), 1);
        QCOMPARE(action.count(), 0);
    }
}

void tst_ContInfo::maskingAndLockClicks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hidePass");
    // Each look as "masked/icon/selected", before and after each of two clicks.
    QTest::addColumn<QStringList>("looks");
    QTest::newRow("password, hidden at first")
        << "TP1" << true << QStringList{"masked/IcLock/off", "clear/IcUnlock/off", "masked/IcLock/off"};
    // The lock is selected ("on") when the record opens in clear because hidePass is false. The
    // first click masks the value and clears the selection; the second shows it again without
    // selecting, so "clear" appears once with "on" and once with "off".
    QTest::newRow("password, shown at first")
        << "TP1" << false << QStringList{"clear/IcUnlock/on", "masked/IcLock/off", "clear/IcUnlock/off"};
    QTest::newRow("PIN, hidden at first")
        << "TP2" << true << QStringList{"masked/IcLock/off", "clear/IcUnlock/off", "masked/IcLock/off"};
    QTest::newRow("PIN, shown at first") << "TP2" << false
                                         << QStringList{"clear/IcUnlock/on", "masked/IcLock/off", "clear/IcUnlock/off"};
}

void tst_ContInfo::maskingAndLockClicks() {
    QFETCH(QString, kind);
    QFETCH(bool, hidePass);
    QFETCH(QStringList, looks);
    Globale::ListData = {element(kind, "R", "1111", "2222", "3333", "")};
    ContInfo p;
    // hidePass has to be set before ShowItem, which is where it is read.
    p.hidePass = hidePass;
    p.ShowItem(0);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QSignalSpy action(&p, &ContInfo::Action);
    // The kind decides which value can be masked: the third for a card, the second for a password.
    // The remaining value and lock are fetched too, to check that the other lock stays hidden and
    // the other value stays in clear throughout.
    const bool pin = kind == "TP2";
    QVGraphicLabel* masked = pin ? p.QVGraphicField3 : p.QVGraphicField2;
    QVGraphicLabel* other = pin ? p.QVGraphicField2 : p.QVGraphicField3;
    QVMenuButton* lock = pin ? p.ButtonLockCard : p.ButtonLockPass;
    QVERIFY((pin ? p.ButtonLockPass : p.ButtonLockCard)->isHidden());
    const auto look = [&] {
        return QStringLiteral("%1/%2/%3")
            .arg(masked->IsPass() ? "masked" : "clear",
                 lock->icon().picture() == Pictures::IcLock() ? "IcLock" : "IcUnlock", lock->Selected() ? "on" : "off");
    };
    QCOMPARE(look(), looks[0]);
    click(lock);
    QCOMPARE(look(), looks[1]);
    QCOMPARE(action.count(), 1);
    click(lock);
    QCOMPARE(look(), looks[2]);
    QCOMPARE(action.count(), 2);
    QVERIFY(!other->IsPass());
    // Masking changes the drawing only: the value stays in clear in the label.
    QCOMPARE(masked->Caption(), pin ? QStringLiteral("3333") : QStringLiteral("2222"));
}

void tst_ContInfo::lockReleasedOutsideChangesNothing() {
    Globale::ListData = {element("TP1", "R", "u", "secret", "", "")};
    ContInfo p;
    p.ShowItem(0);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QSignalSpy action(&p, &ContInfo::Action);
    // The press lands on the button but the release at (40, 40) falls outside it, which must
    // cancel the click: still masked, still the closed lock, and no Action signal.
    click(p.ButtonLockPass, QPoint(40, 40));
    QVERIFY(p.QVGraphicField2->IsPass());
    QCOMPARE(p.ButtonLockPass->icon().picture(), Pictures::IcLock());
    QCOMPARE(action.count(), 0);
}

void tst_ContInfo::everyShowStartsFromHidePass() {
    Globale::ListData = {element("TP1", "A", "u", "pw", "", ""), element("TP3", "B", "u", "KEY", "", "")};
    ContInfo p;
    p.ShowItem(0);
    // The slot is called directly, so no window has to be shown for this toggle. It unmasks the
    // record on display and leaves hidePass itself as it was, which is why showing the record
    // again masks it.
    p.ButtonLockPass_Action();
    QVERIFY(!p.QVGraphicField2->IsPass());
    // The same record again through the list starts masked again.
    p.ShowItem(0);
    QVERIFY(p.QVGraphicField2->IsPass());
    // A licence number is never masked, whatever the record before left.
    p.ShowItem(1);
    QVERIFY(!p.QVGraphicField2->IsPass());
    QVERIFY(p.ButtonLockPass->isHidden());
    // Without a lock beside it the value takes the same full width as the name, so the narrower
    // width of the masked password must not linger.
    QCOMPARE(p.QVGraphicField2->width(), p.LabelName->width());
    // A new hidePass shows only with the next record shown.
    p.ShowItem(0);
    p.hidePass = false;
    QVERIFY(p.QVGraphicField2->IsPass());
    p.ShowItem(0);
    QVERIFY(!p.QVGraphicField2->IsPass());
    QVERIFY(p.ButtonLockPass->Selected());
}

// Index -1 switches to the empty page and leaves the record page's controls filled. Going back to
// index 0 must therefore switch the page again even though the record is the one shown before.
void tst_ContInfo::emptyPageLeavesTheRecordPageAlone() {
    Globale::ListData = {element("TP1", "Bank", "anne", "pw", "bank.example", "r")};
    ContInfo p;
    p.ShowItem(0);
    p.ShowItem(-1);
    QCOMPARE(p.PagePanel1->currentIndex(), 0);
    QCOMPARE(p.LabelName->text(), QStringLiteral("Bank"));
    QCOMPARE(p.QVGraphicField1->Caption(), QStringLiteral("anne"));
    p.ShowItem(0);
    QCOMPARE(p.PagePanel1->currentIndex(), 1);
}

void tst_ContInfo::recordOfNoKindShowsOnlyNameAndDate_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("name");
    QTest::newRow("kind 0") << element("TP0", "Zero", "u", "p", "w.x", "r") << "Zero";
    QTest::newRow("kind 5") << element("TP5", "Five", "u", "p", "w.x", "r") << "Five";
    QTest::newRow("letter") << element("TPx", "Letter", "u", "p", "w.x", "r") << "Letter";
    QTest::newRow("empty kind") << element("", "None", "u", "p", "w.x", "r") << "None";
    // Bytes that cannot be decoded still lead to the record page, with an empty name and a date
    // line that is not empty.
    QTest::newRow("damaged element") << QByteArray("not an element") << "";
}

void tst_ContInfo::recordOfNoKindShowsOnlyNameAndDate() {
    QFETCH(QByteArray, element);
    QFETCH(QString, name);
    // The fetched variable is called element and hides the fixture function of that name, so the
    // function needs its namespace here.
    Globale::ListData = {RecordFixtures::element("TP1", "Bank", "anne", "secret", "bank.example", "remark"), element};
    ContInfo p;
    // The first record is shown in clear, so its password is on the panel unmasked when the record
    // without a kind replaces it.
    p.hidePass = false;
    p.ShowItem(0);
    p.ShowItem(1);
    QCOMPARE(p.PagePanel1->currentIndex(), 1);
    QCOMPARE(p.LabelName->text(), name);
    QVERIFY(!p.LabelDate->text().isEmpty());
    // Each pointer is cast because a braced list in a range-based for needs a single element type.
    // The controls are asked one by one, so a failure names the class of the one still showing.
    for (QWidget* w :
         {static_cast<QWidget*>(p.CanvasLogo), static_cast<QWidget*>(p.LabelType), static_cast<QWidget*>(p.ButtonLink),
          static_cast<QWidget*>(p.LabelField1), static_cast<QWidget*>(p.QVGraphicField1),
          static_cast<QWidget*>(p.LabelField2), static_cast<QWidget*>(p.QVGraphicField2),
          static_cast<QWidget*>(p.ButtonLockPass), static_cast<QWidget*>(p.LabelField3),
          static_cast<QWidget*>(p.QVGraphicField3), static_cast<QWidget*>(p.ButtonLockCard),
          static_cast<QWidget*>(p.LabelField4), static_cast<QWidget*>(p.AreaField4)})
        QVERIFY2(w->isHidden(), qPrintable(w->metaObject()->className()));
    // Nor are the previous record's secrets kept in the hidden controls.
    QVERIFY(p.QVGraphicField2->Caption().isEmpty());
    QVERIFY(p.AreaField4->toPlainText().isEmpty());
    // The next record of a kind shows whole again.
    p.ShowItem(0);
    QVERIFY(!p.CanvasLogo->isHidden() && !p.LabelType->isHidden() && !p.ButtonLink->isHidden());
    QCOMPARE(p.QVGraphicField2->Caption(), QStringLiteral("secret"));
}

void tst_ContInfo::indexOutOfRangeChangesNothing() {
    Globale::ListData = {element("TP1", "Bank", "anne", "pw", "bank.example", "r")};
    ContInfo p;
    p.ShowItem(0);
    // With one record in the list, 0 is the sole valid index and -1 means no selection. The values
    // 1 (just past the end), 7 and -2 must leave page and contents as they are; the lines after
    // the loop check the same from the empty page.
    for (int id : {1, 7, -2}) {
        p.ShowItem(id);
        QCOMPARE(p.PagePanel1->currentIndex(), 1);
        QCOMPARE(p.LabelName->text(), QStringLiteral("Bank"));
        QVERIFY(!p.QVGraphicField1->isHidden());
    }
    p.ShowItem(-1);
    p.ShowItem(5);
    QCOMPARE(p.PagePanel1->currentIndex(), 0);
}

void tst_ContInfo::dateLineShowsLocalTime_data() {
    QTest::addColumn<QString>("texts"); // the language of the installed table, "fr" for none
    QTest::addColumn<QString>("userLocale");
    QTest::addColumn<QString>("expected");
    // French words never stand before an English month; a locale without a language
    // takes the forms of the language of the words.
    QTest::newRow("French texts, no locale") << "fr"
                                             << "C"
                                             << "Modifi\u00e9 le 14/03/2026 - 15:09:26";
    QTest::newRow("French texts, German user") << "fr"
                                               << "de_DE"
                                               << "Modifi\u00e9 le 14/03/2026 - 15:09:26";
    QTest::newRow("French texts, French user") << "fr"
                                               << "fr_FR"
                                               << "Modifi\u00e9 le 14/03/2026 - 15:09:26";
    QTest::newRow("English texts, British user") << "en"
                                                 << "en_GB"
                                                 << "Modified on 14/03/2026 - 15:09:26";
}

void tst_ContInfo::dateLineShowsLocalTime() {
    QFETCH(QString, texts);
    QFETCH(QString, userLocale);
    QFETCH(QString, expected);
    // The language is in force before the panel is built and for the rest of the test, since the
    // date line is composed while it lives.
    const LanguageScope language(userLocale, texts);
    // The time is built as local time, stored as seconds since the epoch and shown as local time
    // again, so the expected text holds in whatever time zone the test runs.
    const QDateTime when(QDate(2026, 3, 14), QTime(15, 9, 26));
    Globale::ListData = {element("TP1", "Bank", "", "", "", "", QString::number(when.toSecsSinceEpoch()))};
    ContInfo p;
    p.ShowItem(0);
    QCOMPARE(p.LabelDate->text(), expected);
}

void tst_ContInfo::dateLineFitsThePanel() {
    // The longest date and time of the year in the French forms, in the narrowest panel
    // the main window leaves at its smallest width.
    const QDateTime when(QDate(2026, 12, 28), QTime(23, 58, 58));
    Globale::ListData = {element("TP1", "Bank", "", "", "", "", QString::number(when.toSecsSinceEpoch()))};
    ContInfo p;
    // The width is set before ShowItem, so the label already has its narrow width when the text is
    // measured against it. On failure the message gives the text with the needed and the available
    // width.
    p.resize(kNarrowestPanel, 366);
    p.ShowItem(0);
    QVERIFY2(
        p.LabelDate->fontMetrics().horizontalAdvance(p.LabelDate->text()) <= p.LabelDate->width(),
        qPrintable(p.LabelDate->text() + QStringLiteral(" needs %1 of %2")
                                             .arg(p.LabelDate->fontMetrics().horizontalAdvance(p.LabelDate->text()))
                                             .arg(p.LabelDate->width())));
}

void tst_ContInfo::valueMenus_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field3");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("effect"); // "copy:<text>:secret|plain", "link", "edit" or "none"
    const QStringList withLink{Globale::Cons_OpenURL(), "-", Globale::Cons_Copy(), Globale::Cons_Edit()};
    const QStringList withoutLink{Globale::Cons_Copy(), Globale::Cons_Edit()};
    // The password carries a space at each end to show that it is copied untrimmed. The effect is
    // later split at the colons: "copy: s3cret :secret" gives "copy", " s3cret " and "secret", so
    // a value in this table must not contain a colon itself.
    QTest::newRow("password: copy the masked password")
        << "TP1"
        << "w.example" << 2 << "COPY" << withLink << "copy: s3cret :secret";
    QTest::newRow("password: copy the user name") << "TP1"
                                                  << "w.example" << 1 << "COPY" << withLink << "copy:anne:plain";
    // The link entry is offered on every row of the record, not just on the web address, as long
    // as field 3 holds a dot.
    QTest::newRow("password: link from the user name") << "TP1"
                                                       << "w.example" << 1 << "LINK" << withLink << "link";
    QTest::newRow("password: edit") << "TP1"
                                    << "w.example" << 3 << "EDIT" << withLink << "edit";
    QTest::newRow("password: dismissed") << "TP1"
                                         << "w.example" << 2 << "" << withLink << "none";
    QTest::newRow("password without a dot") << "TP1"
                                            << "intranet" << 1 << "COPY" << withoutLink << "copy:anne:plain";
    // The same first field is plain for a password record, where it is the user name, but secret
    // for a card, where it is the number. The secret flag thus depends on the kind as well as on
    // the row.
    QTest::newRow("card: number is a secret") << "TP2"
                                              << "0042" << 1 << "COPY" << withoutLink << "copy:anne:secret";
    QTest::newRow("card: PIN is a secret") << "TP2"
                                           << "0042" << 3 << "COPY" << withoutLink << "copy:0042:secret";
    QTest::newRow("licence: number is a secret") << "TP3"
                                                 << "shop.example" << 2 << "COPY" << withLink << "copy: s3cret :secret";
    QTest::newRow("licence: web address") << "TP3"
                                          << "shop.example" << 3 << "COPY" << withLink << "copy:shop.example:plain";
}

void tst_ContInfo::valueMenus() {
    QFETCH(QString, kind);
    QFETCH(QString, field3);
    QFETCH(int, row);
    QFETCH(QString, choice);
    QFETCH(QStringList, entries);
    QFETCH(QString, effect);
    Globale::ListData = {element(kind, "R", "anne", " s3cret ", field3, "")};
    ContInfo p;
    p.ShowItem(0);
    QSignalSpy action(&p, &ContInfo::Action);
    QSignalSpy edit(&p, &ContInfo::Edit);
    QSignalSpy openLink(&p, &ContInfo::OpenLink);
    // Action comes last, after the chosen entry's work.
    QStringList order;
    connect(&p, &ContInfo::Edit, &p, [&] { order << "Edit"; });
    connect(&p, &ContInfo::OpenLink, &p, [&] { order << "OpenLink"; });
    connect(&p, &ContInfo::Action, &p, [&] { order << "Action"; });
    menuChoice = choice;
    QVGraphicLabel* labels[] = {p.QVGraphicField1, p.QVGraphicField2, p.QVGraphicField3};
    // The handler is called directly with the label as its sender. Rows are counted from 1 in the
    // table, so row 2 picks labels[1], the second value.
    p.QVGraphicField_MenuAction(labels[row - 1]);

    QCOMPARE(menus.size(), 1);
    QStringList texts;
    for (const ContInfo::MenuEntry& e : menus[0])
        texts << e.text;
    QCOMPARE(texts, entries);
    // Action is emitted once even for a dismissed menu. This check also guards the next one:
    // order.last() needs a list that is not empty, and a failed comparison leaves the test here.
    QCOMPARE(action.count(), 1);
    QCOMPARE(order.last(), QStringLiteral("Action"));
    QCOMPARE(edit.count(), effect == "edit" ? 1 : 0);
    QCOMPARE(openLink.count(), effect == "link" ? 1 : 0);
    if (effect.startsWith("copy:")) {
        const QStringList parts = effect.split(':');
        QCOMPARE(clipboard.size(), 1);
        QCOMPARE(clipboard[0].first, parts[1]);
        QCOMPARE(clipboard[0].second, parts[2] == "secret");
    } else {
        QVERIFY(clipboard.isEmpty());
    }
    // The menu changes nothing on the panel.
    QCOMPARE(p.QVGraphicField2->IsPass(), kind == "TP1");
}

void tst_ContInfo::valueMenuNeedsAnActiveApplication() {
    Globale::ListData = {element("TP1", "R", "anne", "pw", "w.example", "")};
    ContInfo p;
    p.ShowItem(0);
    QSignalSpy action(&p, &ContInfo::Action);
    // The two conditions are tried one at a time: first an inactive application with an enabled
    // label, then an active one with a disabled label. Either is enough to keep the menu closed,
    // yet Action is still emitted for both calls, hence the count of 2.
    Globale::AppActive = false;
    p.QVGraphicField_MenuAction(p.QVGraphicField1);
    Globale::AppActive = true;
    p.QVGraphicField1->setEnabled(false);
    p.QVGraphicField_MenuAction(p.QVGraphicField1);
    QVERIFY(menus.isEmpty());
    QCOMPARE(action.count(), 2);
}

void tst_ContInfo::chevronPressOpensTheMenu() {
    Globale::ListData = {element("TP1", "R", "anne", "pw", "w.example", "")};
    ContInfo p;
    p.ShowItem(0);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    p.grab(); // the label measures its frame when it paints
    QVGraphicLabel* label = p.QVGraphicField3;
    // TextWidth() is set while painting, so the press position can be computed only after the grab
    // above. The minimum makes sure that TextWidth() - 5 lies well inside the label.
    QVERIFY(label->TextWidth() > 20);
    menuChoice = "COPY";
    sendMouse(label, QEvent::MouseButtonPress, QPointF(label->TextWidth() - 5, 12), Qt::LeftButton, Qt::LeftButton);
    sendMouse(label, QEvent::MouseButtonRelease, QPointF(label->TextWidth() - 5, 12), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(menus.size(), 1);
    // value(0) returns an empty pair when nothing was copied, so a missing write fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(clipboard.value(0).first, QStringLiteral("w.example"));
}

void tst_ContInfo::designationDrag() {
    struct {
        int count = 0;
        QString text;
        QStringList formats;
        QSize pixmap;
    } drags;
    // The runner stands in for the drag itself and copies what it needs from the QDrag during the
    // call. It writes to a local variable by reference, so it has to be removed before this
    // function returns.
    ContInfo::setDragRunnerForTests([&](QDrag& d) {
        ++drags.count;
        drags.text = d.mimeData()->text();
        drags.formats = d.mimeData()->formats();
        drags.pixmap = d.pixmap().size();
    });
    Globale::ListData = {element("TP1", "Banque \u00e9t\u00e9", "u", "", "", ""), element("TP4", "", "", "", "", "")};
    ContInfo p;
    p.ShowItem(0);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // A press released without moving starts nothing.
    sendMouse(p.LabelName, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(p.LabelName, QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(drags.count, 0);
    sendMouse(p.LabelName, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    // A move carries no button of its own, but the left one is reported as held. The pointer
    // travels 20 points across and 2 down, far enough to count as a drag under Qt's usual start
    // distance.
    sendMouse(p.LabelName, QEvent::MouseMove, QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
    sendMouse(p.LabelName, QEvent::MouseButtonRelease, QPointF(30, 12), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(drags.count, 1);
    QCOMPARE(drags.text, QStringLiteral("Banque \u00e9t\u00e9"));
    // Plain text must be the one format offered, so a drop target receives the designation and
    // nothing else from the record.
    QCOMPARE(drags.formats, QStringList{"text/plain"});
    const qreal s = p.devicePixelRatioF();
    // The picture is 400 by 120 points, and its pixel size grows with the screen's scale: 800 by
    // 240 at a ratio of 2.
    QCOMPARE(drags.pixmap, QSize(int(400 * s), int(120 * s)));
    // An empty designation still drags, with the empty text.
    p.ShowItem(1);
    sendMouse(p.LabelName, QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(p.LabelName, QEvent::MouseMove, QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(drags.count, 2);
    QCOMPARE(drags.text, QString());
    ContInfo::setDragRunnerForTests({});
}

void tst_ContInfo::dragPicture_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<int>("dpi");
    // The resolution follows the scale from a base of 72 dots per inch, so the picture keeps its
    // physical size: 400 pixels at 72 and 600 at 108 are the same length.
    QTest::newRow("scale 1") << 1.0 << QSize(400, 120) << 72;
    QTest::newRow("scale 2") << 2.0 << QSize(800, 240) << 144;
    QTest::newRow("scale 1.5") << 1.5 << QSize(600, 180) << 108;
}

void tst_ContInfo::dragPicture() {
    QFETCH(qreal, scale);
    QFETCH(QSize, pixels);
    QFETCH(int, dpi);
    const QImage pic = ContInfo::DragPic(QStringLiteral("Banque"), scale);
    QCOMPARE(pic.size(), pixels);
    QCOMPARE(pic.devicePixelRatio(), scale);
    // QImage stores whole dots per metre, so the way back to inches is rounded: 72 dots per inch
    // become 2835 per metre, and 2835 * 0.0254 = 72.009 gives 72 again.
    QCOMPARE(qRound(pic.dotsPerMeterX() * 0.0254), dpi);
    QCOMPARE(qRound(pic.dotsPerMeterY() * 0.0254), dpi);
    // Black text in the first line (the top 24 points), nothing painted below the text.
    int inked = 0, below = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QColor c = pic.pixelColor(x, y);
            // Smoothed edges of black text are black with a partial alpha, so every pixel with any
            // alpha must be dark. The limit between the two counters scales with the picture: at
            // 1.5 the first line ends at row 36.
            if (c.alpha() > 0) {
                QVERIFY(c.red() < 40 && c.green() < 40 && c.blue() < 40);
                (y < 24 * scale ? inked : below)++;
            }
        }
    }
    QVERIFY(inked > 0);
    QCOMPARE(below, 0);
    // A long designation wraps onto more lines; an empty one gives a clear picture.
    const QImage wrapped = ContInfo::DragPic(QString(60, QLatin1Char('W')), scale);
    bool secondLine = false;
    for (int x = 0; x < pixels.width() && !secondLine; ++x)
        secondLine = wrapped.pixelColor(x, int(34 * scale)).alpha() > 0;
    QVERIFY(secondLine);
    const QImage empty = ContInfo::DragPic(QString(), scale);
    QCOMPARE(empty.size(), pixels);
    // An opaque grey picture would also pass allGray(), so the alpha at the top centre is checked
    // as well.
    QVERIFY(empty.allGray() && empty.pixelColor(pixels.width() / 2, 10).alpha() == 0);
}

void tst_ContInfo::widerAndTallerPanel() {
    Globale::ListData = {element("TP1", "Bank", "anne", "pw", "bank.example", "remark")};
    ContInfo p;
    p.ShowItem(0);
    const QRect area = p.AreaField4->geometry();
    p.show();
    // The record was laid out at 300 by 366 and the panel is enlarged without another ShowItem, so
    // these positions come from the resize alone. Name and first value become 400 - 30 = 370 wide,
    // the value beside the lock 360.
    p.resize(400, 466);
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QCOMPARE(p.PagePanel1->geometry(), QRect(0, 0, 400, 466));
    QCOMPARE(p.LabelName->geometry(), QRect(15, 105, 370, 50));
    QCOMPARE(p.QVGraphicField1->width(), 370);
    QCOMPARE(p.QVGraphicField2->width(), 360);
    QCOMPARE(p.ButtonLink->x(), 366);
    QCOMPARE(p.ButtonLockPass->x(), 378);
    QCOMPARE(p.CanvasLogo->geometry(), QRect(10, 10, 64, 64));
    QCOMPARE(p.LabelField1->width(), 260);
    QCOMPARE(p.LabelNoSelection->width(), 360);
    QCOMPARE(p.CanvasShadow1->width(), 400);
    // The area keeps its top left corner and takes up both differences, 100 in width and 100 in
    // height.
    QCOMPARE(p.AreaField4->geometry(), area.adjusted(0, 0, 100, 100));
    // Shown again at the new size, the rows use the new widths and the note the new height.
    p.ShowItem(0);
    QCOMPARE(p.QVGraphicField2->width(), 360);
    // The result is 124, the former 24 plus the 100 gained. Showing the record again must arrive
    // at the same height as the resize did, or the note would jump on the next selection.
    QCOMPARE(p.AreaField4->height(), 466 - 335 - 7);
}

void tst_ContInfo::paintFollowsThePalette() {
    Globale::ListData = {element("TP4", "Diary", "", "", "", "dear diary")};
    ContInfo p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    // The appearance changes while the panel is already on screen, and grab() then forces a
    // repaint. The panel picks up the new colours while painting, so the checks have to come after
    // the grab.
    Appearance::setDarkForTests(true);
    QVColor::Init();
    // On the empty page the note area keeps its colours; the background takes the new one.
    QImage shot = p.grab().toImage();
    QVERIFY(p.AreaField4->palette().color(QPalette::Base) != QVColor::frameBackground);
    // The grabbed image is in device pixels, so the point (150, 300) is multiplied by the image's
    // ratio before it is read.
    QCOMPARE(shot.pixelColor(int(150 * shot.devicePixelRatio()), int(300 * shot.devicePixelRatio())),
             QVColor::frameBackground);
    p.ShowItem(0);
    shot = p.grab().toImage();
    QCOMPARE(p.AreaField4->palette().color(QPalette::Base), QVColor::frameBackground);
    QCOMPARE(p.AreaField4->palette().color(QPalette::Text), QVColor::textPlain);
    // Appearance and colours are global, so the light palette set in initTestCase() is put back
    // for whatever runs next.
    Appearance::setDarkForTests(false);
    QVColor::Init();
}

// The class with Q_OBJECT is declared in this source file instead of a header, so the code
// generated by moc has to be included here, after the class is complete.
CORVANE_GUI_TEST_MAIN(tst_ContInfo)
#include "tst_ContInfo.moc"
