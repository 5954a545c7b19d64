// QVCrypto::Decode on any text, with and without a key, and the round trip through
// Encode. The first byte gives the length of the key taken from the bytes after it
// (0 for none); the rest is the data.
#include "FuzzTarget.h"

#include "core/QVCrypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytesOf(data, size);
    if (input.isEmpty())
        return 0;
    const qsizetype keyLength = qMin<qsizetype>(uchar(input[0]) % 80, input.size() - 1);
    const QByteArray key = input.mid(1, keyLength);
    const QByteArray text = input.mid(1 + keyLength);

    const QByteArray withKey = QVCrypto::Decode(text, key);
    const QByteArray withElementKey = QVCrypto::Decode(text, {});
    // Whatever decodes is a record text that survives being scrambled again.
    for (const QByteArray& plain : {withKey, withElementKey}) {
        if (!plain.isEmpty())
            FUZZ_CHECK(QVCrypto::Decode(QVCrypto::Encode(plain, {}), {}) == plain);
    }

    if (!text.isEmpty()) {
        FUZZ_CHECK(QVCrypto::Decode(QVCrypto::Encode(text, {}), {}) == text);
        if (!key.isEmpty())
            FUZZ_CHECK(QVCrypto::Decode(QVCrypto::Encode(text, key), key) == text);
    }
    return 0;
}
