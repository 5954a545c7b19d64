#include "TestMain.h"

#include "support/EndToEndKit.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>

// The real program on a private desktop, at the end of the session: a record added and
// not saved is in the vault after SIGTERM (a logout or a shutdown), SIGHUP (a closed
// terminal), SIGINT (Ctrl+C) and the display's end, also while a modal window is open, and
// the program has let go of its data folder.
class tst_EndToEndSessionEnd : public QObject {
    Q_OBJECT
private slots:
    void unsavedRecordOutlivesTheSession_data();
    void unsavedRecordOutlivesTheSession();
    void endAtTheLoginLetsGo_data();
    void endAtTheLoginLetsGo();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Sureau 31");
const QString kEditorTitle = QStringLiteral("^Ajouter un nouvel enregistrement$");
const QString kAdded = QStringLiteral("Ajout du soir");
// The display's end, in the table of signals.
constexpr int kDisplayEnd = 0;

QString lockFile(const DesktopSession& desktop) {
    return dataFolder(desktop) + QStringLiteral("/Corvane.lock");
}

// Adds a record named name in the editor and closes it with its save button: the main
// window then has a change to save. Empty, or what went wrong.
QString addRecord(DesktopSession& desktop, const QString& main, const QString& name) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+n")))
        return QStringLiteral("no keys");
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    if (editor.isEmpty() || !desktop.activate(editor))
        return QStringLiteral("no editor");
    if (!desktop.click(editor, 300, 131) || !desktop.setClipboard(name) || !desktop.key(QStringLiteral("ctrl+v")))
        return QStringLiteral("the editor took no name");
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!desktop.click(editor, 732, 325))
            return QStringLiteral("no click");
        if (desktop.waitForWindowGone(kEditorTitle, 1000))
            return {};
    }
    return QStringLiteral("the editor did not close on save");
}

// Starts the program on a new vault, logs in and adds kAdded without saving it; the main
// window's id, or empty.
QString loggedInWithUnsavedRecord(DesktopSession& desktop) {
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), kPassword);
    if (main.isEmpty())
        return {};
    const QString failed = addRecord(desktop, main, kAdded);
    if (!failed.isEmpty()) {
        qWarning("%s", qPrintable(failed));
        return {};
    }
    return designationsInFile().contains(kAdded) ? QString() : main;
}

// The next start of the program on the same data folder reaches its login window; it is
// ended with SIGTERM again afterwards.
bool nextStartOpens(DesktopSession& desktop) {
    if (!desktop.launch(QStringLiteral(CORVANE_PROGRAM)) || desktop.waitForWindow(kLoginTitle, kWait).isEmpty())
        return false;
    return desktop.terminateProgram(kWait);
}

} // namespace

void tst_EndToEndSessionEnd::unsavedRecordOutlivesTheSession_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("open");
    QTest::newRow("SIGTERM") << SIGTERM << QString();
    QTest::newRow("SIGHUP") << SIGHUP << QString();
    QTest::newRow("SIGINT") << SIGINT << QString();
    QTest::newRow("end of the display") << kDisplayEnd << QString();
    QTest::newRow("SIGTERM under the save question") << SIGTERM << QStringLiteral("question");
    QTest::newRow("SIGHUP under the editor") << SIGHUP << QStringLiteral("editor");
    QTest::newRow("end of the display under the save question") << kDisplayEnd << QStringLiteral("question");
}

void tst_EndToEndSessionEnd::unsavedRecordOutlivesTheSession() {
    QFETCH(int, signal);
    QFETCH(QString, open);
    DesktopSession desktop;
    const QString main = loggedInWithUnsavedRecord(desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(QFileInfo::exists(lockFile(desktop)));

    // A modal window waits for the user, who is leaving.
    if (open == QLatin1String("question")) {
        QVERIFY(desktop.activate(main) && desktop.key(QStringLiteral("alt+F4")));
        QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no save question at close");
    } else if (open == QLatin1String("editor")) {
        QVERIFY(desktop.activate(main) && desktop.key(QStringLiteral("ctrl+n")));
        QVERIFY2(!desktop.waitForWindow(kEditorTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
    }

    if (signal == kDisplayEnd)
        desktop.endDisplay();
    else
        QCOMPARE(::kill(pid_t(desktop.programId()), signal), 0);
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs");
    const QString output = desktop.programOutput();
    QVERIFY2(designationsInFile().contains(kAdded), qPrintable(QStringLiteral("the record was lost:\n") + output));
    QVERIFY2(!QFileInfo::exists(lockFile(desktop)), "the lock file was left behind");
    QVERIFY2(desktop.exitStatus() == QProcess::NormalExit, qPrintable(QStringLiteral("it died:\n") + output));
    QVERIFY2(desktop.exitCode() == 0, qPrintable(QStringLiteral("exit code %1:\n").arg(desktop.exitCode()) + output));

    if (signal == kDisplayEnd)
        QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY2(nextStartOpens(desktop), qPrintable(desktop.lastError()));
}

void tst_EndToEndSessionEnd::endAtTheLoginLetsGo_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("end of the display") << kDisplayEnd;
}

// Before the login there is no vault to write: the program only lets go and ends.
void tst_EndToEndSessionEnd::endAtTheLoginLetsGo() {
    QFETCH(int, signal);
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArray before = [&] {
        QFile vault(Globale::DataPath);
        return vault.open(QIODevice::ReadOnly) ? vault.readAll() : QByteArray();
    }();
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(QFileInfo::exists(lockFile(desktop)));

    if (signal == kDisplayEnd)
        desktop.endDisplay();
    else
        QCOMPARE(::kill(pid_t(desktop.programId()), signal), 0);
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs");
    QVERIFY2(!QFileInfo::exists(lockFile(desktop)), "the lock file was left behind");
    QVERIFY2(desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 0,
             qPrintable(QStringLiteral("exit code %1:\n").arg(desktop.exitCode()) + desktop.programOutput()));
    QFile vault(Globale::DataPath);
    QVERIFY(vault.open(QIODevice::ReadOnly));
    QCOMPARE(vault.readAll(), before);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSessionEnd)
#include "tst_EndToEndSessionEnd.moc"
