// Renders the record editor in each kind and mode and the detail panel for each kind,
// masked and in clear, and its empty page, light and dark, at scale 1 and 2, into PNG
// files under the screenshot folder, for a person to look at.

#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "support/RecordFixtures.h"
#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "ui/AppActivity.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"
#include "windows/record/ContInfo.h"
#include "windows/record/WinAdd.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using RecordFixtures::element;

namespace {

// Indexed by kind, 1 to 4; the empty entry 0 fills the gap. The names become part of the row tags
// and so of the picture names.
const char* kKindNames[] = {"", "passwords", "cards", "licences", "notes"};

// One record for each kind, in the order of the kinds, so that kind k lies at index k - 1; both
// tests count on this. Empty fields, accents and a wrapping note line are there to be seen in the
// pictures.
QByteArrayList sampleRecords() {
    return {element("TP1", "Banque du Lac \u00e9t\u00e9", "jeanne.dupont@example.org", "S\u00e9same-42",
                    "https://banque.example/login", "Compte joint, carte \u00e0 renouveler en mars."),
            element("TP2", "Visa Or", "4970 1012 3456 7890", "123", "0042", "Plafond 3000 \u20ac"),
            element("TP3", "\u00c9diteur photo", "licenci\u00e9@example.org", "ABCD-EFGH-IJKL-MNOP",
                    "https://photo.example", ""),
            element("TP4", "Journal", "", "", "",
                    "Premi\u00e8re ligne de la note.\nDeuxi\u00e8me ligne, plus longue que la largeur du champ, "
                    "qui passe \u00e0 la ligne.\nTroisi\u00e8me.")};
}

} // namespace

// Each data row yields one picture of a window, named after the row's tag; the checks guard
// against a missing window, a failed save or a caption that is too long.
class tst_ScreenshotsRecord : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(ScreenshotKit::prepare());
        AppActivity::setActiveForTests(true);
    }
    // Withdraws what the tests forced on shared state. The show hook matters most: the last one
    // refers to local variables of a finished editor() call and must not be called again.
    void cleanupTestCase() {
        WinAdd::setShowForTests({});
        Appearance::setDarkForTests(std::nullopt);
        AppActivity::setActiveForTests(std::nullopt);
    }
    void editor_data();
    void editor();
    void panel_data();
    void panel();
};

// For each look, three modes times four kinds plus one duplicate row: 13 rows, 26 in all. A tag
// such as "add_cards_dark" ends up as the picture name "WinAdd_add_cards_dark".
void tst_ScreenshotsRecord::editor_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dark");
    for (bool dark : {false, true}) {
        for (int kind = 1; kind <= 4; ++kind) {
            for (const char* mode : {"add", "edit", "copy"})
                QTest::addRow("%s_%s_%s", mode, kKindNames[kind], dark ? "dark" : "light")
                    << QString(mode) << kind << dark;
        }
        QTest::addRow("duplicate_%s", dark ? "dark" : "light") << QString("duplicate") << 1 << dark;
    }
}

// The hook takes the place of the modal loop, so the picture is taken inside the call to Add, Edit
// or Copy further down.
void tst_ScreenshotsRecord::editor() {
    QFETCH(QString, mode);
    QFETCH(int, kind);
    QFETCH(bool, dark);
    ScreenshotKit::setLook(dark);
    Globale::ListData = sampleRecords();
    // A failed check inside the lambda returns from the lambda alone, and a window that never
    // opens runs no check; in both cases this stays false and the last line reports it.
    bool shot = false;
    WinAdd::setShowForTests([&](WinAdd& w) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // "Visa Or" is the designation of the second sample record, which brings up the duplicate
        // warning.
        if (mode == "duplicate") {
            w.FieldName->setText(QStringLiteral("Visa Or"));
            w.Field1->setText(QStringLiteral("jeanne"));
        }
        // Runs the name check now instead of after the typing pause, so that the picture shows the
        // settled state.
        w.SubCheckSave();
        // Every caption must fit its button.
        for (QPushButton* b : {w.ButtonCancel, w.ButtonAddSave})
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
        const QString name = QStringLiteral("WinAdd_%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(ScreenshotKit::save(w, name), qPrintable(name));
        shot = true;
        w.reject();
    });
    // Add takes a kind, while Edit and Copy take an index into the list, hence the - 1.
    if (mode == "add" || mode == "duplicate")
        WinAdd::Add(kind);
    else if (mode == "edit")
        WinAdd::Edit(kind - 1);
    else
        WinAdd::Copy(kind - 1);
    QVERIFY(shot);
}

// For each look, one empty page plus four kinds, masked and in clear: 9 rows, 18 in all.
void tst_ScreenshotsRecord::panel_data() {
    QTest::addColumn<int>("kind"); // 0: the empty page
    QTest::addColumn<bool>("hidePass");
    QTest::addColumn<bool>("dark");
    for (bool dark : {false, true}) {
        QTest::addRow("empty_%s", dark ? "dark" : "light") << 0 << true << dark;
        for (int kind = 1; kind <= 4; ++kind) {
            for (bool hidePass : {true, false})
                QTest::addRow("%s_%s_%s", kKindNames[kind], hidePass ? "masked" : "clear", dark ? "dark" : "light")
                    << kind << hidePass << dark;
        }
    }
}

void tst_ScreenshotsRecord::panel() {
    QFETCH(int, kind);
    QFETCH(bool, hidePass);
    QFETCH(bool, dark);
    ScreenshotKit::setLook(dark);
    Globale::ListData = sampleRecords();
    ContInfo p;
    // Set ahead of ShowItem, so that the fields are filled with the masking of this row.
    p.hidePass = hidePass;
    // Kind 0 becomes index -1, which names no record and so gives the empty page.
    p.ShowItem(kind - 1);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    const QString name = QStringLiteral("ContInfo_%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(ScreenshotKit::save(p, name), qPrintable(name));
    // The drag picture needs one kind only; its name is long enough to wrap, and the factor 2.0
    // matches the scale in the file name.
    if (kind == 1) {
        const QImage drag = p.DragPic(QStringLiteral("Banque du Lac \u00e9t\u00e9, un nom assez long pour passer "
                                                     "\u00e0 la ligne suivante"),
                                      2.0);
        QVERIFY(drag.save(ScreenshotKit::path(QStringLiteral("ContInfo_dragpic"), 2)));
    }
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsRecord)
#include "tst_ScreenshotsRecord.moc"
