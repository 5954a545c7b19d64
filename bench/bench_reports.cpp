// The ways out of the vault at 1,000, 10,000 and 100,000 shown records: the CSV export
// through Main::SubExport (warning and save dialog answered at once, file written),
// beside the plain export that decodes every shown element in turn.

#include "controls/QVListBox.h"
#include "core/CorvaneFileType.h"
#include "core/CsvText.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/SecretFile.h"
#include "ui/FileDialogs.h"
#include "ui/QVMsg.h"
#include "windows/main/Main.h"

#include <benchmark/benchmark.h>

#include "BenchRecords.h"

#include <QApplication>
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
    QVMsg::setShowHook([](QVMsg& d) { d.ButtonYes_Action(); });
    FileDialogs::SetForTests([](const FileDialogs::Request&) { return home().filePath("export.csv"); });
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CorvaneFileType::_Initialize();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    QVMsg::setShowHook({});
    Main::destroyForTests();
    benchmark::Shutdown();
    return 0;
}
