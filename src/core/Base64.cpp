#include "Base64.h"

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

// Two characters at once: the first 6-bit group in the high half of each 12-bit value.
std::array<quint16, 4096> pairTable() {
    std::array<quint16, 4096> t{};
    for (int i = 0; i < 4096; ++i)
        t[size_t(i)] = quint16(uchar(kAlphabet[i >> 6]) | (uchar(kAlphabet[i & 63]) << 8));
    return t;
}

} // namespace

namespace Base64 {

qsizetype encodeTo(const char* bytes, qsizetype n, char* out) {
    static const std::array<quint16, 4096> pairs = pairTable();
    const uchar* in = reinterpret_cast<const uchar*>(bytes);
    char* o = out;
    qsizetype i = 0;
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
    for (qsizetype i = 0; i < full; i += 4) {
        const uchar a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
        if (((a | b | c | d) & 0xC0) != 0) // an invalid character reads 0xFF
            return -1;
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | d;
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

QByteArray decode(const QByteArray& text) {
    QByteArray out(text.size() / 4 * 3, Qt::Uninitialized);
    const qsizetype n = text.isEmpty() ? -1 : decodeTo(text.constData(), text.size(), out.data(), true);
    if (n < 0)
        return QByteArray::fromBase64(text);
    out.truncate(n);
    return out;
}

} // namespace Base64
