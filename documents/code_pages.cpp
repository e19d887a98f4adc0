#include "code_pages.h"

#include <QMutex>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <vector>

namespace documents {

namespace code_page_detail {

const char *codec_name(int code_page)
{
    switch (code_page) {
    case 932: return "Shift_JIS";   // Qt's codec maps the extension rows as code page 932 does
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 874: return "windows-874";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 10000: return "macintosh";
    case 20932: return "EUC-JP";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

}  // namespace code_page_detail

int code_page_of_charset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
    }
}

QString code_page_name(int code_page)
{
    if (const char *name = code_page_detail::codec_name(code_page))
        return code_page == 932 ? QStringLiteral("Shift_JIS") : QString::fromLatin1(name);
    return QStringLiteral("CP%1").arg(code_page);
}

CodePageDecoder::CodePageDecoder(int code_page) : m_code_page(code_page)
{
    const char *name = code_page_detail::codec_name(code_page);
    if (!name)
        name = "windows-1252";
    m_decoder = std::make_unique<QStringDecoder>(name, QStringConverter::Flag::Stateless);
    if (!m_decoder->isValid())
        m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
}

QString CodePageDecoder::decode(QByteArrayView bytes)
{
    return m_decoder->decode(bytes);
}

namespace code_page_detail {

// The UTF-8 of `decoded` when it is exactly one character other than U+FFFD.
bool one_character(const QString &decoded, char (&bytes)[3], unsigned char &size)
{
    if (decoded.size() != 1 || decoded[0] == QChar::ReplacementCharacter || decoded[0].isSurrogate())
        return false;
    const char16_t c = decoded[0].unicode();
    // Line breaks and U+0000 go the long way, so that what the table gives holds none.
    if (c == u'\r' || c == u'\n' || c == 0 || c == u'\u2028' || c == u'\u2029')
        return false;
    if (c < 0x80) {
        bytes[0] = char(c);
        size = 1;
    } else if (c < 0x800) {
        bytes[0] = char(0xC0 | c >> 6);
        bytes[1] = char(0x80 | (c & 0x3F));
        size = 2;
    } else {
        bytes[0] = char(0xE0 | c >> 12);
        bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = char(0x80 | (c & 0x3F));
        size = 3;
    }
    return true;
}

// A character's UTF-8 bytes: `size` 0 when the bytes are no character of their own.
struct Utf8 {
    char bytes[3];
    unsigned char size = 0;
};
using Row = std::array<Utf8, 256>;

// No pair starts with this byte.
const Row no_pairs{};

}  // namespace code_page_detail

// One code page's characters of one byte, and of a lead and a trail byte, taken from its
// decoder once a process and shared by every reader; a lead byte's row is filled the first
// time a document uses it.
struct CodePageDecoder::Tables {
    explicit Tables(const char *name) : decoder(name, QStringConverter::Flag::Stateless)
    {
        for (int b = 0; b < 256; ++b) {
            const char one = char(b);
            code_page_detail::Utf8 &u = single[size_t(b)];
            code_page_detail::one_character(decoder.decode(QByteArrayView(&one, 1)), u.bytes, u.size);
        }
    }

    const code_page_detail::Row &row_of(unsigned char lead)
    {
        if (const code_page_detail::Row *row = rows[lead].load(std::memory_order_acquire))
            return *row;
        QMutexLocker lock(&mutex);
        if (const code_page_detail::Row *row = rows[lead].load(std::memory_order_acquire))
            return *row;
        auto made = std::make_unique<code_page_detail::Row>();
        bool any = false;
        for (int trail = 0; trail < 256; ++trail) {
            const char two[2] = {char(lead), char(trail)};
            code_page_detail::Utf8 &u = (*made)[size_t(trail)];
            any |= code_page_detail::one_character(decoder.decode(QByteArrayView(two, 2)), u.bytes, u.size);
        }
        const code_page_detail::Row *row = &code_page_detail::no_pairs;
        if (any) {
            row = made.get();
            owned.push_back(std::move(made));
        }
        rows[lead].store(row, std::memory_order_release);
        return *row;
    }

    QMutex mutex;                  // guards the making of rows, and `decoder`
    QStringDecoder decoder;
    std::array<code_page_detail::Utf8, 256> single{};
    std::array<std::atomic<const code_page_detail::Row *>, 256> rows{};
    std::vector<std::unique_ptr<code_page_detail::Row>> owned;
};

namespace code_page_detail {

CodePageDecoder::Tables &tables_of(int code_page, const char *name)
{
    static QMutex mutex;
    static std::map<int, std::unique_ptr<CodePageDecoder::Tables>> made;
    QMutexLocker lock(&mutex);
    std::unique_ptr<CodePageDecoder::Tables> &tables = made[code_page];
    if (!tables)
        tables = std::make_unique<CodePageDecoder::Tables>(name);
    return *tables;
}

}  // namespace code_page_detail

qsizetype CodePageDecoder::decode_utf8_by_table(QByteArrayView bytes, char *&out)
{
    if (!m_tables) {
        // The decoder this one uses, by the same choice as the constructor's.
        const char *name = code_page_detail::codec_name(m_code_page);
        if (!name)
            name = "windows-1252";
        if (!QStringDecoder(name).isValid())
            name = "ISO-8859-1";
        m_tables = &code_page_detail::tables_of(m_code_page, name);
    }
    const code_page_detail::Utf8 *const single = m_tables->single.data();
    const uchar *const p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    char *w = out;
    qsizetype i = 0;
    // Each entry is four bytes, its character's UTF-8 first: copied whole, then the
    // output moves on by the character's size.
    static_assert(sizeof(code_page_detail::Utf8) == 4);
    while (i < n) {
        const code_page_detail::Utf8 *u = &single[p[i]];
        if (u->size != 0) {
            std::memcpy(w, u, 4);
            w += u->size;
            ++i;
            continue;
        }
        if (i + 1 == n)
            break;
        const code_page_detail::Utf8 *row = m_rows[p[i]];
        if (!row)
            row = m_rows[p[i]] = m_tables->row_of(p[i]).data();
        u = &row[p[i + 1]];
        if (u->size == 0)
            break;
        std::memcpy(w, u, 4);
        w += u->size;
        i += 2;
        // Double-byte text comes in runs: while the next byte leads a row already taken
        // and its pair is a character of three UTF-8 bytes (kana and kanji), nothing else
        // need be looked at.
        while (n - i >= 2) {
            row = m_rows[p[i]];
            if (!row)
                break;
            u = &row[p[i + 1]];
            if (u->size != 3)
                break;
            std::memcpy(w, u, 4);
            w += 3;
            i += 2;
        }
    }
    out = w;
    return i;
}

bool CodePageDecoder::decode_utf8(QByteArrayView bytes, QByteArray &out)
{
    const qsizetype old = out.size();
    out.resize(old + 3 * bytes.size() + 1);   // no character takes more than three bytes per byte
    char *w = out.data() + old;
    const qsizetype i = decode_utf8_by_table(bytes, w);
    out.resize(w - out.constData());
    if (i < bytes.size()) {
        // A byte that is no character, or one the table does not know: the decoder takes
        // the rest, from this character's start, as it would have taken the whole.
        out.append(QString(m_decoder->decode(bytes.sliced(i))).toUtf8());
        return false;
    }
    return true;
}

}  // namespace documents
