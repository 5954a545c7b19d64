#include "TestMain.h"
#include "support/ConfigFolderKit.h"

#include "support/ScriptedMessages.h"
#include "support/ThreadsRefusedInProcess.h"

#include "core/CorvaneFileType.h"
#include "core/PaintingThreads.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/SessionBusThread.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>

namespace {

constexpr char kQuitInDialog[] = "--quit-while-a-file-dialog-is-open";

// Run as a process of its own, since a quit ends every event loop that is yet to come as
// well: under a umask that takes nothing away, with the configuration folder given, a
// file dialog that a quit ends while it is shown. 0 when the umask was given back after.
int quitWhileAFileDialogIsOpen(int argc, char** argv) {
    if (argc < 3)
        return 3;
    QTemporaryDir home;
    TestMain::preparePrivateHome(home);
    QApplication app(argc, argv);
    const ConfigFolderKit::Scope scope(QFile::decodeName(argv[2]));
    ::umask(0);
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"), QString());
    return ::umask(0) == 0 ? 0 : 2;
}

} // namespace

// The program's file dialogs are Qt's own, which keep their state (the folders last
// visited) in the user's configuration folder when they close.
class tst_FileDialogs : public QObject {
    Q_OBJECT
    bool m_threadsKept = false;

private slots:
    // The file types, and the threads that the program keeps from its start: Qt's painting
    // threads and the session bus's, which a row that refuses threads relies on.
    void initTestCase() {
        CorvaneFileType::_Initialize();
        m_threadsKept = PaintingThreads::Keep() == PaintingThreads::Kept::Enough && SessionBusThread::start();
    }

    // Under a umask that takes nothing away, what the dialog leaves in the configuration
    // folder is still the user's alone: another user who could change it would choose the
    // folders the dialogs offer, and so where backups and clear-text exports go. A
    // configuration folder the dialog is the first to need is the user's alone too, or
    // another user could put settings of theirs in place of any program's.
    void whatTheDialogLeavesIsTheUsersAloneWhateverTheUmask_data() {
        QTest::addColumn<bool>("folderThere"); // the configuration folder exists, 0755
        QTest::addColumn<QByteArray>("state"); // Qt's state file there before, 0666; none when null
        // The program quits while the dialog is shown (the last window closed, a signal):
        // the dialog's loop ends without the dialog being closed.
        QTest::addColumn<bool>("quit");
        QTest::newRow("configuration folder made for the dialog") << false << QByteArray() << false;
        QTest::newRow("configuration folder already there") << true << QByteArray() << false;
        QTest::newRow("state file left open to others by an earlier run")
            << true << QByteArray("[FileDialog]\nviewMode=Detail\n") << false;
        QTest::newRow("a quit while the dialog is shown") << false << QByteArray() << true;
    }
    void whatTheDialogLeavesIsTheUsersAloneWhateverTheUmask() {
        QFETCH(bool, folderThere);
        QFETCH(QByteArray, state);
        QFETCH(bool, quit);
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString config = fresh.filePath(QStringLiteral("user/config"));
        const QString stateFile = config + QStringLiteral("/QtProject.conf");
        if (folderThere) {
            QVERIFY(QDir().mkpath(config));
            QCOMPARE(::chmod(QFile::encodeName(config).constData(), 0755), 0);
        }
        if (!state.isNull()) {
            QFile file(stateFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(state), state.size());
            QCOMPARE(::fchmod(file.handle(), 0666), 0);
        }
        if (quit) {
            QProcess helper;
            helper.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuitInDialog), config});
            QVERIFY2(helper.waitForFinished(60000), "the dialog did not end at the quit");
            QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
                     qPrintable(QStringLiteral("the helper ended with %1: %2")
                                    .arg(helper.exitCode())
                                    .arg(QString::fromLocal8Bit(helper.readAllStandardError()))));
        } else {
            const ConfigFolderKit::Scope scope(config);
            bool shown = false;
            QTimer::singleShot(0, this, [&] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    shown = true;
                    dialog->reject();
                }
            });
            QString chosen;
            {
                const mode_t umaskBefore = ::umask(0);
                const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
                chosen = FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"),
                                               QString());
                QCOMPARE(::umask(0), mode_t(0)); // as it was before the dialog
            }
            QVERIFY(shown);
            QVERIFY(chosen.isEmpty());
        }

        QFile kept(stateFile);
        QVERIFY2(kept.open(QIODevice::ReadOnly) && kept.readAll().contains("qtVersion="), "the dialog kept no state");
        const QStringList open = ConfigFolderKit::openToOthers(config);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral(", "))));
        for (QString path = config; path != fresh.path(); path = QFileInfo(path).path()) {
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            QVERIFY2((st.st_mode & (S_IWGRP | S_IWOTH)) == 0,
                     qPrintable(QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(path)));
        }
    }

    // Where the system refuses the thread that fills the dialog's list, the list shows
    // only what the name field looks up as it is typed: the restore dialog still takes a
    // name or a path typed in its field, whichever type is chosen in its list of types,
    // and a name typed without an extension gets the chosen type's. The backup dialog takes
    // the new name typed there, never the file of the suggested name that it kept selected.
    void aTypedNameIsTakenWithoutTheListsThread_data() {
        QTest::addColumn<bool>("save");        // the backup's dialog, else the restore's
        QTest::addColumn<int>("type");         // the row chosen in the list of types, with Down
        QTest::addColumn<QString>("typed");    // "<folder>" stands for the folder shown
        QTest::addColumn<QString>("expected"); // the file chosen, in the folder shown; none when empty
        QTest::newRow("a .bak, its type chosen") << false << 1 << "restaurer.bak"
                                                 << "restaurer.bak";
        QTest::newRow("the path of a .bak, its type chosen") << false << 1 << "<folder>/restaurer.bak"
                                                             << "restaurer.bak";
        QTest::newRow("a .bak without its extension, its type chosen") << false << 1 << "restaurer"
                                                                       << "restaurer.bak";
        QTest::newRow("a .bak, the first type shown") << false << 0 << "restaurer.bak"
                                                      << "restaurer.bak";
        QTest::newRow("a backup of the first type") << false << 0 << "ancienne.corvanedata"
                                                    << "ancienne.corvanedata";
        QTest::newRow("a backup of the first type, without its extension") << false << 0 << "ancienne"
                                                                           << "ancienne.corvanedata";
        QTest::newRow("the path of a backup of the first type, the .bak type chosen")
            << false << 1 << "<folder>/ancienne.corvanedata"
            << "ancienne.corvanedata";
        // The file of the suggested name is there, and was kept selected: it is not replaced.
        QTest::newRow("a new backup's name") << true << 0 << "nouvelle"
                                             << "nouvelle.corvanedata";
        QTest::newRow("a new backup's name with its extension") << true << 0 << "nouvelle.corvanedata"
                                                                << "nouvelle.corvanedata";
        QTest::newRow("the path of a new backup in a folder") << true << 0 << "<folder>/Sauvegardes/nouvelle"
                                                              << "Sauvegardes/nouvelle.corvanedata";
    }
    void aTypedNameIsTakenWithoutTheListsThread() {
        QFETCH(bool, save);
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        if (!m_threadsKept)
            QSKIP("the painting threads or the session bus's could not be kept, which the dialog needs");
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString home = fresh.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Sauvegardes")));
        for (const QString& name : {QStringLiteral("restaurer.bak"), QStringLiteral("ancienne.corvanedata"),
                                    QStringLiteral("QVCorvane.corvanedata")}) {
            QFile file(home + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("backup") == 6);
        }
        const ConfigFolderKit::Scope scope(fresh.filePath(QStringLiteral("config")));
        const QByteArray homeBefore = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", homeBefore); });
        ScriptedMessages msgs; // the notice that the list can't be shown
        QStringList qtMessages;
        QString failure = QStringLiteral("no dialog was shown");
        bool walked = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                qtMessages << box->text();
                box->reject();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog)
                return;
            if (walked) {
                // Still shown after the name was confirmed.
                failure = QStringLiteral("the dialog stayed; its field holds \"%1\"")
                              .arg(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
                dialog->reject();
                return;
            }
            walked = true;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!types || !field) {
                failure = QStringLiteral("the dialog has no list of types or no name field");
                return;
            }
            failure.clear();
            types->setFocus();
            for (int i = 0; i < type; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            // The name comes in one piece, as a paste or an input method's commit brings it,
            // while the field does not have the application's focus (the dialog's window not
            // the active one): Qt then keeps selected what the field named before.
            field->clearFocus();
            field->selectAll();
            field->insert(QString(typed).replace(QStringLiteral("<folder>"), dialog->directory().path()));
            // Pressed once this poll has returned, so that the polls go on in any
            // message box that Return opens.
            QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
        });
        poll.start();
        gThreadsRefused = true;
        const auto allow = qScopeGuard([] { gThreadsRefused = false; });
        const QString chosen = save ? FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."),
                                                            QStringLiteral("QVCorvane"), CorvaneFileType::All())
                                    : FileDialogs::OpenFile(nullptr, QStringLiteral("Restore ..."),
                                                            QStringLiteral("QVCorvane"), CorvaneFileType::All());
        gThreadsRefused = false;
        poll.stop();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(qtMessages.isEmpty(), qPrintable(qtMessages.join(QStringLiteral(" | "))));
        QCOMPARE(chosen, home + u'/' + expected);
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown.constFirst().title, Globale::Cons_FileListRefused());
    }

    // A folder the user makes with the dialog's own button is the user's to share as the
    // umask says; only the dialog's state is kept from others.
    void folderMadeInTheDialogFollowsTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expected");
        // The dialog is hidden and shown again before the folder is made, as a dialog the
        // user brings back is: the state it would write at its hide is kept from others,
        // what is made once it shows again is not.
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("umask 022") << 0022 << 0755 << false;
        QTest::newRow("umask 002") << 0002 << 0775 << false;
        QTest::newRow("umask 022, hidden and shown again") << 0022 << 0755 << true;
    }
    void folderMadeInTheDialogFollowsTheUmask() {
        QFETCH(int, mask);
        QFETCH(int, expected);
        QFETCH(bool, shownAgain);
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString config = fresh.filePath(QStringLiteral("config"));
        const QString home = fresh.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const ConfigFolderKit::Scope scope(config);
        // The dialogs open in the home folder.
        const QByteArray homeBefore = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", homeBefore); });
        QString failure = QStringLiteral("no dialog was shown");
        const auto makeFolder = [&](QFileDialog* dialog) {
            auto* newFolder = dialog ? dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton")) : nullptr;
            if (newFolder) {
                failure.clear();
                newFolder->click();
            } else if (dialog) {
                failure = QStringLiteral("the dialog has no button for a new folder");
            }
        };
        {
            const mode_t umaskBefore = ::umask(mode_t(mask));
            const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
            if (shownAgain) {
                // The program's own dialogs are shown once; Qt's own (the print dialog's
                // chooser) are watched the same way while the state is kept.
                const FileDialogs::PrivateState state;
                QFileDialog dialog(nullptr, QStringLiteral("Backup ..."), home);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.show();
                dialog.hide();
                dialog.show();
                makeFolder(&dialog);
                dialog.hide();
            } else {
                QTimer::singleShot(0, this, [&] {
                    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    makeFolder(dialog);
                    if (dialog)
                        dialog->reject();
                });
                FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"), QString());
            }
            QCOMPARE(::umask(0), mode_t(mask));
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QStringList made = QDir(home).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(home + u'/' + made.constFirst()).constData(), &st), 0);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expected, 8));
        // The dialog's state stays the user's alone all the same.
        QVERIFY2(QFileInfo::exists(config + QStringLiteral("/QtProject.conf")), "the dialog kept no state");
        const QStringList open = ConfigFolderKit::openToOthers(config);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(QStringLiteral(", "))));
    }
};

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_FileDialogs, kQuitInDialog, quitWhileAFileDialogIsOpen)
#include "tst_FileDialogs.moc"
