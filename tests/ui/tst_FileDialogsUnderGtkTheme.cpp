#include "TestMain.h"
#include "support/ConfigFolderKit.h"
#include "support/DesktopSession.h"
#include "support/ScriptedMessages.h"
#include "support/ThreadsRefusedInProcess.h"

#include "core/CorvaneFileType.h"
#include "core/PaintingThreads.h"
#include "reports/ReportPrinter.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/SessionBusThread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr char kUnderTheTheme[] = "--a-file-dialog-under-the-gtk-theme";

// Whether Qt loaded its GTK theme into this process.
bool gtkThemeLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/platformthemes/libqgtk3.so");
}

// Answers the file dialog of one command, as a user who types a name in its field would,
// and notes what kind of dialog it was and how many notices came before it showed. The
// print dialog of the print row is answered up to its file button, and looked at once its
// chooser has closed. Whatever else is still open after 30 s is closed.
class Walk : public QObject {
public:
    Walk(QString typed, const ScriptedMessages& msgs) : m_typed(std::move(typed)), m_msgs(msgs) {
        qApp->installEventFilter(this);
        m_started.start();
        QTimer::singleShot(20, this, [this] { poll(); });
    }
    ~Walk() override { qApp->removeEventFilter(this); }

    QString kind;           // "Qt's own" or "the desktop's"
    int noticesAtShow = -1; // notices shown when the file dialog began to show
    QString printDialogFile;
    QString failure;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (dialog && event->type() == QEvent::Show && !m_dialog) {
            m_dialog = dialog;
            m_chooserShown = true;
            noticesAtShow = int(m_msgs.shown.size());
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // The desktop's dialog shows a window of its own, and none of Qt's.
            kind = field && !dialog->testAttribute(Qt::WA_DontShowOnScreen) ? QStringLiteral("Qt's own")
                                                                            : QStringLiteral("the desktop's");
            QTimer::singleShot(0, dialog, [this, dialog, field] {
                if (kind != QLatin1String("Qt's own")) {
                    dialog->reject();
                    return;
                }
                // The name comes in one piece while the field does not have the focus: Qt
                // then keeps selected what the field named before.
                field->clearFocus();
                field->selectAll();
                field->insert(m_typed);
                QTest::keyClick(field, Qt::Key_Return);
            });
        }
        return false;
    }

private:
    void poll() {
        QTimer::singleShot(20, this, [this] { poll(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && m_started.hasExpired(30000)) {
            failure = QStringLiteral("%1 was still open after 30 s").arg(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        auto* print = qobject_cast<QPrintDialog*>(modal);
        if (!print)
            return;
        auto* field = print->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (m_chooserShown) {
            if (m_dialog)
                return;
            // The chooser is gone: what it gave is in the print dialog's file field.
            gThreadsRefused = false;
            printDialogFile = field ? field->text() : QString();
            print->reject();
            return;
        }
        if (m_browsed)
            return;
        m_browsed = true;
        auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* chooser = print->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
        if (!printers || !field || !chooser) {
            failure = QStringLiteral("the print dialog has no printer list, file field or file button");
            print->reject();
            return;
        }
        printers->setCurrentIndex(printers->count() - 1); // the PDF file, after any printer
        gThreadsRefused = true;
        QTest::mouseClick(chooser, Qt::LeftButton);
    }

    const QString m_typed;
    const ScriptedMessages& m_msgs;
    QPointer<QFileDialog> m_dialog;
    bool m_browsed = false;
    bool m_chooserShown = false;
    QElapsedTimer m_started;
};

// Run as a process of its own on a desktop whose theme is GTK's: the file dialog of one
// command ("backup", "restore", "export", "print chooser") is made with every thread
// refused, from before it is made until it is gone, under a umask that takes nothing away,
// and answered with a typed name. What the user would see is written on the standard
// output, one line each, after "| ".
int oneDialogUnderTheTheme(int argc, char** argv) {
    if (argc < 3)
        return 3;
    const QString command = QString::fromLocal8Bit(argv[2]);
    // Kept from the start, as the program keeps them.
    if (!SessionBusThread::start())
        return 4;
    QApplication app(argc, argv);
    if (!gtkThemeLoaded()) {
        std::printf("the GTK theme is not loaded\n");
        return 5;
    }
    if (PaintingThreads::Keep() != PaintingThreads::Kept::Enough)
        return 6;
    CorvaneFileType::_Initialize();
    const QString home = QDir::homePath();
    // The restore's list holds the file of the suggested name, which Qt keeps selected.
    if (command == QLatin1String("restore"))
        for (const QString& name : {QStringLiteral("restaurer.bak"), QStringLiteral("QVCorvane.corvanedata")}) {
            QFile file(home + u'/' + name);
            if (!file.open(QIODevice::WriteOnly) || file.write("backup") != 6)
                return 7;
        }
    const QString config = home + QStringLiteral("/dialogs-config");
    const ConfigFolderKit::Scope scope(config);
    ScriptedMessages msgs;
    const QMap<QString, QString> typed{{QStringLiteral("backup"), QStringLiteral("sauvegarde.corvanedata")},
                                       {QStringLiteral("restore"), QStringLiteral("restaurer.bak")},
                                       {QStringLiteral("export"), QStringLiteral("export.csv")},
                                       {QStringLiteral("print chooser"), home + QStringLiteral("/rapport.pdf")}};
    Walk walk(typed.value(command), msgs);
    QString chosen;
    ::umask(0);
    if (command == QLatin1String("print chooser")) {
        QPrinter printer(QPrinter::HighResolution);
        ReportPrinter::Choose(printer, nullptr);
        chosen = walk.printDialogFile;
    } else {
        const auto allow = qScopeGuard([] { gThreadsRefused = false; });
        gThreadsRefused = true;
        if (command == QLatin1String("backup"))
            chosen = FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane"),
                                           CorvaneFileType::QVCorvane().Name);
        else if (command == QLatin1String("restore"))
            chosen = FileDialogs::OpenFile(nullptr, QStringLiteral("Restore ..."), QStringLiteral("QVCorvane"),
                                           CorvaneFileType::All());
        else
            chosen = FileDialogs::SaveFile(nullptr, QStringLiteral("Backup ..."), QStringLiteral("QVCorvane_Export"),
                                           CorvaneFileType::CSV().Name);
    }
    const mode_t umaskAfter = ::umask(0);
    QStringList titles;
    for (const auto& shown : std::as_const(msgs.shown))
        titles << shown.title;
    std::printf("| dialog: %s\n", qPrintable(walk.kind));
    std::printf("| notices before it showed: %d of %s\n", walk.noticesAtShow, qPrintable(titles.join(u'|')));
    std::printf("| chosen: %s\n", qPrintable(QString(chosen).replace(home, QStringLiteral("~"))));
    std::printf("| umask after: %03o\n", unsigned(umaskAfter));
    std::printf("| state kept: %s\n", QFile::exists(config + QStringLiteral("/QtProject.conf")) ? "yes" : "no");
    std::printf("| open to others: %s\n", qPrintable(ConfigFolderKit::openToOthers(config).join(u',')));
    if (!walk.failure.isEmpty())
        std::printf("| failure: %s\n", qPrintable(walk.failure));
    return 0;
}

} // namespace

// Under GNOME and the other GTK desktops Qt loads its GTK theme, whose file dialog would
// be GTK's own chooser, built inside the program; GLib ends the program when one of that
// chooser's threads can't start. Every file dialog of the program, and the one behind the
// print dialog's file button, is Qt's own there too, and keeps the program's safeguards:
// with every thread refused, the notice that the list can't be filled comes before the
// dialog, a name typed in its field is taken, and what it leaves in the configuration
// folder is the user's alone whatever the umask. The theme needs a display of X11.
class tst_FileDialogsUnderGtkTheme : public QObject {
    Q_OBJECT
private slots:
    void everyFileDialogIsQtsOwnWithItsSafeguards_data() {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("backup") << "~/sauvegarde.corvanedata";
        QTest::newRow("restore") << "~/restaurer.bak";
        QTest::newRow("export") << "~/export.csv";
        QTest::newRow("print chooser") << "~/rapport.pdf";
    }
    void everyFileDialogIsQtsOwnWithItsSafeguards() {
        QFETCH(QString, chosen);
        DesktopSession desktop;
        QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
        desktop.setEnvironmentValue(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        desktop.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        QVERIFY2(desktop.launch(QCoreApplication::applicationFilePath(),
                                {QString::fromLatin1(kUnderTheTheme), QString::fromUtf8(QTest::currentDataTag())}),
                 qPrintable(desktop.lastError()));
        QVERIFY2(desktop.waitForExit(120000), qPrintable(desktop.programOutput()));
        const QString output = desktop.programOutput();
        QVERIFY2(desktop.exitStatus() == QProcess::NormalExit && desktop.exitCode() == 0,
                 qPrintable(QStringLiteral("the helper ended %1 %2:\n%3")
                                .arg(desktop.exitStatus() == QProcess::CrashExit ? QStringLiteral("by signal")
                                                                                 : QStringLiteral("with"))
                                .arg(desktop.exitCode())
                                .arg(output)));
        QStringList said;
        for (const QString& line : output.split(u'\n'))
            if (line.startsWith(QLatin1String("| ")))
                said << line.mid(2);
        const auto showAll = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qInfo("the helper said:\n%s", qPrintable(output));
        });
        QCOMPARE(said, QStringList({QStringLiteral("dialog: Qt's own"),
                                    QStringLiteral("notices before it showed: 1 of ") + Globale::Cons_FileListRefused(),
                                    QStringLiteral("chosen: ") + chosen, QStringLiteral("umask after: 000"),
                                    QStringLiteral("state kept: yes"), QStringLiteral("open to others: ")}));
    }
};

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_FileDialogsUnderGtkTheme, kUnderTheTheme, oneDialogUnderTheTheme)
#include "tst_FileDialogsUnderGtkTheme.moc"
