/*
 * Searches bytes and lower-cases ASCII text in place. Find filters positions by the needle's first
 * and last bytes, sixteen at a time where SSE2 is built in, and compares the bytes between only
 * for those left.
 */
#include "core/TextSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextSearch {

qsizetype Find(QByteArrayView text, qsizetype from, QByteArrayView needle) {
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    if (from < 0)
        from = 0;
    if (m == 0)
        return from <= n ? from : -1;
    // Also covers a needle longer than the text: n - m is then negative.
    if (from > n - m)
        return -1;
    const char* h = text.data();
    const char* w = needle.data();
    // The callers have matched the first and last bytes; a needle of one or two bytes has none
    // between.
    const auto restMatches = [&](qsizetype at) { return m <= 2 || std::memcmp(h + at + 1, w + 1, size_t(m - 2)) == 0; };
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(w[0]);
    const __m128i last = _mm_set1_epi8(w[m - 1]);
    // Both loads must end within the text: with n = 20 and m = 3 one block tests positions 0 to
    // 15, and the loop below tests 16 and 17.
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            // Lowest bit first, so the earliest match is returned.
            const int bit = __builtin_ctz(mask);
            if (restMatches(i + bit))
                return i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == w[0] && h[i + m - 1] == w[m - 1] && restMatches(i))
            return i;
    }
    return -1;
}

bool FoldAscii(QByteArray& text) {
    const char* bytes = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (uchar(bytes[i]) >= 0x80)
            return false;
    }
    // Checked before writing, so that a text left as it was is not copied either.
    return FoldAscii(text.data(), n);
}

bool FoldAscii(char* text, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        if (uchar(text[i]) >= 0x80)
            return false;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = char(text[i] + ('a' - 'A'));
    }
    return true;
}

} // namespace TextSearch
