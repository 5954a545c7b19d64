// A backup opened by the restore: probed, merged into the vault or replacing it. Bit 0
// of the first byte picks the form of the rest: 0, the backup file as it lies on disk;
// 1, its deciphered content, which the target enciphers under the key text first. Bits
// 1 and 2 pick probe, merge or replace.
#include "FuzzTarget.h"
#include "RestoreFuzzing.h"

#include "core/Globale.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool content = data[0] & 1;
    const Fuzz::RestoreMode mode = Fuzz::restoreModeOf(data[0]);
    const QByteArray rest = Fuzz::bytesOf(data + 1, size - 1);
    const QString backup = Fuzz::scratchPath(QStringLiteral("backup"));
    const QByteArray stored = content ? Globale::EncodeDB(rest, Fuzz::seedKeyText()) : rest;
    Fuzz::writeScratchFile(backup, stored);

    const RestoreOutcome outcome = Fuzz::restoreAndCheck(mode, [&](bool load, bool replaceAll) {
        return RestoreEngine::OpenBackup(backup, load, Fuzz::seedKeyText(), replaceAll);
    });
    // The restore command's probe reads only the first piece of a plain Base64 file; it
    // answers as the whole file's deciphering does.
    const bool probed = RestoreEngine::Probe(backup, Fuzz::seedKeyText(), {}).outcome == RestoreOutcome::Opens;
    FUZZ_CHECK(probed == Globale::DecodeDB(stored, Fuzz::seedKeyText()).startsWith("FileCheck:"));
    if (!content)
        return 0;
    const bool opens = rest.startsWith("FileCheck:");
    FUZZ_CHECK(RestoreEngine::Succeeded(outcome) || !opens || mode == Fuzz::RestoreMode::Replace);
    if (!opens)
        FUZZ_CHECK(outcome == RestoreOutcome::NotOpened);

    // A replace takes exactly the backup's records, or nothing.
    if (mode == Fuzz::RestoreMode::Replace && outcome == RestoreOutcome::Loaded) {
        QByteArrayList records;
        for (const QByteArray& section : rest.split('\x01').mid(1)) {
            if (!section.trimmed().isEmpty())
                records.append(section);
        }
        QByteArrayList taken = Globale::ListData;
        std::sort(records.begin(), records.end());
        std::sort(taken.begin(), taken.end());
        FUZZ_CHECK(taken == records);
    }
    return 0;
}
