#include "core/DatabaseCipher.h"

#include "core/QVCrypto.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

#include "core/DatabaseCipherKey.inc"

constexpr int kStreamBytes = 512;
constexpr int kWalkPeriod = 2 * kStreamBytes - 2; // 0 … 511 … 1, then again

// Content byte j is masked with the stream byte at position 0, 1, …, 511, 510, …, 1,
// then again from 0: one period of 1,022 positions, laid out once per call.
using Walk = std::array<uchar, kWalkPeriod>;

DatabaseCipher::KeyStreamBytes keyStreamOf(quint32 seed) {
    DatabaseCipher::KeyStreamBytes s{};
    qint64 h = 0;
    for (int i = 0; i < kStreamBytes; i += 2) {
        const qint64 a = 3 + h % 10;
        h = a + seed / 13 + qint64(seed) * i;
        while (h > 65535)
            h /= a;
        s[size_t(i)] = uchar(h & 0xFF);
        s[size_t(i) + 1] = uchar((h >> 8) & 0xFF);
    }
    return s;
}

Walk walkOf(quint32 seed) {
    const DatabaseCipher::KeyStreamBytes s = keyStreamOf(seed);
    Walk walk{};
    for (int r = 0; r < kWalkPeriod; ++r)
        walk[size_t(r)] = s[size_t(r < kStreamBytes ? r : kWalkPeriod - r)];
    return walk;
}

// The loops below run a whole period (or key length) at a time without a wrap test
// inside, so the compiler can work on many bytes at once.
void applyWalk(uchar* p, qsizetype n, qsizetype j, const Walk& walk) {
    qsizetype r = j % kWalkPeriod;
    for (qsizetype done = 0; done < n;) {
        const qsizetype len = std::min<qsizetype>(kWalkPeriod - r, n - done);
        const uchar* w = walk.data() + r;
        for (qsizetype i = 0; i < len; ++i)
            p[done + i] ^= w[i];
        done += len;
        r = 0;
    }
}

// The key text cycles from the file's first byte, with a counter from 1 that grows by 3
// each time the key text wraps.
void applyKeyText(uchar* p, qsizetype n, qsizetype at, const QByteArray& key) {
    const qsizetype k = key.size();
    const uchar* kb = reinterpret_cast<const uchar*>(key.constData());
    qsizetype idx = at % k;
    quint32 c = 1 + 3 * quint32(at / k);
    for (qsizetype done = 0; done < n; c += 3) {
        const qsizetype len = std::min(k - idx, n - done);
        const uchar add = uchar(c & 0xFF);
        const uchar* kk = kb + idx;
        for (qsizetype l = 0; l < len; ++l)
            p[done + l] ^= uchar(add + kk[l]);
        done += len;
        idx = 0;
    }
}

const QByteArray& outerKey() {
    static const QByteArray key = [] {
        const QByteArray middle(kMiddle);
        return QByteArray(kHead) + Globale::SubPicture(middle) + QByteArray(kJoint) + middle.toHex().toUpper();
    }();
    return key;
}

template <typename Step> void applyOuter(char* text, qsizetype n, qsizetype at, Step step) {
    const QByteArray& k = outerKey();
    const qsizetype kl = k.size();
    const uchar* kb = reinterpret_cast<const uchar*>(k.constData());
    uchar* p = reinterpret_cast<uchar*>(text);
    qsizetype v0 = at % kl;
    for (qsizetype done = 0; done < n;) {
        const qsizetype len = std::min(kl - v0, n - done);
        const uchar* kk = kb + v0;
        for (qsizetype v = 0; v < len; ++v)
            p[done + v] = step(p[done + v], kk[v]);
        done += len;
        v0 = 0;
    }
}

struct KeptPieces {
    std::unique_ptr<char[]> bytes = std::make_unique<char[]>(size_t(DatabaseCipher::kPieceBytes));
    std::unique_ptr<char[]> text = std::make_unique<char[]>(size_t(DatabaseCipher::kPieceText));
    bool busy = false;
};

KeptPieces& keptPieces() {
    thread_local KeptPieces kept;
    return kept;
}

} // namespace

namespace DatabaseCipher {

quint32 NewSeed() {
    return quint32(QVCrypto::RandomInt(32, 65535));
}

quint32 SeedOf(const char* firstTwo, const QByteArray& key) {
    // Byte 1 is masked by the key text's second byte, or by its first again with the
    // counter grown once when the key text is one byte long.
    const uchar k0 = uchar(key[0]);
    const uchar k1 = key.size() > 1 ? uchar(key[1]) : uchar(k0 + 3);
    const uchar low = uchar(firstTwo[0]) ^ uchar(1 + k0);
    const uchar high = uchar(firstTwo[1]) ^ uchar(1 + k1);
    return low | (quint32(high) << 8);
}

void MaskInner(char* bytes, qsizetype n, qsizetype at, quint32 seed, const QByteArray& key) {
    uchar* p = reinterpret_cast<uchar*>(bytes);
    applyKeyText(p, n, at, key);
    const qsizetype skip = std::clamp<qsizetype>(kSeedRoom - at, 0, n);
    applyWalk(p + skip, n - skip, at + skip - kSeedRoom, walkOf(seed));
}

KeyStreamBytes KeyStream(quint32 seed) {
    return keyStreamOf(seed);
}

void MaskKeyStream(char* bytes, qsizetype n, qsizetype at, quint32 seed) {
    applyWalk(reinterpret_cast<uchar*>(bytes), n, at, walkOf(seed));
}

void MaskKeyText(char* bytes, qsizetype n, qsizetype at, const QByteArray& key) {
    if (!key.isEmpty())
        applyKeyText(reinterpret_cast<uchar*>(bytes), n, at, key);
}

void EncodeOuter(char* text, qsizetype n, qsizetype at) {
    applyOuter(text, n, at, [](uchar c, uchar k) { return uchar((c ^ k) + 56); });
}

void DecodeOuter(char* text, qsizetype n, qsizetype at) {
    applyOuter(text, n, at, [](uchar c, uchar k) { return uchar(uchar(c - 56) ^ k); });
}

Pieces::Pieces() {
    KeptPieces& kept = keptPieces();
    m_kept = !kept.busy;
    if (m_kept) {
        kept.busy = true;
        m_bytes = kept.bytes.get();
        m_text = kept.text.get();
    } else {
        m_bytes = new char[size_t(kPieceBytes)];
        m_text = new char[size_t(kPieceText)];
    }
}

Pieces::~Pieces() {
    // Deciphered content is the vault's records: nothing of it stays in memory.
    std::memset(m_bytes, 0, size_t(kPieceBytes));
    std::memset(m_text, 0, size_t(kPieceText));
    if (m_kept) {
        keptPieces().busy = false;
    } else {
        delete[] m_bytes;
        delete[] m_text;
    }
}

} // namespace DatabaseCipher

namespace Globale {

QByteArray SubPicture(const QByteArray& s) {
    return QByteArray(kPictureFront) + s + QByteArray(kPictureBetween) + s + QByteArray(kPictureBack);
}

} // namespace Globale
