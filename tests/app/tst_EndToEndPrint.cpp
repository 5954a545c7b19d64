#include "TestMain.h"

#include "support/EndToEndKit.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

// The real program on a private desktop: Ctrl+P, Return on the warning and Return in
// Qt's print dialog, which prints to a PDF file where no printer is installed; the
// file holds the report of the sample records.
class tst_EndToEndPrint : public QObject {
    Q_OBJECT
private slots:
    void printFromTheKeyboard();
};

using namespace EndToEndKit;

namespace {

QString findPdf(const QString& folder) {
    QDirIterator it(folder, {"*.pdf"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() > 0)
            return path;
    }
    return {};
}

} // namespace

void tst_EndToEndPrint::printFromTheKeyboard() {
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), QStringLiteral("Cerisier 12"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.key(QStringLiteral("ctrl+p")));
    const QString warning = waitForMessage(desktop, main);
    QVERIFY2(!warning.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(warning));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    const QString dialog = desktop.waitForWindow(QStringLiteral("^Print"), kWait);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_dialog.png"));
    QVERIFY(desktop.activate(dialog));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QString pdf;
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     pdf = findPdf(desktop.home());
                     return !pdf.isEmpty();
                 },
                 kWait),
             "a PDF file in the session's home");
    QTest::qWait(500);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Mes donn\u00e9es QV Corvane")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Page 1")), qPrintable(out));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndPrint)
#include "tst_EndToEndPrint.moc"
