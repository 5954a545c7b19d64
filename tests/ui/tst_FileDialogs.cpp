#include "TestMain.h"
#include "support/ConfigFolderKit.h"

#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <sys/stat.h>

// The program's file dialogs are Qt's own, which keep their state (the folders last
// visited) in the user's configuration folder when they close.
class tst_FileDialogs : public QObject {
    Q_OBJECT

private slots:
    // Under a umask that takes nothing away, what the dialog leaves in the configuration
    // folder is still the user's alone: another user who could change it would choose the
    // folders the dialogs offer, and so where backups and clear-text exports go. A
    // configuration folder the dialog is the first to need is the user's alone too, or
    // another user could put settings of theirs in place of any program's.
    void whatTheDialogLeavesIsTheUsersAloneWhateverTheUmask_data() {
        QTest::addColumn<bool>("folderThere"); // the configuration folder exists, 0755
        QTest::addColumn<QByteArray>("state"); // Qt's state file there before, 0666; none when null
        QTest::newRow("configuration folder made for the dialog") << false << QByteArray();
        QTest::newRow("configuration folder already there") << true << QByteArray();
        QTest::newRow("state file left open to others by an earlier run")
            << true << QByteArray("[FileDialog]\nviewMode=Detail\n");
    }
    void whatTheDialogLeavesIsTheUsersAloneWhateverTheUmask() {
        QFETCH(bool, folderThere);
        QFETCH(QByteArray, state);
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
            chosen =
                FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"), QString());
            QCOMPARE(::umask(0), mode_t(0)); // as it was before the dialog
        }
        QVERIFY(shown);
        QVERIFY(chosen.isEmpty());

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

    // A folder the user makes with the dialog's own button is the user's to share as the
    // umask says; only the dialog's state is kept from others.
    void folderMadeInTheDialogFollowsTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expected");
        QTest::newRow("umask 022") << 0022 << 0755;
        QTest::newRow("umask 002") << 0002 << 0775;
    }
    void folderMadeInTheDialogFollowsTheUmask() {
        QFETCH(int, mask);
        QFETCH(int, expected);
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
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* newFolder = dialog ? dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton")) : nullptr;
            if (newFolder) {
                failure.clear();
                newFolder->click();
            } else if (dialog) {
                failure = QStringLiteral("the dialog has no button for a new folder");
            }
            if (dialog)
                dialog->reject();
        });
        {
            const mode_t umaskBefore = ::umask(mode_t(mask));
            const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
            FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"), QString());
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

CORVANE_GUI_TEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
