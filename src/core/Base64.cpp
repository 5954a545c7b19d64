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

} // namespace

namespace Base64 {

QByteArray encode(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    QByteArray out(4 * ((n + 2) / 3), Qt::Uninitialized);
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    char* o = out.data();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const quint32 v = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (i < n) {
        const bool two = i + 1 < n;
        const quint32 v = (quint32(in[i]) << 16) | (two ? quint32(in[i + 1]) << 8 : 0u);
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = two ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

QByteArray decode(const QByteArray& text) {
    const qsizetype n = text.size();
    if (n == 0 || n % 4 != 0)
        return QByteArray::fromBase64(text);
    const uchar* in = reinterpret_cast<const uchar*>(text.constData());
    const int pad = in[n - 1] == '=' ? (in[n - 2] == '=' ? 2 : 1) : 0;
    QByteArray out(n / 4 * 3 - pad, Qt::Uninitialized);
    uchar* o = reinterpret_cast<uchar*>(out.data());
    const qsizetype full = pad ? n - 4 : n;
    for (qsizetype i = 0; i < full; i += 4) {
        const uchar a = kDecode[in[i]], b = kDecode[in[i + 1]], c = kDecode[in[i + 2]], d = kDecode[in[i + 3]];
        if (((a | b | c | d) & 0xC0) != 0) // an invalid character reads 0xFF
            return QByteArray::fromBase64(text);
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | d;
        *o++ = uchar(v >> 16);
        *o++ = uchar(v >> 8);
        *o++ = uchar(v);
    }
    if (pad) {
        const qsizetype i = n - 4;
        const uchar a = kDecode[in[i]], b = kDecode[in[i + 1]];
        const uchar c = pad == 1 ? kDecode[in[i + 2]] : 0;
        if (((a | b | c) & 0xC0) != 0)
            return QByteArray::fromBase64(text);
        const quint32 v = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
        *o++ = uchar(v >> 16);
        if (pad == 1)
            *o++ = uchar(v >> 8);
    }
    return out;
}

} // namespace Base64
