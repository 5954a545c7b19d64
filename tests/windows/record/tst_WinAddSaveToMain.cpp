// The record editor's save as the main window sees it: the record list sorted, the
// list refilled and the saved record's row selected, the detail panel showing it.

#include "TestMain.h"
#include "windows/main/MainWindowKit.h"

#include "controls/QVGraphicLabel.h"
#include "windows/record/ContInfo.h"
#include "windows/record/WinAdd.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

using namespace MainKit;

namespace {

// Not in name order: Mastercard stands before Diary here, while the tests count on the sorted
// positions Bank 0, Diary 1 and Mastercard 2.
const QList<Rec> kRecords = {
    {"TP1", "Bank", "anne", "pw", "bank.example", ""},
    {"TP2", "Mastercard", "5100", "321", "1111", ""},
    {"TP4", "Diary", "", "", "", "dear diary"},
};

// Opens the editor through run, lets body fill it in and press save.
void withEditor(const std::function<void()>& run, const std::function<void(WinAdd&)>& body) {
    // Records that the hook ran. Without it, an editor that never opens would skip every check
    // inside body and the test could still pass.
    bool shown = false;
    WinAdd::setShowForTests([&](WinAdd& w) {
        shown = true;
        body(w);
    });
    // The hook has to be in place before this call, and body runs inside it, so a failed check in
    // body leaves only that lambda and not the test function.
    run();
    // The hook refers to shown and body, which end with this call, so it is cleared before
    // returning.
    WinAdd::setShowForTests({});
    QVERIFY2(shown, "the editor did not open");
}

// Goes from the selected row to the record index and then to field 3 of the record's text, because
// a filtered list's rows need not match record positions. No selection gives an empty string.
QString selectedDesignation(Main* m) {
    const int row = m->ListItems->ListIndex();
    return row < 0 ? QString() : Globale::QVField(m->RecordText(m->RecordIndex(row)), 3);
}

} // namespace

class tst_WinAddSaveToMain : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m = nullptr;

private slots:
    // Qt Test runs this before each test function and each data row, so every case starts from the
    // three records and may change them freely.
    void init() {
        freshState(m_dir);
        m = open(elements(kRecords));
    }
    void cleanupTestCase() { Main::destroyForTests(); }

    void addSortsAndSelectsTheNewRow_data();
    void addSortsAndSelectsTheNewRow();
    void editSelectsTheRecordAtItsNewPlace();
    void recordHiddenBySearchSelectsNoRow();
    void duplicateCheckAsksTheMainWindow();
    void addButtonOpensTheKindOfTheFilter();
    void panelEditItemOpensTheEditorOnTheShownRecord();
};

// Each row gives a name to add, the sort direction and the full order expected afterwards. Cloud
// lands second of four when ascending and third when inverse.
void tst_WinAddSaveToMain::addSortsAndSelectsTheNewRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("sorts first") << "Alpha" << false << QStringList{"Alpha", "Bank", "Diary", "Mastercard"};
    QTest::newRow("sorts between") << "Cloud" << false << QStringList{"Bank", "Cloud", "Diary", "Mastercard"};
    QTest::newRow("inverse order") << "Cloud" << true << QStringList{"Mastercard", "Diary", "Cloud", "Bank"};
}

void tst_WinAddSaveToMain::addSortsAndSelectsTheNewRow() {
    QFETCH(QString, name);
    QFETCH(bool, inverse);
    QFETCH(QStringList, order);
    QVConfig::SetValue(QStringLiteral("InverseSortOrder"), inverse);
    // Cleared first, so that the flag found set after the save can only come from what happens in
    // between.
    m->setNeedToSave(false);
    withEditor([this] { m->ButtonAdd_Action(); },
               [&](WinAdd& w) {
                   w.FieldName->setText(name);
                   w.Field1->setText(QStringLiteral("user \u00e9"));
                   w.Field2->setText(QStringLiteral("s3cret"));
                   // A click reaches the action only while the button is enabled, so this also
                   // covers the editor accepting the input. The tests that call
                   // ButtonAddSave_Action directly bypass that.
                   QTest::mouseClick(w.ButtonAddSave, Qt::LeftButton);
               });
    QVERIFY(m->needToSave());
    QCOMPARE(listedDesignations(m), order);
    QStringList stored;
    // The stored records are checked apart from the listed rows, since the save must sort the data
    // itself and not just its display. as_const keeps the loop from detaching the shared list.
    for (const QByteArray& e : std::as_const(Globale::ListData))
        stored << VaultRecord::fromElement(e).Designation;
    QCOMPARE(stored, order);
    QCOMPARE(selectedDesignation(m), name);
    QCOMPARE(m->ContInfo1->LabelName->text(), name);
    QCOMPARE(m->ContInfo1->QVGraphicField1->Caption(), QStringLiteral("user \u00e9"));
    QVConfig::SetValue(QStringLiteral("InverseSortOrder"), false);
}

void tst_WinAddSaveToMain::editSelectsTheRecordAtItsNewPlace() {
    m->ListItems->SetListIndex(0);
    QCOMPARE(selectedDesignation(m), QStringLiteral("Bank"));
    withEditor([this] { m->SubEdit(); },
               [](WinAdd& w) {
                   QCOMPARE(w.FieldName->text(), QStringLiteral("Bank"));
                   w.FieldName->setText(QStringLiteral("Zebra bank"));
                   w.ButtonAddSave_Action();
               });
    // The new name moves the record from row 0 to row 2, and the selection must follow the record,
    // not stay on the old row. The count of 3 below shows that it was replaced, not added again.
    QCOMPARE(listedDesignations(m), QStringList({"Diary", "Mastercard", "Zebra bank"}));
    QCOMPARE(m->ListItems->ListIndex(), 2);
    QCOMPARE(m->ContInfo1->LabelName->text(), QStringLiteral("Zebra bank"));
    QCOMPARE(Globale::ListData.size(), 3);
}

void tst_WinAddSaveToMain::recordHiddenBySearchSelectsNoRow() {
    typeSearch(m, QStringLiteral("diary"));
    QCOMPARE(listedDesignations(m), QStringList{"Diary"});
    withEditor([this] { m->ButtonAdd_Action(); },
               [](WinAdd& w) {
                   w.FieldName->setText(QStringLiteral("Aardvark"));
                   w.ButtonAddSave_Action();
               });
    // The new record is stored although the search keeps it out of the list: four records, one
    // row.
    QCOMPARE(Globale::ListData.size(), 4);
    QCOMPARE(listedDesignations(m), QStringList{"Diary"});
    // The refill selects the single listed row; the saved record is not among them.
    QCOMPARE(selectedDesignation(m), QStringLiteral("Diary"));
}

void tst_WinAddSaveToMain::duplicateCheckAsksTheMainWindow() {
    withEditor([] { WinAdd::Add(2); },
               [](WinAdd& w) {
                   // Differs from the stored Mastercard only in case and outer spaces, and must
                   // still count as a duplicate, even though that record is the very source of the
                   // copy.
                   w.FieldName->setText(QStringLiteral(" MASTERCARD "));
                   w.SubCheckSave();
                   // isHidden reads the label's own flag, so the check does not depend on the
                   // editor window being visible.
                   QVERIFY(!w.LabelWarning->isHidden());
                   QVERIFY(!w.ButtonAddSave->isEnabled());
                   QCOMPARE(w.sourceID, 2); // Bank, Diary, Mastercard
                   // Called directly, past the disabled button: the action itself must refuse the
                   // duplicate, which the unchanged count of 3 confirms.
                   w.ButtonAddSave_Action();
                   w.reject();
               });
    QCOMPARE(Globale::ListData.size(), 3);
}

void tst_WinAddSaveToMain::addButtonOpensTheKindOfTheFilter() {
    m->ButtonKind_Action(3);
    withEditor([this] { m->ButtonAdd_Action(); },
               [](WinAdd& w) {
                   // Filter kinds and popup entries are offset by one, so kind 3 selects index 2.
                   QCOMPARE(w.PopupType->currentIndex(), 2);
                   w.reject();
               });
    QCOMPARE(Globale::ListData.size(), 3);
}

void tst_WinAddSaveToMain::panelEditItemOpensTheEditorOnTheShownRecord() {
    m->ListItems->SetListIndex(1);
    QCOMPARE(m->ContInfo1->LabelName->text(), QStringLiteral("Diary"));
    QCOMPARE(m->ContInfo1->PagePanel1->currentIndex(), 1);
    int actions = 0;
    connect(m->ContInfo1, &ContInfo::Action, m, [&] { ++actions; });
    // Answers the panel's menu with EDIT at once, so no real menu waits for input.
    ContInfo::setMenuRunnerForTests([](const QList<ContInfo::MenuEntry>&) { return QStringLiteral("EDIT"); });
    Globale::AppActive = true;
    // Moves from Diary back to Bank, so the editor must open on the record shown now, not on the
    // one shown before.
    m->ListItems->SetListIndex(0);
    bool edited = false;
    withEditor([this] { m->ContInfo1->QVGraphicField_MenuAction(m->ContInfo1->QVGraphicField1); },
               [&](WinAdd& w) {
                   edited = true;
                   QCOMPARE(w.FieldName->text(), QStringLiteral("Bank"));
                   // The panel's Action signal must not fire while the editor is open. It is
                   // counted exactly once after withEditor returns.
                   QCOMPARE(actions, 0);
                   w.reject();
               });
    ContInfo::setMenuRunnerForTests({});
    QVERIFY(edited);
    QCOMPARE(actions, 1);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
CORVANE_GUI_TEST_MAIN(tst_WinAddSaveToMain)
#include "tst_WinAddSaveToMain.moc"
