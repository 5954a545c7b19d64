// The main window at 1,000, 10,000 and 100,000 records: one typed character refilling
// the list through Main::SubSearch and the real list control, beside the plain refill
// that decodes every element per keystroke; opening the window (sort and first fill);
// painting the list scrolled into the middle; the login's Return until the main list is
// shown, in the real program's path in a fresh process; one character typed into the
// record editor.

#include "controls/QVListBox.h"
#include "controls/QVSearchField.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"
#include "windows/main/Main.h"
#include "windows/record/WinAdd.h"

#include <benchmark/benchmark.h>

#include "BenchCsv.h"
#include "BenchLogin.h"
#include "BenchRecords.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

const QByteArrayList& elements(int n) {
    return BenchRecords::elements(n, 4);
}

QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// A main window opened on n records, as after a login (decoded records not yet kept).
Main* openOn(int n) {
    Main::destroyForTests();
    QVConfig::Init(home().path() + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1920, 1080));
    Globale::ClearDecodedRecords();
    Globale::ListData = elements(n);
    Main* m = Main::instance();
    QApplication::setQuitOnLastWindowClosed(false);
    return m;
}

// The refill without memory: every element decoded again for one keystroke, into the
// same list control.
void plainRefill(QVListBox* list, const QString& text) {
    list->DeleteAllRows();
    const QStringList words = text.trimmed().isEmpty() ? QStringList() : text.trimmed().split(QLatin1Char(' '));
    for (int i = 0; i < Globale::ListData.size(); ++i) {
        const QByteArray record = QVCrypto::Decode(Globale::ListData.at(i), {});
        QString joined;
        for (int f = 3; f <= 7; ++f)
            joined += Globale::QVField(record, f);
        bool match = true;
        for (const QString& w : words)
            match = match && joined.contains(w, Qt::CaseInsensitive);
        if (match)
            list->AddRow(QString::number(i));
    }
}

// Typing alternates between a text and the text one character longer, so every
// iteration is one keystroke that changes what is listed.
const QString kShort = QStringLiteral("web 12");
const QString kLong = QStringLiteral("web 123");

void BM_KeystrokeSubSearch(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        m->QVSearchField1->setValue(longer ? kLong : kShort); // raises Search: Main::SubSearch
    }
    state.counters["rows"] = m->ListItems->ListCount();
}
BENCHMARK(BM_KeystrokeSubSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeystrokePlainDecode(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        plainRefill(m->ListItems, longer ? kLong : kShort);
    }
}
BENCHMARK(BM_KeystrokePlainDecode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenMainWindow(benchmark::State& state) {
    const int n = int(state.range(0));
    elements(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(openOn(n));
}
BENCHMARK(BM_OpenMainWindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstFillAfterSort(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Main::destroyForTests();
        Globale::SubSortData(false);
        state.ResumeTiming();
        m = Main::instance();
    }
    benchmark::DoNotOptimize(m);
}
BENCHMARK(BM_FirstFillAfterSort)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortColdAlone(benchmark::State& state) {
    const QByteArrayList& data = elements(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Globale::ClearDecodedRecords();
        Globale::ListData = data;
        state.ResumeTiming();
        Globale::SubSortData(false);
    }
}
BENCHMARK(BM_SortColdAlone)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintScrolledList(benchmark::State& state) {
    Main* m = openOn(int(state.range(0)));
    m->ListItems->TimerEndAddRow_Action();
    QWidget* canvas = m->ListItems->CanvasList();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        m->ListItems->SetScrollValue(m->ListItems->RowHeight() * (m->ListItems->ListCount() / 2 + (step++ % 50)));
        canvas->render(&image);
    }
}
BENCHMARK(BM_PaintScrolledList)->Arg(100000)->Unit(benchmark::kMillisecond);

// One character typed into a value field of the editor (its duplicate check runs at
// once), and the check that follows a pause in typing the designation. The editor is
// open on an existing designation; the first check after opening is not timed.
void BM_EditorKeystroke(benchmark::State& state, bool designation) {
    Main* m = openOn(int(state.range(0)));
    m->ListItems->TimerEndAddRow_Action();
    WinAdd::setShowForTests([&](WinAdd& w) {
        w.FieldName->setText(QStringLiteral("Account 17 at some web shop"));
        w.SubCheckSave();
        bool longer = false;
        for (auto _ : state) {
            longer = !longer;
            if (designation) {
                w.FieldName->setText(longer ? QStringLiteral("Account 17 at some web sho")
                                            : QStringLiteral("Account 17 at some web shop"));
                w.SubCheckSave(); // what the designation's timer runs
            } else {
                w.Field1->setText(longer ? QStringLiteral("user.nam") : QStringLiteral("user.name"));
            }
        }
        w.reject();
    });
    WinAdd::Add(1);
    WinAdd::setShowForTests({});
}
BENCHMARK_CAPTURE(BM_EditorKeystroke, value_field, false)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditorKeystroke, designation, true)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The real program's path from Return in the login window to the main window painted
// with its list settled, in a fresh process (BenchLogin), beside a fresh-process SubOpen
// of the same file run right after it, so that their ratio holds on a busy machine too;
// with the peak memory of that process and the time its start took, from its first line
// to the login window painted.
void BM_LoginReturnToList(benchmark::State& state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = BenchLogin::makeHome(dir, n);
    const QProcessEnvironment environment = BenchLogin::environment(dir);
    for (auto _ : state) {
        const QList<double> login =
            BenchRecords::runFreshValues({QStringLiteral("--login"), QString::number(n)}, environment);
        const double open = BenchRecords::runFresh({QStringLiteral("--open"), path});
        if (login.size() != 3 || open <= 0) {
            state.SkipWithError("the scenario failed");
            break;
        }
        state.SetIterationTime(login[0] / 1000.0);
        state.counters["open_ms"] = open;
        state.counters["ratio_to_open"] = login[0] / open;
        state.counters["peak_MB"] = login[1] / 1024.0;
        state.counters["start_ms"] = login[2];
    }
}
BENCHMARK(BM_LoginReturnToList)->Apply(BenchRecords::freshProcessRuns);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--login")
        return BenchLogin::run(argc, argv, QByteArray(argv[2]).toInt());
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--open")
        return BenchLogin::openOnly(QString::fromLocal8Bit(argv[2]));
    BenchCsv::RunSpecifiedBenchmarks(&argc, argv);
    Main::destroyForTests();
    benchmark::Shutdown();
    return 0;
}
