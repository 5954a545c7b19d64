#include "TestMain.h"

#include "RestoreKit.h"
#include "backup/Backup.h"
#include "backup/WinRestore.h"
#include "core/RestoreEngine.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

// The File menu's backup and restore: what the dialogs are asked, what a backup holds,
// and on which page the restore window opens for each kind of file.
class tst_BackupCommands : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void backupWritesTheListInMemoryUnderTheCurrentKey();
    void backupCancelledWritesNothing();
    void theNextBackupTakesAwayWhatAKilledOneLeft();
    void failedBackupIsReported();
    void restoreStartsOnThePageTheFileNeeds_data();
    void restoreStartsOnThePageTheFileNeeds();
    void restoreOfNothingOpensNoWindow_data();
    void restoreOfNothingOpensNoWindow();
};

void tst_BackupCommands::cleanup() {
    if (WinRestore* w = WinRestore::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_BackupCommands::backupWritesTheListInMemoryUnderTheCurrentKey() {
    RestoreKit kit;
    const QByteArray onDisk = RestoreKit::readAll(Globale::DataPath);
    Globale::ListData << RestoreKit::element(QStringLiteral("Unsaved"));
    const QByteArrayList inMemory = Globale::ListData;
    kit.chosen = kit.path(QStringLiteral("QVCorvane.corvanedata"));
    QFile old(kit.chosen);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older backup");
    old.close();

    Globale::SubBackup();
    QCOMPARE(kit.requests.size(), 1);
    const FileDialogs::Request& r = kit.requests.first();
    QCOMPARE(r.kind, FileDialogs::Request::Kind::Save);
    QCOMPARE(r.title, QStringLiteral("Backup ..."));
    QCOMPARE(r.suggestedName, QStringLiteral("QVCorvane"));
    QCOMPARE(CorvaneFileType::DialogFilterOf(r.filterText).filters, QStringLiteral("QV Corvane Data (*.corvanedata)"));

    // The old file is replaced by a database file holding the unsaved record too,
    // owner-only; the database file and the list stay as they were.
    QCOMPARE(QFileInfo(kit.chosen).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                     QFile::WriteUser | QFile::ExeOwner | QFile::ExeUser),
             QFileDevice::Permissions());
    QCOMPARE(Globale::ListData, inMemory);
    QCOMPARE(RestoreKit::readAll(Globale::DataPath), onDisk);
    Globale::ListData.clear();
    QCOMPARE(RestoreEngine::OpenBackup(kit.chosen, true, Globale::UserPass, true), RestoreOutcome::Loaded);
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail", "Unsaved"}));
}

void tst_BackupCommands::backupCancelledWritesNothing() {
    RestoreKit kit;
    const QStringList before = QDir(kit.dir->path()).entryList(QDir::Files);
    Globale::SubBackup();
    QCOMPARE(kit.requests.size(), 1);
    QCOMPARE(QDir(kit.dir->path()).entryList(QDir::Files), before);
}

// A backup killed between the link and the rename of its temporary file left a complete
// copy beside the target; the next backup to it takes that away, and only that.
void tst_BackupCommands::theNextBackupTakesAwayWhatAKilledOneLeft() {
    RestoreKit kit;
    kit.chosen = kit.path(QStringLiteral("QVCorvane.corvanedata"));
    const QString leftover = kit.chosen + QStringLiteral(".q1W2e3");
    const QString otherBackup = kit.path(QStringLiteral("Older.corvanedata.q1W2e3"));
    for (const QString& p : {leftover, otherBackup}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a complete copy of an earlier backup");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    Globale::SubBackup();
    QVERIFY(QFileInfo::exists(kit.chosen));
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(otherBackup));
}

void tst_BackupCommands::failedBackupIsReported() {
    RestoreKit kit;
    ScriptedMessages messages;
    kit.chosen = kit.path(QStringLiteral("CorvaneDB/inside-a-file.corvanedata"));
    Globale::SubBackup();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, Backup::Cons_BackupError());
}

void tst_BackupCommands::restoreStartsOnThePageTheFileNeeds_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("master");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("importV3");
    QTest::newRow("backup under the master password") << "current"
                                                      << "master" << 0 << false;
    QTest::newRow("backup made before a password change") << "older"
                                                          << "master" << 1 << false;
    QTest::newRow("version 3 under the master password") << "v3"
                                                         << "abc" << 0 << true;
    QTest::newRow("version 3 under another password") << "v3"
                                                      << "master" << 1 << false;
    QTest::newRow("csv") << "csv"
                         << "master" << 1 << false;
}

void tst_BackupCommands::restoreStartsOnThePageTheFileNeeds() {
    QFETCH(QString, file);
    QFETCH(QString, master);
    QFETCH(int, page);
    QFETCH(bool, importV3);
    RestoreKit kit;
    Globale::UserPass = Globale::KeyTextOf(master);
    if (file == QLatin1String("current"))
        kit.chosen = kit.backup(QStringLiteral("now.corvanedata"), {RestoreKit::element("X")}, master);
    else if (file == QLatin1String("older"))
        kit.chosen = kit.backup(QStringLiteral("before.corvanedata"), {RestoreKit::element("X")}, "old");
    else if (file == QLatin1String("v3"))
        kit.chosen = RestoreKit::legacy(QStringLiteral("small-seed0.v3"));
    else {
        kit.chosen = kit.path(QStringLiteral("list.csv"));
        QFile f(kit.chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a;b\n");
    }
    const QByteArrayList before = Globale::ListData;
    const QByteArray onDisk = RestoreKit::readAll(Globale::DataPath);

    Globale::SubRestore();
    QCOMPARE(kit.requests.size(), 1);
    QCOMPARE(kit.requests.first().kind, FileDialogs::Request::Kind::Open);
    QCOMPARE(kit.requests.first().title, QStringLiteral("Restore ..."));
    QCOMPARE(kit.requests.first().filterText, QStringLiteral("QV Corvane Data;QV Backup;CSV;"));
    WinRestore* w = WinRestore::existing();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->Page(), page);
    QCOMPARE(w->importV3, importV3);
    QCOMPARE(w->RestoreFile, kit.chosen);
    QCOMPARE(w->LabelFileName->text(), QFileInfo(kit.chosen).fileName());
    QVERIFY(w->LabelFileName->isVisible());
    // Nothing changes before the user confirms.
    QCOMPARE(Globale::ListData, before);
    QCOMPARE(RestoreKit::readAll(Globale::DataPath), onDisk);
}

void tst_BackupCommands::restoreOfNothingOpensNoWindow_data() {
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << "";
    QTest::newRow("missing file") << "missing.corvanedata";
    QTest::newRow("folder") << "folder";
}

void tst_BackupCommands::restoreOfNothingOpensNoWindow() {
    QFETCH(QString, chosen);
    RestoreKit kit;
    QDir().mkpath(kit.path(QStringLiteral("folder")));
    kit.chosen = chosen.isEmpty() ? QString() : kit.path(chosen);
    Globale::SubRestore();
    QCOMPARE(kit.requests.size(), 1);
    QVERIFY(!WinRestore::existing());
}

CORVANE_GUI_TEST_MAIN(tst_BackupCommands)
#include "tst_BackupCommands.moc"
