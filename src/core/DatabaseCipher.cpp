#include "Globale.h"

#include "Base64.h"
#include "DatabaseCipher.h"
#include "QVCrypto.h"

#include <algorithm>
#include <array>

namespace {

#include "DatabaseCipherKey.inc"

QByteArray outerKey() {
    const QByteArray middle(kMiddle);
    return QByteArray(kHead) + Globale::SubPicture(middle) + QByteArray(kJoint) + middle.toHex().toUpper();
}

} // namespace

namespace CipherLayers {

KeyStream BuildKeyStream(quint32 seed) {
    KeyStream s{};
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

// The walk is laid out once per call and the loops run a whole period (or key length)
// at a time without a wrap test inside, so the compiler can work on many bytes at once:
// a database of 100,000 records is tens of megabytes.
void WalkKeyStream(char* bytes, qsizetype n, const KeyStream& s) {
    std::array<uchar, kWalkPeriod> walk{};
    for (int r = 0; r < kWalkPeriod; ++r)
        walk[size_t(r)] = s[size_t(r < kStreamBytes ? r : kWalkPeriod - r)];
    for (qsizetype j = 0; j < n; j += kWalkPeriod) {
        const qsizetype len = std::min<qsizetype>(kWalkPeriod, n - j);
        uchar* p = reinterpret_cast<uchar*>(bytes + j);
        for (qsizetype r = 0; r < len; ++r)
            p[r] ^= walk[size_t(r)];
    }
}

void ApplyPasswordLayer(QByteArray& d, const QByteArray& key) {
    const qsizetype k = key.size();
    if (k == 0)
        return;
    const uchar* kb = reinterpret_cast<const uchar*>(key.constData());
    uchar* p = reinterpret_cast<uchar*>(d.data());
    quint32 c = 1;
    for (qsizetype m = 0; m < d.size(); m += k, c += 3) {
        const qsizetype len = std::min(k, d.size() - m);
        const uchar add = uchar(c & 0xFF);
        for (qsizetype l = 0; l < len; ++l)
            p[m + l] ^= uchar(add + kb[l]);
    }
}

} // namespace CipherLayers

using namespace CipherLayers;

namespace Globale {

QByteArray SubPicture(const QByteArray& s) {
    return QByteArray(kPictureFront) + s + QByteArray(kPictureBetween) + s + QByteArray(kPictureBack);
}

QByteArray EncodeDB(const QByteArray& plain, const QByteArray& key) {
    QByteArray d(plain.size() + kSeedRoom, Qt::Uninitialized);
    std::copy(plain.cbegin(), plain.cend(), d.begin() + kSeedRoom);
    return EncodeStored(std::move(d), key);
}

} // namespace Globale

QByteArray EncodeStored(QByteArray d, const QByteArray& key) {
    if (key.isEmpty() || d.size() < kSeedRoom)
        return {}; // no key text, no file: callers treat this as a failed save
    const quint32 seed = quint32(QVCrypto::RandomInt(32, 65535));
    d[0] = char(seed & 0xFF);
    d[1] = char((seed >> 8) & 0xFF);
    WalkKeyStream(d.data() + kSeedRoom, d.size() - kSeedRoom, BuildKeyStream(seed));
    ApplyPasswordLayer(d, key);

    QByteArray e = Base64::encode(d);
    d = QByteArray(); // a large vault should not hold both forms longer than needed
    const QByteArray k = outerKey();
    const qsizetype kl = k.size();
    const uchar* kb = reinterpret_cast<const uchar*>(k.constData());
    uchar* p = reinterpret_cast<uchar*>(e.data());
    for (qsizetype w = 0; w < e.size(); w += kl) {
        const qsizetype len = std::min(kl, e.size() - w);
        for (qsizetype v = 0; v < len; ++v)
            p[w + v] = uchar((p[w + v] ^ kb[v]) + 56);
    }
    return e;
}

namespace Globale {

QByteArray DecodeDB(QByteArray data, const QByteArray& key) {
    if (key.isEmpty() || data.isEmpty())
        return {};
    // Works in the caller's buffer: a database is read once and this is its only copy.
    const QByteArray k = outerKey();
    const qsizetype kl = k.size();
    const uchar* kb = reinterpret_cast<const uchar*>(k.constData());
    uchar* t = reinterpret_cast<uchar*>(data.data());
    for (qsizetype w = 0; w < data.size(); w += kl) {
        const qsizetype len = std::min(kl, data.size() - w);
        for (qsizetype v = 0; v < len; ++v)
            t[w + v] = uchar(uchar(t[w + v] - 56) ^ kb[v]);
    }
    QByteArray d = Base64::decode(data);
    data = QByteArray();
    if (d.size() < 2)
        return {}; // no seed: not a database
    ApplyPasswordLayer(d, key);
    const quint32 seed = uchar(d[0]) | (quint32(uchar(d[1])) << 8);
    d.remove(0, 2);
    WalkKeyStream(d.data(), d.size(), BuildKeyStream(seed));
    return d;
}

} // namespace Globale
