/*
 * Drives Globale's open, save and reopen cycle with arbitrary bytes as the database. Each call
 * overwrites the shared DataPath, UserPass and ListData. The check-sum notice is replaced once per
 * process by a counter, which lets the round trip detect it.
 */
#include "DatabaseFuzzing.h"

#include "FuzzTarget.h"

#include "core/Globale.h"

namespace {

int& checkSumNotices() {
    static int n = 0;
    return n;
}

} // namespace

namespace Fuzz {

bool openDatabaseAndCheck(const QByteArray& stored) {
    static const bool noticeInstalled = [] {
        Globale::SetCheckErrorNotice([] { ++checkSumNotices(); });
        return true;
    }();
    Q_UNUSED(noticeInstalled);

    const QString file = scratchPath(QStringLiteral("CorvaneDB"));
    writeScratchFile(file, stored);
    Globale::DataPath = file;
    Globale::UserPass = seedKeyText();
    const QByteArrayList before = {QByteArrayLiteral("left alone")};
    Globale::ListData = before;
    if (!Globale::SubOpen()) {
        FUZZ_CHECK(Globale::ListData == before);
        return false;
    }

    const QByteArrayList opened = Globale::ListData;
    for (const QByteArray& element : opened)
        FUZZ_CHECK(!element.trimmed().isEmpty() && !element.contains('\x01'));

    const QString copy = scratchPath(QStringLiteral("CorvaneDB copy"));
    FUZZ_CHECK(Globale::SubSave(copy));
    Globale::DataPath = copy;
    Globale::ListData.clear();
    // Reset after the first open, because the input itself may raise the notice; only the copy
    // saved here must not.
    checkSumNotices() = 0;
    FUZZ_CHECK(Globale::SubOpen());
    FUZZ_CHECK(Globale::ListData == opened);
    FUZZ_CHECK(checkSumNotices() == 0);
    return true;
}

} // namespace Fuzz
