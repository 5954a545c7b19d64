#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/EndToEndKit.h"

#include <QFileInfo>
#include <QTest>

// The real program on a private desktop: File > Backup writes the vault to a chosen
// file; after a record is added, File > Restore merges the backup (nothing is lost),
// then replaces the vault by it; last, a backup made under an earlier master password
// is restored by typing that password. The database is read back through the core
// after each step.
class tst_EndToEndBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void backUpChangeRestore();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Pomme 1");
const QString kOldPassword = QStringLiteral("Ancien mot 0");
const QString kEditorTitle = QStringLiteral("^Ajouter un nouvel enregistrement$");

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_restore_%1.png").arg(name);
}

QStringList namesOnDisk() {
    Globale::ListData.clear();
    if (!Globale::SubOpen())
        return {QStringLiteral("<unreadable>")};
    Globale::SubSortData(false);
    QStringList out;
    for (const QByteArray& e : std::as_const(Globale::ListData))
        out << VaultRecord::fromElement(e).Designation;
    return out;
}

// Confirms page 0 with Return, waits out the pause and closes the success page.
bool importAndClose(DesktopSession& desktop, const QString& window, const QString& name) {
    if (!desktop.activate(window) || !desktop.key(QStringLiteral("Return")))
        return false;
    QTest::qWait(3000);
    desktop.saveScreenshot(shot(name + QStringLiteral("_success")));
    if (!desktop.activate(window) || !desktop.key(QStringLiteral("Return")))
        return false;
    return DesktopSession::waitUntil([&] { return !desktop.windows(kRestoreTitle).contains(window); }, kWait);
}

} // namespace

void tst_EndToEndBackupRestore::backUpChangeRestore() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QString backup = desktop.home() + QStringLiteral("/sauvegarde.corvanedata");

    // A backup made before the master password was changed from kOldPassword.
    const QString older = desktop.home() + QStringLiteral("/ancienne.corvanedata");
    Globale::ListData << VaultRecord{"TP1", "1765540000", "Ancien", "moi", "pw", "", ""}.toElement();
    Globale::UserPass = Globale::KeyTextOf(kOldPassword);
    QVERIFY(Globale::SubSave(older));
    Globale::UserPass = Globale::KeyTextOf(kPassword);

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.click(main, desktop.geometry(main).width() - 284 + 60, kTitleBand + 20));
    QVERIFY(desktop.setClipboard(QStringLiteral("zzzz")) && desktop.key(QStringLiteral("ctrl+v")));
    QTest::qWait(500);

    // ---- Backup ----
    QVERIFY(openFileItem(desktop, main, kBackupItem));
    QVERIFY2(chooseFile(desktop, kBackupTitle, backup), qPrintable(desktop.lastError()));
    QVERIFY2(DesktopSession::waitUntil([&] { return QFileInfo::exists(backup); }, kWait), "no backup written");
    QCOMPARE(QFileInfo(backup).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    // ---- A change: one record added and saved ----
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+n")));
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(editor));
    QVERIFY(desktop.click(editor, 300, 131));
    QVERIFY(desktop.setClipboard(QStringLiteral("Ajout")) && desktop.key(QStringLiteral("ctrl+v")));
    bool closed = false;
    for (int attempt = 0; attempt < 10 && !closed; ++attempt) {
        QVERIFY(desktop.click(editor, 732, 325));
        closed = desktop.waitForWindowGone(kEditorTitle, 1000);
    }
    QVERIFY2(closed, "the editor did not close on save");
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    QVERIFY(DesktopSession::waitUntil([&] { return namesOnDisk().size() == 3; }, kWait));

    // ---- Restore with merge: the backup's records are there, nothing added is lost ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
    QString restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("merge_confirm")));
    QVERIFY(importAndClose(desktop, restore, QStringLiteral("merge")));
    QCOMPARE(namesOnDisk(), (QStringList{"Ajout", "Demo", "Visa"}));

    // ---- Restore with replace: the vault becomes the backup ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
    restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QVERIFY(desktop.click(restore, 115, 105)); // the replace-all box
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("replace_confirm")));
    QVERIFY(importAndClose(desktop, restore, QStringLiteral("replace")));
    QCOMPARE(namesOnDisk(), (QStringList{"Demo", "Visa"}));

    // ---- A backup made under the earlier password: its password is typed ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, older), qPrintable(desktop.lastError()));
    restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QTest::qWait(300);
    QVERIFY(desktop.type(QStringLiteral("wrong")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("wrong_password")));
    QVERIFY(desktop.key(QStringLiteral("Return"))); // back to the emptied, focused field
    QTest::qWait(300);
    QVERIFY(desktop.type(kOldPassword));
    desktop.saveScreenshot(shot(QStringLiteral("password")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(300);
    QVERIFY(importAndClose(desktop, restore, QStringLiteral("old_password")));
    // Still the vault of the current password, now with the older backup's record.
    QCOMPARE(Globale::UserPass, Globale::KeyTextOf(kPassword));
    QCOMPARE(namesOnDisk(), (QStringList{"Ancien", "Demo", "Visa"}));

    desktop.saveScreenshot(shot(QStringLiteral("main_after")));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndBackupRestore)
#include "tst_EndToEndBackupRestore.moc"
