#pragma once

// Generated records for the benchmarks: realistic texts of about 250 characters, with
// designations spread over the alphabet so that sorting has real work to do.

#include "core/Globale.h"
#include "core/ParallelSlices.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <benchmark/benchmark.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <utility>
#include <vector>

namespace BenchRecords {

// Record i; kinds 1 makes only password records, 4 cycles through all four kinds.
inline QByteArray recordText(int i, int kinds) {
    const VaultRecord r{VaultRecord::KindCode(i % kinds + 1),
                        QStringLiteral("1765540000"),
                        QStringLiteral("Account %1 at some web shop").arg((i * 7919) % 100003),
                        QStringLiteral("user.name%1@example.com").arg(i),
                        QStringLiteral("Tr0ub4dor&3-%1").arg(i),
                        QStringLiteral("https://www.example.com/login/%1").arg(i),
                        QStringLiteral("A remark of moderate length for record %1.").arg(i)};
    return r.toText();
}

// The elements of records 0 to n - 1. They are costly to make (one key derivation
// each), so each size is made once, on every core.
inline const QByteArrayList& elements(int n, int kinds) {
    static std::map<std::pair<int, int>, QByteArrayList> made;
    const auto key = std::make_pair(n, kinds);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    std::vector<QByteArray> out(static_cast<size_t>(n));
    ParallelSlices(out.size(), 1, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            out[i] = QVCrypto::Encode(recordText(int(i), kinds), {});
    });
    return made.emplace(key, QByteArrayList(out.begin(), out.end())).first->second;
}

// The sort without memory: one decode per record on every pass.
inline void plainSort(QByteArrayList& list) {
    QStringList keys;
    keys.reserve(list.size());
    for (const QByteArray& e : std::as_const(list))
        keys.append(Globale::QVField(QVCrypto::Decode(e, {}), 3).toLower() + QChar(1) + QString::fromLatin1(e));
    keys.sort();
    list.clear();
    for (const QString& k : std::as_const(keys))
        list.append(k.mid(k.indexOf(QChar(1)) + 1).toLatin1());
}

// The key text every benchmark saves and opens under.
inline QByteArray keyText() {
    return QVCrypto::Encode("*benchmark#", "fixed key text");
}

// Saves records 0 to n - 1 as the database "CorvaneDB" in dir and returns its path;
// ListData holds them afterwards.
inline QString saveDatabase(const QTemporaryDir& dir, int n, int kinds) {
    const QString path = dir.path() + QStringLiteral("/CorvaneDB");
    Globale::DataPath = path;
    Globale::UserPass = keyText();
    Globale::ListData = elements(n, kinds);
    if (!Globale::SubSave())
        qFatal("the fixture's database could not be written");
    return path;
}

// Runs this benchmark program again with arguments (in environment, when one is given)
// and returns the numbers it prints, or none when it failed: a scenario measured in a
// fresh process, whose heap has not grown.
inline QList<double> runFreshValues(const QStringList& arguments,
                                    const QProcessEnvironment& environment = QProcessEnvironment()) {
    QProcess child;
    if (!environment.isEmpty())
        child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    QList<double> values;
    for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' ')) {
        const double value = word.toDouble();
        if (value <= 0)
            return {};
        values.append(value);
    }
    return values;
}

// The one number such a run prints, or 0 when it failed.
inline double runFresh(const QStringList& arguments) {
    const QList<double> values = runFreshValues(arguments);
    return values.size() == 1 ? values.first() : 0;
}

// Times each iteration by a fresh run of this program with arguments (runFresh).
inline void timeFreshRuns(benchmark::State& state, const QStringList& arguments) {
    for (auto _ : state) {
        const double ms = runFresh(arguments);
        if (ms <= 0)
            state.SkipWithError("the scenario failed");
        state.SetIterationTime(ms / 1000.0);
    }
}

// How a fresh-process benchmark runs: at 10,000 and 100,000 records, one process per
// repetition, the median of five reported.
inline void freshProcessRuns(benchmark::internal::Benchmark* b) {
    b->Arg(10000)
        ->Arg(100000)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

} // namespace BenchRecords
