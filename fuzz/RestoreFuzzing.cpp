/*
 * Shared harness for the fuzz targets that restore a file into a vault. A target turns its flags
 * byte into a mode and passes a callback that opens its file; the harness resets the global path,
 * password and record list, runs the callback and checks the list against the mode. The globals
 * carry state between the steps, so a target reads the resulting records from Globale::ListData
 * afterwards.
 */
#include "RestoreFuzzing.h"

#include "FuzzTarget.h"

#include "core/DatabaseCipher.h"
#include "core/Globale.h"
#include "core/LegacyDatabase.h"
#include "core/VaultRecord.h"

#include <QSet>

namespace {

QString identityOf(const QByteArray& element) {
    return Globale::DesignationIdentity(VaultRecord::fromElement(element).Designation);
}

} // namespace

namespace Fuzz {

RestoreMode restoreModeOf(unsigned char flags) {
    // Bit 0 is dropped and all higher bits count: flags 5 gives 2, Replace, while 7 gives 3 % 3 =
    // 0, Probe.
    switch ((flags >> 1) % 3) {
    case 0:
        return RestoreMode::Probe;
    case 1:
        return RestoreMode::Merge;
    default:
        return RestoreMode::Replace;
    }
}

const QByteArrayList& restoreStartList() {
    static const QByteArrayList list = {
        VaultRecord{"TP1", "1765540000", "Bank", "jeanne", "pass", "https://bank.example", {}}.toElement(),
        VaultRecord{"TP4", "1765540001", "Mail", "note", {}, {}, {}}.toElement(),
        VaultRecord{"TP2", "1765540002", "Visa", "4970 1234", "123", "0921", {}}.toElement(),
    };
    return list;
}

QByteArray version3File(const QByteArray& plain, unsigned char seed, const QByteArray& key) {
    // The product wraps to a byte: seed 100 gives 700, stored as 188.
    const uchar m0 = seed, m1 = uchar(seed * 7);
    QByteArray d = QByteArray(1, char(m0)) + char(m1) + plain;
    DatabaseCipher::MaskKeyStream(d.data() + 2, d.size() - 2, 0, LegacyDatabase::SeedOf(m0, m1, key));
    DatabaseCipher::MaskKeyText(d.data(), d.size(), 0, key);
    // The key text mask ran over the seed bytes too, so they are put back in clear.
    d[0] = char(m0);
    d[1] = char(m1);
    return '\0' + d;
}

RestoreOutcome restoreAndCheck(RestoreMode mode,
                               const std::function<RestoreOutcome(bool load, bool replaceAll)>& open) {
    Globale::DataPath = scratchPath(QStringLiteral("CorvaneDB"));
    Globale::UserPass = seedKeyText();
    const QByteArrayList& start = restoreStartList();
    Globale::ListData = start;

    const RestoreOutcome outcome = open(mode != RestoreMode::Probe, mode == RestoreMode::Replace);
    if (mode == RestoreMode::Probe)
        FUZZ_CHECK(outcome == RestoreOutcome::Opens || outcome == RestoreOutcome::NotOpened);
    FUZZ_CHECK(outcome != RestoreOutcome::SaveFailed);
    if (outcome != RestoreOutcome::Loaded) {
        FUZZ_CHECK(Globale::ListData == start);
        return outcome;
    }

    const QByteArrayList after = Globale::ListData;
    if (mode == RestoreMode::Merge) {
        QSet<QString> had;
        for (const QByteArray& e : start) {
            FUZZ_CHECK(after.contains(e));
            had.insert(identityOf(e));
        }
        // Two added records may share a designation; only a clash with a starting record fails.
        for (const QByteArray& e : after) {
            if (!start.contains(e))
                FUZZ_CHECK(!had.contains(identityOf(e)));
        }
    }
    // Emptied so that the comparison sees what SubOpen reads back, not the list left in memory.
    Globale::ListData.clear();
    FUZZ_CHECK(Globale::SubOpen());
    FUZZ_CHECK(Globale::ListData == after);
    return outcome;
}

} // namespace Fuzz
