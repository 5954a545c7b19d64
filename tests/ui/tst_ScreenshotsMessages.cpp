/*
 * Opens the message windows of QVMsg and the notice about too few threads, checks what they show,
 * and saves a picture of each run. The tag of the data row steers a run: its ending picks the
 * look, " en " inside it picks the language, and with its spaces turned into underscores it names
 * the picture. The code that takes the picture has to be in place before the window opens, as a
 * hook for QVMsg and as a timer for the message box. Both set a flag called shot, which the test
 * checks once the call that opened the window has returned.
 */
#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "core/Globale.h"
#include "core/PaintingThreads.h"
#include "ui/AppServices.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/QVColor.h"
#include "ui/QVMsg.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

class tst_ScreenshotsMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyMessage_data();
    void everyMessage();
    void tooFewThreadsNotice_data();
    void tooFewThreadsNotice();
};

void tst_ScreenshotsMessages::initTestCase() {
    // A failure here keeps Qt Test from running the test functions at all, so no picture is taken
    // without the preparation.
    QVERIFY(ScreenshotKit::prepare());
}

void tst_ScreenshotsMessages::cleanupTestCase() {
    // The hook holds references to locals of everyMessage(). Each row replaces it with its own,
    // and this empties it after the last one.
    QVMsg::setShowForTests({});
    Appearance::setDarkForTests(std::nullopt);
}

void tst_ScreenshotsMessages::everyMessage_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("totalError");
    // French, the language of the built-in texts, in both looks; English in the light one.
    for (const char* look : {"light", "dark", "en light"}) {
        QTest::addRow("Ok %s", look) << "Ok" << 0;
        QTest::addRow("Failure %s", look) << "Failure" << 0;
        QTest::addRow("Delete %s", look) << "Delete" << 0;
        QTest::addRow("AskSave %s", look) << "AskSave" << 0;
        QTest::addRow("PassError %s", look) << "PassError" << 0;
        // Calls the same method as the row above, but with 2 in Globale::TotalError. The tag
        // differs from the method here, so the two pictures get different names.
        QTest::addRow("PassErrorLast %s", look) << "PassError" << 2;
        QTest::addRow("AskExport %s", look) << "AskExport" << 0;
        QTest::addRow("AskRestore %s", look) << "AskRestore" << 0;
        QTest::addRow("CheckError %s", look) << "CheckError" << 0;
        QTest::addRow("DamagedKept %s", look) << "DamagedKept" << 0;
        QTest::addRow("AskPrint %s", look) << "AskPrint" << 0;
        QTest::addRow("SaveRefused %s", look) << "SaveRefused" << 0;
        QTest::addRow("FileListRefused %s", look) << "FileListRefused" << 0;
        QTest::addRow("LinkNotOpened %s", look) << "LinkNotOpened" << 0;
    }
}

void tst_ScreenshotsMessages::everyMessage() {
    QFETCH(QString, method);
    QFETCH(int, totalError);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    const bool dark = row.endsWith(QLatin1String("dark"));
    // The blanks on both sides keep letters inside a longer word from counting: "Ok en light" is
    // English, "Ok light" is not.
    const bool english = row.contains(QLatin1String(" en "));
    // French needs no translator because the built-in texts are French, so the call is expected to
    // name "en" for English and nothing for French.
    QCOMPARE(Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")}),
             english ? QStringLiteral("en") : QString());

    // Language, look and error count are all set before the message is called, so the window is
    // built with them.
    ScreenshotKit::setLook(dark);
    Globale::TotalError = totalError;

    // A failed check inside the hook only leaves the hook, not this function. The flag carries the
    // result out: it turns true only after the picture has been saved.
    bool shot = false;
    QVMsg::setShowForTests([&](QVMsg& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A painted message must not ask for more room than the canvas has.
        QVERIFY(dialog.CanvasMsg->height() >= dialog.MessageHeight());
        // A button that is shown must hold its text with 8 pixels to spare: on a button 100 wide,
        // a text of 92 passes and one of 93 fails. Texts differ in length between the languages,
        // so each row measures again.
        for (QPushButton* b : {dialog.ButtonNo, dialog.ButtonYes, dialog.ButtonCancel}) {
            if (!b->isHidden())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));
        }
        // replace() changes the string it is called on, hence the copy of row. "Ok en light"
        // becomes "QVMsg_Ok_en_light".
        const QString name = QStringLiteral("QVMsg_") + QString(row).replace(' ', '_');
        QVERIFY2(ScreenshotKit::save(dialog, name), qPrintable(name));
        shot = true;
        dialog.reject();
    });

    // A method name in the data needs a branch here. Without one nothing is opened, and the check
    // of shot after the chain fails.
    if (method == QLatin1String("Ok"))
        QVMsg::Ok(QStringLiteral("Aucune mise à jour disponible"),
                  QStringLiteral("Vous utilisez déjà la version la plus récente de QV Corvane."));
    else if (method == QLatin1String("Failure"))
        QVMsg::Failure(QStringLiteral("Les données n'ont pas pu être enregistrées!"),
                       QStringLiteral("Vérifiez l'espace libre du disque et les droits du dossier."));
    else if (method == QLatin1String("Delete"))
        QVMsg::Delete();
    else if (method == QLatin1String("AskSave"))
        QVMsg::AskSave();
    else if (method == QLatin1String("PassError"))
        QVMsg::PassError();
    else if (method == QLatin1String("AskExport"))
        QVMsg::AskExport();
    else if (method == QLatin1String("AskRestore"))
        QVMsg::AskRestore();
    else if (method == QLatin1String("CheckError"))
        QVMsg::CheckError();
    else if (method == QLatin1String("DamagedKept"))
        QVMsg::DamagedKept(
            QStringLiteral("/home/anne-marie/.local/share/QuilorSoftware/Corvane/CorvaneDB.damaged-20261213-093015"));
    else if (method == QLatin1String("AskPrint"))
        QVMsg::AskPrint();
    else if (method == QLatin1String("SaveRefused"))
        Main::saveFailureNotice(Globale::SaveResult::Refused, nullptr);
    else if (method == QLatin1String("FileListRefused"))
        QVMsg::Failure(Globale::Cons_FileListRefused(), Globale::Cons_FileListRefusedInfo());
    else if (method == QLatin1String("LinkNotOpened"))
        QVMsg::Failure(Globale::Cons_LinkNotOpened(), Globale::Cons_LinkNotOpenedInfo());
    QVERIFY(shot);
    // TotalError is global and would outlast the test. A row that ends early skips this line, but
    // the next row sets its own count before it opens anything.
    Globale::TotalError = 0;
}

void tst_ScreenshotsMessages::tooFewThreadsNotice_data() {
    QTest::addColumn<PaintingThreads::LimitMet>("met");
    for (const char* look : {"light", "dark", "en light"}) {
        QTest::addRow("TooFewThreads process limit %s", look) << PaintingThreads::LimitMet::ProcessLimit;
        QTest::addRow("TooFewThreads control group %s", look) << PaintingThreads::LimitMet::ControlGroup;
        QTest::addRow("TooFewThreads refused %s", look) << PaintingThreads::LimitMet::Unknown;
    }
}

// The notice of a start that can't have its threads, shown as the program shows it, with
// each of its texts.
void tst_ScreenshotsMessages::tooFewThreadsNotice() {
    QFETCH(PaintingThreads::LimitMet, met);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    const bool english = row.contains(QLatin1String(" en "));
    Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")});
    ScreenshotKit::setLook(row.endsWith(QLatin1String("dark")));

    // The limit is handed straight to the text function, so the notice can be shown without the
    // process running short of threads.
    const QString text = Globale::TooFewThreadsText(met);
    bool shot = false;
    QTimer look;
    // Runs at every tick until the box is there. A tick that finds no modal message box, or one
    // not yet exposed, returns and leaves the work to the next.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box))
            return;
        look.stop();
        // Makes sure that the box found is the notice of this row before its picture is saved.
        QCOMPARE(box->text(), text);
        const QString name = QString(row).replace(' ', '_');
        QVERIFY2(ScreenshotKit::save(*box, name), qPrintable(name));
        shot = true;
        box->accept();
    });
    look.start(20);
    // The box is modal and holds this call until it is closed, so the timer must already be
    // running. Its function accepts the box, which lets the call return.
    AppServices::PlainMessage(text);
    QVERIFY(shot);
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsMessages)
#include "tst_ScreenshotsMessages.moc"
