#pragma once
// Finds a phrase's bytes in a buffer: the first occurrence, as memmem gives it, found
// faster. Sixteen positions at a time test two of the phrase's bytes at their distance
// apart, chosen to be rare in Japanese and English text; only where both match is the
// whole phrase compared. Two rare bytes a fixed distance apart almost never meet by
// chance, so the scan runs at memory speed whatever the text.
#include <QByteArray>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>

namespace search {

class ByteFinder {
public:
    explicit ByteFinder(const QByteArray &needle) : m_needle(needle)
    {
        const qsizetype n = needle.size();
        if (n < 2)
            return;
        // The rarest byte, then the rarest other one, as far from it as can be: two bytes
        // of one common character would meet wherever that character stands. The pair is
        // tested in the order the bytes stand.
        qsizetype a = 0;
        for (qsizetype i = 1; i < n; ++i)
            if (rank(uchar(needle[i])) < rank(uchar(needle[a])))
                a = i;
        auto distance = [a](qsizetype i) { return i > a ? i - a : a - i; };
        qsizetype b = a == 0 ? 1 : 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (i == a)
                continue;
            const int r = rank(uchar(needle[i])), best = rank(uchar(needle[b]));
            if (r < best || (r == best && distance(i) > distance(b)))
                b = i;
        }
        m_first = std::min(a, b);
        m_second = std::max(a, b);
    }

    // The length of the phrase's bytes.
    qsizetype size() const { return m_needle.size(); }

    // The first occurrence in [data, data + size), or nullptr.
    const char *find(const char *data, qsizetype size) const
    {
        const qsizetype n = m_needle.size();
        if (n < 2 || size < n)
            return static_cast<const char *>(
                memmem(data, size_t(size), m_needle.constData(), size_t(n)));
        static const bool wide = __builtin_cpu_supports("avx2");
        const char *p = data;
        if (wide && !find_wide(data, size, &p))
            return p;
        return find_narrow(p, data + size - p);
    }

private:
    // Thirty-two positions at a time, where the processor has them: false with the
    // occurrence in *found when there is one; otherwise true with the position to go on
    // from, fewer than thirty-two positions before the end.
    __attribute__((target("avx2"))) bool find_wide(const char *data, qsizetype size, const char **found) const
    {
        const qsizetype n = m_needle.size();
        const __m256i first = _mm256_set1_epi8(m_needle[m_first]);
        const __m256i second = _mm256_set1_epi8(m_needle[m_second]);
        const char *p = data;
        const char *last = data + size - n;
        // Sixty-four positions a round while no pair meets; the pair found is confirmed
        // here, and the scan goes on after the round.
        while (p + 63 <= last) {
            quint64 mask = 0;
            p = scan_pairs(p, last, m_first, m_second, first, second, &mask);
            if (!mask)
                break;
            if (const char *at = confirm(p, mask)) {
                *found = at;
                return false;
            }
            p += 64;
        }
        while (p + 31 <= last) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + m_first));
            const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + m_second));
            const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(x, first),
                                                                                  _mm256_cmpeq_epi8(y, second))));
            if (const char *at = confirm(p, mask)) {
                *found = at;
                return false;
            }
            p += 32;
        }
        *found = p;
        return true;
    }

    // From p, sixty-four positions a round, up to the first round where the pair's bytes
    // meet (its positions in *mask, bit i for p + i, and that round's p returned), or up to
    // `last` with *mask 0. One test and one branch for two blocks; nothing called, so the
    // pair's bytes stay in registers.
    __attribute__((target("avx2"), noinline)) static const char *scan_pairs(const char *p, const char *last,
                                                                          qsizetype a, qsizetype b, __m256i first,
                                                                          __m256i second, quint64 *mask)
    {
        for (; p + 63 <= last; p += 64) {
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + a));
            const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + b));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 + a));
            const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 + b));
            const __m256i m0 = _mm256_and_si256(_mm256_cmpeq_epi8(x0, first), _mm256_cmpeq_epi8(y0, second));
            const __m256i m1 = _mm256_and_si256(_mm256_cmpeq_epi8(x1, first), _mm256_cmpeq_epi8(y1, second));
            const __m256i any = _mm256_or_si256(m0, m1);
            if (!_mm256_testz_si256(any, any)) {
                *mask = quint64(unsigned(_mm256_movemask_epi8(m0))) | quint64(unsigned(_mm256_movemask_epi8(m1))) << 32;
                return p;
            }
        }
        return p;
    }

    // The first position of `mask` (bit i: position p + i) where the whole phrase stands.
    const char *confirm(const char *p, quint64 mask) const
    {
        while (mask) {
            const char *at = p + __builtin_ctzll(mask);
            if (std::memcmp(at, m_needle.constData(), size_t(m_needle.size())) == 0)
                return at;
            mask &= mask - 1;
        }
        return nullptr;
    }

    const char *find_narrow(const char *data, qsizetype size) const
    {
        const qsizetype n = m_needle.size();
        if (size < n)
            return nullptr;
        const __m128i first = _mm_set1_epi8(m_needle[m_first]);
        const __m128i second = _mm_set1_epi8(m_needle[m_second]);
        const char *p = data;
        // Positions p .. p + 15 start a candidate when the phrase fits from each.
        const char *last = data + size - n;   // the last position a phrase can start at
        while (p + 15 <= last) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m_first));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m_second));
            const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, first),
                                                                            _mm_cmpeq_epi8(y, second))));
            if (const char *at = confirm(p, mask))
                return at;
            p += 16;
        }
        return static_cast<const char *>(
            memmem(p, size_t(data + size - p), m_needle.constData(), size_t(n)));
    }

    // How common a byte is in Japanese and English text: lower is rarer.
    static int rank(unsigned char b)
    {
        if (b >= 0xE3 && b <= 0xE9)
            return 250;   // UTF-8 leads of kana and the common kanji
        if (b == ' ' || b == 0x00)
            return 240;   // blanks, and the high byte of UTF-16's ASCII
        if (b == 0x82 || b == 0x83 || b == 0x30)
            return 220;   // code page 932 kana rows; UTF-16 kana's high byte
        if (b >= 'a' && b <= 'z') {
            static constexpr char common[] = "etaoinshrdlucmfwypvbgkjqxz";   // by frequency
            return 150 + 2 * int(26 - (std::strchr(common, b) - common));
        }
        if (b >= 0x80)
            return 100;   // continuation and trail bytes: spread over many values
        return 150;
    }

    QByteArray m_needle;
    qsizetype m_first = 0;
    qsizetype m_second = 1;
};

}  // namespace search
