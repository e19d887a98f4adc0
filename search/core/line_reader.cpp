#include "line_reader.h"

#include <algorithm>
#include <emmintrin.h>
#include <immintrin.h>

namespace search {

namespace {

// CR LF pairs starting in [data, data + *counted), thirty-two positions at a time, for a
// processor that has them; *counted is where the rest begins.
__attribute__((target("avx2"))) qint64 count_crlf_wide(const char *data, qsizetype size, qsizetype *counted)
{
    qint64 count = 0;
    qsizetype i = 0;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (i + 33 <= size) {
        __m256i lanes = zero;
        for (int round = 0; round < 255 && i + 33 <= size; ++round, i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i + 1));
            lanes = _mm256_sub_epi8(lanes, _mm256_and_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(b, lf)));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2)
            + _mm256_extract_epi64(sums, 3);
    }
    *counted = i;
    return count;
}

}  // namespace

qint64 count_crlf(const char *data, qsizetype size)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    qint64 count = 0;
    qsizetype i = 0;
    if (wide) {
        count = count_crlf_wide(data, size, &i);
        data += i;
        size -= i;
        i = 0;
    }
    // Sixteen positions at a time: a CR in one lane, an LF in the same lane one byte on.
    // Each lane counts its pairs in a byte (0xFF per match, subtracted), summed before a
    // lane can overflow; no per-block popcount, which the base instruction set lacks.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 17 <= size) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 17 <= size; ++round, i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 1));
            lanes = _mm_sub_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(b, lf)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
    for (; i + 1 < size; ++i)
        count += data[i] == '\r' && data[i + 1] == '\n';
    return count;
}

qsizetype find_crlf(const char *data, qsizetype size)
{
    const char *p = data;
    const char *end = data + size;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return -1;
        if (lf > data && lf[-1] == '\r')
            return lf - 1 - data;
        p = lf + 1;
    }
    return -1;
}

qsizetype end_of_last_crlf(const char *data, qsizetype size)
{
    qsizetype n = size;
    while (n > 1) {
        const auto *lf = static_cast<const char *>(memrchr(data + 1, '\n', size_t(n - 1)));
        if (!lf)
            return 0;
        if (lf[-1] == '\r')
            return lf + 1 - data;
        n = lf - data;   // look before this LF
    }
    return 0;
}

namespace {

// LF bytes in [data, data + size), thirty-two lanes at a time where the processor has
// them, sixteen otherwise, counted as count_crlf counts.
__attribute__((target("avx2,popcnt"))) qint64 count_lf_wide(const char *data, qsizetype size)
{
    qint64 count = 0;
    qsizetype i = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    // Four blocks a round into two sets of lanes, up to 127 rounds before the lanes (each
    // counting up to 254) are summed.
    while (i + 128 <= size) {
        const qsizetype rounds = std::min<qsizetype>((size - i) / 128, 127);
        __m256i a = zero, b = zero;
        for (qsizetype r = 0; r < rounds; ++r, i += 128) {
            const auto *v = reinterpret_cast<const __m256i *>(data + i);
            a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256(v), lf));
            b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), lf));
            a = _mm256_sub_epi8(a, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 2), lf));
            b = _mm256_sub_epi8(b, _mm256_cmpeq_epi8(_mm256_loadu_si256(v + 3), lf));
        }
        const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(a, zero), _mm256_sad_epu8(b, zero));
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2)
            + _mm256_extract_epi64(sums, 3);
    }
    for (; i + 32 <= size; i += 32)
        count += __builtin_popcount(unsigned(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i)), lf))));
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

qint64 count_lf(const char *data, qsizetype size)
{
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide)
        return count_lf_wide(data, size);
    qint64 count = 0;
    qsizetype i = 0;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 16 <= size; ++round, i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(a, lf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    }
    for (; i < size; ++i)
        count += data[i] == '\n';
    return count;
}

// Line ends among the whole 16-bit units of [data, data + size): LF units, or with `crlf`
// CR units followed by an LF unit. Eight units at a time.
qint64 count_units(const char *data, qsizetype size, bool crlf, bool big_endian)
{
    const qsizetype units = size / 2;
    const auto swap = [big_endian](uint16_t u) { return big_endian ? uint16_t(u << 8 | u >> 8) : u; };
    const __m128i cr = _mm_set1_epi16(short(swap(u'\r')));
    const __m128i lf = _mm_set1_epi16(short(swap(u'\n')));
    const __m128i ones = _mm_set1_epi16(1);
    qint64 count = 0;
    qsizetype i = 0;   // in units
    const qsizetype lookahead = crlf ? 1 : 0;
    while (i + 8 + lookahead <= units) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 32000 && i + 8 + lookahead <= units; ++round, i += 8) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 2 * (i + lookahead)));
            __m128i hit = _mm_cmpeq_epi16(b, lf);
            if (crlf) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 2 * i));
                hit = _mm_and_si128(hit, _mm_cmpeq_epi16(a, cr));
            }
            lanes = _mm_sub_epi16(lanes, hit);
        }
        // Lanes hold at most 32000 each: sum pairs into 32-bit lanes, then those.
        const __m128i sums = _mm_madd_epi16(lanes, ones);
        alignas(16) int32_t four[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(four), sums);
        count += qint64(four[0]) + four[1] + four[2] + four[3];
    }
    auto unit_at = [&](qsizetype k) {
        const auto a = uchar(data[2 * k]), b = uchar(data[2 * k + 1]);
        return big_endian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    for (; i + lookahead < units; ++i)
        count += unit_at(i + lookahead) == u'\n' && (!crlf || unit_at(i) == u'\r');
    return count;
}

}  // namespace

LineEnds::LineEnds(const TextFormat &format)
    : m_rule(format.line_ends),
      m_unit(unit_size(format.encoding)),
      m_big_endian(format.encoding == Encoding::Utf16BE)
{
}

bool LineEnds::is_cr(const char *data) const
{
    if (m_unit == 1)
        return *data == '\r';
    return m_big_endian ? data[0] == 0 && data[1] == '\r' : data[0] == '\r' && data[1] == 0;
}

void LineEnds::settle(const char *data, qsizetype size, qsizetype from, bool cr_before)
{
    if (settled())
        return;
    // The first LF unit: memchr finds its 0x0A byte, then the unit is checked whole.
    const qsizetype low = m_unit == 2 && m_big_endian ? 1 : 0;   // the 0x0A byte's place in a unit
    const char *p = data + from + low;
    const char *end = data + size;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return;
        const qsizetype at = lf - low - data;   // the unit's offset
        if (m_unit == 2 && ((at & 1) || at + 1 >= size || data[at + (low ? 0 : 1)] != 0)) {
            p = lf + 1;
            continue;
        }
        const bool cr = at >= m_unit ? is_cr(data + at - m_unit) : cr_before;
        m_rule = cr ? LineEndRule::CrLf : LineEndRule::Lf;
        return;
    }
}

qsizetype LineEnds::find(const char *data, qsizetype size, qsizetype *length) const
{
    if (m_unit == 1) {
        if (m_rule != LineEndRule::Lf) {
            *length = 2;
            return find_crlf(data, size);
        }
        const auto *lf = static_cast<const char *>(std::memchr(data, '\n', size_t(size)));
        if (!lf)
            return -1;
        const bool cr = lf > data && lf[-1] == '\r';
        *length = cr ? 2 : 1;
        return lf - data - (cr ? 1 : 0);
    }
    const qsizetype low = m_big_endian ? 1 : 0;
    const char *p = data + low;
    const char *end = data + size;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return -1;
        p = lf + 1;
        const qsizetype at = lf - low - data;
        if ((at & 1) || at + 1 >= size || data[at + (low ? 0 : 1)] != 0)
            continue;
        const bool cr = at >= 2 && is_cr(data + at - 2);
        if (m_rule == LineEndRule::Lf) {
            *length = cr ? 4 : 2;
            return cr ? at - 2 : at;
        }
        if (cr) {
            *length = 4;
            return at - 2;
        }
    }
    return -1;
}

qint64 LineEnds::count(const char *data, qsizetype size) const
{
    if (m_unit == 1)
        return m_rule == LineEndRule::Lf ? count_lf(data, size) : count_crlf(data, size);
    return count_units(data, size, m_rule != LineEndRule::Lf, m_big_endian);
}

qsizetype LineEnds::end_of_last(const char *data, qsizetype size) const
{
    if (m_unit == 1) {
        if (m_rule != LineEndRule::Lf)
            return end_of_last_crlf(data, size);
        const auto *lf = static_cast<const char *>(memrchr(data, '\n', size_t(size)));
        return lf ? lf + 1 - data : 0;
    }
    const qsizetype low = m_big_endian ? 1 : 0;
    qsizetype n = size - (size & 1);   // whole units only
    while (n >= 2) {
        const auto *lf = static_cast<const char *>(memrchr(data, '\n', size_t(n)));
        if (!lf)
            return 0;
        const qsizetype at = lf - low - data;
        if (at >= 0 && !(at & 1) && data[at + (low ? 0 : 1)] == 0
            && (m_rule == LineEndRule::Lf || (at >= 2 && is_cr(data + at - 2))))
            return at + 2;
        n = lf - data;   // look before this byte
    }
    return 0;
}

qsizetype LineEnds::held(const char *data, qsizetype size) const
{
    if (m_unit == 1)
        return size > 0 && data[size - 1] == '\r' ? 1 : 0;
    const qsizetype odd = size & 1;
    const qsizetype whole = size - odd;
    return odd + (whole >= 2 && is_cr(data + whole - 2) ? 2 : 0);
}

namespace {
// A buffer of the usual size that the last reader on this thread left: a thread that reads
// many small files one after another allocates it once.
thread_local std::unique_ptr<char[]> spare_buffer;
}  // namespace

ReadBuffer::ReadBuffer(TextFile &file, qsizetype capacity, const TextFormat &format)
    : m_file(file),
      m_capacity(std::max<qsizetype>(capacity, 16)),
      m_bytes(m_capacity == default_read_buffer && spare_buffer ? std::move(spare_buffer)
                                                                : std::make_unique_for_overwrite<char[]>(size_t(m_capacity))),
      m_mark(format.mark),
      m_ends(format)
{
}

ReadBuffer::~ReadBuffer()
{
    if (m_capacity == default_read_buffer && m_bytes)
        spare_buffer = std::move(m_bytes);
}

void ReadBuffer::refill(qsizetype consumed)
{
    consumed = std::clamp<qsizetype>(consumed, 0, m_size);
    const int unit = m_ends.unit();
    if (consumed > 0) {
        if (!m_ends.settled()) {
            if (consumed >= unit)
                m_cr_before = m_ends.is_cr(m_bytes.get() + consumed - unit);
            m_unsettled = std::max<qsizetype>(m_unsettled - consumed, 0);
        }
        std::memmove(m_bytes.get(), m_bytes.get() + consumed, size_t(m_size - consumed));
        m_size -= consumed;
    }
    while (!m_at_end && m_size < capacity()) {
        const qint64 n = m_file.read(m_bytes.get() + m_size, capacity() - m_size);
        if (n < 0)
            m_failed = true;
        if (n <= 0 || m_file.reached_end())
            m_at_end = true;
        if (n > 0)
            m_size += qsizetype(n);
        if (m_mark > 0 && (m_size >= m_mark || m_at_end)) {
            // The byte order mark is no part of the first line.
            const qsizetype skip = std::min(m_mark, m_size);
            std::memmove(m_bytes.get(), m_bytes.get() + skip, size_t(m_size - skip));
            m_size -= skip;
            m_mark = 0;
        }
    }
    if (!m_ends.settled()) {
        // Look at each byte once: from the first unit not yet looked at.
        const qsizetype from = m_unsettled - m_unsettled % unit;
        m_ends.settle(m_bytes.get(), m_size, from, m_cr_before);
        m_unsettled = m_size - m_size % unit;
    }
}

LineReader::LineReader(TextFile &file, qsizetype buffer_capacity, const TextFormat &format)
    : m_buffer(file, buffer_capacity, format), m_decoder(format.encoding)
{
}

bool LineReader::next_line(qsizetype max_chars)
{
    m_line.clear();
    m_cut = false;
    m_decoder.reset();
    bool skipped = false;
    const size_t limit = max_chars < 0 ? size_t(-1) : size_t(max_chars);
    const bool found = walk_line([&](const char *p, qsizetype n) {
        if (m_line.size() > limit || (m_line.size() == limit && n > 0)) {
            skipped = skipped || n > 0;
            return;
        }
        m_decoder.feed(p, n, m_line);
    });
    if (!found)
        return false;
    if (!skipped)
        m_decoder.finish(m_line);
    m_decoder.reset();
    if (m_line.size() > limit || skipped) {
        m_cut = m_line.size() > limit || skipped;
        if (m_line.size() > limit)
            m_line.resize(limit);
    }
    return true;
}

bool LineReader::skip_line()
{
    return walk_line([](const char *, qsizetype) {});
}

qint64 LineReader::skip_lines(qint64 count)
{
    const LineEnds &ends = m_buffer.ends();
    qint64 skipped = 0;
    bool in_line = false;   // bytes of a line whose end is still to come were read past
    while (skipped < count) {
        const char *d = m_buffer.data();
        const qsizetype size = m_buffer.size();
        if (m_pos >= size) {
            if (m_buffer.at_end()) {
                skipped += in_line;   // a last line without a line end
                break;
            }
            m_buffer.refill(m_pos);
            m_pos = 0;
            continue;
        }
        const qint64 pairs = ends.count(d + m_pos, size - m_pos);
        const qint64 wanted = count - skipped;
        if (pairs >= wanted) {
            // The last line to skip ends in this buffer: step to it line end by line end.
            for (qint64 i = 0; i < wanted; ++i) {
                qsizetype length = 0;
                m_pos += ends.find(d + m_pos, size - m_pos, &length) + length;
            }
            skipped = count;
            break;
        }
        skipped += pairs;
        if (pairs > 0)
            in_line = false;
        m_pos += ends.end_of_last(d + m_pos, size - m_pos);
        if (m_buffer.at_end()) {
            skipped += in_line || m_pos < size;
            m_pos = size;
            break;
        }
        // Drop what is left of the unfinished line but what may begin a line end.
        const qsizetype keep = size - ends.held(d + m_pos, size - m_pos);
        if (keep > m_pos)
            in_line = true;
        m_buffer.refill(keep);
        m_pos = 0;
    }
    return skipped;
}

}  // namespace search
