// The printed report as a real print job: File > Print with its warning, the print
// dialog answered by printing to a PDF file, and the file read back with poppler's
// tools: its pages, the order of the sections, the footers and every printed field.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "reports/ReportPrinter.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "windows/main/MainTexts.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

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

QString longNote() {
    QString note;
    for (int i = 1; i <= 260; ++i)
        note += QStringLiteral("Ligne %1 de la note secrete, assez longue pour la page.\n").arg(i, 3, 10, QChar('0'));
    return note + QStringLiteral("Fin de la note.");
}

} // namespace

class tst_ReportPdf : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m_main = nullptr;
    QString m_pdf;
    int m_dialogs = 0;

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
