#include "TestMain.h"
#include "support/ScreenshotKit.h"

#include "ui/Appearance.h"
#include "ui/Localisation.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>

// Qt's own dialogs as the program opens them, in the language it shows: the save dialog
// of a backup or an export, the open dialog of a restore or an import, and the print
// dialog; French in both looks, English in the light one.
class tst_ScreenshotsQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(ScreenshotKit::prepare()); }
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }
    void everyDialog_data();
    void everyDialog();
};

void tst_ScreenshotsQtDialogs::everyDialog_data() {
    QTest::addColumn<QString>("dialog");
    for (const char* look : {"light", "dark", "en light"})
        for (const char* dialog : {"save", "open", "print"})
            QTest::addRow("%s %s", dialog, look) << dialog;
}

void tst_ScreenshotsQtDialogs::everyDialog() {
    QFETCH(QString, dialog);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    const bool english = row.contains(QLatin1String(" en "));
    Localisation::installTranslator(*qApp, {english ? QStringLiteral("en") : QStringLiteral("fr")});
    ScreenshotKit::setLook(row.endsWith(QLatin1String("dark")));

    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QDialog> shown;
    if (dialog == QLatin1String("print")) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        shown = std::make_unique<QPrintDialog>(printer.get());
    } else {
        auto files = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Backup ..."), QDir::homePath(),
                                                   QStringLiteral("QV Corvane (*.qvcorvanebackup)"));
        files->setOption(QFileDialog::DontUseNativeDialog);
        files->setAcceptMode(dialog == QLatin1String("save") ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        shown = std::move(files);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QString name = QStringLiteral("QtDialog_") + QString(row).replace(' ', '_');
    QVERIFY2(ScreenshotKit::save(*shown, name), qPrintable(name));
    shown->reject();
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsQtDialogs)
#include "tst_ScreenshotsQtDialogs.moc"
