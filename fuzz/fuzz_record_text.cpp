// The record text inside a decoded record element: seven "|"-separated Base64 fields.
#include "FuzzTarget.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"

namespace {

bool sameRecord(const VaultRecord& a, const VaultRecord& b) {
    return a.Kind == b.Kind && a.Modified == b.Modified && a.Designation == b.Designation && a.Field1 == b.Field1 &&
           a.Field2 == b.Field2 && a.Field3 == b.Field3 && a.Field4 == b.Field4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text = Fuzz::bytesOf(data, size);
    const VaultRecord record = VaultRecord::fromText(text);
    record.KindByLastDigit();
    record.KindByThirdDigit();
    record.KindByCode();
    record.ModifiedTime();
    for (int n = -1; n <= 9; ++n)
        Globale::QVField(text, n);
    for (bool singleLine : {false, true})
        Globale::SubClearString(record.Designation, singleLine);

    // Whatever was read is written back as a record text that reads the same.
    FUZZ_CHECK(sameRecord(VaultRecord::fromText(record.toText()), record));
    return 0;
}
