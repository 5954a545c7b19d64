#include "core/RestoreEngine.h"

#include "core/DatabaseDecoder.h"
#include "core/DatabaseFile.h"
#include "core/DecodedRecordCache.h"
#include "core/GlobaleRecords.h"
#include "core/GlobaleState.h"
#include "core/LegacyDatabase.h"
#include "core/ParallelSlices.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/SharedDecodedRecords.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <optional>
#include <vector>

namespace {

constexpr char kHeader[] = "FileCheck:";
constexpr qsizetype kHeaderLength = 10;
constexpr char kSectionMark = '\x01';
// Below this many records the threads cost more than they save.
constexpr size_t kParallelThreshold = 64;

std::optional<QByteArray> readWhole(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The designations of the current list, in the form that Globale::SameDesignation
// compares. Elements that do not decode have the empty designation.
QSet<QString> designationsOfList() {
    Globale::PrimeDecodedRecords(Globale::ListData);
    QSet<QString> have;
    have.reserve(Globale::ListData.size());
    for (const QByteArray& e : std::as_const(Globale::ListData))
        have.insert(Globale::DesignationIdentity(Globale::QVField(Globale::DecodedRecord(e), 3)));
    return have;
}

RestoreOutcome sortAndSave() {
    Globale::SubSortData(QVConfig::BoolValue(QVConfig::Setting::InverseSortOrder));
    return Globale::SubSave() ? RestoreOutcome::Loaded : RestoreOutcome::SaveFailed;
}

} // namespace

namespace RestoreEngine {

RestoreOutcome OpenBackup(const QString& path, bool load, const QByteArray& keyText, bool replaceAll) {
    std::optional<QByteArray> stored = readWhole(path);
    if (!stored)
        return RestoreOutcome::NotOpened;
    const QByteArrayList sections = Globale::DecodeDB(std::move(*stored), keyText).split(kSectionMark);
    if (sections.isEmpty() || !sections.first().startsWith(kHeader))
        return RestoreOutcome::NotOpened;
    if (!load)
        return RestoreOutcome::Opens;

    QByteArrayList records;
    records.reserve(sections.size());
    for (qsizetype i = 1; i < sections.size(); ++i) {
        if (!sections.at(i).trimmed().isEmpty())
            records.append(sections.at(i));
    }

    if (replaceAll) {
        // Everything is checked before the list is touched: a damaged or empty backup
        // must never overwrite the vault.
        if (records.isEmpty())
            return RestoreOutcome::NoRecordToReplace;
        if (QVCrypto::HashOfParts(records) != sections.first().sliced(kHeaderLength))
            return RestoreOutcome::CheckSumMismatch;
        Globale::ListData = records;
        return sortAndSave();
    }

    const QSet<QString> have = designationsOfList();
    Globale::PrimeDecodedRecords(records);
    for (const QByteArray& element : std::as_const(records)) {
        const QByteArray record = Globale::DecodedRecord(element);
        if (record.trimmed().isEmpty())
            continue;
        if (!have.contains(Globale::DesignationIdentity(Globale::QVField(record, 3))))
            Globale::ListData.append(element);
    }
    return sortAndSave();
}

RestoreOutcome OpenBackupV3(const QString& path, bool load, const QByteArray& legacyKey, bool replaceAll) {
    const std::optional<QByteArray> stored = readWhole(path);
    // The first byte is not used and the next two hold the seed: anything shorter holds
    // no database.
    if (!stored || stored->size() < 3)
        return RestoreOutcome::NotOpened;
    const QByteArray plain = Globale::DecodeDBV3(stored->sliced(1), legacyKey);
    if (!LegacyDatabase::HasMarker(plain))
        return RestoreOutcome::NotOpened;
    if (!load)
        return RestoreOutcome::Opens;

    QList<QByteArrayList> records = LegacyDatabase::UsableRecords(plain);
    if (replaceAll && records.isEmpty())
        return RestoreOutcome::NoRecordToReplace;
    if (!replaceAll) {
        const QSet<QString> have = designationsOfList();
        QList<QByteArrayList> missing;
        for (QByteArrayList& fields : records) {
            if (!have.contains(Globale::DesignationIdentity(QString::fromUtf8(fields.at(1)))))
                missing.append(std::move(fields));
        }
        records = std::move(missing);
    }

    // Each record gets its own random element key; scrambling is a pure function of the
    // record and that key, so it is spread over the cores.
    std::vector<QByteArray> texts(size_t(records.size()));
    std::vector<QByteArray> elements(texts.size());
    ParallelSlices(texts.size(), kParallelThreshold, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            texts[i] = LegacyDatabase::RecordText(records.at(qsizetype(i)));
            elements[i] = QVCrypto::Encode(texts[i], {});
        }
    });
    if (replaceAll)
        Globale::ListData.clear();
    Globale::ListData.reserve(Globale::ListData.size() + qsizetype(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i) {
        sharedDecodedRecords().remember(elements[i], texts[i]);
        Globale::ListData.append(elements[i]);
    }
    return sortAndSave();
}

} // namespace RestoreEngine
