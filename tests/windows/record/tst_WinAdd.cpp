/*
 * Tests the record editor WinAdd from opening to the stored record: filling the form, layout by
 * kind, the duplicate check on the designation, cleaning, saving and the keys of its fields.
 * Nearly all tests go through withEditor, which has the show hook call a test body inside Add,
 * Edit or Copy, while the window is alive, and then look at Globale::ListData once the call has
 * returned. That list is shared state; init rebuilds it with three records before each row, and a
 * save sorts it, so indexes can change. Two helpers turn check state and field state into short
 * strings that make a failed comparison readable.
 */
#include "TestMain.h"

#include "controls/QVCanvas.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/ContrastKit.h"
#include "support/RecordFixtures.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/SecretClipboard.h"
#include "windows/record/WinAdd.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

using RecordFixtures::element;

namespace {

// Runs one opening of the editor; body gets the built window in place of the modal loop.
template <typename Open> void withEditor(Open open, const std::function<void(WinAdd&)>& body) {
    // Tells an editor that never opened from a body that passed; without it such a test would
    // succeed without having checked anything.
    bool shown = false;
    // The window is valid only during this call. A failed check in body ends just the body, so the
    // rest of the test function still runs.
    WinAdd::setShowForTests([&](WinAdd& w) {
        shown = true;
        body(w);
    });
    open();
    // The hook refers to locals of this function, so it has to go before they do.
    WinAdd::setShowForTests({});
    QVERIFY2(shown, "the editor did not open");
}

// The state of the duplicate check as the user sees it.
QString checkState(const WinAdd& w) {
    // isHidden works on a window that was never shown, where isVisible would be false for each
    // widget; most tests here do not show the window.
    const bool warning = !w.LabelWarning->isHidden();
    // Label, picture and button must appear and vanish together. With a warning shown, a hidden
    // picture gives true == true and is reported.
    if (w.CanvasWarning->isHidden() == warning || w.ButtonAddEdit->isHidden() == warning)
        return "warning trio out of step";
    // A taken name must block the save, so an enabled button gets a text that matches no expected
    // state.
    if (warning)
        return w.ButtonAddSave->isEnabled() ? "duplicate, save enabled (wrong)" : "duplicate";
    return w.ButtonAddSave->isEnabled() ? "free" : "no name";
}

// A field's text with its caret "|" and its selection in "[" "]".
QString editState(const QString& text, int caret, int selStart, int selEnd) {
    // The loop goes one step past the last character so that a caret or a selection end behind the
    // text is marked too. The order within a step puts the caret inside the brackets: "Banque"
    // fully selected with the caret at 6 reads "[Banque|]", with the caret at 0 "[|Banque]".
    QString out;
    for (int i = 0; i <= text.size(); ++i) {
        if (i == selStart && selStart != selEnd)
            out += QLatin1Char('[');
        if (i == caret)
            out += QLatin1Char('|');
        if (i == selEnd && selStart != selEnd)
            out += QLatin1Char(']');
        if (i < text.size())
            out += text[i];
    }
    return out;
}

// Reads text, caret and selection from either sort of field. Anything that is not a QLineEdit is
// taken for a QPlainTextEdit without a check, so callers may pass these two types only.
QString editState(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field)) {
        // Without a selection both ends become -1; being equal, they draw no brackets.
        const int start = line->hasSelectedText() ? line->selectionStart() : -1;
        return editState(line->text(), line->cursorPosition(), start,
                         start < 0 ? -1 : start + int(line->selectedText().size()));
    }
    const auto* area = static_cast<const QPlainTextEdit*>(field);
    // A cursor without a selection has equal start and end, so the area needs no special case.
    const QTextCursor c = area->textCursor();
    return editState(area->toPlainText(), c.position(), c.selectionStart(), c.selectionEnd());
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data feeds the rows of the test it is
// named after.
class tst_WinAdd : public QObject {
    Q_OBJECT

private slots:
    // Loads the colours once, before the first window is built.
    void initTestCase() { QVColor::Init(); }
    // Indexes used below: 0 Bank, 1 Visa, 2 Diary. This is deliberately noted as unsorted: after
    // an added record the order is Bank, Diary, Visa.
    void init() {
        Globale::ListData = {element("TP1", "Bank", "anne", "pw", "bank.example", "remark"),
                             element("TP2", "Visa", "4970", "123", "0042", ""),
                             element("TP4", "Diary", "", "", "", "dear diary")};
    }

    void addOpensEmptyOnTheKindRow_data();
    void addOpensEmptyOnTheKindRow();
    void editAndCopyFillTheForm_data();
    void editAndCopyFillTheForm();
    void indexOutOfRangeOpensNothing_data();
    void indexOutOfRangeOpensNothing();
    void undecodableRecordOpensEmptyAsPassword();
    void layoutPerKind_data();
    void layoutPerKind();
    void switchingKindKeepsEveryText();
    void duplicateCheckStates_data();
    void duplicateCheckStates();
    void nameCheckWaitsForTypingToPause();
    void valueFieldsCheckAtOnce();
    void saveChecksTheNameAsItStandsNow_data();
    void saveChecksTheNameAsItStandsNow();
    void saveStoresCleanedValues();
    void secureNoteSaveEmptiesValueFields();
    void editOverwritesItsRecordOnly();
    void editInsteadSwitchesToTheExistingRecord();
    void reportsWhatItSaved_data();
    void reportsWhatItSaved();
    void lostFocusCleansFields();
    void longValuesAreKeptWhole_data();
    void longValuesAreKeptWhole();
    void returnSavesAndEscapeCancels();
    void saveRightAfterTypingChecksAtOnce_data();
    void saveRightAfterTypingChecksAtOnce();
    void appearanceChangeRecoloursTheNoteArea();
    void duplicateWarningReadsInBothAppearances();
    void copiedSecretsCarryTheHint_data();
    void copiedSecretsCarryTheHint();
    void ctrlKeysEditTheFieldsAsTheyDo_data();
    void ctrlKeysEditTheFieldsAsTheyDo();
};

// Kinds 1 to 4 select row kind - 1 of the popup; 0 and values outside the range fall back to row
// 0.
void tst_WinAdd::addOpensEmptyOnTheKindRow_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::newRow("all kinds") << 0 << 0;
    QTest::newRow("above range") << 5 << 0;
    QTest::newRow("negative") << -1 << 0;
    QTest::newRow("cards") << 2 << 1;
    QTest::newRow("licences") << 3 << 2;
    QTest::newRow("notes") << 4 << 3;
}

// Checks the freshly built window, before any input. existing() must name the window while it is
// open and nothing once Add has returned.
void tst_WinAdd::addOpensEmptyOnTheKindRow() {
    QFETCH(int, kind);
    QFETCH(int, row);
    withEditor([&] { WinAdd::Add(kind); },
               [&](WinAdd& w) {
                   QCOMPARE(WinAdd::existing(), &w);
                   QCOMPARE(w.windowTitle(), Globale::Cons_AddNew());
                   QCOMPARE(w.size(), QSize(800, 350));
                   QCOMPARE(w.PopupType->currentIndex(), row);
                   QCOMPARE(w.LabelTitle->text(), Globale::Cons_AddNew());
                   QCOMPARE(w.CanvasLogo->picture(), Pictures::PicAdd());
                   QCOMPARE(w.ButtonAddSave->text(), Globale::Cons_Add());
                   QVERIFY(!w.isEditMode);
                   QCOMPARE(w.myEditID, -1);
                   // Typing right away names the new record.
                   QCOMPARE(w.focusWidget(), w.FieldName);
                   for (QLineEdit* f : {w.FieldName, w.Field1, w.Field2, w.Field3})
                       QVERIFY(f->text().isEmpty());
                   QVERIFY(w.Field4->toPlainText().isEmpty());
                   // Longer than the 250 ms typing pause, so a check started by the opening has
                   // run and the state is settled.
                   QTest::qWait(300);
                   QCOMPARE(checkState(w), QStringLiteral("no name"));
               });
    QCOMPARE(WinAdd::existing(), nullptr);
    // The body returned without saving, so no record may have been added.
    QCOMPARE(Globale::ListData.size(), 3);
}

void tst_WinAdd::editAndCopyFillTheForm_data() {
    QTest::addColumn<bool>("edit");
    QTest::newRow("edit") << true;
    QTest::newRow("copy") << false;
}

// Both modes open record 1, the card. They differ in the designation, which a copy leaves empty,
// and in myEditID, which stays -1 for a copy so that a save adds a record instead of overwriting
// one.
void tst_WinAdd::editAndCopyFillTheForm() {
    QFETCH(bool, edit);
    const auto open = [&] { edit ? WinAdd::Edit(1) : WinAdd::Copy(1); };
    withEditor(open, [&](WinAdd& w) {
        // The window title is the same in both modes; the difference shows in the title label
        // inside the window.
        QCOMPARE(w.windowTitle(), Globale::Cons_AddNew());
        QCOMPARE(w.isEditMode, edit);
        QCOMPARE(w.myEditID, edit ? 1 : -1);
        QCOMPARE(w.LabelTitle->text(), edit ? Globale::Cons_EditData() : Globale::Cons_AddNew());
        QCOMPARE(w.CanvasLogo->picture(), edit ? Pictures::PicEdit() : Pictures::PicAdd());
        QCOMPARE(w.ButtonAddSave->text(), edit ? Globale::Cons_Save() : Globale::Cons_Add());
        QCOMPARE(w.PopupType->currentIndex(), 1);
        QCOMPARE(w.Label1->text(), Globale::Cons_CardNo());
        QCOMPARE(w.FieldName->text(), edit ? QStringLiteral("Visa") : QString());
        QCOMPARE(w.Field1->text(), QStringLiteral("4970"));
        QCOMPARE(w.Field2->text(), QStringLiteral("123"));
        QCOMPARE(w.Field3->text(), QStringLiteral("0042"));
        QCOMPARE(w.focusWidget(), w.FieldName);
        QTest::qWait(300);
        // Edit keeps its own name; a copy must be given a new one.
        QCOMPARE(checkState(w), edit ? QStringLiteral("free") : QStringLiteral("no name"));
    });
}

// The list holds three records, so 3 is the first index past the end.
void tst_WinAdd::indexOutOfRangeOpensNothing_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("past the end") << 3;
    QTest::newRow("negative") << -1;
}

// Sets the hook by hand because withEditor would report the editor that rightly does not open
// here.
void tst_WinAdd::indexOutOfRangeOpensNothing() {
    QFETCH(int, index);
    const QByteArrayList before = Globale::ListData;
    bool shown = false;
    WinAdd::setShowForTests([&](WinAdd&) { shown = true; });
    WinAdd::Edit(index);
    WinAdd::Copy(index);
    WinAdd::setShowForTests({});
    QVERIFY(!shown);
    QCOMPARE(Globale::ListData, before);
}

// Covers two ways in which a record can be odd: an element that cannot be decoded opens an empty
// form, while one that decodes but has an unknown kind keeps its texts. Both show the password
// row.
void tst_WinAdd::undecodableRecordOpensEmptyAsPassword() {
    Globale::ListData.append("damaged element");
    withEditor([] { WinAdd::Edit(3); },
               [](WinAdd& w) {
                   QCOMPARE(w.PopupType->currentIndex(), 0);
                   QVERIFY(w.FieldName->text().isEmpty());
                   QVERIFY(w.Field4->toPlainText().isEmpty());
               });
    // Goes to index 4, since the damaged element stays at 3.
    Globale::ListData.append(element("TP7", "Odd", "a", "b", "c", "d"));
    withEditor([] { WinAdd::Edit(4); },
               [](WinAdd& w) {
                   QCOMPARE(w.PopupType->currentIndex(), 0);
                   QCOMPARE(w.FieldName->text(), QStringLiteral("Odd"));
                   QCOMPARE(w.Field3->text(), QStringLiteral("c"));
               });
}

// An empty caption means that the label must be hidden. In each row the note's top and height add
// up to 305.
void tst_WinAdd::layoutPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("captions"); // Label1..Label4, "" when hidden
    QTest::addColumn<int>("noteTop");
    QTest::addColumn<int>("noteHeight");
    QTest::addColumn<QString>("icon");
    QTest::newRow("passwords") << 1
                               << QStringList{Globale::Cons_Name(), Globale::Cons_Pass(), Globale::Cons_URL(),
                                              Globale::Cons_Remark()}
                               << 240 << 65 << "IcID";
    QTest::newRow("cards") << 2
                           << QStringList{Globale::Cons_CardNo(), Globale::Cons_CardCVV(), Globale::Cons_CardPIN(),
                                          Globale::Cons_Remark()}
                           << 240 << 65 << "IcCard";
    QTest::newRow("licences") << 3
                              << QStringList{Globale::Cons_Name(), Globale::Cons_LicenseNo(), Globale::Cons_URL(),
                                             Globale::Cons_Remark()}
                              << 240 << 65 << "IcCd";
    QTest::newRow("notes") << 4 << QStringList{Globale::Cons_SecureNotes(), "", "", ""} << 150 << 155 << "IcNote";
}

// Compares the form with fixed coordinates: rows start at 150 and are 30 apart, giving 150, 180,
// 210 and 240. A secure note hides the three value fields and gives their space to the text area.
void tst_WinAdd::layoutPerKind() {
    QFETCH(int, kind);
    QFETCH(QStringList, captions);
    QFETCH(int, noteTop);
    QFETCH(int, noteHeight);
    QFETCH(QString, icon);
    withEditor([&] { WinAdd::Add(kind); },
               [&](WinAdd& w) {
                   const QLabel* labels[] = {w.Label1, w.Label2, w.Label3, w.Label4};
                   const QLineEdit* fields[] = {w.Field1, w.Field2, w.Field3};
                   for (int i = 0; i < 4; ++i) {
                       QCOMPARE(labels[i]->isHidden(), captions[i].isEmpty());
                       // A hidden label's text and place are of no interest and are not compared.
                       if (!captions[i].isEmpty()) {
                           QCOMPARE(labels[i]->text(), captions[i]);
                           QCOMPARE(labels[i]->y(), 150 + 30 * i);
                       }
                       if (i < 3) {
                           QCOMPARE(fields[i]->isHidden(), kind == 4);
                           if (kind != 4)
                               QCOMPARE(fields[i]->geometry(), QRect(180, 150 + 30 * i, 560, 22));
                       }
                   }
                   QCOMPARE(w.Field4->geometry(), QRect(180, noteTop, 560, noteHeight));
                   // bottom() of a QRect is top + height - 1, hence the + 1: 240 + 65 and 150 +
                   // 155 both end at 305.
                   QCOMPARE(w.Field4->geometry().bottom() + 1, 305);
                   QCOMPARE(w.CanvasType->picture(), Pictures::ByName(icon));
               });
}

// Goes from cards to notes, which hides the value fields, and on to passwords. Changing the kind
// may alter captions and layout but no text, so a user who picks a wrong kind loses nothing.
void tst_WinAdd::switchingKindKeepsEveryText() {
    withEditor([] { WinAdd::Add(2); },
               [](WinAdd& w) {
                   w.FieldName->setText("Card");
                   w.Field1->setText("1111");
                   w.Field2->setText("999");
                   w.Field3->setText("1234");
                   w.Field4->setPlainText("note");
                   w.PopupType->setCurrentIndex(3);
                   QVERIFY(w.Field1->isHidden());
                   w.PopupType->setCurrentIndex(0);
                   QCOMPARE(w.Label1->text(), Globale::Cons_Name());
                   QCOMPARE(w.Label2->text(), Globale::Cons_Pass());
                   QCOMPARE(w.Field4->geometry(), QRect(180, 240, 560, 65));
                   QVERIFY(!w.Field1->isHidden() && !w.Field3->isHidden() && !w.Label4->isHidden());
                   QCOMPARE(QStringList({w.FieldName->text(), w.Field1->text(), w.Field2->text(), w.Field3->text(),
                                         w.Field4->toPlainText()}),
                            QStringList({"Card", "1111", "999", "1234", "note"}));
               });
}

// sourceID is the index of the record that holds the name; it is compared in the duplicate rows
// only, and the 0 elsewhere is a filler.
void tst_WinAdd::duplicateCheckStates_data() {
    QTest::addColumn<int>("editIndex"); // -1: add
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("sourceID");
    QTest::newRow("add, empty") << -1 << ""
                                << "no name" << 0;
    QTest::newRow("add, spaces only") << -1 << "   "
                                      << "no name" << 0;
    QTest::newRow("add, free name") << -1 << "Mail"
                                    << "free" << 0;
    QTest::newRow("add, taken name") << -1 << "Visa"
                                     << "duplicate" << 1;
    // The name is cleaned before it is compared: "  Visa  " and, below, "Vi\tsa" both become
    // "Visa".
    QTest::newRow("add, taken name with spaces") << -1 << "  Visa  "
                                                 << "duplicate" << 1;
    QTest::newRow("add, taken name in other case") << -1 << "vISA"
                                                   << "duplicate" << 1;
    QTest::newRow("add, taken name with a tab") << -1 << "Vi\tsa"
                                                << "duplicate" << 1;
    // The record being edited is left out of the search, or no record could be saved under its own
    // name.
    QTest::newRow("edit, own name") << 1 << "Visa"
                                    << "free" << 0;
    QTest::newRow("edit, own name in other case") << 1 << "VISA"
                                                  << "free" << 0;
    // The other direction: while record 1 is edited, a name held by record 0 still counts as
    // taken.
    QTest::newRow("edit, other record's name") << 1 << "Bank"
                                               << "duplicate" << 0;
    QTest::newRow("edit, emptied") << 1 << ""
                                   << "no name" << 0;
}

// Calls SubCheckSave itself, so the result does not depend on the timer.
void tst_WinAdd::duplicateCheckStates() {
    QFETCH(int, editIndex);
    QFETCH(QString, typed);
    QFETCH(QString, state);
    QFETCH(int, sourceID);
    const auto open = [&] { editIndex < 0 ? WinAdd::Add(0) : WinAdd::Edit(editIndex); };
    withEditor(open, [&](WinAdd& w) {
        w.FieldName->setText(typed);
        w.SubCheckSave();
        QCOMPARE(checkState(w), state);
        if (state == "duplicate")
            QCOMPARE(w.sourceID, sourceID);
    });
}

// Shows that the check is put off by each further key and does not simply run a fixed time after
// the first one.
void tst_WinAdd::nameCheckWaitsForTypingToPause() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   // Lets a check started by the opening finish, so that the state of the empty
                   // name is on screen before the typing starts.
                   QTest::qWait(300);
                   QTest::keyClicks(w.FieldName, "Mai");
                   // 100 + 150 ms is about a whole pause since "Mai" but just 150 ms since "l": a
                   // timer that was not restarted by the last key would be due by the comparison.
                   QTest::qWait(100);
                   QTest::keyClicks(w.FieldName, "l");
                   QTest::qWait(150);
                   // 150 ms after the last key: still the state of the empty name.
                   QCOMPARE(checkState(w), QStringLiteral("no name"));
                   // Polls until the delayed check has run, which avoids a fixed wait.
                   QTRY_COMPARE(checkState(w), QStringLiteral("free"));
               });
}

// The designation starts a delayed check, a value field an immediate one, and the note area none.
void tst_WinAdd::valueFieldsCheckAtOnce() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.FieldName->setText("Visa");
                   // The new name alone has merely started the timer, so the old state still
                   // shows.
                   QCOMPARE(checkState(w), QStringLiteral("no name"));
                   w.Field1->setText("x");
                   QCOMPARE(checkState(w), QStringLiteral("duplicate"));
                   // The note area starts no check.
                   w.FieldName->setText("Mail");
                   // With the timer stopped, a change to "free" could come only from the note
                   // area. The state staying at "duplicate", although "Mail" is free, proves that
                   // it started no check.
                   w.TimerCheck->stop();
                   w.Field4->setPlainText("typed");
                   QCOMPARE(checkState(w), QStringLiteral("duplicate"));
               });
}

// Names that must be refused: one taken, one taken after trimming and ignoring case, one that is
// empty once trimmed.
void tst_WinAdd::saveChecksTheNameAsItStandsNow_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("taken name") << "Bank";
    QTest::newRow("taken name in other case") << " bank ";
    QTest::newRow("emptied name") << "  ";
}

void tst_WinAdd::saveChecksTheNameAsItStandsNow() {
    // The button still shows the check of the previous name; the save must not trust it.
    QFETCH(QString, typed);
    const QByteArrayList before = Globale::ListData;
    withEditor([] { WinAdd::Add(1); },
               [&](WinAdd& w) {
                   w.FieldName->setText("Fresh");
                   w.SubCheckSave();
                   QVERIFY(w.ButtonAddSave->isEnabled());
                   w.FieldName->setText(typed);
                   // Confirms the starting point of the test: the button is still enabled from
                   // "Fresh", although the name has changed.
                   QVERIFY(w.ButtonAddSave->isEnabled());
                   QTest::mouseClick(w.ButtonAddSave, Qt::LeftButton);
                   QCOMPARE(Globale::ListData, before);
                   // The save ran the check again, which updated the button and stored nothing;
                   // result() staying 0 means that the window was not accepted.
                   QVERIFY(!w.ButtonAddSave->isEnabled());
                   QCOMPARE(w.result(), 0);
               });
    QCOMPARE(Globale::ListData, before);
}

// Follows raw input into the stored record. The value fields lose control codes and outer blanks
// and have a break turned into a space, while the note keeps its inner break.
void tst_WinAdd::saveStoresCleanedValues() {
    // Taken before the save, so that the record's time can be bracketed between this value and a
    // later reading without depending on the exact second.
    const qint64 start = VaultRecord::NowSeconds();
    withEditor([] { WinAdd::Add(3); },
               [](WinAdd& w) {
                   w.FieldName->setText("  \u00c9diteur  ");
                   w.Field1->setText("\tuser\u0001 ");
                   w.Field2->setText("KEY\nPART");
                   w.Field3->setText(" shop.example ");
                   w.Field4->setPlainText("  line one\nline two\u0002 \n");
                   w.SubCheckSave();
                   w.ButtonAddSave_Action();
                   // The window's fields keep what was typed.
                   QCOMPARE(w.FieldName->text(), QStringLiteral("  \u00c9diteur  "));
               });
    QCOMPARE(Globale::ListData.size(), 4);
    // Sorted by the lower-cased designation's code points: the accented letter comes last.
    QCOMPARE(RecordFixtures::designations(), QStringList({"Bank", "Diary", "Visa", "\u00c9diteur"}));
    // The new record went to the last place, index 3, because U+00E9 is greater than the "v" of
    // "visa".
    const VaultRecord r = RecordFixtures::at(3);
    QCOMPARE(r.Kind, QStringLiteral("TP3"));
    QCOMPARE(QStringList({r.Field1, r.Field2, r.Field3, r.Field4}),
             QStringList({"user", "KEY PART", "shop.example", "line one\nline two"}));
    QVERIFY(r.Modified.toLongLong() >= start && r.Modified.toLongLong() <= VaultRecord::NowSeconds());
    // Converting to a number and back must give the same text, which rules out padding, a sign or
    // blanks in the stored time.
    QCOMPARE(r.Modified, QString::number(r.Modified.toLongLong()));
}

// Texts in hidden fields survive a change of kind while the window is open, but a secure note must
// not carry them into the list, where nobody would see them.
void tst_WinAdd::secureNoteSaveEmptiesValueFields() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.FieldName->setText("Plans");
                   w.Field1->setText("u");
                   w.Field2->setText("p");
                   w.Field3->setText("w");
                   w.Field4->setPlainText("the note");
                   w.PopupType->setCurrentIndex(3);
                   // No check is run by hand first; the save does its own.
                   w.ButtonAddSave_Action();
               });
    // Looked up by designation because the save sorts the list.
    const VaultRecord r = RecordFixtures::at(RecordFixtures::designations().indexOf("Plans"));
    QCOMPARE(r.Kind, QStringLiteral("TP4"));
    QCOMPARE(QStringList({r.Field1, r.Field2, r.Field3, r.Field4}), QStringList({"", "", "", "the note"}));
}

// An edit replaces the element at its index and leaves the number of records and the other names
// unchanged.
void tst_WinAdd::editOverwritesItsRecordOnly() {
    withEditor([] { WinAdd::Edit(2); },
               [](WinAdd& w) {
                   QCOMPARE(w.PopupType->currentIndex(), 3);
                   w.FieldName->setText("Zoo diary");
                   w.Field4->setPlainText("changed");
                   w.ButtonAddSave_Action();
               });
    // "Zoo diary" sorts behind "Visa", so the edited record is still at index 2, which the next
    // part opens again.
    QCOMPARE(RecordFixtures::designations(), QStringList({"Bank", "Visa", "Zoo diary"}));
    QCOMPARE(RecordFixtures::at(2).Field4, QStringLiteral("changed"));

    // The last index can be edited; an index that vanished while the editor was open stores nothing.
    withEditor([] { WinAdd::Edit(2); },
               [](WinAdd& w) {
                   // Two records remain, so the editor's index 2 now points past the end.
                   Globale::ListData.removeLast();
                   // Taken after the removal, so the comparison shows the effect of the save
                   // alone.
                   const QByteArrayList before = Globale::ListData;
                   w.ButtonAddSave_Action();
                   QCOMPARE(Globale::ListData, before);
               });
}

// The window that opened the editor refreshes itself from what the editor hands back.
void tst_WinAdd::reportsWhatItSaved_data() {
    // Three outcomes: "stored" is the saved element, "nothing" means no value at all, and "empty"
    // is a value that holds an empty element.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("add saved") << "add"
                               << "stored";
    QTest::newRow("edit saved") << "edit"
                                << "stored";
    QTest::newRow("copy saved") << "copy"
                                << "stored";
    QTest::newRow("cancelled") << "cancel"
                               << "nothing";
    QTest::newRow("save refused: name taken") << "duplicate"
                                              << "nothing";
    QTest::newRow("edited record gone") << "gone"
                                        << "empty";
}

// Uses the hook directly, since withEditor would drop the value that Add, Edit or Copy returns.
void tst_WinAdd::reportsWhatItSaved() {
    QFETCH(QString, how);
    QFETCH(QString, outcome);
    // Each branch returns WinAdd::Saved, which the lambda needs in order to have a single return
    // type.
    const auto open = [&] {
        if (how == "edit" || how == "gone")
            return WinAdd::Edit(2);
        return how == "copy" ? WinAdd::Copy(0) : WinAdd::Add(1);
    };
    WinAdd::setShowForTests([&](WinAdd& w) {
        if (how == "cancel") {
            w.reject();
            return;
        }
        // Record 2 is the last one, so removing it takes away exactly the record that is being
        // edited.
        if (how == "gone")
            Globale::ListData.removeLast();
        w.FieldName->setText(how == "duplicate" ? QStringLiteral("Visa") : QStringLiteral("Aaron"));
        w.ButtonAddSave_Action();
    });
    const WinAdd::Saved saved = open();
    WinAdd::setShowForTests({});
    if (outcome == "nothing") {
        // Nothing was saved, be it by cancelling or because "Visa" is taken, so the caller has
        // nothing to refresh.
        QVERIFY(!saved);
        return;
    }
    QVERIFY(saved);
    if (outcome == "empty") {
        // A value is present but names no element: the save went through its course, yet the
        // record it meant was gone.
        QVERIFY(saved->isEmpty());
        return;
    }
    // The element handed back is the one in the list, at its sorted place.
    QCOMPARE(Globale::ListData.indexOf(*saved), 0);
    QCOMPARE(VaultRecord::fromElement(*saved).Designation, QStringLiteral("Aaron"));
}

// From the duplicate warning the user can turn the open window into an editor of the record that
// holds the name. Mode, index, titles and texts all have to change, as a later save goes to
// myEditID.
void tst_WinAdd::editInsteadSwitchesToTheExistingRecord() {
    withEditor([] { WinAdd::Add(2); },
               [](WinAdd& w) {
                   w.FieldName->setText("Bank");
                   // Changing a value field runs the check at once, so the warning and sourceID
                   // are ready on the next line without a wait.
                   w.Field1->setText("typed user");
                   QCOMPARE(checkState(w), QStringLiteral("duplicate"));
                   QCOMPARE(w.sourceID, 0);
                   w.ButtonAddEdit_Action();
                   QVERIFY(w.isEditMode);
                   QCOMPARE(w.myEditID, 0);
                   QCOMPARE(w.LabelTitle->text(), Globale::Cons_EditData());
                   QCOMPARE(w.CanvasLogo->picture(), Pictures::PicEdit());
                   QCOMPARE(w.ButtonAddSave->text(), Globale::Cons_Save());
                   QCOMPARE(w.PopupType->currentIndex(), 0);
                   // The stored value replaces "typed user"; what was entered for the new record
                   // is dropped by the switch.
                   QCOMPARE(w.Field1->text(), QStringLiteral("anne"));
                   // The same name is now the record's own, so it no longer counts as taken, and
                   // this without waiting for the pause.
                   QCOMPARE(checkState(w), QStringLiteral("free"));
                   w.Field2->setText("new password");
                   w.ButtonAddSave_Action();
               });
    // Still three records: the save overwrote Bank instead of adding a second one.
    QCOMPARE(Globale::ListData.size(), 3);
    QCOMPARE(RecordFixtures::at(0).Field2, QStringLiteral("new password"));

    // Typed exactly as stored, the fields raise no change: the check must still run.
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.FieldName->setText("Bank");
                   w.Field1->setText("anne");
                   w.Field2->setText("new password");
                   w.Field3->setText("bank.example");
                   w.SubCheckSave();
                   // setText with an unchanged text emits no textChanged, so here no field can
                   // start the check that clears the warning.
                   w.ButtonAddEdit_Action();
                   QCOMPARE(checkState(w), QStringLiteral("free"));
               });
}

// Cleaning shows in the field itself as soon as the focus moves on, unlike a save, which cleans
// the stored values and leaves the fields alone.
void tst_WinAdd::lostFocusCleansFields() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.show();
                   // Focus events arrive only in an active window, so without this wait no field
                   // would be cleaned.
                   QVERIFY(QTest::qWaitForWindowActive(&w));
                   w.FieldName->setFocus();
                   w.FieldName->setText(" Vi\tsa ");
                   w.Field1->setFocus();
                   QCOMPARE(w.FieldName->text(), QStringLiteral("Visa"));
                   // Polls, because the check of the designation may still be waiting for its
                   // pause.
                   QTRY_COMPARE(checkState(w), QStringLiteral("duplicate"));
                   w.Field1->setText(" a\nb ");
                   w.Field4->setFocus();
                   QCOMPARE(w.Field1->text(), QStringLiteral("a b"));
                   w.Field4->setPlainText(" x\ny\u0003 ");
                   w.FieldName->setFocus();
                   QCOMPARE(w.Field4->toPlainText(), QStringLiteral("x\ny"));
                   w.reject();
               });
}

// Four fields, each stored and pasted: eight rows.
void tst_WinAdd::longValuesAreKeptWhole_data() {
    QTest::addColumn<int>("field"); // 0 the designation, 1 to 3 the value fields
    QTest::addColumn<bool>("pasted");
    for (int field = 0; field <= 3; ++field) {
        QTest::addRow("field %d stored", field) << field << false;
        QTest::addRow("field %d pasted", field) << field << true;
    }
}

void tst_WinAdd::longValuesAreKeptWhole() {
    // Records have no length limit: a value past the line edit's default 32,767
    // characters, stored or pasted, is shown and saved whole.
    QFETCH(int, field);
    QFETCH(bool, pasted);
    // 40,000 is above the default limit of 32,767. The marked first and last characters differ
    // from the filling, so a piece lost at either end would show.
    QString longText(40000, QLatin1Char('k'));
    longText[0] = QLatin1Char('Z');
    longText[longText.size() - 1] = QLatin1Char('!');
    QStringList values = {QStringLiteral("Long"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("w")};
    // The stored case appends its record at index 3, which is the one that Edit opens below.
    if (!pasted) {
        values[field] = longText;
        Globale::ListData.append(element("TP1", values[0], values[1], values[2], values[3], ""));
    }
    const auto open = [&] { pasted ? WinAdd::Add(0) : WinAdd::Edit(3); };
    withEditor(open, [&](WinAdd& w) {
        QLineEdit* const fields[] = {w.FieldName, w.Field1, w.Field2, w.Field3};
        if (pasted) {
            // Gives each field its short value first; the paste then replaces the one under test,
            // so the other three must come back unchanged.
            for (int i = 0; i < 4; ++i)
                fields[i]->setText(values[i]);
            QGuiApplication::clipboard()->setText(longText);
            fields[field]->selectAll();
            QTest::keyClick(fields[field], Qt::Key_V, Qt::ControlModifier);
        }
        // Checked before the save too, which tells a field that cuts its text from a save that
        // does.
        QCOMPARE(fields[field]->text().size(), longText.size());
        w.SubCheckSave();
        w.ButtonAddSave_Action();
    });
    values[field] = longText;
    // Searches by designation since the save sorts the list; with field 0 under test, values[0] is
    // the long text itself.
    const int index = int(RecordFixtures::designations().indexOf(values[0]));
    QVERIFY(index >= 0);
    const VaultRecord r = RecordFixtures::at(index);
    QCOMPARE(QStringList({r.Designation, r.Field1, r.Field2, r.Field3}), values);
}

// Sends Escape to the window and Return to the field. The list proves the outcome: still three
// records after Escape, the new name present after Return.
void tst_WinAdd::returnSavesAndEscapeCancels() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.show();
                   QVERIFY(QTest::qWaitForWindowActive(&w));
                   w.FieldName->setFocus();
                   QTest::keyClicks(w.FieldName, "Escaped");
                   QTest::keyClick(&w, Qt::Key_Escape);
                   QCOMPARE(w.result(), int(QDialog::Rejected));
               });
    QCOMPARE(Globale::ListData.size(), 3);
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.show();
                   QVERIFY(QTest::qWaitForWindowActive(&w));
                   w.FieldName->setFocus();
                   QTest::keyClicks(w.FieldName, "Returned");
                   // Waits until the delayed check has enabled the button, so Return meets a
                   // settled state here.
                   QTRY_VERIFY(w.ButtonAddSave->isEnabled());
                   QTest::keyClick(w.FieldName, Qt::Key_Return);
                   QCOMPARE(w.result(), int(QDialog::Accepted));
               });
    QVERIFY(RecordFixtures::designations().contains("Returned"));
}

// "visa" in lower case is taken through the record "Visa", yet it is not itself in the list of
// names, which the last comparison of the test relies on.
void tst_WinAdd::saveRightAfterTypingChecksAtOnce_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");
    QTest::addColumn<bool>("saved");
    QTest::newRow("Return, free name") << "Mail" << true << true;
    QTest::newRow("click, free name") << "Mail" << false << true;
    QTest::newRow("Return, taken name") << "visa" << true << false;
    QTest::newRow("click, taken name") << "visa" << false << false;
}

void tst_WinAdd::saveRightAfterTypingChecksAtOnce() {
    // Return or a click on save within 250 ms of the last key of the designation: the
    // check that waits for the typing to pause runs at once, and the save follows it.
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(bool, saved);
    withEditor([] { WinAdd::Add(1); },
               [&](WinAdd& w) {
                   w.show();
                   QVERIFY(QTest::qWaitForWindowActive(&w));
                   w.FieldName->setFocus();
                   QTest::keyClicks(w.FieldName, typed);
                   // Proves that the delayed check is still pending; if the pause had already
                   // ended, the row would not test the early save.
                   QVERIFY(w.TimerCheck->isActive());
                   if (byReturn)
                       QTest::keyClick(w.FieldName, Qt::Key_Return);
                   else
                       QTest::mouseClick(w.ButtonAddSave, Qt::LeftButton);
                   // A refused save leaves the window open with result() still at Rejected, and
                   // the warning shown at once.
                   QCOMPARE(w.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
                   QCOMPARE(checkState(w), saved ? QStringLiteral("free") : QStringLiteral("duplicate"));
                   if (!saved)
                       w.reject();
               });
    // A free name makes four records, a taken one leaves three.
    QCOMPARE(Globale::ListData.size(), saved ? 4 : 3);
    QCOMPARE(RecordFixtures::designations().contains(typed), saved);
}

// The note area takes new colours during painting, and only while Globale::AppRefresh is set. The
// test paints once without and once with the flag, then samples a few pixels of the second
// picture.
void tst_WinAdd::appearanceChangeRecoloursTheNoteArea() {
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.show();
                   QVERIFY(QTest::qWaitForWindowExposed(&w));
                   // Switches the look and reloads the colours, so that QVColor and the palette of
                   // the note area differ from here on.
                   Appearance::setDarkForTests(true);
                   QVColor::Init();
                   // Not refreshing: the note area keeps the colours it had.
                   w.grab();
                   QVERIFY(w.Field4->palette().color(QPalette::Base) != QVColor::fieldBackground);
                   Globale::AppRefresh = true;
                   const QImage shot = w.grab().toImage();
                   // Reset before the comparisons, because a failed one leaves the body at once
                   // and the flag would stay set for the tests that follow.
                   Globale::AppRefresh = false;
                   QCOMPARE(w.Field4->palette().color(QPalette::Base), QVColor::fieldBackground);
                   QCOMPARE(w.Field4->palette().color(QPalette::Text), QVColor::textPlain);
                   // The grabbed picture is in device pixels, so window coordinates are
                   // multiplied: with a ratio of 2, point (400, 20) is read at (800, 40).
                   const qreal s = shot.devicePixelRatio();
                   QCOMPARE(shot.pixelColor(int(400 * s), int(20 * s)), QVColor::menuBackground);
                   QCOMPARE(shot.pixelColor(int(400 * s), int(60 * s)), QVColor::frameBackground);
                   // At y = 50 runs the line that parts the title strip, sampled at 20, from the
                   // form, sampled at 60.
                   QCOMPARE(shot.pixelColor(int(400 * s), int(50 * s)), QColor(127, 127, 127));
                   Appearance::setDarkForTests(false);
                   QVColor::Init();
               });
}

void tst_WinAdd::duplicateWarningReadsInBothAppearances() {
    // The object has to be kept in a named variable: it holds the dark look for as long as it
    // lives, and a temporary would end on the same line.
    const auto dark = ContrastKit::darkUntilScopeEnds();
    withEditor([] { WinAdd::Add(1); },
               [](WinAdd& w) {
                   w.show();
                   QVERIFY(QTest::qWaitForWindowExposed(&w));
                   w.FieldName->setText(QStringLiteral("Visa"));
                   w.SubCheckSave();
                   QCOMPARE(checkState(w), QStringLiteral("duplicate"));
                   // An empty string means that the label passed; otherwise the string serves as
                   // the failure message.
                   const QString wrong = ContrastKit::readsInDarkKeepsLight(w, *w.LabelWarning, QColor(17, 95, 254));
                   QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
               });
}

// One letter for each copy, in the order in which the test copies: "-sss-" says that the three
// value fields of a card are secret and the designation and remark are not.
void tst_WinAdd::copiedSecretsCarryTheHint_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("secrets"); // designation, fields 1 to 4: s secret, - plain
    QTest::newRow("password") << 1 << "--s--";
    QTest::newRow("card") << 2 << "-sss-";
    QTest::newRow("licence") << 3 << "--s--";
    QTest::newRow("note") << 4 << "----s";
}

// Copies all five fields of one editor. As each write adds one letter, comparing the whole string
// also shows that each key press wrote exactly once.
void tst_WinAdd::copiedSecretsCarryTheHint() {
    QFETCH(int, kind);
    QFETCH(QString, secrets);
    QString copied;
    SecretClipboard::setWriterForTests([&](const QString&, bool secret) { copied += secret ? "s" : "-"; });
    withEditor([&] { WinAdd::Add(kind); },
               [](WinAdd& w) {
                   // The keys go straight to each widget, so the value fields that a secure note
                   // hides are copied as well and must count as plain there.
                   for (QLineEdit* f : {w.FieldName, w.Field1, w.Field2, w.Field3}) {
                       f->setText("value");
                       f->selectAll();
                       QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);
                   }
                   w.Field4->setPlainText("value");
                   w.Field4->selectAll();
                   QTest::keyClick(w.Field4, Qt::Key_C, Qt::ControlModifier);
               });
    // The lambda refers to the local string copied, so it is taken out before the test ends.
    SecretClipboard::setWriterForTests({});
    QCOMPARE(copied, secrets);
}

void tst_WinAdd::ctrlKeysEditTheFieldsAsTheyDo_data() {
    // Every field starts as "Banque" with " des Alpes" typed after it (so that there is
    // something to undo), then the caret or selection of the row; -1: where the typing
    // (or the undo done first) left it.
    QTest::addColumn<QString>("field");
    // Set for the redo rows, which need something undone before the key is pressed.
    QTest::addColumn<bool>("undoFirst");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("copied");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QStringList none;
    // The designation, the password of a password record (a secret, shown in clear) and
    // the remark.
    for (const char* field : {"FieldName", "Field2", "Field4"}) {
        // Returns a reference so that the values streamed into it reach the row in the table; the
        // field's name in front keeps the tags apart.
        const auto row = [field](const char* name) -> QTestData& { return QTest::addRow("%s: %s", field, name); };
        const bool note = QByteArray(field) == "Field4";
        // The field's own editing.
        row("Ctrl+End drops the selection") << field << false << 0 << 6 << int(Qt::Key_End) << ctrl << ""
                                            << "Banque des Alpes|" << none;
        row("Ctrl+Home") << field << false << -1 << 0 << int(Qt::Key_Home) << ctrl << ""
                         << "|Banque des Alpes" << none;
        // Position 11 lies behind "Banque des " (6 + 1 + 3 + 1). The caret mark after "[" shows
        // that the caret moved to the start while the anchor stayed at 11.
        row("Ctrl+Shift+Home selects to the start") << field << false << 11 << 0 << int(Qt::Key_Home) << ctrlShift << ""
                                                    << "[|Banque des ]Alpes" << none;
        row("Ctrl+Left goes back a word") << field << false << -1 << 0 << int(Qt::Key_Left) << ctrl << ""
                                          << "Banque des |Alpes" << none;
        // From 0 the caret passes "Banque" and the space behind it, landing on the first letter of
        // the next word.
        row("Ctrl+Right goes on a word") << field << false << 0 << 0 << int(Qt::Key_Right) << ctrl << ""
                                         << "Banque |des Alpes" << none;
        row("Ctrl+Shift+Left selects a word") << field << false << -1 << 0 << int(Qt::Key_Left) << ctrlShift << ""
                                              << "Banque des [|Alpes]" << none;
        // Deletes back to the start of "Alpes"; the space before it stays.
        row("Ctrl+Backspace deletes a word") << field << false << -1 << 0 << int(Qt::Key_Backspace) << ctrl << ""
                                             << "Banque des |" << none;
        // With a selection just that goes, here the four characters "des " from 7 on, and no
        // further word.
        row("Ctrl+Backspace deletes the selection") << field << false << 7 << 4 << int(Qt::Key_Backspace) << ctrl << ""
                                                    << "Banque |Alpes" << none;
        // The space that follows the word is deleted along with it.
        row("Ctrl+Delete deletes a word") << field << false << 0 << 0 << int(Qt::Key_Delete) << ctrl << ""
                                          << "|des Alpes" << none;
        // The keys typed one after another form a single undo step, so one key press takes away
        // all of " des Alpes".
        row("Ctrl+Z undoes the typing") << field << false << -1 << 0 << int(Qt::Key_Z) << ctrl << ""
                                        << "Banque|" << none;
        row("Ctrl+Shift+Z redoes it") << field << true << -1 << 0 << int(Qt::Key_Z) << ctrlShift << ""
                                      << "Banque des Alpes|" << none;
        // Qt's second redo key in the key table these tests run with; its plain X11
        // table has Ctrl+Shift+Z alone.
        row("Ctrl+Y redoes it") << field << true << -1 << 0 << int(Qt::Key_Y) << ctrl << ""
                                << "Banque des Alpes|" << none;
        // The letters the editor answers itself, as before.
        row("Ctrl+A selects all") << field << false << 3 << 0 << int(Qt::Key_A) << ctrl << ""
                                  << "[Banque des Alpes|]" << none;
        // The selection "des" is dropped and the caret goes to 0, where End or an arrow key would
        // have moved it elsewhere.
        row("Ctrl+D deselects, caret to the start") << field << false << 7 << 3 << int(Qt::Key_D) << ctrl << ""
                                                    << "|Banque des Alpes" << none;
        row("Ctrl+C copies") << field << false << 0 << 6 << int(Qt::Key_C) << ctrl << ""
                             << "[Banque|] des Alpes" << QStringList{"Banque"};
        // The cut hands over "des " with its space: copied text is not trimmed, unlike pasted
        // text.
        row("Ctrl+X cuts") << field << false << 7 << 4 << int(Qt::Key_X) << ctrl << ""
                           << "Banque |Alpes" << QStringList{"des "};
        row("Ctrl+V pastes cleaned") << field << false << -1 << 0 << int(Qt::Key_V) << ctrl << "  X\nY\u0001  "
                                     << (note ? "Banque des AlpesX\nY|" : "Banque des AlpesX Y|") << none;
    }
}

void tst_WinAdd::ctrlKeysEditTheFieldsAsTheyDo() {
    // Ctrl with any key but the editor's five letters does what the field does with it;
    // a user who pressed Ctrl+End to drop a selection lost the remark to the next key.
    QFETCH(QString, field);
    QFETCH(bool, undoFirst);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(QStringList, copied);
    // Collects the texts alone; whether they are marked as secrets is the subject of
    // copiedSecretsCarryTheHint.
    QStringList written;
    SecretClipboard::setWriterForTests([&](const QString& text, bool) { written << text; });
    QGuiApplication::clipboard()->setText(clipboard);
    withEditor([] { WinAdd::Add(1); },
               [&](WinAdd& w) {
                   w.show();
                   // The focus set below takes effect only in an active window.
                   QVERIFY(QTest::qWaitForWindowActive(&w));
                   const QMap<QString, QWidget*> fields = {
                       {"FieldName", w.FieldName}, {"Field2", w.Field2}, {"Field4", w.Field4}};
                   QWidget* target = fields.value(field);
                   auto* line = qobject_cast<QLineEdit*>(target);
                   target->setFocus();
                   // Setting the text also resets the undo history, so that what is typed next is
                   // the one thing Ctrl+Z can take back.
                   if (line)
                       line->setText("Banque");
                   else
                       w.Field4->setPlainText("Banque");
                   // Setting the text of a plain text area leaves the caret at the start; End puts
                   // it behind "Banque" in both sorts of field.
                   QTest::keyClick(target, Qt::Key_End);
                   QTest::keyClicks(target, " des Alpes");
                   if (undoFirst)
                       line ? line->undo() : w.Field4->undo();
                   // A start of -1 skips both branches and leaves the caret where typing or undo
                   // put it.
                   if (selStart >= 0 && line) {
                       line->setCursorPosition(selStart);
                       if (selLength)
                           line->setSelection(selStart, selLength);
                   } else if (selStart >= 0) {
                       QTextCursor c = w.Field4->textCursor();
                       // Anchor first, then the caret with KeepAnchor; with a length of 0 both
                       // meet and there is no selection.
                       c.setPosition(selStart);
                       c.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
                       w.Field4->setTextCursor(c);
                   }
                   QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
                   // One string covers text, caret and selection, so a key that gets the text
                   // right but leaves the caret elsewhere fails too.
                   QCOMPARE(editState(target), after);
                   w.reject();
               });
    SecretClipboard::setWriterForTests({});
    // Compared once the editor is closed, so a write made during closing would be noticed as well.
    QCOMPARE(written, copied);
}

CORVANE_GUI_TEST_MAIN(tst_WinAdd)
#include "tst_WinAdd.moc"
