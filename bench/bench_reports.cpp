// The ways out of the vault at 1,000, 10,000 and 100,000 shown records: the CSV export
// through Main::SubExport (warning and save dialog answered at once, file written),
// beside the plain export that decodes every shown element in turn. The printed report
// of 1,000 records of all kinds to a PDF file through Main::SubPrintList, and a single
// secure note of about 200 pages.

#include "controls/QVListBox.h"
#include "core/CorvaneFileType.h"
#include "core/CsvText.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"
#include "core/VaultRecord.h"
#include "reports/PainterSurface.h"
#include "reports/PrintedReport.h"
#include "reports/ReportPrinter.h"
#include "ui/FileDialogs.h"
#include "ui/QVMsg.h"
#include "windows/main/Main.h"

#include <benchmark/benchmark.h>

#include "BenchCsv.h"
#include "BenchRecords.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// A main window opened on n records of all four kinds, every row shown, with the
// warnings and dialogs answered at once.
Main* openOn(int n) {
    Main::destroyForTests();
    QVConfig::Init(home().path() + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1920, 1080));
    Globale::ClearDecodedRecords();
    Globale::ListData = BenchRecords::elements(n, 4);
    Main* m = Main::instance();
    QApplication::setQuitOnLastWindowClosed(false);
    m->ListItems->TimerEndAddRow_Action();
    QVMsg::setShowForTests([](QVMsg& d) { d.ButtonYes_Action(); });
    FileDialogs::setForTests([](const FileDialogs::Request&) { return home().filePath("export.csv"); });
    return m;
}

// As the user meets it: the records were listed at login but none was decoded yet.
void BM_ExportCold(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Globale::ClearDecodedRecords();
        state.ResumeTiming();
        m->SubExport();
    }
}
BENCHMARK(BM_ExportCold)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A second export: every shown record already decoded.
void BM_ExportWarm(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    m->SubExport();
    for (auto _ : state)
        m->SubExport();
}
BENCHMARK(BM_ExportWarm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file made by decoding each shown element in turn.
void BM_ExportPlainDecode(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    for (auto _ : state) {
        QList<QByteArray> records;
        for (int row = 0; row < m->ListItems->ListCount(); ++row)
            records.append(QVCrypto::Decode(Globale::ListData.at(m->ListItems->Cell(row, 0).toInt()), {}));
        SecretFile::WriteWhole(home().filePath("export.csv"), CsvText::File(QStringLiteral("D"), records));
    }
}
BENCHMARK(BM_ExportPlainDecode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReportToPdf(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    const QString pdf = home().filePath("report.pdf");
    ReportPrinter::setForTests([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    for (auto _ : state)
        m->SubPrintList();
    ReportPrinter::setForTests({});
    state.counters["KB"] = QFileInfo(pdf).size() / 1024.0;
}
BENCHMARK(BM_ReportToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One note of 16,600 lines of 60 characters, printed at high resolution on A4.
void BM_ReportLongNote(benchmark::State& state) {
    QString note;
    for (int i = 0; i < 16600; ++i)
        note +=
            QStringLiteral("Line %1 of a long secure note, written to fill many pages.\n").arg(i, 5, 10, QChar('0'));
    const QByteArray record = VaultRecord{"TP4", "1765540000", "Long note", {}, {}, {}, note}.toText();
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter pdf(home().filePath("note.pdf"));
        pdf.setResolution(1200);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        QPainter painter(&pdf);
        struct CountingSurface : PainterSurface {
            using PainterSurface::PainterSurface;
            void NextPage() override {
                PainterSurface::NextPage();
                ++pages;
            }
            int pages = 1;
        } surface(painter, pdf);
        PrintedReport(surface, {record}, QStringLiteral("Report")).Print();
        painter.end();
        pages = surface.pages;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportLongNote)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CorvaneFileType::_Initialize();
    QApplication app(argc, argv);
    BenchCsv::RunSpecifiedBenchmarks(&argc, argv);
    QVMsg::setShowForTests({});
    Main::destroyForTests();
    benchmark::Shutdown();
    return 0;
}
