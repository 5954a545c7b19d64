/*
 * Runs the backup and restore commands against a throwaway vault and checks the dialog requests,
 * the files written, the notices shown and the page on which the restore window opens. Each test
 * builds a RestoreKit, sets its chosen path as the file dialog's answer, then calls
 * Globale::SubBackup or Globale::SubRestore. The vault itself is shared global state (list, key
 * and data path), which the kit's constructor sets anew, so a kit has to exist before a command is
 * called. Some tests use real system objects: a named pipe, a sparse file and an inotify watch.
 */
#include "TestMain.h"

#include "RestoreKit.h"
#include "backup/Backup.h"
#include "backup/WinRestore.h"
#include "core/RestoreEngine.h"
#include "support/ScriptedMessages.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    void restoreRefusesWhatNoBackupCanBe_data();
    void restoreRefusesWhatNoBackupCanBe();
    void eachAttemptReadsTheChosenFileOnce();
    void noticesHaveTheirEnglishTexts();
};

// Runs after each test and each data row, so a restore window left open by one doesn't count as
// existing in the next, where some tests require that there is none.
void tst_BackupCommands::cleanup() {
    if (WinRestore* w = WinRestore::existing())
        w->close();
    // Deferred deletions normally wait for the event loop; sending them now carries them out
    // before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The extra record is added in memory only and never saved to the database file, so finding it in
// the backup proves that the list was written, not a copy of the file. A file already stands at
// the target, to show that it gets replaced.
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
    // Emptied first, so the names compared below can only have come from the backup.
    Globale::ListData.clear();
    QCOMPARE(RestoreEngine::OpenBackup(kit.chosen, true, Globale::UserPass, true), RestoreOutcome::Loaded);
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail", "Unsaved"}));
}

// The kit's chosen path is left empty, which is how the file dialog reports a cancel. The folder's
// file list must then be the same before and after.
void tst_BackupCommands::backupCancelledWritesNothing() {
    RestoreKit kit;
    const QStringList before = QDir(kit.dir->path()).entryList(QDir::Files);
    Globale::SubBackup();
    QCOMPARE(kit.requests.size(), 1);
    QCOMPARE(QDir(kit.dir->path()).entryList(QDir::Files), before);
}

// A backup killed before the rename of its temporary file left a complete copy beside
// the target; the next backup to it takes that away, and only that: the user's own
// copies of the backup stay.
void tst_BackupCommands::theNextBackupTakesAwayWhatAKilledOneLeft() {
    RestoreKit kit;
    kit.chosen = kit.path(QStringLiteral("QVCorvane.corvanedata"));
    const QString leftover = kit.chosen + QStringLiteral(".corvane-tmp-q1W2e3");
    // Three near misses: the temporary name of another target, a different suffix on this target,
    // and the six random characters without the marker before them. Only the target's full name
    // followed by the marker may be matched.
    const QStringList kept{kit.path(QStringLiteral("Older.corvanedata.corvane-tmp-q1W2e3")),
                           kit.chosen + QStringLiteral(".weekly"), kit.chosen + QStringLiteral(".q1W2e3")};
    // All four files get the same content and permissions, so nothing but the name can tell the
    // leftover from the copies to keep.
    for (const QString& p : kept + QStringList{leftover}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a complete copy of an earlier backup");
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    Globale::SubBackup();
    QVERIFY(QFileInfo::exists(kit.chosen));
    QVERIFY(!QFileInfo::exists(leftover));
    for (const QString& p : kept)
        QVERIFY2(QFileInfo::exists(p), qPrintable(p));
}

void tst_BackupCommands::failedBackupIsReported() {
    RestoreKit kit;
    ScriptedMessages messages;
    // CorvaneDB is the kit's database, a regular file, so no file can be created beneath it. This
    // fails whatever rights the test runs with, which a read-only folder would not.
    kit.chosen = kit.path(QStringLiteral("CorvaneDB/inside-a-file.corvanedata"));
    Globale::SubBackup();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, Backup::Cons_BackupError());
    QCOMPARE(messages.shown.first().icon, Pictures::PicWarning());
}

// Page 0 is ready to confirm, page 1 asks for a password. The version-3 fixture opens with "abc":
// with that as master password it goes straight to page 0 with importV3 set, while under "master"
// it lands on page 1 with importV3 still false.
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
    // Set before the backup is made, because kit.backup switches to its own password and then puts
    // back the key it found. In the "older" row the file is therefore written under "old" while
    // the current key stays that of "master".
    Globale::UserPass = Globale::KeyTextOf(master);
    if (file == QLatin1String("current"))
        kit.chosen = kit.backup(QStringLiteral("now.corvanedata"), {RestoreKit::element("X")}, master);
    else if (file == QLatin1String("older"))
        kit.chosen = kit.backup(QStringLiteral("before.corvanedata"), {RestoreKit::element("X")}, "old");
    else if (file == QLatin1String("v3"))
        kit.chosen = RestoreKit::legacy(QStringLiteral("small-seed0.v3"));
    else {
        // Plain text that no password opens as a vault, so it takes the same page as a file under
        // an unknown password.
        kit.chosen = kit.path(QStringLiteral("list.csv"));
        QFile f(kit.chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a;b\n");
    }
    // Taken after the fixture files are written, so any later difference comes from the restore
    // command.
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

// The missing file is never created, and the folder is made by the test itself. In all three rows
// the dialog is still asked exactly once.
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

// "fifo" and "sparse" are keywords that the test turns into files of its own; "/dev/zero" is used
// as the path itself.
void tst_BackupCommands::restoreRefusesWhatNoBackupCanBe_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("named pipe") << "fifo" << Backup::Cons_NotAFile();
    QTest::newRow("endless device") << "/dev/zero" << Backup::Cons_NotAFile();
    QTest::newRow("larger than any vault") << "sparse" << Backup::Cons_TooLarge();
}

// Nothing that can't be a backup is read: the user is told why, quickly, and no restore
// window opens.
void tst_BackupCommands::restoreRefusesWhatNoBackupCanBe() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    RestoreKit kit;
    kit.chosen = kind;
    // Shared with the helper thread, hence atomic: it tells the thread that the command has
    // returned.
    std::atomic<bool> done = false;
    std::thread unblock;
    if (kind == QLatin1String("fifo")) {
        kit.chosen = kit.path(QStringLiteral("pipe.corvanedata"));
        QCOMPARE(::mkfifo(QFile::encodeName(kit.chosen).constData(), 0600), 0);
        // Should the command wait for a writer, writers come after three seconds, so the
        // test fails instead of hanging.
        unblock = std::thread([&done, name = QFile::encodeName(kit.chosen)] {
            // Three seconds lies beyond the two-second limit checked below. A command stuck on the
            // pipe is released after 3000 ms at the earliest, so it fails the check on time
            // instead of blocking the run.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!done && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!done) {
                // Opening a pipe for writing without blocking fails at once while nobody reads it,
                // so this thread can't get stuck itself. Once a reader waits, the open lets it go
                // on, and the close gives it end of file. It repeats in case the command opens the
                // pipe again.
                if (const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    } else if (kind == QLatin1String("sparse")) {
        kit.chosen = kit.path(QStringLiteral("huge.corvanedata"));
        QFile f(kit.chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that has to be refused.
        QVERIFY(f.resize(RestoreEngine::kLargestFile + 1)); // a hole: nothing is written
    }
    ScriptedMessages messages;
    QElapsedTimer clock;
    clock.start();
    Globale::SubRestore();
    const qint64 took = clock.elapsed();
    // Must come before the join, or the thread would loop forever. Keep checks that can return
    // early out of the stretch between the thread's start and the join: destroying a std::thread
    // that is still joinable ends the process.
    done = true;
    if (unblock.joinable())
        unblock.join();

    QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    QVERIFY(!WinRestore::existing());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().title, title);
    // A refusal is a failure: the warning picture, never the success tick.
    QCOMPARE(messages.shown.first().method, QStringLiteral("Failure"));
    if (kind == QLatin1String("sparse"))
        QCOMPARE(messages.shown.first().info,
                 QStringLiteral("Une sauvegarde ne dépasse pas 256 Mo; ce fichier n'a pas été lu. Choisissez un "
                                "fichier de sauvegarde."));
}

// The command's probe, the password test and the import each read the file once,
// whichever of the two formats it turns out to be.
void tst_BackupCommands::eachAttemptReadsTheChosenFileOnce() {
    RestoreKit kit;
    kit.chosen = kit.path(QStringLiteral("old.v3"));
    // A copy made before the watch is set, so neither the copying nor any other use of the fixture
    // is counted.
    QVERIFY(QFile::copy(RestoreKit::legacy(QStringLiteral("small-seed0.v3")), kit.chosen));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // Closes are watched too: the kernel would merge two opens in a row into one event.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(kit.chosen).constData(), IN_OPEN | IN_CLOSE) >= 0);
    // Counts the opens since the previous call, as reading empties the queue. The descriptor
    // doesn't block, so read returns -1 once nothing is left and the loop ends. Close events are
    // read too but add nothing.
    const auto opens = [watch] {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) != 0;
                // Events vary in length: a fixed header, then len bytes of name. Stepping by the
                // header alone would go wrong as soon as an event carried a name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    };

    // Neither format opens under the master password: the password is asked for.
    Globale::SubRestore();
    // One open although both formats were tried: the probe has to work from a single reading of
    // the file.
    QCOMPARE(opens(), 1);
    WinRestore* w = WinRestore::existing();
    QVERIFY(w);
    QCOMPARE(w->Page(), 1);

    // The typed password opens it as a version-3 file.
    w->FieldPass->setText(QStringLiteral("abc"));
    // The password test reads the file again, once, and moves on to the confirm page with the
    // format now known.
    w->ButtonOK1->click();
    QCOMPARE(w->Page(), 0);
    QVERIFY(w->importV3);
    QCOMPARE(opens(), 1);

    w->ButtonOK->click();
    QCOMPARE(opens(), 1);
    // The import adds to the list: the kit's Bank and Mail stay, and three records come from the
    // fixture. Both Alphas are kept, and the name with a leading space sorts first.
    QCOMPARE(RestoreKit::names(), (QStringList{" Bravo", "Alpha", "Alpha", "Bank", "Mail"}));
    ::close(watch);
}

void tst_BackupCommands::noticesHaveTheirEnglishTexts() {
    using Text = QString (*)();
    // Pointers to the functions, not their texts, so that each can be called once in French and
    // again after the language has changed.
    const Text texts[] = {&Backup::Cons_BackupError,   &Backup::Cons_BackupErrorInfo,
                          &Backup::Cons_NotAFile,      &Backup::Cons_NotAFileInfo,
                          &Backup::Cons_TooLarge,      &Backup::Cons_TooLargeInfo,
                          &Backup::Cons_Unreadable,    &Backup::Cons_UnreadableUncounted,
                          &Backup::Cons_UnreadableInfo};
    QStringList french;
    for (Text t : texts)
        french << t();
    QCOMPARE(Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("en")}),
             QStringLiteral("en"));
    for (qsizetype i = 0; i < std::ssize(texts); ++i) {
        const QString english = texts[i]();
        QVERIFY2(!english.isEmpty() && english != french.at(i), qPrintable(french.at(i)));
        // The count is put in place of $$, so a translation must have the mark exactly where the
        // French text has one: in both or in neither.
        QCOMPARE(english.contains(QLatin1String("$$")), french.at(i).contains(QLatin1String("$$")));
    }
    QCOMPARE(Backup::Cons_Unreadable(), QStringLiteral("The backup is damaged: $$ record(s) could not be read!"));
    // The translator belongs to the application and outlasts this test; other tests here compare
    // against French text.
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")});
}

CORVANE_GUI_TEST_MAIN(tst_BackupCommands)
#include "tst_BackupCommands.moc"
