#include "QVCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Strict hexadecimal decoding: any odd length or foreign character fails.
bool fromHexStrict(const char* text, qsizetype length, QByteArray& out) {
    if (length % 2 != 0)
        return false;
    out.resize(length / 2);
    char* o = out.data();
    for (qsizetype i = 0; i < length; i += 2) {
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        o[i / 2] = char((hi << 4) | lo);
    }
    return true;
}

QByteArray makeElementKey() {
    // 96 characters with codes 32..127, Base64 gives 128 characters without fill;
    // the key is 64 of them from a random start of 1..32.
    QByteArray raw(96, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QVCrypto::RandomInt(32, 127));
    const QByteArray text = raw.toBase64();
    const int start = QVCrypto::RandomInt(1, 32);
    return text.mid(start - 1, kElementKeyLength);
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
    const quint32 span = quint32(high - low) + 1u;
    // Rejection sampling keeps the draw uniform.
    const quint32 limit = span == 0 ? 0 : (0xFFFFFFFFu / span) * span;
    for (;;) {
        quint32 v = 0;
        const QByteArray b = RandomBytes(sizeof v);
        memcpy(&v, b.constData(), sizeof v);
        if (limit == 0 || v < limit)
            return low + int(span == 0 ? v : v % span);
    }
}

QByteArray Hash(const QByteArray& s) {
    unsigned char derived[kDerivedLength];
    PKCS5_PBKDF2_HMAC(s.constData(), int(s.size()), reinterpret_cast<const unsigned char*>(kSalt),
                      int(sizeof kSalt - 1), kIterations, EVP_sha256(), kDerivedLength, derived);
    return QByteArray(reinterpret_cast<const char*>(derived), kDerivedLength).toHex().toUpper();
}

QByteArray HashOfParts(const QByteArrayList& parts) {
    qsizetype total = 0;
    for (const QByteArray& p : parts)
        total += p.size();
    if (total <= kHmacBlock) {
        QByteArray joined;
        for (const QByteArray& p : parts)
            joined += p;
        return Hash(joined);
    }
    // HMAC replaces a key longer than the hash's block by the hash of that key, so
    // PBKDF2 over the digest of the parts equals PBKDF2 over their concatenation,
    // and the parts can be hashed one after the other.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    for (const QByteArray& p : parts)
        EVP_DigestUpdate(ctx, p.constData(), size_t(p.size()));
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    return Hash(QByteArray(reinterpret_cast<const char*>(digest), int(length)));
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
    QByteArray k = key;
    QByteArray body;
    if (k.isEmpty()) {
        if (data.size() <= kElementKeyLength)
            return {};
        k = data.left(kElementKeyLength);
        body = data.mid(kElementKeyLength);
    } else {
        body = data;
    }
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray inner = xorWithKey(*decoded, k);
    if (inner.size() <= kHashLength)
        return {};
    QByteArray x;
    if (!fromHexStrict(inner.constData() + kHashLength, inner.size() - kHashLength, x))
        return {};
    const QByteArray plain = xorWithKey(x, k);
    if (Hash(plain) != inner.left(kHashLength))
        return {};
    return plain;
}

} // namespace QVCrypto
