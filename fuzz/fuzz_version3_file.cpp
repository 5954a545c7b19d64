// A database of the program's version 3, probed, merged into the vault or replacing it
// by the restore. Bit 0 of the first byte picks the form of the rest: 0, the file as it
// lies on disk; 1, its plain text, which the target enciphers the way such files are
// (the cipher's layers are their own inverse). Bits 1 and 2 pick probe, merge or
// replace; the second byte is the file's seed.
#include "FuzzTarget.h"
#include "RestoreFuzzing.h"

#include "core/Globale.h"
#include "core/LegacyDatabase.h"
#include "core/VaultRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const bool plainForm = data[0] & 1;
    const Fuzz::RestoreMode mode = Fuzz::restoreModeOf(data[0]);
    const QByteArray rest = Fuzz::bytesOf(data + 2, size - 2);
    const QByteArray key = Globale::LegacyKeyOf(Fuzz::seedKeyText());
    const QString file = Fuzz::scratchPath(QStringLiteral("CorvaneDB3"));
    const QByteArray bytes = plainForm ? Fuzz::version3File(rest, data[1], key) : rest;
    Fuzz::writeScratchFile(file, bytes);
    if (plainForm)
        FUZZ_CHECK(Globale::DecodeDBV3(bytes.mid(1), key) == rest);

    const RestoreOutcome outcome = Fuzz::restoreAndCheck(
        mode, [&](bool load, bool replaceAll) { return RestoreEngine::OpenBackupV3(file, load, key, replaceAll); });
    if (!plainForm)
        return 0;
    const QByteArrayList header = rest.left(rest.indexOf('\x01') < 0 ? rest.size() : rest.indexOf('\x01')).split('|');
    const bool opens = header.size() >= 3 && header[2] == "FileCheck:OK";
    if (!opens)
        FUZZ_CHECK(outcome == RestoreOutcome::NotOpened);
    else if (mode == Fuzz::RestoreMode::Probe)
        FUZZ_CHECK(outcome == RestoreOutcome::Opens);

    // Every record taken over becomes a password record that reads back its fields.
    if (mode == Fuzz::RestoreMode::Replace && outcome == RestoreOutcome::Loaded) {
        const QList<QByteArrayList> usable = LegacyDatabase::UsableRecords(rest);
        FUZZ_CHECK(Globale::ListData.size() == usable.size());
        for (const QByteArray& element : std::as_const(Globale::ListData)) {
            const VaultRecord r = VaultRecord::fromElement(element);
            FUZZ_CHECK(r.Kind == u"TP1" && !r.Designation.isEmpty());
        }
    }
    return 0;
}
