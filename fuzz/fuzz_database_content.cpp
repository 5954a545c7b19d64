// The database content once deciphered: the header with its check sum and the record
// elements between section marks. The input is enciphered under the key text and
// opened as a database file, so the reader behind the cipher sees it as it is.
#include "DatabaseFuzzing.h"
#include "FuzzTarget.h"

#include "core/Globale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content = Fuzz::bytesOf(data, size);
    const QByteArray stored = Globale::EncodeDB(content, Fuzz::seedKeyText());
    FUZZ_CHECK(Globale::DecodeDB(stored, Fuzz::seedKeyText()) == content);
    const bool taken = Fuzz::openDatabaseAndCheck(stored);
    FUZZ_CHECK(taken == content.startsWith("FileCheck:"));
    return 0;
}
