#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/EverydayDesktops.h"
#include "support/OpenWatch.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The real program on a private desktop: Ctrl+P, Return on the warning and Return in
// Qt's print dialog, which prints to a PDF file where no printer is installed; the
// file holds the report of the sample records. Escape closes the dialog and prints
// nothing, and a click on its Print button prints, also after its printer list was
// opened and closed; so on a plain desktop, under GNOME
// with Qt's GTK theme, and under KDE, in light and dark. A pipe named as that file is refused
// with the print failure notice, and the program goes on. Started from another folder,
// the program asks before a bare name typed in the dialog replaces the file of that name
// in the home folder, where Qt prints it.
class tst_EndToEndPrint : public QObject {
    Q_OBJECT
private slots:
    void printFromTheKeyboard_data();
    void printFromTheKeyboard();
    void aClickOnPrintPrints_data();
    void aClickOnPrintPrints();
    void aPipeNamedInThePrintDialogIsRefused();
    void aBareNameAsksBeforeReplacingTheFileInTheHome();
};

using namespace EndToEndKit;
using EverydayDesktops::Desktop;

namespace {

QString textOf(const QString& pdf) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

// Starts the session dressed as desktop, then the program on a new vault, and logs in;
// the main window's id once it is active, or empty.
QString startDressed(DesktopSession& session, EverydayDesktops::Dress& dress, Desktop desktop) {
    if (!session.start() || !dress.start(session, desktop))
        return {};
    return logInToNewVault(session, QStringLiteral(CORVANE_PROGRAM), QStringLiteral("Cerisier 12"));
}

QString shot(const QString& name, const QString& suffix = {}) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_%1_%2%3.png")
        .arg(name, QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_'), suffix);
}

// What went wrong, with a screenshot of the moment and what the program said.
QString failedIn(DesktopSession& session, const QString& what) {
    session.saveScreenshot(shot(QStringLiteral("print_failed")));
    return what + QStringLiteral("; the program said:\n") + session.programOutput();
}

// The middle of the dialog's Print button, in its content, as the screenshots show it: the
// last button along its foot under GNOME, which puts Cancel before it; elsewhere the one
// before Cancel.
QPoint printButton(DesktopSession& session, const QString& dialog, Desktop desktop) {
    const QRect g = session.geometry(dialog);
    return QPoint(g.width() - (desktop == Desktop::Gnome ? 56 : 140), g.height() - 27);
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

void tst_EndToEndPrint::printFromTheKeyboard_data() {
    EverydayDesktops::addTable();
}

void tst_EndToEndPrint::printFromTheKeyboard() {
    QFETCH(Desktop, desktop);
    DesktopSession session;
    EverydayDesktops::Dress dress;
    const QString main = startDressed(session, dress, desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(session.lastError() + dress.error));

    QString dialog = openPrintDialog(session, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(session.lastError()));
    QTest::qWait(500); // painted
    session.saveScreenshot(shot(QStringLiteral("print_dialog"), QStringLiteral("_light")));
    QVERIFY(session.key(QStringLiteral("Escape")));
    if (!DesktopSession::waitUntil([&] { return !session.windows(kPrintTitle).contains(dialog); }, kWait))
        QFAIL(qPrintable(failedIn(session, QStringLiteral("the print dialog stayed after Escape"))));
    QVERIFY2(findPdf(session.home()).isEmpty(), "Escape printed");
    QCOMPARE(session.windows(kMainTitle), QStringList{main});

    // Once more in the dark, where the desktop has a colour scheme.
    if (dress.portal)
        QVERIFY2(dress.portal->setColorScheme(QStringLiteral("prefer-dark")), qPrintable(dress.portal->lastError()));
    QVERIFY(session.activate(main));
    dialog = openPrintDialog(session, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(session.lastError()));
    QTest::qWait(500);
    if (dress.portal)
        session.saveScreenshot(shot(QStringLiteral("print_dialog"), QStringLiteral("_dark")));
    QVERIFY(session.key(QStringLiteral("Return")));
    QString pdf;
    const bool printed = DesktopSession::waitUntil(
        [&] {
            pdf = findPdf(session.home());
            return !pdf.isEmpty();
        },
        kWait);
    if (!printed)
        QFAIL(qPrintable(failedIn(session, QStringLiteral("no PDF file in the session's home after Return"))));
    QTest::qWait(500);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    const QString out = textOf(pdf);
    QVERIFY2(out.contains(QStringLiteral("Mes donn\u00e9es QV Corvane")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Page 1")), qPrintable(out));
}

void tst_EndToEndPrint::aClickOnPrintPrints_data() {
    EverydayDesktops::addTable();
}

void tst_EndToEndPrint::aClickOnPrintPrints() {
    QFETCH(Desktop, desktop);
    DesktopSession session;
    EverydayDesktops::Dress dress;
    const QString main = startDressed(session, dress, desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(session.lastError() + dress.error));
    const QString dialog = openPrintDialog(session, main);
    QVERIFY2(!dialog.isEmpty(), qPrintable(session.lastError()));
    QTest::qWait(500);
    // The printer list has the focus: Space opens it and Escape closes it, the list only;
    // it leaves nothing behind that would take the click.
    QVERIFY(session.key(QStringLiteral("space")));
    QTest::qWait(500);
    session.saveScreenshot(shot(QStringLiteral("print_dialog_list")));
    QVERIFY(session.key(QStringLiteral("Escape")));
    QTest::qWait(500);
    QVERIFY2(session.windows(kPrintTitle).contains(dialog), "Escape on the open list closed the print dialog");
    const QPoint print = printButton(session, dialog, desktop);
    QVERIFY(session.click(dialog, print.x(), print.y()));
    if (!waitForPdfUnder(session.home()))
        QFAIL(
            qPrintable(failedIn(session, QStringLiteral("no PDF file in the session's home after a click on Print"))));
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
        closed = DesktopSession::waitUntil([&] { return !desktop.windows(kPrintTitle).contains(dialog); }, 5000);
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
