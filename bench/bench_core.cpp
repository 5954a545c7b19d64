// The vault core at 1,000, 10,000 and 100,000 records: the memoised paths beside the
// plain per-record decode on the same data; open and save as the user meets them, each in
// a fresh process, beside what the machine itself takes to read, write and scan as many
// bytes.

#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <benchmark/benchmark.h>

#include "BenchCsv.h"
#include "BenchLogin.h"
#include "BenchRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QByteArrayList& elements(int n) {
    return BenchRecords::elements(n, 1);
}

void setPeakMemory(benchmark::State& state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = double(u.ru_maxrss) / 1024.0;
}

void BM_Decode300Bytes(benchmark::State& state) {
    const QByteArray element = QVCrypto::Encode(QByteArray(300, 'r'), {});
    for (auto _ : state)
        benchmark::DoNotOptimize(QVCrypto::Decode(element, {}));
}
BENCHMARK(BM_Decode300Bytes);

void BM_SortCold(benchmark::State& state) {
    const QByteArrayList& data = elements(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Globale::ClearDecodedRecords();
        Globale::ListData = data;
        state.ResumeTiming();
        Globale::SubSortData(false);
    }
    setPeakMemory(state);
}
BENCHMARK(BM_SortCold)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortWarm(benchmark::State& state) {
    const QByteArrayList& data = elements(int(state.range(0)));
    Globale::ListData = data;
    Globale::SubSortData(false);
    bool inverse = false;
    for (auto _ : state) {
        inverse = !inverse;
        Globale::SubSortData(inverse);
    }
    setPeakMemory(state);
}
BENCHMARK(BM_SortWarm)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortPlain(benchmark::State& state) {
    const QByteArrayList& data = elements(int(state.range(0)));
    for (auto _ : state) {
        QByteArrayList list = data;
        BenchRecords::plainSort(list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_SortPlain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Save(benchmark::State& state) {
    QTemporaryDir dir;
    Globale::DataPath = dir.path() + QStringLiteral("/CorvaneDB");
    Globale::UserPass = BenchRecords::keyText();
    Globale::ListData = elements(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Globale::SubSave());
    setPeakMemory(state);
}
BENCHMARK(BM_Save)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state) {
    QTemporaryDir dir;
    Globale::DataPath = dir.path() + QStringLiteral("/CorvaneDB");
    Globale::UserPass = BenchRecords::keyText();
    Globale::ListData = elements(int(state.range(0)));
    if (!Globale::SubSave())
        state.SkipWithError("the database could not be written");
    for (auto _ : state)
        benchmark::DoNotOptimize(Globale::SubOpen());
    setPeakMemory(state);
}
BENCHMARK(BM_Open)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the program holds at its peak with 100,000 records: the real program's session
// in a fresh process (BenchLogin), the login up to the main window painted with every
// record listed, then a save from the main window. Nothing the other benchmarks made
// counts.
void BM_PeakMemory(benchmark::State& state) {
    const int n = int(state.range(0));
    QTemporaryDir dir;
    BenchLogin::makeHome(dir, n);
    const QProcessEnvironment environment = BenchLogin::environment(dir);
    double kilobytes = 0;
    for (auto _ : state) {
        const QList<double> values =
            BenchRecords::runFreshValues({QStringLiteral("--peak-scenario"), QString::number(n)}, environment);
        if (values.size() != 3) {
            state.SkipWithError("the scenario failed");
            break;
        }
        kilobytes = values[1];
    }
    state.counters["peak_MB"] = kilobytes / 1024.0;
}
BENCHMARK(BM_PeakMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The machine's own write of bytes to target, with none of the program's writer: a new
// file written in one call after another, flushed to disk, closed and renamed over target.
bool writeFsyncRename(const QString& target, const QByteArray& bytes) {
    const QByteArray temporary = QFile::encodeName(target + QStringLiteral(".new"));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote <= 0)
            break;
        done += wrote;
    }
    bool written = done == bytes.size() && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    return written && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
}

// What the user waits for, timed inside a fresh process whose heap has not grown yet:
// "open" is SubOpen; "save" is SubSave right after an untimed open. The machine's own
// limits on the same file: "read" reads it whole, "write" writes as many bytes to a new
// file with plain system calls, flushed to disk and renamed over the target, "scan" looks
// at every byte once (the bytes already in memory). Prints milliseconds.
int freshScenario(const QString& kind, const QString& path) {
    Globale::DataPath = path;
    Globale::UserPass = BenchRecords::keyText();
    QElapsedTimer clock;
    if (kind == QLatin1String("open")) {
        clock.start();
        if (!Globale::SubOpen())
            return 1;
    } else if (kind == QLatin1String("save")) {
        if (!Globale::SubOpen())
            return 1;
        clock.start();
        if (!Globale::SubSave())
            return 1;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        if (kind == QLatin1String("read")) {
            clock.start();
            benchmark::DoNotOptimize(file.readAll());
        } else {
            const QByteArray bytes = file.readAll();
            if (kind == QLatin1String("write")) {
                clock.start();
                if (!writeFsyncRename(path + QStringLiteral(".limit"), bytes))
                    return 1;
            } else {
                clock.start();
                qsizetype marks = 0;
                for (const char *p = bytes.constData(), *end = p + bytes.size();
                     (p = static_cast<const char*>(std::memchr(p, '\x01', size_t(end - p)))) != nullptr; ++p)
                    ++marks;
                benchmark::DoNotOptimize(marks);
            }
        }
    }
    std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
    return 0;
}

// One fresh process per iteration; the time is the one the process measured itself.
void BM_FreshProcess(benchmark::State& state, const char* kind) {
    QTemporaryDir dir;
    const QString path = BenchRecords::saveDatabase(dir, int(state.range(0)), 1);
    Globale::ListData.clear();
    Globale::ClearDecodedRecords();
    BenchRecords::timeFreshRuns(state, {QStringLiteral("--fresh"), QString::fromLatin1(kind), path});
}
BENCHMARK_CAPTURE(BM_FreshProcess, open, "open")->Apply(BenchRecords::freshProcessRuns);
BENCHMARK_CAPTURE(BM_FreshProcess, save, "save")->Apply(BenchRecords::freshProcessRuns);
BENCHMARK_CAPTURE(BM_FreshProcess, limit_read, "read")->Apply(BenchRecords::freshProcessRuns);
BENCHMARK_CAPTURE(BM_FreshProcess, limit_write_fsync, "write")->Apply(BenchRecords::freshProcessRuns);
BENCHMARK_CAPTURE(BM_FreshProcess, limit_byte_scan, "scan")->Apply(BenchRecords::freshProcessRuns);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--peak-scenario")
        return BenchLogin::run(argc, argv, QByteArray(argv[2]).toInt(), [] {
            Main* main = Main::existing();
            return main && main->SubSaveDatabase();
        });
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--fresh")
        return freshScenario(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    BenchCsv::RunSpecifiedBenchmarks(&argc, argv);
    benchmark::Shutdown();
    return 0;
}
