#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/OpenWatch.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The real program on a private desktop: Ctrl+P, Return on the warning and Return in
// Qt's print dialog, which prints to a PDF file where no printer is installed; the
// file holds the report of the sample records. A pipe named as that file is refused
// with the print failure notice, and the program goes on. Started from another folder,
// the program asks before a bare name typed in the dialog replaces the file of that name
// in the home folder, where Qt prints it.
class tst_EndToEndPrint : public QObject {
    Q_OBJECT
private slots:
    void printFromTheKeyboard();
    void aPipeNamedInThePrintDialogIsRefused();
    void aBareNameAsksBeforeReplacingTheFileInTheHome();
};

using namespace EndToEndKit;

namespace {

QString textOf(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

// Ctrl+P, Return on the warning before a print; the id of Qt's print dialog once it is
// active, or empty.
QString openPrintDialog(DesktopSession& desktop, const QString& main) {
    if (!desktop.key(QStringLiteral("ctrl+p")))
        return {};
    const QString warning = waitForMessage(desktop, main);
    if (warning.isEmpty() || !desktop.activate(warning) || !desktop.key(QStringLiteral("Return")) ||
        !waitForMessageGone(desktop, main))
        return {};
    const QString dialog = desktop.waitForWindow(kPrintTitle, kWait);
    return !dialog.isEmpty() && desktop.activate(dialog) ? dialog : QString();
}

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
    const QString dialog = openPrintDialog(desktop, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_dialog.png"));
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

    const QString dialog = openPrintDialog(desktop, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    // The field's label is "&Fichier de sortie :"; the name is pasted, as a user may type it.
    QVERIFY(desktop.key(QStringLiteral("alt+f")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(desktop.setClipboard(pipe));
    QVERIFY(desktop.key(QStringLiteral("ctrl+v")));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_dialog_pipe.png"));
    // Return presses Print; the completer's list of names may take the first one.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        QVERIFY(desktop.key(QStringLiteral("Return")));
        closed = DesktopSession::waitUntil([&] { return !desktop.windows(kPrintTitle).contains(dialog); },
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

void tst_EndToEndPrint::aBareNameAsksBeforeReplacingTheFileInTheHome() {
    DesktopSession desktop;
    QTemporaryDir working;
    QVERIFY(working.isValid());
    desktop.setWorkingDirectory(working.path());
    const QString mine = desktop.home() + QStringLiteral("/rapport.pdf");
    {
        QFile file(mine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("the user's own file") > 0);
    }
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), QStringLiteral("Cerisier 12"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    const QString dialog = openPrintDialog(desktop, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.key(QStringLiteral("alt+f")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(desktop.type(QStringLiteral("rapport.pdf")));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_dialog_bare_name.png"));
    // Qt's question has the dialog's title; it comes, or the dialog closes without one.
    QString question;
    const auto questionOrClosed = [&] {
        QStringList open = desktop.windows(kPrintTitle);
        const bool closed = !open.removeAll(dialog);
        question = open.value(0);
        return closed || !question.isEmpty();
    };
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(DesktopSession::waitUntil(questionOrClosed, kWait), "the print dialog neither asked nor closed");
    QVERIFY2(
        !question.isEmpty(),
        qPrintable(
            QStringLiteral("no question before %1 was replaced; it holds now: %2").arg(mine, textOf(mine).left(60))));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_print_overwrite_question.png"));
    QVERIFY(desktop.activate(question));
    // Qt's question is in French too: its Yes is "&Oui".
    QVERIFY(desktop.key(QStringLiteral("alt+o")));
    QVERIFY2(DesktopSession::waitUntil([&] { return textOf(mine).contains(QStringLiteral("Page 1")); }, kWait),
             "the report did not replace the file in the home");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(mine).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QVERIFY(textOf(mine).contains(QStringLiteral("Mes donn\u00e9es QV Corvane")));
    QCOMPARE(QDir(working.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndPrint)
#include "tst_EndToEndPrint.moc"
