#include "core/QVCrypto.h"

#include "core/Base64.h"
#include "core/CheckSum.h"
#include "core/HexDigit.h"

// The check sum's rounds use the SHA256_CTX calls, which OpenSSL 3 keeps but marks as
// deprecated in favour of EVP (see Hash).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QByteArrayView>
#include <QVarLengthArray>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kSalt[] = "gopher://zzq.vantorelbriskx.qz";
constexpr int kIterations = 128;
constexpr int kDerivedLength = 32;
constexpr int kElementKeyLength = 64;
constexpr int kHashLength = 64;
constexpr qsizetype kHmacBlock = 64; // SHA-256 block size

// data XOR key, the key cycling from its byte 0.
QByteArray xorWithKey(const QByteArray& data, const QByteArray& key) {
    QByteArray out(data.size(), Qt::Uninitialized);
    const int m = int(key.size());
    const char* k = key.constData();
    const char* d = data.constData();
    char* o = out.data();
    for (qsizetype i = 0, j = 0; i < data.size(); ++i) {
        o[i] = char(d[i] ^ k[j]);
        if (++j == m)
            j = 0;
    }
    return out;
}

// data XOR key in place, the key cycling from its byte 0; key is not empty.
void xorInPlace(char* data, qsizetype length, QByteArrayView key) {
    const qsizetype m = key.size();
    const char* k = key.data();
    for (qsizetype i = 0, j = 0; i < length; ++i) {
        data[i] = char(data[i] ^ k[j]);
        if (++j == m)
            j = 0;
    }
}

// Strict hexadecimal decoding: any odd length or foreign character fails.
bool fromHexStrict(const char* text, qsizetype length, QByteArray& out) {
    if (length % 2 != 0)
        return false;
    out.resize(length / 2);
    char* o = out.data();
    for (qsizetype i = 0; i < length; i += 2) {
        const int hi = hexDigitValue(static_cast<unsigned char>(text[i]));
        const int lo = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
        if (hi < 0 || lo < 0)
            return false;
        o[i / 2] = char((hi << 4) | lo);
    }
    return true;
}

// Uniform whole numbers drawn from one pool of random bytes, refilled when it runs out:
// one call to the generator for a whole key instead of one per character, which matters
// when an import makes 100,000 keys on every core at once.
class RandomDraw {
public:
    explicit RandomDraw(int expected) : pool(QVCrypto::RandomBytes(expected * int(sizeof(quint32)))) {}
    ~RandomDraw() { OPENSSL_cleanse(pool.data(), size_t(pool.size())); }
    RandomDraw(const RandomDraw&) = delete;
    RandomDraw& operator=(const RandomDraw&) = delete;

    int next(int low, int high) {
        const quint32 span = quint32(high - low) + 1u;
        // Rejection sampling keeps the draw uniform.
        const quint32 limit = span == 0 ? 0 : (0xFFFFFFFFu / span) * span;
        for (;;) {
            if (at + qsizetype(sizeof(quint32)) > pool.size()) {
                OPENSSL_cleanse(pool.data(), size_t(pool.size()));
                pool = QVCrypto::RandomBytes(int(sizeof(quint32)) * 8);
                at = 0;
            }
            quint32 v = 0;
            memcpy(&v, pool.constData() + at, sizeof v);
            at += qsizetype(sizeof v);
            if (limit == 0 || v < limit)
                return low + int(span == 0 ? v : v % span);
        }
    }

private:
    QByteArray pool;
    qsizetype at = 0;
};

QByteArray makeElementKey() {
    // 96 characters with codes 32..127, Base64 gives 128 characters without fill;
    // the key is 64 of them from a random start of 1..32.
    RandomDraw draw(97);
    QByteArray raw(96, Qt::Uninitialized);
    for (char& c : raw)
        c = char(draw.next(32, 127));
    const QByteArray text = raw.toBase64();
    OPENSSL_cleanse(raw.data(), size_t(raw.size()));
    const int start = draw.next(1, 32);
    return text.mid(start - 1, kElementKeyLength);
}

// PBKDF2-HMAC-SHA256 for one block of 32 bytes, written out. The one-call
// PKCS5_PBKDF2_HMAC looks its algorithms up by name on every call and copies EVP
// contexts (an allocation each) on every round; here the keyed inner and outer states
// are made once and copied as plain structures. The first sort of a large vault makes
// 100,000 of these calls.
void deriveKey(const char* s, qsizetype length, unsigned char (&derived)[kDerivedLength]) {
    unsigned char key[kHmacBlock] = {};
    if (length > kHmacBlock)
        SHA256(reinterpret_cast<const unsigned char*>(s), size_t(length), key);
    else if (length > 0)
        memcpy(key, s, size_t(length));
    unsigned char pad[kHmacBlock];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (qsizetype i = 0; i < kHmacBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, sizeof pad);
    for (qsizetype i = 0; i < kHmacBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);

    const auto hmac = [&](const unsigned char* message, size_t length, unsigned char* out) {
        unsigned char innerHash[kDerivedLength];
        SHA256_CTX work = inner;
        SHA256_Update(&work, message, length);
        SHA256_Final(innerHash, &work);
        work = outer;
        SHA256_Update(&work, innerHash, sizeof innerHash);
        SHA256_Final(out, &work);
        OPENSSL_cleanse(&work, sizeof work);
    };
    // U1 = HMAC(salt || 00000001), Uj = HMAC(Uj-1); the result is U1 xor ... xor U128.
    unsigned char first[sizeof kSalt - 1 + 4];
    memcpy(first, kSalt, sizeof kSalt - 1);
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    memcpy(first + sizeof kSalt - 1, blockIndex, 4);
    unsigned char u[kDerivedLength];
    hmac(first, sizeof first, u);
    memcpy(derived, u, sizeof u);
    for (int round = 1; round < kIterations; ++round) {
        hmac(u, sizeof u, u);
        for (int i = 0; i < kDerivedLength; ++i)
            derived[i] ^= u[i];
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

// The 64 upper-case hexadecimal digits of the derived key of s.
void hashDigits(const char* s, qsizetype length, char (&digits)[kHashLength]) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    unsigned char derived[kDerivedLength];
    deriveKey(s, length, derived);
    for (int i = 0; i < kDerivedLength; ++i) {
        digits[2 * i] = kDigits[derived[i] >> 4];
        digits[2 * i + 1] = kDigits[derived[i] & 15];
    }
    OPENSSL_cleanse(derived, sizeof derived);
}

} // namespace

namespace QVCrypto {

QByteArray RandomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1)
        std::abort(); // no randomness means no safe keys: refuse to go on
    return out;
}

int RandomInt(int low, int high) {
    return RandomDraw(1).next(low, high);
}

QByteArray Hash(const QByteArray& s) {
    char digits[kHashLength];
    hashDigits(s.constData(), s.size(), digits);
    return QByteArray(digits, kHashLength);
}

QByteArray HashOfParts(const QByteArrayList& parts) {
    CheckSum sum;
    for (const QByteArray& p : parts)
        sum.add(p);
    return sum.result();
}

QByteArray Encode(const QByteArray& data, const QByteArray& key) {
    if (data.isEmpty())
        return {};
    const bool madeKey = key.isEmpty();
    const QByteArray k = madeKey ? makeElementKey() : key;
    const QByteArray inner = Hash(data) + xorWithKey(data, k).toHex().toUpper();
    const QByteArray body = xorWithKey(inner, k).toBase64();
    return madeKey ? k + body : body;
}

QByteArray Decode(const QByteArray& data, const QByteArray& key) {
    if (data.isEmpty())
        return {};
    QByteArrayView k = key;
    QByteArrayView body = data;
    if (k.isEmpty()) {
        if (data.size() <= kElementKeyLength)
            return {};
        k = body.first(kElementKeyLength);
        body = body.sliced(kElementKeyLength);
    }
    // The first sort of a large vault decodes every record on every core: the steps work
    // in one buffer, on the stack for an ordinary record, and only the result is made on
    // the heap.
    QVarLengthArray<char, 2048> inner(body.size() / 4 * 3 + 3);
    qsizetype length = body.size() % 4 == 0 ? Base64::decodeTo(body.data(), body.size(), inner.data(), true) : -1;
    if (length < 0) {
        // Not plain padded Base64: Qt's strict decoder has the last word.
        const auto decoded =
            QByteArray::fromBase64Encoding(body.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        inner.resize(decoded.decoded.size());
        length = decoded.decoded.size();
        if (length > 0)
            memcpy(inner.data(), decoded.decoded.constData(), size_t(length));
    }
    xorInPlace(inner.data(), length, k);
    QByteArray plain;
    bool right = length > kHashLength && fromHexStrict(inner.constData() + kHashLength, length - kHashLength, plain);
    if (right) {
        xorInPlace(plain.data(), plain.size(), k);
        char digits[kHashLength];
        hashDigits(plain.constData(), plain.size(), digits);
        right = memcmp(digits, inner.constData(), kHashLength) == 0;
    }
    OPENSSL_cleanse(inner.data(), size_t(inner.size()));
    if (!right) {
        if (!plain.isEmpty())
            OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return {};
    }
    return plain;
}

} // namespace QVCrypto
