#include "text_format.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <immintrin.h>

namespace documents {

namespace {

// The kinds of fault a pair of bytes can make, for judging UTF-8 many bytes at a time:
// each byte is judged with the three before it by three table lookups, indexed by the
// high and low half of the byte before it and the high half of the byte itself.
constexpr uint8_t too_short = 1 << 0, too_long = 1 << 1, overlong_3 = 1 << 2, too_large = 1 << 3,
                  surrogate = 1 << 4, overlong_2 = 1 << 5, too_large_1000 = 1 << 6, overlong_4 = 1 << 6,
                  two_conts = 1 << 7;
constexpr uint8_t carry = too_short | too_long | two_conts;
alignas(16) constexpr uint8_t first_high_table[16] = {
    too_long, too_long, too_long, too_long, too_long, too_long, too_long, too_long,   // ASCII
    two_conts, two_conts, two_conts, two_conts,                                       // continuation
    too_short | overlong_2, too_short, too_short | overlong_3 | surrogate,
    too_short | too_large | too_large_1000 | overlong_4};
alignas(16) constexpr uint8_t first_low_table[16] = {
    carry | overlong_3 | overlong_2 | overlong_4, carry | overlong_2, carry, carry,
    carry | too_large, carry | too_large | too_large_1000, carry | too_large | too_large_1000,
    carry | too_large | too_large_1000, carry | too_large | too_large_1000,
    carry | too_large | too_large_1000, carry | too_large | too_large_1000,
    carry | too_large | too_large_1000, carry | too_large | too_large_1000,
    carry | too_large | too_large_1000 | surrogate, carry | too_large | too_large_1000,
    carry | too_large | too_large_1000};
alignas(16) constexpr uint8_t second_high_table[16] = {
    too_short, too_short, too_short, too_short, too_short, too_short, too_short, too_short,   // ASCII
    too_long | overlong_2 | two_conts | overlong_3 | too_large_1000 | overlong_4,            // 1000____
    too_long | overlong_2 | two_conts | overlong_3 | too_large,                              // 1001____
    too_long | overlong_2 | two_conts | surrogate | too_large,                               // 101_____
    too_long | overlong_2 | two_conts | surrogate | too_large,
    too_short, too_short, too_short, too_short};                                             // a lead

// Whether the whole sequences of [p, p + 16 * blocks) are valid UTF-8, sixteen bytes at a
// time: each byte is judged with the three before it (the tables above), and a lead of
// three or four bytes must be followed by continuation bytes. A sequence that the range's
// end cuts is not judged here.
__attribute__((target("ssse3"))) bool whole_blocks_read_as_utf8(const unsigned char *p, qsizetype blocks)
{
    const __m128i first_high = _mm_load_si128(reinterpret_cast<const __m128i *>(first_high_table));
    const __m128i first_low = _mm_load_si128(reinterpret_cast<const __m128i *>(first_low_table));
    const __m128i second_high = _mm_load_si128(reinterpret_cast<const __m128i *>(second_high_table));
    const __m128i low_nibble = _mm_set1_epi8(0x0F);
    __m128i previous = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
    for (qsizetype b = 0; b < blocks; ++b) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * b));
        const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
        const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
        const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
        const __m128i faults = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(first_high, _mm_and_si128(_mm_srli_epi16(prev1, 4), low_nibble)),
                          _mm_shuffle_epi8(first_low, _mm_and_si128(prev1, low_nibble))),
            _mm_shuffle_epi8(second_high, _mm_and_si128(_mm_srli_epi16(input, 4), low_nibble)));
        // A byte two after a lead of three or more, or three after a lead of four, must
        // continue it; two_conts above marks every continuation after a continuation.
        const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80)));
        const __m128i must_continue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(char(0x80)));
        error = _mm_or_si128(error, _mm_xor_si128(must_continue, faults));
        previous = input;
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

// Judges the thirty-two bytes at `p` as whole_blocks_read_as_utf8 does, `before` the
// sixteen bytes before them (zeros at the start), adding their faults to `error`.
__attribute__((target("avx2"))) inline void judge_two_blocks(const unsigned char *p, __m128i before, __m256i &error)
{
    const __m256i first_high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(first_high_table)));
    const __m256i first_low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(first_low_table)));
    const __m256i second_high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(second_high_table)));
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    // Each half with the sixteen bytes before it: `before`, then the first half.
    const __m256i earlier = _mm256_inserti128_si256(_mm256_castsi128_si256(before), _mm256_castsi256_si128(input), 1);
    const __m256i prev1 = _mm256_alignr_epi8(input, earlier, 15);
    const __m256i prev2 = _mm256_alignr_epi8(input, earlier, 14);
    const __m256i prev3 = _mm256_alignr_epi8(input, earlier, 13);
    const __m256i faults = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(first_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low_nibble)),
                         _mm256_shuffle_epi8(first_low, _mm256_and_si256(prev1, low_nibble))),
        _mm256_shuffle_epi8(second_high, _mm256_and_si256(_mm256_srli_epi16(input, 4), low_nibble)));
    const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    error = _mm256_or_si256(error, _mm256_xor_si256(must_continue, faults));
}

// whole_blocks_read_as_utf8 thirty-two bytes at a time, for two blocks or more. An odd
// last block is judged as the second half of the last two: a block judged twice with the
// same bytes before it tells alike.
__attribute__((target("avx2"))) bool whole_blocks_read_as_utf8_wide(const unsigned char *p, qsizetype blocks)
{
    __m256i error = _mm256_setzero_si256();
    __m128i before = _mm_setzero_si128();
    qsizetype b = 0;
    for (; b + 2 <= blocks; b += 2) {
        judge_two_blocks(p + 16 * b, before, error);
        before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * b + 16));
    }
    if (b < blocks)
        judge_two_blocks(p + 16 * (blocks - 2), _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * (blocks - 3))),
                         error);
    return _mm256_testz_si256(error, error) != 0;
}

// Valid UTF-8 from the first non-ASCII byte on; a sequence cut by the end of `head` counts
// as valid when more of the file follows.
bool reads_as_utf8(const unsigned char *p, const unsigned char *end, bool whole)
{
    // The whole blocks first, where the processor has the lookups; then from the start of
    // the last sequence they hold on, one byte at a time, so that a sequence they cut is
    // judged whole.
    static const bool lookups = __builtin_cpu_supports("ssse3");
    static const bool wide = __builtin_cpu_supports("avx2");
    if (lookups && end - p >= 16) {
        const qsizetype blocks = (end - p) / 16;
        if (!(wide && blocks >= 2 ? whole_blocks_read_as_utf8_wide(p, blocks) : whole_blocks_read_as_utf8(p, blocks)))
            return false;
        const unsigned char *judged = p + 16 * blocks;
        // The last lead in the last three bytes, when its sequence runs past them.
        for (const unsigned char *q = judged - 1; q >= judged - 3; --q) {
            if ((*q & 0xC0) == 0x80)
                continue;
            const qsizetype length = *q < 0x80 ? 1 : *q < 0xE0 ? 2 : *q < 0xF0 ? 3 : 4;
            if (q + length > judged)
                judged = q;
            break;
        }
        p = judged;
    }
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // Kana and kanji, most of a Japanese text: a lead E1-EC or EE-EF whose two
        // following bytes are both continuation bytes, checked at once.
        if (end - p >= 3 && b >= 0xE1 && b <= 0xEF && b != 0xED && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            p += 3;
            continue;
        }
        int need;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (int i = 1; i <= need; ++i) {
            if (p + i >= end)
                return !whole;
            const unsigned char c = p[i];
            if (i == 1 ? c < low || c > high : (c & 0xC0) != 0x80)
                return false;
        }
        p += need + 1;
    }
    return true;
}

// EUC-JP on strong evidence: every non-ASCII byte is part of a two- or three-byte code,
// and kana (rows A4 and A5, the hiragana and katakana that Japanese prose is full of)
// make at least a quarter of the codes. Code page 932 text is valid EUC-JP only when it
// holds nothing but half-width katakana and a few kanji rows, and then it spells kana in
// EUC-JP only by chance.
bool reads_as_euc_jp(const unsigned char *p, const unsigned char *end, bool whole)
{
    auto euc = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
    qsizetype codes = 0, kana = 0;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        const int length = b == 0x8F ? 3 : 2;
        if (p + length > end) {
            if (whole)
                return false;
            break;
        }
        if (b == 0x8E) {
            if (p[1] < 0xA1 || p[1] > 0xDF)
                return false;
        } else if (b == 0x8F) {
            if (!euc(p[1]) || !euc(p[2]))
                return false;
        } else if (!euc(b) || !euc(p[1])) {
            return false;
        }
        ++codes;
        kana += b == 0xA4 || b == 0xA5;
        p += length;
    }
    return kana >= 2 && kana * 4 >= codes;
}

Encoding encoding_of_content(QByteArrayView head, bool whole)
{
    const auto *p = reinterpret_cast<const unsigned char *>(head.data());
    const auto *end = p + head.size();
    while (p < end && *p < 0x80)
        ++p;
    if (p == end)
        return Encoding::Cp932;   // ASCII reads the same in every encoding
    return encoding_from_first_non_ascii(QByteArrayView(p, end - p), whole);
}

// UTF-16 without a mark, told by its ASCII: ASCII in UTF-16 (a line end, a digit, a
// blank) is a unit below U+0100, a zero byte beside a byte that is not zero, always on the
// same side; no text in the byte encodings holds a zero byte at all. So the units below
// U+0100 (U+0000 aside) are counted in both byte orders: at least two in one, and at least
// twice as many as in the other, in a judged start that reads as UTF-16 with its
// surrogates paired. A character whose code ends in 00 (一 is U+4E00) reads as such a unit
// in the other order, rarely, and only twice the ASCII outvotes it. Bytes that are no text
// hold such pairs in both orders alike. A file of Japanese alone, without a line end, has
// no ASCII to tell it by: the menu reads it.
std::optional<Encoding> utf16_by_zero_bytes(QByteArrayView head, bool whole)
{
    if (head.size() > judged_bytes) {
        head = head.first(judged_bytes);
        whole = false;
    }
    // Most files hold no zero byte at all: nothing to count.
    if (!std::memchr(head.data(), 0, size_t(head.size())))
        return std::nullopt;
    const auto *b = reinterpret_cast<const unsigned char *>(head.data());
    const qsizetype n = head.size();
    qsizetype little = 0, big = 0;
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        little += b[i + 1] == 0 && b[i] != 0;
        big += b[i] == 0 && b[i + 1] != 0;
    }
    const bool big_endian = big > little;
    const qsizetype ascii = big_endian ? big : little, other = big_endian ? little : big;
    if (ascii < 2 || ascii < 2 * other || (whole && n % 2))
        return std::nullopt;
    bool after_high = false;
    for (qsizetype i = 0; i + 1 < n; i += 2) {
        const char16_t unit = big_endian ? char16_t(b[i] << 8 | b[i + 1]) : char16_t(b[i + 1] << 8 | b[i]);
        const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
        if (low != after_high)
            return std::nullopt;   // a low surrogate alone, or a high one without its low
        after_high = high;
    }
    if (after_high && whole)
        return std::nullopt;
    return big_endian ? Encoding::Utf16BE : Encoding::Utf16LE;
}

bool is_name_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':';
}

char lower_ascii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The encoding a name given in markup stands for, among those read here. Only the ones
// that spell the declaration itself in ASCII can be declared in it.
std::optional<Encoding> encoding_named(QByteArrayView name)
{
    QByteArray lower;
    for (const char c : name)
        lower += lower_ascii(c);
    if (lower == "utf-8" || lower == "utf8")
        return Encoding::Utf8;
    if (lower == "shift_jis" || lower == "shift-jis" || lower == "sjis" || lower == "x-sjis"
        || lower == "windows-31j" || lower == "cp932" || lower == "ms932" || lower == "ms_kanji"
        || lower == "csshiftjis" || lower == "cswindows31j")
        return Encoding::Cp932;
    if (lower == "euc-jp" || lower == "eucjp" || lower == "x-euc-jp" || lower == "cseucpkdfmtjapanese")
        return Encoding::EucJp;
    return std::nullopt;
}

// The name after `key` at `at`: blanks, "=", blanks, an optional quote, then the name.
QByteArrayView name_after(QByteArrayView head, qsizetype at)
{
    auto blank = [&](qsizetype i) { return i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'); };
    while (blank(at))
        ++at;
    if (at >= head.size() || head[at] != '=')
        return {};
    ++at;
    while (blank(at))
        ++at;
    if (at < head.size() && (head[at] == '"' || head[at] == '\''))
        ++at;
    qsizetype end = at;
    while (end < head.size() && is_name_byte(head[end]))
        ++end;
    return head.sliced(at, end - at);
}

// Where `word` (lower case) first occurs in `head`, whatever the case; -1 when nowhere.
qsizetype find_word(QByteArrayView head, QByteArrayView word, qsizetype from = 0)
{
    for (qsizetype i = from; i + word.size() <= head.size(); ++i) {
        qsizetype k = 0;
        while (k < word.size() && lower_ascii(head[i + k]) == word[k])
            ++k;
        if (k == word.size())
            return i;
    }
    return -1;
}

LineEndRule first_line_end(QByteArrayView text, int unit, bool big_endian, bool whole)
{
    const char *d = text.data();
    const qsizetype n = text.size();
    if (unit == 1) {
        const auto *lf = static_cast<const char *>(std::memchr(d, '\n', size_t(n)));
        if (lf)
            return lf > d && lf[-1] == '\r' ? LineEndRule::CrLf : LineEndRule::Lf;
    } else {
        auto unit_at = [&](qsizetype i) {
            const auto a = uchar(d[i]), b = uchar(d[i + 1]);
            return big_endian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
        };
        for (qsizetype i = 0; i + 1 < n; i += 2)
            if (unit_at(i) == u'\n')
                return i >= 2 && unit_at(i - 2) == u'\r' ? LineEndRule::CrLf : LineEndRule::Lf;
    }
    return whole ? LineEndRule::CrLf : LineEndRule::FirstLineEnd;
}

qsizetype mark_of(QByteArrayView head, Encoding *encoding)
{
    const auto *b = reinterpret_cast<const unsigned char *>(head.data());
    if (head.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        *encoding = Encoding::Utf8;
        return 3;
    }
    if (head.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        *encoding = Encoding::Utf16LE;
        return 2;
    }
    if (head.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        *encoding = Encoding::Utf16BE;
        return 2;
    }
    return 0;
}

TextFormat with_line_ends(QByteArrayView head, bool whole, Encoding encoding, qsizetype mark)
{
    TextFormat format;
    format.encoding = encoding;
    format.mark = mark;
    const bool utf16 = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    format.line_ends = first_line_end(head.sliced(std::min(mark, head.size())), utf16 ? 2 : 1,
                                      encoding == Encoding::Utf16BE, whole);
    return format;
}

std::atomic<int> chosen{-1};   // an Encoding, or -1 for none

}  // namespace

TextFormat detect_format(QByteArrayView head, bool whole)
{
    head = head.first(std::min(head.size(), detection_window));
    whole = whole && head.size() < detection_window;
    Encoding encoding = Encoding::Cp932;
    const qsizetype mark = mark_of(head, &encoding);
    if (mark == 0) {
        if (const std::optional<Encoding> utf16 = utf16_by_zero_bytes(head, whole))
            encoding = *utf16;
        else
            encoding = declared_encoding(head).value_or(encoding_of_content(head, whole));
    }
    return with_line_ends(head, whole, encoding, mark);
}

Encoding encoding_from_first_non_ascii(QByteArrayView judged, bool whole)
{
    const auto *p = reinterpret_cast<const unsigned char *>(judged.data());
    const auto *end = p + judged.size();
    // The judged bytes: a sequence cut where they end may go on after them.
    if (end - p > judged_bytes) {
        end = p + judged_bytes;
        whole = false;
    }
    if (reads_as_utf8(p, end, whole))
        return Encoding::Utf8;
    if (reads_as_euc_jp(p, end, whole))
        return Encoding::EucJp;
    return Encoding::Cp932;
}

bool is_markup(QByteArrayView head)
{
    for (const char c : head) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

std::optional<Encoding> declared_encoding(QByteArrayView head)
{
    head = head.first(std::min(head.size(), detection_window));
    if (!is_markup(head))
        return std::nullopt;
    // An XML declaration names it first: <?xml version="1.0" encoding="EUC-JP"?>.
    const qsizetype start = find_word(head, "<?xml");
    if (start >= 0 && head.sliced(0, start).trimmed().isEmpty()) {
        const qsizetype close = find_word(head, "?>", start);
        const QByteArrayView declaration = head.sliced(start, (close < 0 ? head.size() : close) - start);
        const qsizetype at = find_word(declaration, "encoding");
        if (at >= 0)
            return encoding_named(name_after(declaration, at + 8));
    }
    // HTML: <meta charset="utf-8">, or content="text/html; charset=Shift_JIS".
    for (qsizetype at = find_word(head, "charset"); at >= 0; at = find_word(head, "charset", at + 7)) {
        const QByteArrayView name = name_after(head, at + 7);
        if (!name.isEmpty())
            return encoding_named(name);
    }
    return std::nullopt;
}

TextFormat format_with_encoding(QByteArrayView head, bool whole, Encoding encoding)
{
    head = head.first(std::min(head.size(), detection_window));
    whole = whole && head.size() < detection_window;
    Encoding marked = Encoding::Cp932;
    qsizetype mark = mark_of(head, &marked);
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        // The user picks "UTF-16": the mark tells the byte order, little-endian without one.
        const bool utf16_mark = mark > 0 && marked != Encoding::Utf8;
        encoding = utf16_mark ? marked : Encoding::Utf16LE;
        mark = utf16_mark ? mark : 0;
    } else if (marked != encoding) {
        mark = 0;
    }
    return with_line_ends(head, whole, encoding, mark);
}

QString encoding_name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Cp932:
        return QStringLiteral("Shift_JIS");
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Encoding::EucJp:
        return QStringLiteral("EUC-JP");
    }
    return {};
}

QString line_end_name(LineEndRule rule)
{
    return rule == LineEndRule::Lf ? QStringLiteral("LF") : QStringLiteral("CR LF");
}

std::optional<Encoding> chosen_encoding()
{
    const int value = chosen.load(std::memory_order_relaxed);
    if (value < 0)
        return std::nullopt;
    return Encoding(value);
}

void set_chosen_encoding(std::optional<Encoding> encoding)
{
    chosen.store(encoding ? int(*encoding) : -1, std::memory_order_relaxed);
}

namespace {

// The offset of the first byte of `bytes` that is not ASCII, or -1: eight at a time.
qsizetype first_non_ascii(QByteArrayView bytes)
{
    const char *d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, d + i, 8);
        if (w & 0x8080808080808080ULL)
            break;
    }
    for (; i < n; ++i)
        if (uchar(d[i]) >= 0x80)
            return i;
    return -1;
}

// A file whose detection window is ASCII: the encoding the judged bytes from its first
// non-ASCII byte tell, when there is one in the first ascii_scan_window bytes.
std::optional<Encoding> encoding_after_ascii(const ReadAt &read_at)
{
    constexpr qsizetype chunk = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[size_t(chunk)]);
    for (qint64 offset = detection_window; offset < ascii_scan_window;) {
        const qint64 n = read_at(offset, buffer.get(), std::min<qint64>(chunk, ascii_scan_window - offset));
        if (n <= 0)
            return std::nullopt;
        const qsizetype at = first_non_ascii(QByteArrayView(buffer.get(), qsizetype(n)));
        if (at >= 0) {
            const qint64 judged = read_at(offset + at, buffer.get(), judged_bytes);
            if (judged <= 0)
                return std::nullopt;
            return encoding_from_first_non_ascii(QByteArrayView(buffer.get(), qsizetype(judged)),
                                                 judged < judged_bytes);
        }
        offset += n;
    }
    return std::nullopt;
}

}  // namespace

TextFormat file_format(const ReadAt &read_at, std::optional<Encoding> chosen)
{
    // Its first few KiB settle most files; the rest of the window is read only when they
    // do not.
    constexpr qsizetype first_part = 2 * judged_bytes;
    // Left uninitialised: only what the reads fill is looked at.
    const std::unique_ptr<char[]> head(new char[size_t(detection_window)]);
    qint64 n = read_at(0, head.get(), first_part);
    if (n < 0)
        return designed_format;
    auto format_of = [&](qint64 size, bool whole) {
        const QByteArrayView bytes(head.get(), qsizetype(size));
        return chosen ? format_with_encoding(bytes, whole, *chosen) : detect_format(bytes, whole);
    };
    if (n < first_part)
        return format_of(n, true);   // the whole file
    // The first part decides alone when it holds the first LF and all the judged bytes.
    const TextFormat format = format_of(n, false);
    const char *text = head.get() + format.mark;
    const qsizetype text_size = qsizetype(n) - format.mark;
    const auto *non_ascii = std::find_if(text, text + text_size, [](char c) { return uchar(c) >= 0x80; });
    const QByteArrayView first(head.get(), qsizetype(n));
    // Markup may declare its encoding anywhere in the window.
    const bool declaration_pending = !chosen && format.mark == 0 && is_markup(first) && !declared_encoding(first);
    const bool encoding_known = chosen || format.mark > 0
        || (non_ascii - text + judged_bytes <= text_size && !declaration_pending);
    if (format.line_ends != LineEndRule::FirstLineEnd && encoding_known)
        return format;
    n = read_at(0, head.get(), detection_window);
    if (n < 0)
        return designed_format;
    TextFormat window_format = format_of(n, n < detection_window);
    if (n == detection_window && !chosen && window_format.mark == 0 && window_format.encoding == Encoding::Cp932) {
        const QByteArrayView window(head.get(), qsizetype(n));
        if (first_non_ascii(window) < 0 && !declared_encoding(window)) {
            if (const std::optional<Encoding> later = encoding_after_ascii(read_at))
                window_format.encoding = *later;
        }
    }
    return window_format;
}

}  // namespace documents
