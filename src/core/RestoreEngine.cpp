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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kHeader[] = "FileCheck:";
constexpr qsizetype kHeaderLength = 10;
constexpr char kSectionMark = '\x01';
// Below this many records the threads cost more than they save.
constexpr size_t kParallelThreshold = 64;

// The chosen file's bytes, or why they were not read.
struct ChosenFile {
    RestoreOutcome refused = RestoreOutcome::NotOpened;
    std::optional<QByteArray> bytes;
};

// Reads the chosen file once, whole, on the window's thread: only a regular file of at
// most kLargestFile bytes. The type and size are those of the file opened, not of a
// name that may have changed since, and a file that grows while it is read stops
// at the limit.
ChosenFile readChosen(const QString& path) {
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {};
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    ChosenFile chosen;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        chosen.refused = RestoreOutcome::NotOpened;
    } else if (!S_ISREG(st.st_mode)) {
        chosen.refused = RestoreOutcome::NotAFile;
    } else if (st.st_size > RestoreEngine::kLargestFile) {
        chosen.refused = RestoreOutcome::TooLarge;
    } else {
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype have = 0;
        bool failed = false;
        for (;;) {
            if (have == bytes.size()) {
                if (have > RestoreEngine::kLargestFile)
                    break;
                bytes.resize(qsizetype(std::min<qint64>(qint64(have) * 2, RestoreEngine::kLargestFile + 1)));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = n < 0;
                break;
            }
            have += qsizetype(n);
        }
        if (have > RestoreEngine::kLargestFile) {
            chosen.refused = RestoreOutcome::TooLarge;
        } else if (!failed) {
            bytes.truncate(have);
            chosen.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return chosen;
}

// Whether a backup's stored text opens under keyText, that is its content starts with
// the header, from its first piece alone: a probe of a large backup then deciphers a
// few hundred kilobytes, not the whole file. No answer for a piece that is not plain
// Base64 (a damaged file), which only the lenient decoder of the whole text reads.
std::optional<bool> headerInFirstPiece(const QByteArray& stored, const QByteArray& keyText) {
    if (keyText.isEmpty() || stored.isEmpty())
        return false; // nothing deciphers then
    QByteArray head;
    DatabaseDecoder decoder(keyText, [&head](const char* p, qsizetype n) {
        head.append(p, std::min(n, kHeaderLength - head.size()));
        return head.size() < kHeaderLength;
    });
    const qsizetype n = std::min(stored.size(), DatabaseCipher::kPieceText);
    std::memcpy(decoder.text(), stored.constData(), size_t(n));
    if (decoder.decode(n, n == stored.size()) == DatabaseDecoder::Result::NotWellFormed)
        return std::nullopt;
    return head == kHeader;
}

// The bytes of a version-3 file after its first, unused byte, without a copy.
QByteArray afterFirstByte(const QByteArray& stored) {
    return QByteArray::fromRawData(stored.constData() + 1, stored.size() - 1);
}

// The first byte is not used and the next two hold the seed: anything shorter holds
// no version-3 database.
bool opensAsVersion3(const QByteArray& stored, const QByteArray& legacyKey) {
    return stored.size() >= 3 && LegacyDatabase::HasMarker(Globale::DecodeDBV3(afterFirstByte(stored), legacyKey));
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
    switch (Globale::SubSave().outcome()) {
    case Globale::SaveResult::Saved:
        return RestoreOutcome::Loaded;
    case Globale::SaveResult::Refused:
        return RestoreOutcome::SaveRefused;
    case Globale::SaveResult::Failed:
        break;
    }
    return RestoreOutcome::SaveFailed;
}

} // namespace

namespace RestoreEngine {

ProbeResult Probe(const QString& path, const QByteArray& keyText, const QByteArray& legacyKey) {
    ChosenFile chosen = readChosen(path);
    if (!chosen.bytes)
        return {chosen.refused, false};
    // The version-3 test reads the bytes as they are; the backup's decoder then works in
    // them.
    const std::optional<bool> backup = headerInFirstPiece(*chosen.bytes, keyText);
    if (backup == true)
        return {RestoreOutcome::Opens, false};
    const bool version3 = opensAsVersion3(*chosen.bytes, legacyKey);
    // Not plain Base64: only the lenient decoder of the whole text tells, and it works
    // in the bytes, so it comes after the version-3 test.
    if (!backup && Globale::DecodeDB(std::move(*chosen.bytes), keyText).startsWith(kHeader))
        return {RestoreOutcome::Opens, false};
    return {version3 ? RestoreOutcome::Opens : RestoreOutcome::NotOpened, version3};
}

RestoreOutcome OpenBackup(const QString& path, bool load, const QByteArray& keyText, bool replaceAll,
                          MergeLosses* losses) {
    ChosenFile chosen = readChosen(path);
    if (!chosen.bytes)
        return chosen.refused;
    // The program writes whole groups of four characters: fewer at the end is a cut.
    const bool endsMidGroup = Globale::StoredTextLength(*chosen.bytes) % 4 != 0;
    const QByteArrayList sections = Globale::DecodeDB(std::move(*chosen.bytes), keyText).split(kSectionMark);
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

    // A damaged backup gives what it can: every record that reads is merged, and the
    // caller hears how many did not.
    MergeLosses lost;
    lost.checkSumFails = QVCrypto::HashOfParts(records) != sections.first().sliced(kHeaderLength);
    lost.cutShort = endsMidGroup;
    const QSet<QString> have = designationsOfList();
    Globale::PrimeDecodedRecords(records);
    for (const QByteArray& element : std::as_const(records)) {
        const QByteArray record = Globale::DecodedRecord(element);
        if (record.trimmed().isEmpty()) {
            ++lost.unreadable;
            // A file cut inside its last record looks just like this.
            if (&element == &records.constLast())
                lost.cutShort = true;
            continue;
        }
        if (!have.contains(Globale::DesignationIdentity(Globale::QVField(record, 3))))
            Globale::ListData.append(element);
    }
    if (losses)
        *losses = lost;
    return sortAndSave();
}

RestoreOutcome OpenBackupV3(const QString& path, bool load, const QByteArray& legacyKey, bool replaceAll) {
    ChosenFile chosen = readChosen(path);
    if (!chosen.bytes)
        return chosen.refused;
    // The first byte is not used and the next two hold the seed: anything shorter holds
    // no database.
    if (chosen.bytes->size() < 3)
        return RestoreOutcome::NotOpened;
    const QByteArray plain = Globale::DecodeDBV3(afterFirstByte(*chosen.bytes), legacyKey);
    chosen.bytes.reset();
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
