#pragma once

// Google Benchmark's CSV writer takes its columns from the first result and stops the
// program at a counter that result did not have, while the benchmarks of one program
// report different counters (peak memory, pages, rows, ratios). Where CSV is asked for,
// the results are handed to the writer all at once at the end, so its columns hold every
// counter and a benchmark without one leaves that cell empty.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace BenchCsv {

class AllAtOnce : public benchmark::BenchmarkReporter {
public:
    explicit AllAtOnce(benchmark::BenchmarkReporter* csv) : m_csv(csv) {}

    bool ReportContext(const Context& context) override {
        // The library gives a file's stream to this reporter, not to the one it wraps.
        m_csv->SetOutputStream(&GetOutputStream());
        m_csv->SetErrorStream(&GetErrorStream());
        return m_csv->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override { m_runs.insert(m_runs.end(), runs.begin(), runs.end()); }
    void Finalize() override {
        if (!m_runs.empty())
            m_csv->ReportRuns(m_runs);
        m_csv->Finalize();
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_csv;
    std::vector<Run> m_runs;
};

// The value of the library's flag, given on the command line or, as the library also
// reads it, in the environment.
inline QByteArray flagValue(int argc, char** argv, const QByteArray& flag) {
    QByteArray value = qgetenv(flag.toUpper().constData());
    const QByteArray given = "--" + flag + '=';
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith(given))
            value = argument.mid(given.size());
    }
    return value;
}

// benchmark::Initialize, then the benchmarks the command line names, with every CSV
// output written at the end.
inline size_t RunSpecifiedBenchmarks(int* argc, char** argv) {
    const bool csvShown = flagValue(*argc, argv, "benchmark_format") == "csv";
    const bool csvFile =
        flagValue(*argc, argv, "benchmark_out_format") == "csv" && !flagValue(*argc, argv, "benchmark_out").isEmpty();
    benchmark::Initialize(argc, argv);
    // Made by the library from the format flag, which asks for CSV.
    std::unique_ptr<AllAtOnce> shown(csvShown ? new AllAtOnce(benchmark::CreateDefaultDisplayReporter()) : nullptr);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    std::unique_ptr<AllAtOnce> file(csvFile ? new AllAtOnce(new benchmark::CSVReporter) : nullptr);
#pragma GCC diagnostic pop
    return benchmark::RunSpecifiedBenchmarks(shown.get(), file.get());
}

} // namespace BenchCsv
