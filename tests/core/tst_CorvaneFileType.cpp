/*
 * Pins the table of file types and the two steps that turn it into a dialog's filters: All() joins
 * the type names into one text, and DialogFilterOf() looks those names up and returns the filter
 * string with a default suffix. The table is static and filled by _Initialize(), so its state
 * carries over from one test to the next. Qt Test runs the slots in declaration order, which is
 * why the check for an unfilled table has to stay first.
 */
#include "TestMain.h"

#include "core/CorvaneFileType.h"

#include <QTest>

// The file dialogs take their filters from these three types; a wrong extension or a
// missing one would hide backups from the restore dialog.
class tst_CorvaneFileType : public QObject {
    Q_OBJECT
private slots:
    void typesAreEmptyUntilInitialised();
    void threeTypesWithTheirFields();
    void filterTextNamesEveryTypeEndingWithSemicolon();
    void dialogFilterOfFilterText_data();
    void dialogFilterOfFilterText();
};

void tst_CorvaneFileType::typesAreEmptyUntilInitialised() {
    QVERIFY(CorvaneFileType::QVCorvane().Name.isEmpty());
    QVERIFY(CorvaneFileType::CSV().Extensions.isEmpty());
    QCOMPARE(CorvaneFileType::DialogFilterOf(CorvaneFileType::All()).filters, QString());
    CorvaneFileType::_Initialize();
    // Two calls must give the same address: an accessor hands out the one shared entry.
    QCOMPARE(&CorvaneFileType::QVCorvane(), &CorvaneFileType::QVCorvane());
}

void tst_CorvaneFileType::threeTypesWithTheirFields() {
    CorvaneFileType::_Initialize();
    const CorvaneFileType::FileType& db = CorvaneFileType::QVCorvane();
    const CorvaneFileType::FileType& bak = CorvaneFileType::QVBackup();
    const CorvaneFileType::FileType& csv = CorvaneFileType::CSV();
    QCOMPARE(db.Name, QStringLiteral("QV Corvane Data"));
    QCOMPARE(db.Extensions, QStringLiteral(".corvanedata"));
    QCOMPARE(bak.Name, QStringLiteral("QV Backup"));
    QCOMPARE(bak.Extensions, QStringLiteral(".bak"));
    QCOMPARE(csv.Name, QStringLiteral("CSV"));
    QCOMPARE(csv.Extensions, QStringLiteral(".csv"));
    // Only CSV carries a type code; nobody carries a creator, MIME type or conformance.
    QCOMPARE(csv.MacType, QStringLiteral("TEXT"));
    for (const auto* t : {&db, &bak, &csv}) {
        if (t != &csv)
            QVERIFY(t->MacType.isEmpty());
        QVERIFY(t->MacCreator.isEmpty());
        QVERIFY(t->MimeType.isEmpty());
        QVERIFY(t->ConformsTo.isEmpty());
    }
    QVERIFY(!db.Imported);
    QVERIFY(bak.Imported);
    QVERIFY(csv.Imported);
}

void tst_CorvaneFileType::filterTextNamesEveryTypeEndingWithSemicolon() {
    QCOMPARE(CorvaneFileType::All(), QStringLiteral("QV Corvane Data;QV Backup;CSV;"));
}

void tst_CorvaneFileType::dialogFilterOfFilterText_data() {
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QString>("suffix");
    // All() is evaluated while the rows are built, before the test body calls _Initialize(), so an
    // earlier slot must have filled the table. Filters are joined with ;; and none trails; the
    // suffix is the first type's extension without its dot.
    QTest::newRow("all three") << CorvaneFileType::All()
                               << "QV Corvane Data (*.corvanedata);;QV Backup (*.bak);;CSV (*.csv)"
                               << "corvanedata";
    // A single name is accepted without a closing semicolon.
    QTest::newRow("backup type") << "QV Corvane Data"
                                 << "QV Corvane Data (*.corvanedata)"
                                 << "corvanedata";
    QTest::newRow("csv type") << "CSV"
                              << "CSV (*.csv)"
                              << "csv";
    // Text matches no type and is dropped, so the suffix comes from CSV, the first known name.
    QTest::newRow("unknown name left out") << "Text;CSV;"
                                           << "CSV (*.csv)"
                                           << "csv";
}

void tst_CorvaneFileType::dialogFilterOfFilterText() {
    QFETCH(QString, filterText);
    QFETCH(QString, filters);
    QFETCH(QString, suffix);
    CorvaneFileType::_Initialize();
    const CorvaneFileType::DialogFilter f = CorvaneFileType::DialogFilterOf(filterText);
    QCOMPARE(f.filters, filters);
    QCOMPARE(f.defaultSuffix, suffix);
}

CORVANE_CORE_TEST_MAIN(tst_CorvaneFileType)
#include "tst_CorvaneFileType.moc"
