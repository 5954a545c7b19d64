#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/OpenWatch.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

// The real program on a private desktop: Ctrl+P, Return on the warning and Return in
// Qt's print dialog, which prints to a PDF file where no printer is installed; the
// file holds the report of the sample records. A pipe named as that file is refused
// with the print failure notice, and the program goes on.
class tst_EndToEndPrint : public QObject {
    Q_OBJECT
private slots:
    void printFromTheKeyboard();
    void aPipeNamedInThePrintDialogIsRefused();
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

// Qt's print dialog opens the named file to test it before it accepts, and an open of a
// pipe that nobody reads waits for ever: the program must refuse the name before that.
void tst_EndToEndPrint::aPipeNamedInThePrintDialogIsRefused() {
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), QStringLiteral("Cerisier 12"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    const QString pipe = desktop.home() + QStringLiteral("/pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const OpenWatch watch(pipe);
    QVERIFY(watch.watching());

    QVERIFY(desktop.key(QStringLiteral("ctrl+p")));
    const QString warning = waitForMessage(desktop, main);
    QVERIFY2(!warning.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(warning));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    const QString dialog = desktop.waitForWindow(QStringLiteral("^Print"), kWait);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(dialog));
    // The field's label is "Output &file:"; the name is pasted, as a user may type it.
    QVERIFY(desktop.key(QStringLiteral("alt+f")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(desktop.setClipboard(pipe));
    QVERIFY(desktop.key(QStringLiteral("ctrl+v")));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_dialog_pipe.png"));
    // Return presses Print; the completer's list of names may take the first one.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        QVERIFY(desktop.key(QStringLiteral("Return")));
        closed = DesktopSession::waitUntil([&] { return !desktop.windows(QStringLiteral("^Print")).contains(dialog); },
                                           5000);
    }
    QVERIFY2(closed, "the print dialog still waits on the pipe");
    const QString notice = waitForMessage(desktop, main);
    QVERIFY2(!notice.isEmpty(), "no print failure notice");
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_pipe_refused.png"));
    QVERIFY2(!watch.touched(), "the pipe was opened");
    QVERIFY(desktop.activate(notice));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));

    // The program goes on: it asks again, and closes when told to.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+p")));
    const QString again = waitForMessage(desktop, main);
    QVERIFY2(!again.isEmpty(), "the main window no longer answers");
    QVERIFY(desktop.activate(again));
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its main window closed");
    QVERIFY2(!watch.touched(), "the pipe was opened");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndPrint)
#include "tst_EndToEndPrint.moc"
