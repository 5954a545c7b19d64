// Restore at 1,000, 10,000 and 100,000 records: merge and replace of a backup into a
// vault of the same size, and the import of a version-3 database, each including the
// save; beside each, the same work done record by record on one core.

#include "core/DatabaseCipher.h"
#include "core/Globale.h"
#include "core/LegacyDatabase.h"
#include "core/QVCrypto.h"
#include "core/RestoreEngine.h"
#include "core/VaultRecord.h"

#include <benchmark/benchmark.h>

#include "BenchCsv.h"
#include "BenchRecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Both sides of the import use this key: writeLegacy enciphers with it and the benchmarks open
// with it. It needs at least two characters for the seed mask.
const QByteArray kLegacyKey = "*benchmark#";

// The vault: records 0 … n-1. The backup: records n … 2n-1, written under the key text.
struct Scene {
    QTemporaryDir dir;
    QByteArrayList vault;
    QString backup;
    QString legacy;

    // Makes 2n elements at once and cuts them in half: n = 1,000 gives vault records 0 to 999 and
    // backup records 1,000 to 1,999. UserPass is set before the save because backupSections
    // deciphers with it later. ListData is left holding the backup half, so each benchmark must
    // set its own list before saving.
    explicit Scene(int n) {
        Globale::DataPath = dir.path() + QStringLiteral("/CorvaneDB");
        Globale::UserPass = Globale::KeyTextOf(QStringLiteral("benchmark"));
        const QByteArrayList& all = BenchRecords::elements(2 * n, 1);
        vault = all.mid(0, n);
        Globale::ListData = all.mid(n);
        backup = dir.path() + QStringLiteral("/backup.corvanedata");
        if (!Globale::SubSave(backup))
            qFatal("the fixture's database could not be written");
        legacy = dir.path() + QStringLiteral("/QuilorCorvaneDB");
        writeLegacy(n);
    }

    // A version-3 file of records n … 2n-1, enciphered as that format describes.
    void writeLegacy(int n) const {
        // \x01 separates sections and \x03 the fields of a record. A hex escape swallows any hex
        // digits that follow it, so the text after \x01 must not begin with a digit or a letter
        // from a to f.
        QByteArray plain = "QV Corvane|3|FileCheck:OK\x01section two";
        for (int i = n; i < 2 * n; ++i) {
            const VaultRecord r = VaultRecord::fromText(BenchRecords::recordText(i, 1));
            plain += '\x01';
            plain += QByteArrayList{r.Modified.toUtf8(), r.Designation.toUtf8(), r.Field1.toUtf8(),
                                    r.Field2.toUtf8(),   r.Field3.toUtf8(),      r.Field4.toUtf8()}
                         .join('\x03');
        }
        const quint16 seed = 4321;
        // Two bytes are kept free for the seed. MaskKeyStream skips them, but MaskKeyText runs
        // over the whole buffer, so the masked seed goes in last; written earlier, it would be
        // altered.
        QByteArray d(2, '\0');
        d += plain;
        DatabaseCipher::MaskKeyStream(d.data() + 2, d.size() - 2, 0, seed);
        DatabaseCipher::MaskKeyText(d.data(), d.size(), 0, kLegacyKey);
        // The key's first bytes, 42 and 98, give 42 + 25,088 + 257 = 25,387 (0x632B). XORed with
        // the seed 4,321 (0x10E1) that is 0x73CA, stored low byte first: CA, then 73.
        const quint16 mask = quint16(uchar(kLegacyKey[0]) + 256 * uchar(kLegacyKey[1]) + 257);
        d[0] = char((seed ^ mask) & 0xFF);
        d[1] = char((seed ^ mask) >> 8);
        QFile f(legacy);
        if (f.open(QIODevice::WriteOnly))
            f.write('\0' + d);
    }

    // The vault as the program holds it after login: sorted, so its decodes are known.
    void openVault() const {
        // A restore changes ListData, so each pass starts again from the untouched copy in vault,
        // with no decoded records left from the pass before.
        Globale::ClearDecodedRecords();
        Globale::ListData = vault;
        Globale::SubSortData(false);
    }
};

QString designationOf(const QByteArray& element) {
    return Globale::DesignationIdentity(Globale::QVField(QVCrypto::Decode(element, {}), 3));
}

// The part before the first \x01 is the check-sum header, not a record, so it is dropped. split
// returns at least one part even for empty input, so removeFirst has something to remove.
QByteArrayList backupSections(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArrayList sections = Globale::DecodeDB(f.readAll(), Globale::UserPass).split('\x01');
    sections.removeFirst();
    return sections;
}

void BM_RestoreMerge(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.openVault();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RestoreEngine::OpenBackup(scene.backup, true, Globale::UserPass, false));
    }
}
BENCHMARK(BM_RestoreMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreMergePlain(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        QByteArrayList list = scene.vault;
        QSet<QString> have;
        for (const QByteArray& e : std::as_const(list))
            have.insert(designationOf(e));
        for (const QByteArray& e : backupSections(scene.backup)) {
            if (!have.contains(designationOf(e)))
                list.append(e);
        }
        BenchRecords::plainSort(list);
        // SubSave writes ListData to DataPath, so the list must be there first. The backup lies at
        // another path and is not overwritten.
        Globale::ListData = list;
        benchmark::DoNotOptimize(Globale::SubSave());
    }
}
BENCHMARK(BM_RestoreMergePlain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RestoreReplace(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.openVault();
        state.ResumeTiming();
        // Only the last argument differs from BM_RestoreMerge: true replaces the vault, false
        // merges into it.
        benchmark::DoNotOptimize(RestoreEngine::OpenBackup(scene.backup, true, Globale::UserPass, true));
    }
}
BENCHMARK(BM_RestoreReplace)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RestoreReplacePlain(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        QByteArrayList list = backupSections(scene.backup);
        // Adds the cost of the check sum over the records in file order, before they are sorted;
        // the result is compared with nothing.
        benchmark::DoNotOptimize(QVCrypto::HashOfParts(list));
        BenchRecords::plainSort(list);
        Globale::ListData = list;
        benchmark::DoNotOptimize(Globale::SubSave());
    }
}
BENCHMARK(BM_RestoreReplacePlain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportV3(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        scene.openVault();
        state.ResumeTiming();
        benchmark::DoNotOptimize(RestoreEngine::OpenBackupV3(scene.legacy, true, kLegacyKey, true));
    }
}
BENCHMARK(BM_ImportV3)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportV3Plain(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        QFile f(scene.legacy);
        f.open(QIODevice::ReadOnly);
        // sliced(1) drops the zero byte that writeLegacy puts before the enciphered data, so the
        // file must hold at least one byte.
        const QByteArray plain = Globale::DecodeDBV3(f.readAll().sliced(1), kLegacyKey);
        QByteArrayList list;
        for (const QByteArrayList& fields : LegacyDatabase::UsableRecords(plain))
            list.append(QVCrypto::Encode(LegacyDatabase::RecordText(fields), {}));
        BenchRecords::plainSort(list);
        Globale::ListData = list;
        benchmark::DoNotOptimize(Globale::SubSave());
    }
}
BENCHMARK(BM_ImportV3Plain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchCsv::RunSpecifiedBenchmarks(&argc, argv);
    benchmark::Shutdown();
    return 0;
}
