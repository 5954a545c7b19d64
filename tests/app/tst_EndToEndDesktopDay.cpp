#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/EndToEndKit.h"
#include "support/EverydayDesktops.h"

#include <QFile>
#include <QTest>

// A user's whole day with the real program, on the desktops most users have: on a plain
// X session, under GNOME with Qt's GTK theme, and under KDE. After the login: a backup,
// a restore of an older backup, a CSV export, a print to a PDF file, the settings window
// and its update check, a new record; then the quit, whose question saves what was not
// saved yet, and the vault holds it. Every dialog on the way is the program's or Qt's
// own, driven from the keyboard as a user drives it.
class tst_EndToEndDesktopDay : public QObject {
    Q_OBJECT
private slots:
    void wholeDay_data();
    void wholeDay();
};

using namespace EndToEndKit;
using EverydayDesktops::Desktop;

namespace {

const QString kPassword = QStringLiteral("Aubepine 9");
const QString kSettingsTitle = QStringLiteral("^Pr\u00e9f\u00e9rences$");

QString shot(const QString& step) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_desktop_day_%1_%2.png")
        .arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_'), step);
}

// The update check of the settings window's button: no feed can be reached from the
// test's desktop, so it ends on its notice, which Return closes; Escape closes the window.
QString settingsAndUpdateCheck(DesktopSession& desktop, const QString& main) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+comma")))
        return QStringLiteral("no keys");
    const QString settings = desktop.waitForWindow(kSettingsTitle, kWait);
    if (settings.isEmpty() || !desktop.activate(settings))
        return QStringLiteral("no settings window");
    QTest::qWait(500);
    desktop.saveScreenshot(shot(QStringLiteral("settings")));
    // "Rechercher des mises à jour"
    if (!desktop.click(settings, 474, 30))
        return QStringLiteral("no click");
    const QString notice = waitForMessage(desktop, main);
    if (notice.isEmpty())
        return QStringLiteral("no notice after the update check");
    desktop.saveScreenshot(shot(QStringLiteral("update_check")));
    if (!desktop.activate(notice) || !desktop.key(QStringLiteral("Return")) || !waitForMessageGone(desktop, main))
        return QStringLiteral("the notice after the update check stayed");
    if (!desktop.activate(settings) || !desktop.key(QStringLiteral("Escape")) ||
        !desktop.waitForWindowGone(kSettingsTitle, kWait))
        return QStringLiteral("the settings window stayed after Escape");
    return {};
}

// A record named name, added in the editor and not saved.
QString addRecord(DesktopSession& desktop, const QString& main, const QString& name) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+n")))
        return QStringLiteral("no keys");
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    if (editor.isEmpty() || !desktop.activate(editor))
        return QStringLiteral("no editor");
    // The designation field, then the editor's save button.
    if (!desktop.click(editor, 300, 131) || !desktop.type(name))
        return QStringLiteral("the editor took no designation");
    desktop.saveScreenshot(shot(QStringLiteral("editor")));
    if (!desktop.click(editor, 732, 325) || !desktop.waitForWindowGone(kEditorTitle, kWait))
        return QStringLiteral("the editor did not close on save");
    return {};
}

} // namespace

void tst_EndToEndDesktopDay::wholeDay_data() {
    EverydayDesktops::addTable();
}

void tst_EndToEndDesktopDay::wholeDay() {
    QFETCH(Desktop, desktop);
    DesktopSession session;
    QVERIFY2(session.start(), qPrintable(session.lastError()));
    EverydayDesktops::Dress dress;
    QVERIFY2(dress.start(session, desktop), qPrintable(dress.error));

    // An older backup with a record of its own, and the vault of today.
    const QString older = session.home() + QStringLiteral("/ancienne.corvanedata");
    QVERIFY(makeVault(session, kPassword));
    QStringList expected = designationsInFile();
    expected << QStringLiteral("Nouveau") << QStringLiteral("Restaur\u00e9e");
    expected.sort();
    const QString vault = Globale::DataPath;
    Globale::ListData = {VaultRecord{"TP1", "1765540000", "Restaur\u00e9e", "moi", "pw", "", ""}.toElement()};
    QVERIFY(Globale::SubSave(older));
    Globale::DataPath = vault;

    QVERIFY2(session.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(session.lastError()));
    const auto failed = [&](const QString& what) {
        session.saveScreenshot(shot(QStringLiteral("failed")));
        return what + QStringLiteral("; the program ") +
               (session.programRunning() ? QStringLiteral("runs") : QStringLiteral("ended")) +
               QStringLiteral(" and said:\n") + session.programOutput();
    };
    const QString main = logInAndSearch(session, kPassword, QStringLiteral("zzzz"));
    if (main.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("no main window, or it took no search"))));

    if (const QString error = backUpTo(session, main, session.home() + QStringLiteral("/sauvegarde.corvanedata"));
        !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("backup: ") + error)));
    if (const QString error = restoreFrom(session, main, older); !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("restore: ") + error)));
    if (const QString error = exportTo(session, main, session.home() + QStringLiteral("/export.csv")); !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("CSV export: ") + error)));
    if (const QString error = printWithReturn(session, main); !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("print: ") + error)));
    if (const QString error = settingsAndUpdateCheck(session, main); !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("settings: ") + error)));
    if (const QString error = addRecord(session, main, QStringLiteral("Nouveau")); !error.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("new record: ") + error)));

    // The quit asks about what is not saved yet; Return on the question saves it.
    QVERIFY(session.activate(main));
    QVERIFY(session.key(QStringLiteral("ctrl+q")));
    const QString question = waitForMessage(session, main);
    if (question.isEmpty())
        QFAIL(qPrintable(failed(QStringLiteral("no question about the changes at the quit"))));
    session.saveScreenshot(shot(QStringLiteral("save_question")));
    QVERIFY(session.activate(question));
    QVERIFY(session.key(QStringLiteral("Return")));
    if (!session.waitForExit(kWait))
        QFAIL(qPrintable(failed(QStringLiteral("the program still runs after the question"))));
    QCOMPARE(session.exitStatus(), QProcess::NormalExit);
    QCOMPARE(session.exitCode(), 0);
    QStringList names = designationsInFile();
    names.sort();
    QCOMPARE(names, expected);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndDesktopDay)
#include "tst_EndToEndDesktopDay.moc"
