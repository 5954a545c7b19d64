#include "TestMain.h"

#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

// The program's file dialogs are Qt's own, which keep their state (the folders last
// visited) in the user's configuration folder when they close.
class tst_FileDialogs : public QObject {
    Q_OBJECT

private slots:
    // Under a umask that takes nothing away, a configuration folder the dialog is the
    // first to need is still the user's alone: another user who could write into it could
    // put settings of theirs in place of any program's. (Qt reads where that folder is
    // once per process, so one dialog is all a test program can show for it.)
    void stateFolderIsTheUsersAloneWhateverTheUmask() {
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString config = fresh.filePath(QStringLiteral("user/config"));
        const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        const mode_t umaskBefore = ::umask(0);
        const QString chosen =
            FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"), QString());
        ::umask(umaskBefore);
        qputenv("XDG_CONFIG_HOME", configBefore);
        QVERIFY(shown);
        QVERIFY(chosen.isEmpty());

        QVERIFY2(QFileInfo(config).isDir(), "the dialog kept no state");
        for (QString path = config; path != fresh.path(); path = QFileInfo(path).path()) {
            struct stat st {};
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
            QVERIFY2((st.st_mode & (S_IWGRP | S_IWOTH)) == 0,
                     qPrintable(QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(path)));
        }
    }
};

CORVANE_GUI_TEST_MAIN(tst_FileDialogs)
#include "tst_FileDialogs.moc"
