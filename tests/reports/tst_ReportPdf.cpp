// The printed report as a real print job: File > Print with its warning, the print
// dialog answered by printing to a PDF file, and the file read back with poppler's
// tools: its pages, the order of the sections, the footers and every printed field, all
// inside the printable area; the file is the owner's alone from its creation, and a
// job that could not be written whole is reported.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "core/SecretFile.h"
#include "reports/ReportCommands.h"
#include "reports/ReportPrinter.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "windows/main/MainTexts.h"

#include <QElapsedTimer>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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
