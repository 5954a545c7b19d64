// The database file as it lies on disk, opened with the key text it was saved under.
#include "DatabaseFuzzing.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::openDatabaseAndCheck(Fuzz::bytesOf(data, size));
    return 0;
}
