#include "text_decoder.h"

#include "ascii_run.h"

#include <QList>
#include <QStringDecoder>
#include <initializer_list>
#include <array>
#include <cstring>
#include <vector>

namespace documents {

namespace {

constexpr char16_t replacement = u'\uFFFD';

QByteArray bytes_of(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

bool is_surrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

// ---- EUC-JP

bool euc_byte(unsigned char b)   // the bytes of a two- or three-byte code
{
    return b >= 0xA1 && b <= 0xFE;
}

// The EUC-JP table, taken once from Qt's "EUC-JP" codec (the variant with code page
// 932's symbols: A1C1 is U+FF5E). Decoding itself is our own, as for code page 932.
class EucTable {
public:
    static const EucTable &get()
    {
        static const EucTable table;
        return table;
    }

    // The character of A1..FE A1..FE, of 8F A1..FE A1..FE, of 8E A1..DF; 0 when none.
    char16_t two(unsigned char lead, unsigned char trail) const { return m_two[index(lead, trail)]; }
    char16_t three(unsigned char second, unsigned char third) const { return m_three[index(second, third)]; }
    char16_t kana(unsigned char b) const { return m_kana[b - 0xA1]; }

    int encodings_of(char16_t c) const { return m_encodings[c]; }
    QByteArray encode(char16_t c) const
    {
        const uint32_t e = m_first[c];
        if (!m_encodings[c])
            return {};
        if (e > 0xFFFF)
            return bytes_of({char(e >> 16), char(e >> 8 & 0xFF), char(e & 0xFF)});
        return bytes_of({char(e >> 8), char(e & 0xFF)});
    }

private:
    static int index(unsigned char a, unsigned char b) { return (a - 0xA1) * 94 + (b - 0xA1); }

    EucTable() : m_two(94 * 94, 0), m_three(94 * 94, 0), m_kana(63, 0), m_encodings(65536, 0), m_first(65536, 0)
    {
        QStringDecoder codec("EUC-JP", QStringDecoder::Flag::Stateless);
        if (!codec.isValid())
            return;   // no codec: every code decodes to U+FFFD
        // One decode of every code, each followed by LF, then split at the LFs.
        auto take = [&](const std::vector<uint32_t> &codes, auto store) {
            QByteArray bytes;
            for (const uint32_t code : codes) {
                if (code > 0xFFFF)
                    bytes += char(code >> 16);
                bytes += char(code >> 8 & 0xFF);
                bytes += char(code & 0xFF);
                bytes += '\n';
            }
            const QString decoded = codec.decode(bytes);
            const QList<QStringView> parts = QStringView(decoded).split(u'\n');
            for (size_t i = 0; i < codes.size() && qsizetype(i) < parts.size(); ++i) {
                const QStringView part = parts.at(qsizetype(i));
                if (part.size() != 1)
                    continue;
                const char16_t c = part.at(0).unicode();
                if (c == replacement || c == 0x1A || is_surrogate(c) || c < 0x80)
                    continue;
                store(codes[i], c);
                if (m_encodings[c] == 0)
                    m_first[c] = codes[i];
                if (m_encodings[c] < 2)
                    ++m_encodings[c];
            }
        };
        std::vector<uint32_t> codes;
        for (int b = 0xA1; b <= 0xDF; ++b)
            codes.push_back(0x8E00u | uint32_t(b));
        take(codes, [&](uint32_t code, char16_t c) { m_kana[(code & 0xFF) - 0xA1] = c; });
        codes.clear();
        for (int a = 0xA1; a <= 0xFE; ++a)
            for (int b = 0xA1; b <= 0xFE; ++b)
                codes.push_back(uint32_t(a << 8 | b));
        take(codes, [&](uint32_t code, char16_t c) { m_two[index(uchar(code >> 8), uchar(code))] = c; });
        for (uint32_t &code : codes)
            code |= 0x8F0000u;
        take(codes, [&](uint32_t code, char16_t c) { m_three[index(uchar(code >> 8), uchar(code))] = c; });
    }

    std::vector<char16_t> m_two;
    std::vector<char16_t> m_three;
    std::vector<char16_t> m_kana;
    std::vector<uint8_t> m_encodings;   // per UTF-16 unit: number of encodings, capped at 2
    std::vector<uint32_t> m_first;      // per UTF-16 unit: its first code (2 or 3 bytes)
};

// The bytes the EUC-JP decoder takes at p as one character (1 to 3); 0 when the
// character may go on past `end` and `final` is false.
inline int euc_length(const unsigned char *p, const unsigned char *end, bool final)
{
    const unsigned char b = *p;
    const qsizetype left = end - p;
    if (b < 0x80)
        return 1;
    if (b == 0x8E) {
        if (left < 2)
            return final ? 1 : 0;
        return p[1] >= 0xA1 && p[1] <= 0xDF ? 2 : 1;
    }
    if (b == 0x8F) {
        if (left < 2)
            return final ? 1 : 0;
        if (!euc_byte(p[1]))
            return 1;
        if (left < 3)
            return final ? 1 : 0;
        return euc_byte(p[2]) ? 3 : 1;
    }
    if (euc_byte(b)) {
        if (left < 2)
            return final ? 1 : 0;
        return euc_byte(p[1]) ? 2 : 1;
    }
    return 1;
}

const unsigned char *euc_run(const unsigned char *p, const unsigned char *end, char16_t *&out, bool final)
{
    const EucTable &t = EucTable::get();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
            continue;
        }
        const int n = euc_length(p, end, final);
        if (n == 0)
            return p;
        char16_t c = 0;
        if (n == 2)
            c = b == 0x8E ? t.kana(p[1]) : t.two(b, p[1]);
        else if (n == 3)
            c = t.three(p[1], p[2]);
        *out++ = c ? c : replacement;
        p += n;
    }
    return p;
}

// ---- UTF-8

bool continuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The bytes the UTF-8 decoder takes at p as one character or one U+FFFD (1 to 4), and
// through `valid` whether they are a whole valid sequence; 0 when the sequence may go on
// past `end` and `final` is false.
inline int utf8_length(const unsigned char *p, const unsigned char *end, bool final, bool *valid)
{
    const unsigned char b = *p;
    *valid = true;
    if (b < 0x80)
        return 1;
    int need;
    unsigned char low = 0x80, high = 0xBF;   // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        *valid = false;
        return 1;
    }
    for (int i = 1; i <= need; ++i) {
        if (p + i >= end) {
            *valid = false;
            return final ? i : 0;
        }
        const unsigned char c = p[i];
        const bool ok = i == 1 ? c >= low && c <= high : continuation(c);
        if (!ok) {
            *valid = false;
            return i;
        }
    }
    return need + 1;
}

const unsigned char *utf8_run(const unsigned char *p, const unsigned char *end, char16_t *&out, bool final)
{
    while (p < end) {
        copy_ascii_words(p, end, out);
        if (p == end)
            break;
        const unsigned char b = *p;
        if (b < 0x80) {
            *out++ = b;
            ++p;
            continue;
        }
        bool valid = false;
        const int n = utf8_length(p, end, final, &valid);
        if (n == 0)
            return p;
        if (!valid) {
            *out++ = replacement;
        } else if (n == 2) {
            *out++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
        } else if (n == 3) {
            *out++ = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        } else {
            const uint32_t cp = uint32_t(b & 0x07) << 18 | uint32_t(p[1] & 0x3F) << 12
                | uint32_t(p[2] & 0x3F) << 6 | uint32_t(p[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        p += n;
    }
    return p;
}

// ---- UTF-16

template <bool big>
inline char16_t unit_at(const unsigned char *p)
{
    return big ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
}

template <bool big>
const unsigned char *utf16_run(const unsigned char *p, const unsigned char *end, char16_t *&out, bool final)
{
    while (end - p >= 2) {
        const char16_t u = unit_at<big>(p);
        if (u < 0xD800 || u > 0xDFFF) {
            *out++ = u;
            p += 2;
            continue;
        }
        if (u <= 0xDBFF) {
            if (end - p < 4) {
                if (!final)
                    return p;   // the low half may come with the next piece
                *out++ = replacement;
                p += 2;
                continue;
            }
            const char16_t next = unit_at<big>(p + 2);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                *out++ = u;
                *out++ = next;
                p += 4;
                continue;
            }
        }
        *out++ = replacement;   // a surrogate without its other half
        p += 2;
    }
    if (p < end) {
        if (!final)
            return p;
        *out++ = replacement;   // an odd last byte
        ++p;
    }
    return p;
}

// Decodes [p, end) into `out` (room for end - p units); gives where it stopped: `end`,
// or the start of a character that may go on past `end` when not `final`.
const unsigned char *run(Encoding encoding, const unsigned char *p, const unsigned char *end, char16_t *&out,
                         bool final)
{
    switch (encoding) {
    case Encoding::Utf8:
        return utf8_run(p, end, out, final);
    case Encoding::Utf16LE:
        return utf16_run<false>(p, end, out, final);
    case Encoding::Utf16BE:
        return utf16_run<true>(p, end, out, final);
    case Encoding::EucJp:
        return euc_run(p, end, out, final);
    case Encoding::Cp932:
        break;
    }
    return p;   // code page 932 never comes here
}

}  // namespace

void decode_append(Encoding encoding, const char *data, qsizetype size, std::u16string &out)
{
    if (encoding == Encoding::Cp932) {
        cp932::decode_append(data, size, out);
        return;
    }
    const size_t old = out.size();
    out.resize(old + size_t(size) + 1);
    char16_t *w = out.data() + old;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    run(encoding, p, p + size, w, true);
    out.resize(size_t(w - out.data()));
}

QString decode(Encoding encoding, QByteArrayView bytes)
{
    std::u16string s;
    decode_append(encoding, bytes.data(), bytes.size(), s);
    return QString(reinterpret_cast<const QChar *>(s.data()), qsizetype(s.size()));
}

void TextDecoder::feed(const char *data, qsizetype size, std::u16string &out)
{
    if (size <= 0)
        return;
    if (m_encoding == Encoding::Cp932) {
        m_cp932.feed(data, size, out);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const auto *end = p + size;
    if (m_pending > 0) {
        // Finish the held character with the first bytes of this piece.
        unsigned char joined[8];
        const int from_piece = int(std::min<qsizetype>(size, 4));
        std::memcpy(joined, m_held, size_t(m_pending));
        std::memcpy(joined + m_pending, p, size_t(from_piece));
        const int total = m_pending + from_piece;
        const size_t old = out.size();
        out.resize(old + size_t(total));
        char16_t *w = out.data() + old;
        const unsigned char *stop = run(m_encoding, joined, joined + total, w, false);
        out.resize(size_t(w - out.data()));
        const int used = int(stop - joined);
        if (used < m_pending) {
            // Still unfinished: the whole piece was too short to finish it.
            std::memmove(m_held, joined + used, size_t(total - used));
            m_pending = total - used;
            return;
        }
        p += used - m_pending;
        m_pending = 0;
    }
    const size_t old = out.size();
    out.resize(old + size_t(end - p));
    char16_t *w = out.data() + old;
    const unsigned char *stop = run(m_encoding, p, end, w, false);
    out.resize(size_t(w - out.data()));
    m_pending = int(end - stop);
    std::memcpy(m_held, stop, size_t(m_pending));
}

void TextDecoder::finish(std::u16string &out)
{
    if (m_encoding == Encoding::Cp932) {
        m_cp932.finish(out);
        return;
    }
    if (m_pending > 0) {
        const size_t old = out.size();
        out.resize(old + size_t(m_pending) + 1);
        char16_t *w = out.data() + old;
        const auto *p = reinterpret_cast<const unsigned char *>(m_held);
        run(m_encoding, p, p + m_pending, w, true);
        out.resize(size_t(w - out.data()));
        m_pending = 0;
    }
}

int encodings_of(Encoding encoding, char16_t c)
{
    switch (encoding) {
    case Encoding::Cp932:
        return c == replacement ? 0 : cp932::Table::get().encodings_of(c);
    case Encoding::EucJp:
        if (c < 0x80)
            return 1;
        return c == replacement ? 0 : EucTable::get().encodings_of(c);
    case Encoding::Utf8:
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        return c == replacement || is_surrogate(c) ? 0 : 1;
    }
    return 0;
}

QByteArray encode_char(Encoding encoding, char16_t c)
{
    if (encodings_of(encoding, c) == 0)
        return {};
    switch (encoding) {
    case Encoding::Cp932:
        return cp932::Table::get().encode(c).value_or(QByteArray());
    case Encoding::EucJp:
        return c < 0x80 ? QByteArray(1, char(c)) : EucTable::get().encode(c);
    case Encoding::Utf8:
        if (c < 0x80)
            return QByteArray(1, char(c));
        if (c < 0x800)
            return bytes_of({char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))});
        return bytes_of({char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))});
    case Encoding::Utf16LE:
        return bytes_of({char(c & 0xFF), char(c >> 8)});
    case Encoding::Utf16BE:
        return bytes_of({char(c >> 8), char(c & 0xFF)});
    }
    return {};
}

qsizetype step_to_boundary(Encoding encoding, const char *data, qsizetype size, qsizetype from, qsizetype target)
{
    if (target <= from)
        return from;   // a step to `from` passed over `target`: no boundary there
    const auto *d = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = d + size;
    switch (encoding) {
    case Encoding::Cp932: {
        // A byte that is never a trail starts a character; step on from the last one.
        const cp932::Table &t = cp932::Table::get();
        qsizetype q = target;
        while (q > from && !t.never_trail(d[q]))
            --q;
        while (q < target) {
            const unsigned char b = d[q];
            q += t.is_lead(b) && q + 1 < size && t.pair(b, d[q + 1]) ? 2 : 1;
        }
        return q;
    }
    case Encoding::EucJp: {
        qsizetype q = target;
        while (q > from && d[q] >= 0xA1 && d[q] != 0xFF)   // bytes below A1 are never trails
            --q;
        while (q < target)
            q += euc_length(d + q, end, true);
        return q;
    }
    case Encoding::Utf8: {
        // A byte that is no continuation byte always starts a character; so does a
        // continuation byte with three more before it.
        qsizetype q = target;
        while (q > from && target - q < 4 && continuation(d[q]))
            --q;
        if (continuation(d[q]) && q != from)
            return target;
        bool valid = false;
        while (q < target)
            q += utf8_length(d + q, end, true, &valid);
        return q;
    }
    case Encoding::Utf16LE:
    case Encoding::Utf16BE:
        // Units only: a surrogate pair's halves are not told apart.
        return from + ((target - from + 1) & ~qsizetype(1));
    }
    return target;
}

}  // namespace documents
