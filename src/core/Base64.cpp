#include "core/Base64.h"

#include <QtEndian>

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uchar kInvalid = 0xFF;

constexpr std::array<uchar, 256> decodeTable() {
    std::array<uchar, 256> t{};
    for (auto& v : t)
        v = kInvalid;
    for (int i = 0; i < 64; ++i)
        t[uchar(kAlphabet[i])] = uchar(i);
    return t;
}

constexpr std::array<uchar, 256> kDecode = decodeTable();

// Four characters at once: each table holds a character's 6 bits already in place in the
// 24-bit group, and marks an invalid character in the top byte.
constexpr std::array<quint32, 256> placedTable(int shift) {
    std::array<quint32, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = kDecode[size_t(c)] == kInvalid ? 0xFF000000u : quint32(kDecode[size_t(c)]) << shift;
    return t;
}

constexpr std::array<quint32, 256> kPlaced0 = placedTable(18);
constexpr std::array<quint32, 256> kPlaced1 = placedTable(12);
constexpr std::array<quint32, 256> kPlaced2 = placedTable(6);
constexpr std::array<quint32, 256> kPlaced3 = placedTable(0);

quint32 groupOf(const uchar* in) {
    return kPlaced0[in[0]] | kPlaced1[in[1]] | kPlaced2[in[2]] | kPlaced3[in[3]];
}

// Two characters at once: the first 6-bit group in the high half of each 12-bit value.
std::array<quint16, 4096> pairTable() {
    std::array<quint16, 4096> t{};
    for (int i = 0; i < 4096; ++i)
        t[size_t(i)] = quint16(uchar(kAlphabet[i >> 6]) | (uchar(kAlphabet[i & 63]) << 8));
    return t;
}

// Six bits a character, a character outside the alphabet reading as 0. The last two
// characters are left out where they are not of the alphabet: they are the padding, or a
// damaged pad, which costs nothing then. A text cut short ends with the bytes its last
// characters complete.
QByteArray decodeInPlace(const char* text, qsizetype n) {
    const uchar* in = reinterpret_cast<const uchar*>(text);
    for (int pad = 0; pad < 2 && n > 0 && kDecode[in[n - 1]] == kInvalid; ++pad)
        --n;
    QByteArray out(n * 6 / 8, Qt::Uninitialized);
    uchar* o = reinterpret_cast<uchar*>(out.data());
    quint32 bits = 0;
    int held = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar d = kDecode[in[i]];
        bits = (bits << 6) | (d == kInvalid ? 0u : d);
        held += 6;
        if (held >= 8) {
            held -= 8;
            *o++ = uchar(bits >> held);
            bits &= (1u << held) - 1;
        }
    }
    return out;
}

} // namespace

namespace Base64 {

qsizetype encodeTo(const char* bytes, qsizetype n, char* out) {
    static const std::array<quint16, 4096> pairs = pairTable();
    const uchar* in = reinterpret_cast<const uchar*>(bytes);
    char* o = out;
    qsizetype i = 0;
    // Six bytes in, eight characters out, from one 8-byte read and one 8-byte write.
    for (; i + 8 <= n; i += 6) {
        const quint64 v = qFromBigEndian<quint64>(in + i);
        const quint32 a = quint32(v >> 40);
        const quint32 b = quint32(v >> 16) & 0xFFFFFF;
        const quint64 chars = quint64(pairs[a >> 12]) | (quint64(pairs[a & 0xFFF]) << 16) |
                              (quint64(pairs[b >> 12]) << 32) | (quint64(pairs[b & 0xFFF]) << 48);
        qToLittleEndian(chars, o);
        o += 8;
    }
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        const quint16 hi = pairs[v >> 12];
        const quint16 lo = pairs[v & 0xFFF];
        o[0] = char(hi & 0xFF);
        o[1] = char(hi >> 8);
        o[2] = char(lo & 0xFF);
        o[3] = char(lo >> 8);
        o += 4;
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const quint32 v = (quint32(in[i]) << 16) | (two ? quint32(in[i + 1]) << 8 : 0u);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return o - out;
}

qsizetype decodeTo(const char* text, qsizetype n, char* out, bool last) {
    if (n % 4 != 0)
        return -1;
    if (n == 0)
        return 0;
    const uchar* in = reinterpret_cast<const uchar*>(text);
    const int pad = !last ? 0 : in[n - 1] == '=' ? (in[n - 2] == '=' ? 2 : 1) : 0;
    uchar* o = reinterpret_cast<uchar*>(out);
    const qsizetype full = pad ? n - 4 : n;
    qsizetype i = 0;
    // Each group writes four bytes, the fourth overwritten by the next group; the last
    // group writes its three alone, so nothing is written past the decoded bytes.
    for (; i + 4 < full; i += 4) {
        const quint32 v = groupOf(in + i);
        if (v & 0xFF000000u)
            return -1;
        qToBigEndian(v << 8, o);
        o += 3;
    }
    for (; i < full; i += 4) {
        const quint32 v = groupOf(in + i);
        if (v & 0xFF000000u)
            return -1;
        o[0] = uchar(v >> 16);
        o[1] = uchar(v >> 8);
        o[2] = uchar(v);
        o += 3;
    }
    if (pad) {
        const qsizetype i = n - 4;
        const uchar a = kDecode[in[i]], b = kDecode[in[i + 1]];
        const uchar c = pad == 1 ? kDecode[in[i + 2]] : 0;
        if (((a | b | c) & 0xC0) != 0)
            return -1;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = uchar(v >> 16);
        if (pad == 1)
            *o++ = uchar(v >> 8);
    }
    return o - reinterpret_cast<uchar*>(out);
}

QByteArray encode(const QByteArray& bytes) {
    QByteArray out(4 * ((bytes.size() + 2) / 3), Qt::Uninitialized);
    encodeTo(bytes.constData(), bytes.size(), out.data());
    return out;
}

bool isTextCharacter(char c) {
    return kDecode[uchar(c)] != kInvalid || c == '=';
}

QByteArray decode(const QByteArray& text) {
    qsizetype size = text.size();
    while (size > 0 && !isTextCharacter(text[size - 1]))
        --size;
    QByteArray out(size / 4 * 3, Qt::Uninitialized);
    const qsizetype n = size == 0 ? -1 : decodeTo(text.constData(), size, out.data(), true);
    if (n < 0)
        return decodeInPlace(text.constData(), size);
    out.truncate(n);
    return out;
}

} // namespace Base64
