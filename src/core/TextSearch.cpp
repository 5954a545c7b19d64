#include "TextSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace TextSearch {

qsizetype Find(QStringView text, qsizetype from, QStringView needle) {
    const qsizetype n = text.size();
    const qsizetype m = needle.size();
    if (from < 0)
        from = 0;
    if (m == 0)
        return from <= n ? from : -1;
    if (from > n - m)
        return -1;
    const char16_t* h = text.utf16();
    const char16_t* w = needle.utf16();
    const auto restMatches = [&](qsizetype at) {
        return m <= 2 || std::memcmp(h + at + 1, w + 1, size_t(m - 2) * sizeof(char16_t)) == 0;
    };
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(w[0]));
    const __m128i last = _mm_set1_epi16(short(w[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype at = i + bit / 2;
            if (restMatches(at))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (h[i] == w[0] && h[i + m - 1] == w[m - 1] && restMatches(i))
            return i;
    }
    return -1;
}

} // namespace TextSearch
