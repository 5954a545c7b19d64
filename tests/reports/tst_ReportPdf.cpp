// The printed report as a real print job: File > Print with its warning, the print
// dialog answered by printing to a PDF file, and the file read back with poppler's
// tools: its pages, the order of the sections, the footers and every printed field, all
// inside the printable area; the file is the owner's alone from its creation, and a
// job that could not be written whole is reported. Qt's own print dialog, walked as a
// user walks it, never opens a pipe, a socket or a device named as the file.

#include "TestMain.h"
#include "support/ConfigFolderKit.h"
#include "support/LanguageScope.h"
#include "support/ManualClock.h"
#include "support/OpenWatch.h"
#include "support/ScriptedMessages.h"
#include "support/ThreadsRefusedInProcess.h"
#include "windows/main/MainWindowKit.h"

#include "core/PaintingThreads.h"
#include "core/SecretFile.h"
#include "reports/ReportCommands.h"
#include "reports/ReportPrinter.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/SessionBusThread.h"
#include "windows/main/MainTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace MainKit;
using Reply = ScriptedMessages::Reply;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The permission bits of a file, 0 when there is none.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : 0;
}

// A text of count words, each prefix and a number, one space between them.
QString markers(const QString& prefix, int count) {
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << prefix + QString::number(i).rightJustified(3, QChar('0'));
    return words.join(QChar(' '));
}

// A word poppler found on a page, with its box in points from the page's top left.
struct Word {
    int page = 0;
    QString text;
    QRectF box;
};

QList<Word> wordsOf(const QString& pdf) {
    const QString html = run("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, "-"});
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    QList<Word> words;
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.append({page, m.captured(5),
                      QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

QString longNote() {
    QString note;
    for (int i = 1; i <= 260; ++i)
        note += QStringLiteral("Ligne %1 de la note secrete, assez longue pour la page.\n").arg(i, 3, 10, QChar('0'));
    return note + QStringLiteral("Fin de la note.");
}

// A character device node of the test's own, standing in for the system's null device;
// false where this user may not make device nodes (only root may).
bool makeDevice(const QString& path) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// Frees the main thread from an open of a pipe that nobody reads: if it still runs after
// the grace time, it opens the pipe's reading end itself, which ends that wait, drains
// whatever comes, and notes that it had to.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const QString& pipe, std::chrono::seconds grace = std::chrono::seconds(10))
        : m_thread([this, path = QFile::encodeName(pipe), grace] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, grace, [this] { return m_stop; }))
                  return;
              m_released = true;
              const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              while (!m_stop) {
                  lock.unlock();
                  pollfd p{reader, POLLIN, 0};
                  char sink[4096];
                  const bool drained = reader >= 0 && ::poll(&p, 1, 50) > 0 && ::read(reader, sink, sizeof sink) > 0;
                  if (!drained)
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  lock.lock();
              }
              if (reader >= 0)
                  ::close(reader);
          }) {}
    ~PipeWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;
    bool released() const { return m_released; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_stop = false;
    std::atomic<bool> m_released = false;
    std::thread m_thread;
};

// Walks Qt's own print dialog as a user would: chooses printing to a PDF file, puts name
// in the dialog's file field (typed, or chosen with its file chooser) and accepts the
// dialog in one of the ways a user can. Qt's own message boxes on the way are noted and
// answered: Yes to the question whether to overwrite a file where overwrite is true, No or
// OK otherwise. A dialog still open two seconds after it was accepted is cancelled, and
// any window still open after 30 seconds, so that the command always ends. Each poll is
// a new timer, so polls go on inside a modal loop that the previous one opened.
class PrintDialogWalk {
public:
    PrintDialogWalk(QString name, QString way, QString pipe, bool overwrite)
        : m_name(std::move(name)), m_way(std::move(way)), m_pipe(std::move(pipe)), m_overwrite(overwrite) {
        m_started.start();
        poll();
    }

    int dialogs = 0;
    QStringList qtMessages;  // texts of Qt's own message boxes
    bool pipeWaited = false; // the accept waited for a reader of the pipe
    QString failure;         // what went wrong on the walk

private:
    void poll() {
        QTimer::singleShot(20, &m_context, [this] { poll(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && m_started.hasExpired(30000)) {
            failure = QStringLiteral("%1 was still open after 30 s").arg(modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            qtMessages << box->text();
            QAbstractButton* answer = box->button(m_overwrite ? QMessageBox::Yes : QMessageBox::No);
            if (!answer)
                answer = box->button(QMessageBox::Ok);
            if (answer)
                answer->click();
            else
                box->reject();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            // A way "... after a new folder" makes one in the chooser first, in the
            // folder of the name, with the chooser's own button.
            if (m_way.contains(QLatin1String("new folder")) && !m_folderMade) {
                m_folderMade = true;
                chooser->setDirectory(QFileInfo(m_name).path());
                if (auto* button = chooser->findChild<QAbstractButton*>(QStringLiteral("newFolderButton")))
                    button->click();
                else
                    failure = QStringLiteral("the file chooser has no button for a new folder");
            }
            if (auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                field->setText(m_name);
                QTest::keyClick(field, Qt::Key_Return);
            }
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            if (dialog != m_dialog) {
                m_dialog = dialog;
                ++dialogs;
                walk(*dialog);
            } else if (m_accepted.isValid() && m_accepted.hasExpired(2000)) {
                dialog->reject();
            }
        }
    }

    void walk(QPrintDialog& dialog) {
        m_accepted.start(); // cancelled in two seconds should anything below be missing
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* chooser = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        QPushButton* print = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!printers || !field || !chooser || !print) {
            failure = QStringLiteral("the print dialog has no printer list, file field, file chooser or Print button");
            return;
        }
        printers->setCurrentIndex(printers->count() - 1); // the PDF file, after any printer
        if (m_way.startsWith(QLatin1String("chosen")))
            QTest::mouseClick(chooser, Qt::LeftButton);
        else
            field->setText(m_name);
        if (field->text() != m_name || !field->isEnabled()) {
            failure = QStringLiteral("the file field holds \"%1\"").arg(field->text());
            return;
        }
        PipeWatchdog watchdog(m_pipe);
        if (m_way.contains(QLatin1String("Return"))) {
            QTest::keyClick(field, Qt::Key_Return);
        } else if (m_way.contains(QLatin1String("keypad"))) {
            QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (m_way.contains(QLatin1String("Space"))) {
            print->setFocus();
            QTest::keyClick(print, Qt::Key_Space);
        } else {
            QTest::mouseClick(print, Qt::LeftButton);
        }
        pipeWaited = watchdog.released();
        m_accepted.start();
    }

    const QString m_name;
    const QString m_way;
    const QString m_pipe;
    const bool m_overwrite;
    bool m_folderMade = false;
    QPointer<QPrintDialog> m_dialog;
    QElapsedTimer m_started;
    QElapsedTimer m_accepted;
    QObject m_context; // the polls end with the walk
};

} // namespace

class tst_ReportPdf : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m_main = nullptr;
    QString m_pdf;
    int m_dialogs = 0;
    QRectF m_printable; // the page's printable area, in points from its top left

private slots:
    void init() {
        freshState(m_dir);
        m_main = open(elements({
            {"TP1", "Banque Alpha", "alice.alpha", "MotDePasseAlpha", "https://alpha.example", "remarque cachee"},
            {"TP1", "Courrier Beta", "bruno.beta", "MotDePasseBeta", "https://beta.example", ""},
            {"TP2", "Carte Gamma", "4970100020003000", "CVV321", "PIN8642", ""},
            {"TP3", "Editeur Delta", "dora.delta", "LIC-DELTA-0001", "https://delta.example", ""},
            {"TP4", "Note Epsilon", "", "", "", "Une note courte."},
            {"TP4", "Note Zeta", "", "", "", longNote()},
        }));
        m_pdf = m_dir.filePath("report.pdf");
        QFile::remove(m_pdf);
        m_dialogs = 0;
        ReportPrinter::setForTests([this](QPrinter& printer) {
            ++m_dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            m_printable = printer.pageLayout().paintRect(QPageLayout::Point);
            return true;
        });
    }
    void cleanup() { ReportPrinter::setForTests({}); }
    void cleanupTestCase() { Main::destroyForTests(); }

    void printsEveryShownRecordGroupedByKind() {
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("AskPrint"));
        QCOMPARE(m_dialogs, 1);

        const QString info = run("pdfinfo", {m_pdf});
        const QRegularExpressionMatch pagesLine = QRegularExpression("Pages:\\s+(\\d+)").match(info);
        QVERIFY2(pagesLine.hasMatch(), qPrintable(info));
        const int pages = pagesLine.captured(1).toInt();
        QVERIFY2(pages >= 3, "the long note flows over pages");

        const QString text = run("pdftotext", {"-enc", "UTF-8", m_pdf, "-"});
        QStringList pageTexts = text.split(QChar('\f'));
        if (pageTexts.last().trimmed().isEmpty())
            pageTexts.removeLast();
        QCOMPARE(pageTexts.size(), pages);
        for (int p = 0; p < pages; ++p) {
            QVERIFY2(pageTexts[p].contains(QStringLiteral("Page %1").arg(p + 1)), qPrintable(pageTexts[p]));
            QVERIFY(pageTexts[p].contains(Globale::Cons_Report()));
        }
        QCOMPARE(text.count(Globale::Cons_MyData()), 1);

        qsizetype last = -1;
        for (const QString& title : {Globale::Cons_Passwords(), Globale::Cons_CreditCards(),
                                     Globale::Cons_SoftwareLicenses(), Globale::Cons_SecureNotes()}) {
            const qsizetype at = text.indexOf(title);
            QVERIFY2(at > last, qPrintable(title));
            last = at;
        }
        const QStringList printedOnce{
            "Banque Alpha", "alice.alpha",      "MotDePasseAlpha", "https://alpha.example", "Courrier Beta",
            "bruno.beta",   "MotDePasseBeta",   "Carte Gamma",     "4970100020003000",      "CVV321",
            "PIN8642",      "Editeur Delta",    "dora.delta",      "LIC-DELTA-0001",        "https://delta.example",
            "Note Epsilon", "Une note courte.", "Note Zeta",       "Fin de la note."};
        for (const QString& field : printedOnce)
            QVERIFY2(text.count(field) == 1, qPrintable(field));
        QVERIFY2(!text.contains("remarque cachee"), "a remark is never printed");
        // Each line of the long note once, across the pages, in order (a line may be
        // cut between two pages, so only whole ones are counted).
        int found = 0;
        qsizetype from = 0;
        for (int i = 1; i <= 260; ++i) {
            const qsizetype at = text.indexOf(QStringLiteral("Ligne %1 de").arg(i, 3, 10, QChar('0')), from);
            if (at >= 0) {
                ++found;
                from = at;
            }
        }
        QVERIFY(found >= 255);

        QDir().mkpath(CORVANE_SCREENSHOT_DIR);
        run("pdftoppm", {"-r", "60", "-png", m_pdf, QStringLiteral(CORVANE_SCREENSHOT_DIR) + "/report"});
    }

    // The date after "printed on" reads in the language of those words, whatever the
    // user's locale: never an English date in the French program under LANG=C.
    void theDateReadsInTheLanguageOfTheReport_data() {
        QTest::addColumn<QString>("texts"); // the language of the installed table, "fr" for none
        QTest::addColumn<QString>("userLocale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("French texts, no locale") << "fr"
                                                 << "C"
                                                 << "Rapport imprim\u00e9 le mardi 15 d\u00e9cembre 2026";
        QTest::newRow("French texts, German user") << "fr"
                                                   << "de_DE"
                                                   << "Rapport imprim\u00e9 le mardi 15 d\u00e9cembre 2026";
        QTest::newRow("English texts, no locale") << "en"
                                                  << "C"
                                                  << "Report printed on Tuesday, December 15, 2026";
        QTest::newRow("English texts, British user") << "en"
                                                     << "en_GB"
                                                     << "Report printed on Tuesday, 15 December 2026";
    }
    void theDateReadsInTheLanguageOfTheReport() {
        QFETCH(QString, texts);
        QFETCH(QString, userLocale);
        QFETCH(QString, expected);
        const LanguageScope language(userLocale, texts);
        ManualClock clock;
        clock.now = QDateTime(QDate(2026, 12, 15), QTime(10, 0)).toMSecsSinceEpoch();
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        const QString text = run("pdftotext", {"-enc", "UTF-8", m_pdf, "-"});
        QVERIFY2(text.simplified().contains(expected), qPrintable(text.left(300)));
    }

    void noAndCancelPrintNothing() {
        ScriptedMessages msgs;
        msgs.then(Reply::No);
        m_main->SubPrintList();
        QCOMPARE(m_dialogs, 0);
        ReportPrinter::setForTests([this](QPrinter&) {
            ++m_dialogs;
            return false;
        });
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        QCOMPARE(m_dialogs, 1);
        QVERIFY(!QFile::exists(m_pdf));
    }

    // Values longer than a line, and blocks whose wrapped lines come to the foot of a
    // page: every word of every value is printed once, inside the printable area.
    void longValuesStayInsideThePrintableArea() {
        QStringList values;
        QList<Rec> recs{{"TP1", markers("Dsg", 25), "anne", "pw", "https://a.example", ""},
                        {"TP2", "Carte", "4970", "123", markers("Pin", 40), ""},
                        {"TP3", "Logiciel", markers("Usr", 40), "KEY", "https://v.example", ""},
                        {"TP4", markers("Ntt", 25), "", "", "", "Une note."}};
        values << recs[0].designation << recs[1].f3 << recs[2].f1 << recs[3].designation;
        for (int i = 0; i < 40; ++i) {
            recs.append({"TP1", QStringLiteral("Compte %1").arg(i), "u",
                         markers(QStringLiteral("P%1w").arg(i, 2, 10, QChar('0')), 20 + i * 37 % 90), "w", ""});
            values << recs.last().f2;
        }
        recs.append({"TP3", "Cle longue", "owner", markers("Key", 900), "https://k.example", ""});
        values << recs.last().f2;
        freshState(m_dir);
        m_main = open(elements(recs));
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        QCOMPARE(msgs.shown.size(), 1);
        QDir().mkpath(CORVANE_SCREENSHOT_DIR);
        run("pdftoppm", {"-r", "60", "-png", m_pdf, QStringLiteral(CORVANE_SCREENSHOT_DIR) + "/report-long"});

        const QList<Word> words = wordsOf(m_pdf);
        QVERIFY(!words.isEmpty());
        QVERIFY(m_printable.isValid());
        QHash<QString, QList<Word>> found;
        for (const Word& w : words)
            found[w.text].append(w);
        // Half a point for the rounding of poppler's boxes.
        const QRectF inside = m_printable.adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const QString& value : values) {
            for (const QString& word : value.split(QChar(' '))) {
                QVERIFY2(found.value(word).size() == 1, qPrintable(word + " is not printed once"));
                const Word w = found.value(word).first();
                QVERIFY2(inside.contains(w.box), qPrintable(QStringLiteral("%1 on page %2 at %3,%4 to %5,%6")
                                                                .arg(word)
                                                                .arg(w.page + 1)
                                                                .arg(w.box.left())
                                                                .arg(w.box.top())
                                                                .arg(w.box.right())
                                                                .arg(w.box.bottom())));
            }
        }
    }

    // Under any umask, while the report is being written and after: no file of the
    // folder that anyone but the owner may read holds anything of it, and a reader who
    // had the old file open reads the old file only.
    void printedFileIsTheOwnersAloneFromItsCreation_data() {
        QTest::addColumn<bool>("fileWasThere");
        QTest::newRow("new file") << false;
        QTest::newRow("file already there, open in a reader") << true;
    }
    void printedFileIsTheOwnersAloneFromItsCreation() {
        QFETCH(bool, fileWasThere);
        const QByteArray old = "old report, not secret";
        QFile reader(m_pdf);
        if (fileWasThere) {
            QFile file(m_pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther));
            QVERIFY(reader.open(QIODevice::ReadOnly));
        }
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        QStringList exposed;
        const mode_t umask = ::umask(0);
        const auto outcome = ReportCommands::PrintList(nullptr, [&] {
            // Called once the printer has begun: its file is open.
            const QFileInfoList files = QDir(m_dir.path()).entryInfoList(QDir::Files | QDir::Hidden);
            for (const QFileInfo& file : files) {
                QFile f(file.filePath());
                const bool oldOnly = f.open(QIODevice::ReadOnly) && f.readAll() == old;
                if ((modeOf(file.filePath()) & 077) != 0 && !oldOnly)
                    exposed << QStringLiteral("%1 %2").arg(file.fileName()).arg(modeOf(file.filePath()), 4, 8);
            }
            return QList<QByteArray>{
                VaultRecord{"TP1", "1765540000", "Banque", "alice", "MotDePasse", "https://a", ""}.toText()};
        });
        ::umask(umask);
        QCOMPARE(outcome, ReportCommands::Outcome::Done);
        QVERIFY2(exposed.isEmpty(), qPrintable(exposed.join(", ")));
        QCOMPARE(modeOf(m_pdf), 0600);
        QVERIFY(run("pdftotext", {m_pdf, "-"}).contains("MotDePasse"));
        if (fileWasThere)
            QCOMPARE(reader.readAll(), old);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    }

    // A print killed before its rename leaves its owner-only copy, every secret in clear,
    // beside the report; the next print to the same file takes it away, and nothing else:
    // the user's own copies of the report stay.
    void theNextPrintTakesAwayWhatAKilledOneLeft() {
        const auto plant = [&](const QString& name, QFileDevice::Permissions mode) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4 the half of a report");
            file.close();
            QVERIFY(file.setPermissions(mode));
        };
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        const QStringList kept{"other.pdf.corvane-tmp-Ab12Cd", "report.pdf.Ab12Cd", "report.pdf.before",
                               "report.pdf.keep"};
        plant("report.pdf.corvane-tmp-Ab12Cd", ownerOnly);
        for (const QString& name : kept)
            plant(name, ownerOnly);
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        const auto outcome = ReportCommands::PrintList(nullptr, [] {
            return QList<QByteArray>{
                VaultRecord{"TP1", "1765540000", "Banque", "alice", "MotDePasse", "https://a", ""}.toText()};
        });
        QCOMPARE(outcome, ReportCommands::Outcome::Done);
        QStringList expected = kept + QStringList{"report.pdf"};
        expected.sort();
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        for (const QString& name : kept)
            QFile::remove(m_dir.filePath(name));
    }

    // A pipe or a device named as the file, or a link to one, is refused with the print
    // failure notice at once: the job would write into it, and into a pipe that nobody
    // reads it would wait for ever.
    void aTargetThatIsNotAFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to a pipe") << "link to pipe";
        QTest::newRow("device") << "device";
    }
    void aTargetThatIsNotAFileIsRefused() {
        QFETCH(QString, kind);
        // The device is the test's own node, never one of the system's.
        const QString device = m_dir.filePath("device");
        QFile::remove(device);
        const auto removeDevice = qScopeGuard([&] { QFile::remove(device); });
        if (kind == "device" && !makeDevice(device))
            QSKIP("only root may make a device node");
        const QString pipe = m_dir.filePath("pipe");
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Held open for reading with room for the whole report, so that a job which
        // writes into the pipe ends, and is seen, instead of waiting for a reader.
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        ::fcntl(reader, F_SETPIPE_SZ, 1024 * 1024);
        if (kind == "pipe") {
            m_pdf = pipe;
        } else if (kind == "link to pipe") {
            QVERIFY(QFile::link(pipe, m_pdf));
        } else {
            m_pdf = device;
        }
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        QElapsedTimer timer;
        timer.start();
        m_main->SubPrintList();
        const qint64 took = timer.elapsed();
        char got = 0;
        const ssize_t read = ::read(reader, &got, 1);
        ::close(reader);
        QCOMPARE(m_dialogs, 1);
        QCOMPARE(msgs.shown.size(), 2);
        QCOMPARE(msgs.shown[1].method, QString("Failure"));
        QCOMPARE(msgs.shown[1].title, MainTexts::Cons_PrintError());
        QVERIFY2(read <= 0, "the report was written into the pipe");
        QVERIFY2(took < 5000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QCOMPARE(QDir(m_dir.path()).entryList({"pipe*", "report.pdf.*", "device*"}, QDir::Files | QDir::Hidden),
                 QStringList());
        QVERIFY(QFile::remove(pipe));
    }

    // Qt's own print dialog, walked as a user walks it: a name that its check would have to
    // open to test, and could wait on for ever (a pipe nobody reads, a socket, a device, or
    // a link to one), is refused with the print failure notice before anything opens it,
    // however the name came into the field and however the dialog was accepted. A link that
    // leads nowhere yet is written through, as every file of the program is, and stays a
    // link; an ordinary name still gets Qt's own check, with its question before a file
    // is overwritten.
    void theRealPrintDialogNeverOpensWhatItCouldWaitOn_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("printed");
        const QString click = QStringLiteral("typed, Print clicked");
        const QString returnKey = QStringLiteral("typed, Return in the file field");
        const QString enterKey = QStringLiteral("typed, Enter on the keypad");
        const QString spaceKey = QStringLiteral("typed, Space on Print");
        const QString chooser = QStringLiteral("chosen with the file chooser, Print clicked");
        QTest::newRow("pipe") << "pipe" << click << false;
        QTest::newRow("link to a pipe") << "link to a pipe" << click << false;
        QTest::newRow("socket") << "socket" << click << false;
        QTest::newRow("device") << "device" << click << false;
        QTest::newRow("link to a device") << "link to a device" << click << false;
        QTest::newRow("pipe, Return in the file field") << "pipe" << returnKey << false;
        QTest::newRow("pipe, Enter on the keypad") << "pipe" << enterKey << false;
        QTest::newRow("pipe, Space on Print") << "pipe" << spaceKey << false;
        QTest::newRow("pipe, chosen with the file chooser") << "pipe" << chooser << false;
        QTest::newRow("link that leads nowhere") << "link that leads nowhere" << click << true;
        QTest::newRow("new file") << "new file" << click << true;
        QTest::newRow("existing file") << "existing file" << returnKey << true;
    }
    void theRealPrintDialogNeverOpensWhatItCouldWaitOn() {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(bool, printed);
        ReportPrinter::setForTests({});
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Every row has a pipe nobody reads, so that a dialog that opens it waits.
        const QString pipe = folder.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QString name = folder.filePath("report.pdf"); // what goes into the dialog's field
        QString untouchable;                          // what nothing may open
        QString written = name;                       // where a printed report goes
        int socket = -1;
        const auto closeSocket = qScopeGuard([&] {
            if (socket >= 0)
                ::close(socket);
        });
        if (kind == "pipe") {
            name = untouchable = pipe;
        } else if (kind == "link to a pipe") {
            QVERIFY(QFile::link(pipe, name));
            untouchable = pipe;
        } else if (kind == "socket") {
            name = untouchable = folder.filePath("socket");
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(name);
            QVERIFY(path.size() < qsizetype(sizeof address.sun_path));
            std::copy(path.begin(), path.end(), address.sun_path);
            QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        } else if (kind == "device" || kind == "link to a device") {
            untouchable = folder.filePath("device");
            if (!makeDevice(untouchable))
                QSKIP("only root may make a device node");
            if (kind == "device")
                name = untouchable;
            else
                QVERIFY(QFile::link(untouchable, name));
        } else if (kind == "link that leads nowhere") {
            written = folder.filePath("target.pdf");
            QVERIFY(QFile::link(written, name));
        } else if (kind == "existing file") {
            QFile previous(name);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("the previous report");
        }
        const QStringList made = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        std::optional<OpenWatch> watch;
        if (!untouchable.isEmpty()) {
            watch.emplace(untouchable);
            QVERIFY(watch->watching());
        }

        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        {
            PrintDialogWalk walk(name, way, pipe, kind == "existing file");
            m_main->SubPrintList();
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QCOMPARE(walk.dialogs, 1);
            QVERIFY2(!walk.pipeWaited, "the print dialog opened the pipe and waited for a reader");
            if (kind == "existing file") {
                QCOMPARE(walk.qtMessages.size(), 1);
                QVERIFY2(walk.qtMessages[0].contains("already exists"), qPrintable(walk.qtMessages[0]));
            } else {
                QVERIFY2(walk.qtMessages.isEmpty(), qPrintable(walk.qtMessages.join(" | ")));
            }
        }
        if (watch)
            QVERIFY2(!watch->touched(), qPrintable(untouchable + " was opened"));
        if (kind.startsWith(QLatin1String("link")))
            QVERIFY2(QFileInfo(name).isSymLink(), "the link is gone");

        if (!printed) {
            QCOMPARE(msgs.shown.size(), 2);
            QCOMPARE(msgs.shown[1].method, QString("Failure"));
            QCOMPARE(msgs.shown[1].title, MainTexts::Cons_PrintError());
            QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), made);
            return;
        }
        QCOMPARE(msgs.shown.size(), 1);
        QVERIFY(run("pdftotext", {written, "-"}).contains("MotDePasseAlpha"));
        QCOMPARE(modeOf(written), 0600);
        if (kind == "link that leads nowhere")
            QCOMPARE(QFileInfo(name).symLinkTarget(), written);
    }

    // Qt prints a relative name typed in its print dialog into the home folder, whatever
    // the working folder, a name with folders in it too: that is where the name is looked
    // at, and where a file already there gets the question before it is overwritten. What
    // the working folder holds under the same name plays no part.
    void aRelativeNameIsLookedAtInTheHomeFolder_data() {
        QTest::addColumn<QString>("typed");     // the name typed in the file field
        QTest::addColumn<QString>("atHome");    // what that name is in the home folder before: "", "file" or "pipe"
        QTest::addColumn<QString>("inWorking"); // what the working folder holds under that name
        QTest::addColumn<bool>("overwrite");    // the answer to Qt's question
        QTest::addColumn<bool>("printed");
        QTest::newRow("an existing ~/rapport.pdf gets the overwrite question") << "rapport.pdf"
                                                                               << "file"
                                                                               << "" << true << true;
        QTest::newRow("answered No, the existing ~/rapport.pdf stays") << "rapport.pdf"
                                                                       << "file"
                                                                       << "" << false << false;
        QTest::newRow("a pipe named rapport.pdf in the working folder does not refuse a print to ~/rapport.pdf")
            << "rapport.pdf"
            << ""
            << "pipe" << true << true;
        QTest::newRow("a file named rapport.pdf in the working folder asks nothing for a new ~/rapport.pdf")
            << "rapport.pdf"
            << ""
            << "file" << false << true;
        QTest::newRow("a pipe at ~/rapport.pdf is refused") << "rapport.pdf"
                                                            << "pipe"
                                                            << "" << true << false;
        QTest::newRow("./rapport.pdf with a pipe of that name in the working folder prints to ~/rapport.pdf")
            << "./rapport.pdf"
            << ""
            << "pipe" << true << true;
        QTest::newRow("sub/rapport.pdf: an existing ~/sub/rapport.pdf gets the overwrite question")
            << "sub/rapport.pdf"
            << "file"
            << "" << true << true;
        QTest::newRow("sub/rapport.pdf: a file of that name in the working folder asks nothing for a new one at home")
            << "sub/rapport.pdf"
            << ""
            << "file" << false << true;
        QTest::newRow("sub/rapport.pdf: a pipe at ~/sub/rapport.pdf is refused") << "sub/rapport.pdf"
                                                                                 << "pipe"
                                                                                 << "" << true << false;
    }
    void aRelativeNameIsLookedAtInTheHomeFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, atHome);
        QFETCH(QString, inWorking);
        QFETCH(bool, overwrite);
        QFETCH(bool, printed);
        ReportPrinter::setForTests({});
        QTemporaryDir working;
        QVERIFY(working.isValid());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(working.path()));
        const QString home = QDir::cleanPath(QDir::home().filePath(typed));
        const QString inWork = QDir::cleanPath(working.filePath(typed));
        // The folders of the name stand on both sides, so that either could be written.
        const QString folder = QFileInfo(typed).path();
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            QFile::remove(home);
            if (folder != QLatin1String("."))
                QDir::home().rmpath(folder);
        });
        QVERIFY(QDir::home().mkpath(folder) && QDir(working.path()).mkpath(folder));
        QVERIFY(QDir::home().absolutePath() != working.path());
        const auto make = [](const QString& kind, const QString& path) {
            if (kind == "pipe")
                return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
            QFile file(path);
            return kind.isEmpty() || (file.open(QIODevice::WriteOnly) && file.write("the user's own file") > 0);
        };
        QVERIFY(make(atHome, home));
        QVERIFY(make(inWorking, inWork));
        std::optional<OpenWatch> watch;
        if (inWorking == "pipe" || atHome == "pipe") {
            watch.emplace(inWorking == "pipe" ? inWork : home);
            QVERIFY(watch->watching());
        }

        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        {
            const QString pipe = inWorking == "pipe" ? inWork : home;
            PrintDialogWalk walk(typed, QStringLiteral("typed, Return in the file field"), pipe, overwrite);
            m_main->SubPrintList();
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QCOMPARE(walk.dialogs, 1);
            QVERIFY2(!walk.pipeWaited, "the print dialog opened the pipe and waited for a reader");
            if (atHome == "file") {
                QCOMPARE(walk.qtMessages.size(), 1);
                const QString asked = walk.qtMessages[0].section(QStringLiteral(" already exists"), 0, 0);
                QVERIFY2(asked != walk.qtMessages[0] && QDir::cleanPath(asked) == home, qPrintable(walk.qtMessages[0]));
            } else {
                QVERIFY2(walk.qtMessages.isEmpty(), qPrintable(walk.qtMessages.join(" | ")));
            }
        }
        if (watch)
            QVERIFY2(!watch->touched(), "the pipe was opened");
        QCOMPARE(QDir(QFileInfo(inWork).path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 inWorking.isEmpty() ? QStringList() : QStringList{QFileInfo(inWork).fileName()});
        if (inWorking == "file")
            QCOMPARE(QFileInfo(inWork).size(), qint64(strlen("the user's own file")));
        if (!printed) {
            if (atHome == "file") {
                QFile kept(home);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
            } else {
                QCOMPARE(msgs.shown.size(), 2);
                QCOMPARE(msgs.shown[1].title, MainTexts::Cons_PrintError());
            }
            return;
        }
        QVERIFY2(msgs.shown.size() == 1, qPrintable(QStringLiteral("the print ended on: ") + msgs.shown.last().title));
        QVERIFY(run("pdftotext", {home, "-"}).contains("MotDePasseAlpha"));
        QCOMPARE(modeOf(home), 0600);
    }

    // The print dialog's file button opens Qt's file dialog, which keeps its state in the
    // configuration folder: under a umask that takes nothing away, what the print leaves
    // there is still the user's alone, and the umask is the process's own again after it.
    void whatThePrintDialogLeavesIsTheUsersAloneWhateverTheUmask() {
        ReportPrinter::setForTests({});
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString config = fresh.filePath("config");
        QVERIFY(QDir().mkpath(config));
        QCOMPARE(::chmod(QFile::encodeName(config).constData(), 0755), 0);
        const ConfigFolderKit::Scope scope(config);
        const QString name = fresh.filePath("report.pdf");
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        {
            const mode_t umaskBefore = ::umask(0);
            const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
            PrintDialogWalk walk(name, QStringLiteral("chosen with the file chooser, Print clicked"), QString(), false);
            m_main->SubPrintList();
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QCOMPARE(walk.dialogs, 1);
            QCOMPARE(::umask(0), mode_t(0));
        }
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(modeOf(name), 0600);
        QVERIFY2(QFileInfo::exists(config + "/QtProject.conf"), "the file dialog kept no state");
        const QStringList open = ConfigFolderKit::openToOthers(config);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
    }

    // Where the system refuses the thread that fills the list of the print dialog's file
    // chooser, the user is told before the chooser shows, as by the program's own file
    // dialogs, and a name typed into it is still printed to.
    void aChooserThatCantListFilesSaysSoFirst() {
        ReportPrinter::setForTests({});
        // Qt's painting threads and the session bus's, which the program keeps from its start.
        if (PaintingThreads::Keep() != PaintingThreads::Kept::Enough || !SessionBusThread::start())
            QSKIP("the painting threads or the session bus's could not be kept, which the dialogs need");
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const ConfigFolderKit::Scope scope(fresh.filePath("config"));
        const QString name = fresh.filePath("report.pdf");
        ScriptedMessages msgs;
        msgs.then(Reply::Yes).then(Reply::Return);
        // The threads are refused from the press on the file button until the chooser
        // is hidden; the notices shown when the chooser began to show are counted.
        QList<int> noticesAtShow;
        struct ChooserWatch : QObject {
            std::function<void()> shown;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::MouseButtonPress && watched->objectName() == "fileBrowser")
                    gThreadsRefused = true;
                if (qobject_cast<QFileDialog*>(watched) && event->type() == QEvent::Show)
                    shown();
                if (qobject_cast<QFileDialog*>(watched) && event->type() == QEvent::Hide)
                    gThreadsRefused = false;
                return false;
            }
        } chooserWatch;
        chooserWatch.shown = [&] { noticesAtShow << int(msgs.shown.size()); };
        qApp->installEventFilter(&chooserWatch);
        {
            const auto stopWatching = qScopeGuard([&] {
                qApp->removeEventFilter(&chooserWatch);
                gThreadsRefused = false;
            });
            PrintDialogWalk walk(name, QStringLiteral("chosen with the file chooser, Print clicked"), QString(), false);
            m_main->SubPrintList();
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
        }
        QStringList titles;
        for (const auto& shown : std::as_const(msgs.shown))
            titles << shown.title;
        QCOMPARE(titles, QStringList({Globale::Cons_PrintData(), Globale::Cons_FileListRefused()}));
        // Over the print dialog, which is gone by now.
        QCOMPARE(msgs.shown[1].modality, Qt::WindowModal);
        QCOMPARE(noticesAtShow, QList<int>{2});
        QCOMPARE(modeOf(name), 0600);
        QVERIFY(run("pdftotext", {name, "-"}).contains("MotDePasseAlpha"));
    }

    // A folder made with the print dialog's file chooser is the user's to share as the
    // umask says; only the chooser's state is kept from others.
    void folderMadeWithThePrintDialogsChooserFollowsTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("expected");
        QTest::newRow("umask 022") << 0022 << 0755;
        QTest::newRow("umask 002") << 0002 << 0775;
    }
    void folderMadeWithThePrintDialogsChooserFollowsTheUmask() {
        QFETCH(int, mask);
        QFETCH(int, expected);
        ReportPrinter::setForTests({});
        QTemporaryDir fresh;
        QVERIFY(fresh.isValid());
        const QString config = fresh.filePath("config");
        const QString target = fresh.filePath("target");
        QVERIFY(QDir().mkpath(target));
        const ConfigFolderKit::Scope scope(config);
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        {
            const mode_t umaskBefore = ::umask(mode_t(mask));
            const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
            PrintDialogWalk walk(target + "/report.pdf",
                                 QStringLiteral("chosen with the file chooser after a new folder, Print clicked"),
                                 QString(), false);
            m_main->SubPrintList();
            QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
            QCOMPARE(::umask(0), mode_t(mask));
        }
        const QStringList made = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(made.size(), 1);
        QCOMPARE(QString::number(modeOf(target + u'/' + made.constFirst()) & 07777, 8), QString::number(expected, 8));
        QCOMPARE(modeOf(target + "/report.pdf"), 0600);
        const QStringList open = ConfigFolderKit::openToOthers(config);
        QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
    }

    // Once the new report has replaced the old file the job is done; a folder that can't
    // be synced after that does not turn it into a failure.
    void aFolderSyncFailingAfterTheReplaceIsDone() {
        QFile previous(m_pdf);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous report");
        previous.close();
        QStringList syncs;
        SecretFile::setFolderSyncForTests([&](const QString& path) {
            syncs << path;
            return false;
        });
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        SecretFile::setFolderSyncForTests({});
        QVERIFY(!syncs.isEmpty());
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("AskPrint"));
        QVERIFY(run("pdftotext", {m_pdf, "-"}).contains("MotDePasseAlpha"));
        QCOMPARE(QDir(m_dir.path()).entryList({"report.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"report.pdf"});
    }

    // A job cut short by a full file system or by the size a process may write is
    // reported through the message dialog, and the file that was there stays as it was.
    void aJobThatCannotBeWrittenWholeIsReported_data() {
        QTest::addColumn<bool>("smallFileSystem");
        QTest::newRow("full file system") << true;
        QTest::newRow("file size limit") << false;
    }
    void aJobThatCannotBeWrittenWholeIsReported() {
        QFETCH(bool, smallFileSystem);
        const QString folder = m_dir.filePath("small");
        QVERIFY(QDir().mkpath(folder));
        struct Unmount {
            QByteArray path;
            ~Unmount() {
                if (!path.isEmpty())
                    ::umount2(path.constData(), MNT_DETACH);
            }
        } unmount;
        if (smallFileSystem) {
            if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
                QSKIP("this test may not mount a file system here");
            unmount.path = QFile::encodeName(folder);
            // The report takes some 40 KB; 12 KB are left for it.
            QFile filler(folder + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            QCOMPARE(filler.write(QByteArray(52 * 1024, 'f')), 52 * 1024);
        }
        m_pdf = folder + "/report.pdf";
        QFile previous(m_pdf);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous report");
        previous.close();

        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const auto xfsz = std::signal(SIGXFSZ, SIG_IGN);
        if (!smallFileSystem) {
            rlimit small = limit;
            small.rlim_cur = 16 * 1024;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        m_main->SubPrintList();
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, xfsz);

        QCOMPARE(m_dialogs, 1);
        QCOMPARE(msgs.shown.size(), 2);
        QCOMPARE(msgs.shown[1].method, QString("Failure"));
        QCOMPARE(msgs.shown[1].title, MainTexts::Cons_PrintError());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("the previous report"));
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).contains("report.pdf"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), smallFileSystem ? 2 : 1);
    }

    void aFileThatCannotBeWrittenIsReported() {
        ReportPrinter::setForTests([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_dir.filePath("no/such/folder/report.pdf"));
            return true;
        });
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m_main->SubPrintList();
        QCOMPARE(msgs.shown.size(), 2);
        QCOMPARE(msgs.shown[1].method, QString("Failure"));
        QCOMPARE(msgs.shown[1].title, MainTexts::Cons_PrintError());
        QCOMPARE(msgs.shown[1].icon, Pictures::PicWarning());
    }
};

CORVANE_GUI_TEST_MAIN(tst_ReportPdf)
#include "tst_ReportPdf.moc"
