#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/EndToEndKit.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

// The real program on a private desktop: File > Backup writes the vault to a chosen
// file; after a record is added, File > Restore merges the backup (nothing is lost),
// then replaces the vault by it; last, a backup made under an earlier master password
// is restored by typing that password. The database is read back through the core
// after each step. A restore that loses records ends on the notice that says so: a
// backup cut in half merges what it can read and counts what it could not; a merge the
// disk has no room for reports the failed save and leaves the changes unsaved. A backup
// that a transfer ended with a line break merges and replaces whole, without a notice.
// With the keyboard alone, the merge page's Space and Return both press OK, and Tab
// shows the ring where Space would act.
class tst_EndToEndBackupRestore : public QObject {
    Q_OBJECT
private slots:
    void backUpChangeRestore();
    void restoreThatLosesRecordsEndsOnItsNotice();
    void aBackupEndedByALineBreakRestoresWhole();
    void keyboardAloneOnTheMergePage();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Pomme 1");
const QString kOldPassword = QStringLiteral("Ancien mot 0");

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

// Pixels of the two pictures that differ in rect.
int pixelsChanged(const QImage& before, const QImage& after, const QRect& rect) {
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor a = before.pixelColor(x, y), b = after.pixelColor(x, y);
            if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60)
                ++changed;
        }
    return changed;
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
    const QString main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // ---- Backup ----
    QVERIFY(openFileItem(desktop, main, kBackupItem));
    // Qt's file dialog, in the program's language.
    QVERIFY2(!desktop.waitForWindow(kBackupTitle, kWait).isEmpty(), qPrintable(desktop.lastError()));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("backup_file_dialog")));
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

void tst_EndToEndBackupRestore::restoreThatLosesRecordsEndsOnItsNotice() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArrayList vault = Globale::ListData;
    // Two backups under the vault's password: 40 records cut in half, and 200 whole.
    const QString cut = desktop.home() + QStringLiteral("/coupee.corvanedata");
    const QString large = desktop.home() + QStringLiteral("/grande.corvanedata");
    for (const auto& [path, count] : {std::pair{cut, 40}, std::pair{large, 200}}) {
        Globale::ListData.clear();
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1 %2").arg(count).arg(i, 3, 10, QLatin1Char('0'));
            Globale::ListData
                << VaultRecord{"TP1", "1765540000", name, "moi", "pw", "", QString(500, u'n')}.toElement();
        }
        QVERIFY(Globale::SubSave(path));
    }
    Globale::ListData = vault;
    QFile file(cut);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    file.close();

    // The program gets room for a vault of about 60 records, as on a nearly full disk;
    // a write past that fails instead of ending the program.
    QVERIFY2(desktop.launch(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), QStringLiteral("exec prlimit --fsize=200000 \"$0\""),
                             QStringLiteral(CORVANE_PROGRAM)}),
             qPrintable(desktop.lastError()));
    const QString main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // ---- The backup cut in half: what reads comes in, the notice counts the rest ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, cut), qPrintable(desktop.lastError()));
    QString restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QString notice = waitForMessage(desktop, main);
    QVERIFY2(!notice.isEmpty(), "no notice of the unreadable records");
    desktop.saveScreenshot(shot(QStringLiteral("cut_notice")));
    QVERIFY(desktop.activate(notice) && desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    // No success page follows: the window closes with the notice.
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, 5000),
             "the restore window stayed after the notice");
    const QStringList afterCut = namesOnDisk();
    QVERIFY2(afterCut.size() > 2 + 10 && afterCut.size() < 2 + 20, qPrintable(afterCut.join(u',')));
    QVERIFY(afterCut.contains(QStringLiteral("Demo")) && afterCut.contains(QStringLiteral("40 000")));

    // ---- A merge the disk has no room for: the save error, and the changes stay unsaved ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, large), qPrintable(desktop.lastError()));
    restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    notice = waitForMessage(desktop, main);
    QVERIFY2(!notice.isEmpty(), "no notice of the failed save");
    desktop.saveScreenshot(shot(QStringLiteral("save_failed_notice")));
    QVERIFY(desktop.activate(notice) && desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, 5000),
             "the restore window stayed after the failed save");
    desktop.saveScreenshot(shot(QStringLiteral("save_failed_main")));
    QCOMPARE(namesOnDisk(), afterCut);

    // Quitting asks about the unsaved changes; Escape stays.
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no question about unsaved changes");
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(desktop.programRunning());
}

void tst_EndToEndBackupRestore::aBackupEndedByALineBreakRestoresWhole() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArrayList vault = Globale::ListData;
    // A backup whose text ends in two pads, where a line break used to change the last
    // record and make the file look cut short.
    const QString backup = desktop.home() + QStringLiteral("/transferee.corvanedata");
    QByteArrayList records;
    QString remark;
    do {
        records.clear();
        remark += u'r';
        for (int i = 1; i <= 5; ++i)
            records << RecordFixtures::element("TP1", QStringLiteral("Copie %1").arg(i), "moi", "pw", {},
                                               i == 5 ? remark : QString());
    } while (RecordFixtures::padsAtTheEnd(records) != 2);
    Globale::ListData = records;
    QVERIFY(Globale::SubSave(backup));
    Globale::ListData = vault;
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::Append));
        QCOMPARE(f.write("\n"), 1);
    }

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // Merge, then replace: each ends on the success page with no notice beside it.
    for (const bool replaceAll : {false, true}) {
        const QString mode = replaceAll ? QStringLiteral("replace") : QStringLiteral("merge");
        QVERIFY(openFileItem(desktop, main, kRestoreItem));
        QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
        const QString restore = restoreWindow(desktop);
        QVERIFY2(!restore.isEmpty(), "no restore window");
        QVERIFY(desktop.activate(restore));
        if (replaceAll)
            QVERIFY(desktop.click(restore, 115, 105)); // the replace-all box
        QTest::qWait(300);
        QVERIFY(desktop.key(QStringLiteral("Return")));
        QTest::qWait(3000);
        desktop.saveScreenshot(shot(QStringLiteral("line_break_") + mode));
        QVERIFY2(desktop.windows(kMainTitle) == QStringList{main}, qPrintable(mode + QStringLiteral(": a notice")));
        QVERIFY2(desktop.windows(kRestoreTitle) == QStringList{restore},
                 qPrintable(mode + QStringLiteral(": no success page")));
        QVERIFY(desktop.activate(restore) && desktop.key(QStringLiteral("Return")));
        QVERIFY(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, kWait));

        const QStringList expected =
            replaceAll ? QStringList{"Copie 1", "Copie 2", "Copie 3", "Copie 4", "Copie 5"}
                       : QStringList{"Copie 1", "Copie 2", "Copie 3", "Copie 4", "Copie 5", "Demo", "Visa"};
        QCOMPARE(namesOnDisk(), expected);
        for (const QByteArray& e : std::as_const(records))
            QVERIFY2(Globale::ListData.contains(e), qPrintable(mode + QStringLiteral(": a record changed")));
    }

    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);
}

void tst_EndToEndBackupRestore::keyboardAloneOnTheMergePage() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QByteArrayList vault = Globale::ListData;
    const QString backup = desktop.home() + QStringLiteral("/sauvegarde.corvanedata");
    const QString older = desktop.home() + QStringLiteral("/ancienne.corvanedata");
    Globale::ListData = {VaultRecord{"TP1", "1765540000", "Sauvegarde", "moi", "pw", "", ""}.toElement()};
    QVERIFY(Globale::SubSave(backup));
    Globale::ListData = {VaultRecord{"TP1", "1765540000", "Ancien", "moi", "pw", "", ""}.toElement()};
    Globale::UserPass = Globale::KeyTextOf(kOldPassword);
    QVERIFY(Globale::SubSave(older));
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    Globale::ListData = vault;

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // ---- Opened on the merge page: Space, then Return, merge ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, backup), qPrintable(desktop.lastError()));
    QString restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QTest::qWait(300);
    desktop.saveScreenshot(shot(QStringLiteral("keys_opened")));
    QVERIFY(desktop.key(QStringLiteral("space")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(3000);
    QVERIFY(desktop.activate(restore) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, kWait));
    QCOMPARE(namesOnDisk(), (QStringList{"Demo", "Sauvegarde", "Visa"}));

    // ---- After the file's own password: Tab shows the ring on the box, back to OK ----
    QVERIFY(openFileItem(desktop, main, kRestoreItem));
    QVERIFY2(chooseFile(desktop, kRestoreTitle, older), qPrintable(desktop.lastError()));
    restore = restoreWindow(desktop);
    QVERIFY2(!restore.isEmpty(), "no restore window");
    QVERIFY(desktop.activate(restore));
    QTest::qWait(300);
    QVERIFY(desktop.type(kOldPassword));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(500);
    const QRect box = QRect(110, 95, 278, 20).translated(contentOrigin(desktop, restore));
    const QImage onOk = desktop.screenshot();
    QVERIFY(desktop.key(QStringLiteral("Tab")) && desktop.key(QStringLiteral("Tab")));
    QTest::qWait(300);
    const QImage onBox = desktop.screenshot();
    desktop.saveScreenshot(shot(QStringLiteral("keys_box_focused")));
    const int ring = pixelsChanged(onOk, onBox, box);
    QVERIFY2(ring >= 2 * box.height() + 40, qPrintable(QStringLiteral("%1 pixels changed").arg(ring)));
    QVERIFY(desktop.key(QStringLiteral("shift+Tab")) && desktop.key(QStringLiteral("shift+Tab")));
    QVERIFY(desktop.key(QStringLiteral("space")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QTest::qWait(3000);
    QVERIFY(desktop.activate(restore) && desktop.key(QStringLiteral("Return")));
    QVERIFY(DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, kWait));
    QCOMPARE(namesOnDisk(), (QStringList{"Ancien", "Demo", "Sauvegarde", "Visa"}));

    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndBackupRestore)
#include "tst_EndToEndBackupRestore.moc"
