#include "rtf_reader.h"

#include "code_pages.h"
#include "field_ruby.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace documents {

namespace rtf_detail {

// FieldInstruction: a field's instructions, kept for the ruby they may spell.
enum class Destination : unsigned char { Body, Skip, FontTable, FieldInstruction };

// What a group holds and passes on to the groups inside it.
struct GroupState {
    Destination destination = Destination::Body;
    unsigned char fallback = 1;   // \uc: characters after \uN to skip
    bool in_table = false;        // \intbl: a \par separates paragraphs of one cell
    int font = -1;                // \f, or -1 for none
};

// Groups nested deeper than this share their parent's state: nesting costs no memory
// beyond it, and no document nests its text anywhere near this deep.
constexpr std::size_t max_kept_depth = 4096;

inline bool is_letter(char c) { return unsigned((uchar(c) | 0x20) - 'a') < 26; }

// The control words the reader acts on, each found by one lookup.
enum class Word : unsigned char {
    Other, SkippedDestination,
    F, Fcharset, Cpg, U, Uc, Bin, Par, Fldinst, Fldrslt, Field, Fonttbl, Ansicpg, Pc, Pca, Mac,
    Deff, Intbl, Pard, Line, Cell, Nestcell, Row, Nestrow, Sect,
    // Characters of their own, in the order of word_characters.
    Tab, Emdash, Endash, Lquote, Rquote, Ldblquote, Rdblquote, Bullet, Emspace, Enspace, Qmspace, Zwj, Zwnj,
};

constexpr const char16_t *word_characters[] = {
    u"\t", u"\u2014", u"\u2013", u"\u2018", u"\u2019", u"\u201C", u"\u201D", u"\u2022", u"\u2003", u"\u2002",
    u"\u2005", u"\u200D", u"\u200C",
};

Word word_of(QByteArrayView word)
{
    static const std::unordered_map<std::string_view, Word> words = [] {
        std::unordered_map<std::string_view, Word> m;
        // Destinations whose group holds no body text.
        for (const char *name : {
                 "annotation", "atnauthor", "atndate", "atnid", "author", "bkmkend", "bkmkstart",
                 "colortbl", "comment", "datastore", "docvar", "fldinst", "filetbl", "footer",
                 "footerf", "footerl", "footerr", "footnote", "ftncn", "ftnsep", "ftnsepc",
                 "aftncn", "aftnsep", "aftnsepc", "generator", "header", "headerf", "headerl",
                 "headerr", "info", "keywords", "latentstyles", "listoverridetable", "listtable",
                 "listtext", "mmathPr", "nonshppict", "objdata", "operator", "pgdsctbl", "pict",
                 "pntext", "pntxta", "pntxtb", "private", "revtbl", "rsidtbl", "stylesheet",
                 "subject", "template", "themedata", "title", "colorschememapping", "userprops",
                 "xmlnstbl", "xe", "tc", "shpinst", "sp", "sn", "sv", "falt", "panose",
                 "fontemb", "fontfile", "objclass", "objname", "doccomm", "company", "category",
                 "manager", "hlinkbase", "protusertbl", "wgrffmtfilter", "passwordhash"})
            m.emplace(name, Word::SkippedDestination);
        const std::pair<const char *, Word> named[] = {
            {"f", Word::F}, {"fcharset", Word::Fcharset}, {"cpg", Word::Cpg}, {"u", Word::U},
            {"uc", Word::Uc}, {"bin", Word::Bin}, {"par", Word::Par}, {"fldinst", Word::Fldinst},
            {"fldrslt", Word::Fldrslt}, {"field", Word::Field}, {"fonttbl", Word::Fonttbl},
            {"ansicpg", Word::Ansicpg}, {"pc", Word::Pc}, {"pca", Word::Pca}, {"mac", Word::Mac},
            {"deff", Word::Deff}, {"intbl", Word::Intbl}, {"pard", Word::Pard}, {"line", Word::Line},
            {"cell", Word::Cell}, {"nestcell", Word::Nestcell}, {"row", Word::Row},
            {"nestrow", Word::Nestrow}, {"sect", Word::Sect}, {"tab", Word::Tab},
            {"emdash", Word::Emdash}, {"endash", Word::Endash}, {"lquote", Word::Lquote},
            {"rquote", Word::Rquote}, {"ldblquote", Word::Ldblquote}, {"rdblquote", Word::Rdblquote},
            {"bullet", Word::Bullet}, {"emspace", Word::Emspace}, {"enspace", Word::Enspace},
            {"qmspace", Word::Qmspace}, {"zwj", Word::Zwj}, {"zwnj", Word::Zwnj},
        };
        for (const auto &[name, w] : named)
            m[name] = w;   // \fldinst, a skipped destination too, is told apart where it matters
        return m;
    }();
    const auto found = words.find(std::string_view(word.data(), size_t(word.size())));
    return found == words.end() ? Word::Other : found->second;
}

// The value of each hexadecimal digit, -1 for every other byte.
constexpr std::array<signed char, 256> hex_values = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    return values;
}();

inline int hex_value(char c)
{
    return hex_values[uchar(c)];
}

// What a byte of the RTF source is to a run of text: a character of the text, the start
// of a control, a byte that is no text wherever it stands (line ends and the other control
// characters but the tab), or the end of the run.
enum ByteClass : unsigned char { TextByte, Backslash, NoText, EndOfRun };

constexpr std::array<ByteClass, 256> byte_classes = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[c] = c == '\\' ? Backslash : c == '{' || c == '}' || c == '\t' ? EndOfRun : c < 0x20 ? NoText : TextByte;
    return classes;
}();

// Text bytes run from the parser's input into this much room before they are decoded.
constexpr qsizetype byte_room = qsizetype(1) << 14;
// Decoded text is handed to the line writer once it holds this much: a piece the writer
// writes out as it is. The two buffers stay small enough for the heap to reuse them from
// one document to the next, untouched by the system.
constexpr qsizetype text_room = qsizetype(1) << 16;

#if defined(__SSE2__)
// The first of the 16 bytes at `s` that is a backslash or a brace, or (when `controls`)
// a byte below 0x20: a bit for each in the mask.
inline int specials(const char *s, bool controls)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')), _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))));
    if (controls)
        m = _mm_or_si128(m, _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v));
    return _mm_movemask_epi8(m);
}

// The 16 bytes at `s` as four \'hh escapes, their four bytes written to `out`; false, and
// nothing written, when they are not four such escapes.
inline bool four_escapes(const char *s, char *out)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    // Backslash and quote at the start of each four bytes.
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi32(0x275C))) & 0x3333) != 0x3333)
        return false;
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    // A to F and a to f alike; nothing else is one of those once 0x20 is set.
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    if ((_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) & 0xCCCC) != 0xCCCC)
        return false;
    const __m128i nibbles = _mm_or_si128(_mm_and_si128(is_digit, digit),
                                         _mm_and_si128(is_letter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // In each 32-bit lane the high digit's value is byte 2 and the low one's byte 3; the
    // backslash and quote gave 0.
    const __m128i bytes = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(nibbles, 12), _mm_set1_epi32(0xF0)),
                                       _mm_srli_epi32(nibbles, 24));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes);
    const int four = _mm_cvtsi128_si32(packed);
    std::memcpy(out, &four, 4);
    return true;
}
#endif

class RtfParser {
public:
    RtfParser(QByteArrayView bytes, LineWriter &out)
        : m_in(bytes), m_out(out), m_bytes(new char[byte_room + 16]), m_text(new char[text_room + 3 * byte_room + 16])
    {
    }
    DocumentInfo run();

private:
    void control_word(QByteArrayView name, bool has_parameter, qint64 parameter);
    void control_symbol(char c);
    void text_byte(char c);
    void text(QStringView s);
    void flush_bytes(bool whole = true);
    void text_run();
    void pass_unread();
    LineWriter &out();
    void hand_over();
    void end_line();
    bool body() const { return state().destination == Destination::Body; }
    bool instruction() const { return state().destination == Destination::FieldInstruction; }
    void end_group();
    const GroupState &state() const { return m_groups.back(); }
    GroupState &state() { return m_groups.back(); }
    int current_code_page() const;
    CodePageDecoder &decoder(int code_page);
    CodePageDecoder &current_decoder();
    bool take_fallback();

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    LineWriter &m_out;
    std::vector<GroupState> m_groups{GroupState{}};
    qint64 m_excess_depth = 0;       // groups opened beyond max_kept_depth, not yet closed
    int m_skip = 0;                  // fallback characters still to skip after \uN
    int m_document_code_page = 1252;
    int m_default_font = -1;
    int m_font_being_defined = -1;
    QHash<int, int> m_font_code_pages;
    int m_font_changes = 0;          // changes to m_font_code_pages, so far
    // Text bytes not yet decoded, all of one code page: at most byte_room.
    std::unique_ptr<char[]> m_bytes;
    qsizetype m_byte_count = 0;
    // Decoded text not yet handed to the line writer, each LF a line's end: at most
    // text_room, and room to decode byte_room bytes more.
    std::unique_ptr<char[]> m_text;
    qsizetype m_text_size = 0;
    std::vector<std::unique_ptr<CodePageDecoder>> m_decoders;
    // The decoder current_decoder() gave last, and what it was chosen by.
    CodePageDecoder *m_last_decoder = nullptr;
    int m_last_font = 0, m_last_document_code_page = 0, m_last_font_changes = -1;
    int m_code_page_seen = 0;        // the code page that decoded the first non-ASCII bytes
    QString m_instruction;           // the instructions of the field being read
    bool m_ruby_written = false;     // the field's ruby base was written: its result is not
};

int RtfParser::current_code_page() const
{
    const int font = state().font >= 0 ? state().font : m_default_font;
    const auto found = m_font_code_pages.constFind(font);
    // A font of the default character set takes the document's code page: in a Japanese
    // document its bytes are code page 932 whatever the font is called.
    if (found != m_font_code_pages.constEnd() && found.value() != 0 && found.value() != 1252)
        return found.value();
    return m_document_code_page;
}

CodePageDecoder &RtfParser::decoder(int code_page)
{
    for (auto &d : m_decoders)
        if (d->code_page() == code_page)
            return *d;
    m_decoders.push_back(std::make_unique<CodePageDecoder>(code_page));
    return *m_decoders.back();
}

// The decoder of current_code_page(), looked up again only when what chooses it changed.
CodePageDecoder &RtfParser::current_decoder()
{
    const int font = state().font >= 0 ? state().font : m_default_font;
    if (!m_last_decoder || font != m_last_font || m_document_code_page != m_last_document_code_page
        || m_font_changes != m_last_font_changes) {
        m_last_decoder = &decoder(current_code_page());
        m_last_font = font;
        m_last_document_code_page = m_document_code_page;
        m_last_font_changes = m_font_changes;
    }
    return *m_last_decoder;
}

// The decoded text so far goes to the line writer, which is then free to take more.
LineWriter &RtfParser::out()
{
    if (m_text_size > 0) {
        m_out.append_lines_utf8(QByteArrayView(m_text.get(), m_text_size));
        m_text_size = 0;
    }
    return m_out;
}

// \par and its kin outside a table.
void RtfParser::end_line()
{
    flush_bytes();
    m_text[m_text_size++] = '\n';
    hand_over();
}

// Near the writer's limit the text goes over at once, so that the parser stops where the
// limit is reached; elsewhere once there is text_room of it.
void RtfParser::hand_over()
{
    if (m_text_size >= text_room || m_out.limit() - m_out.written() <= m_text_size + text_room)
        out();
}

// Decodes the text bytes so far; unless `whole`, the lead byte of a character whose trail
// byte is still to come stays for the next call.
void RtfParser::flush_bytes(bool whole)
{
    if (m_byte_count == 0)
        return;
    CodePageDecoder &d = current_decoder();
    const QByteArrayView bytes(m_bytes.get(), m_byte_count);
    if (m_code_page_seen == 0 && std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) >= 0x80; }))
        m_code_page_seen = d.code_page();
    if (instruction()) {
        if (m_instruction.size() < max_field_instructions)
            m_instruction.append(d.decode(bytes));
        m_byte_count = 0;
        return;
    }
    char *w = m_text.get() + m_text_size;
    const qsizetype read = d.decode_utf8_by_table(bytes, w);
    m_text_size = w - m_text.get();
    if (read == m_byte_count) {
        m_byte_count = 0;
    } else if (!whole && read == m_byte_count - 1) {
        m_bytes[0] = m_bytes[read];
        m_byte_count = 1;
    } else {
        // The tables do not know a character here: the decoder takes the rest, from this
        // character's start, as it would have taken the whole.
        QByteArray rest;
        d.decode_utf8(bytes.sliced(read), rest);
        out().append_utf8(rest);
        m_byte_count = 0;
    }
    hand_over();
}

void RtfParser::text(QStringView s)
{
    flush_bytes();
    if (!instruction())
        out().append(s);
    else if (m_instruction.size() < max_field_instructions)
        m_instruction.append(s);
}

void RtfParser::end_group()
{
    flush_bytes();
    m_skip = 0;
    if (m_excess_depth > 0) {
        --m_excess_depth;
        return;
    }
    if (m_groups.size() <= 1)
        return;
    const bool closes_instructions = instruction() && m_groups[m_groups.size() - 2].destination != Destination::FieldInstruction;
    m_groups.pop_back();
    if (state().destination == Destination::FontTable)
        m_font_being_defined = -1;
    if (closes_instructions) {
        // Ruby is a field whose instructions hold the base text and whose result is empty.
        const std::optional<QString> base = ruby_base(m_instruction);
        if (base && body())
            out().append(*base);
        m_ruby_written = base.has_value();
        m_instruction.clear();
    }
}

// A character of \uN's fallback is skipped: true when this one is.
bool RtfParser::take_fallback()
{
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

void RtfParser::text_byte(char c)
{
    if (take_fallback() || !(body() || instruction()))
        return;
    if (m_byte_count >= byte_room)
        flush_bytes(false);
    m_bytes[m_byte_count++] = c;
}

// The text of the body or of a field's instructions, no fallback characters to skip: its
// bytes, plain or as \'hh, \\, \{ and \}, with the source's line ends (no text) among
// them, up to the first byte that is anything else.
void RtfParser::text_run()
{
    const char *const d = m_in.data();
    const qsizetype n = m_in.size();
    qsizetype p = m_pos;
    char *const bytes = m_bytes.get();
    qsizetype count = m_byte_count;
    for (;;) {
        if (count > byte_room - 16) {
            m_byte_count = count;
            flush_bytes(false);
            count = m_byte_count;
            if (m_out.full())
                break;
        }
#if defined(__SSE2__)
        // Double-byte text is escapes, two to a character.
        while (n - p >= 16 && count <= byte_room - 4 && four_escapes(d + p, bytes + count)) {
            p += 16;
            count += 4;
        }
#endif
        if (p >= n)
            break;
        const ByteClass kind = byte_classes[uchar(d[p])];
        if (kind == TextByte) {
            // Up to the next backslash, brace or control character.
#if defined(__SSE2__)
            while (n - p >= 16 && count <= byte_room - 16) {
                const int mask = specials(d + p, true);
                std::memcpy(bytes + count, d + p, 16);
                const int length = mask ? __builtin_ctz(unsigned(mask)) : 16;
                p += length;
                count += length;
                if (mask)
                    break;
            }
#endif
            while (p < n && count < byte_room && byte_classes[uchar(d[p])] == TextByte)
                bytes[count++] = d[p++];
            continue;
        }
        if (kind == NoText) {
            ++p;
            continue;
        }
        if (kind == EndOfRun || p + 1 >= n)
            break;
        const char next = d[p + 1];
        if (next == '\'') {
            const int high = p + 3 < n ? hex_value(d[p + 2]) : -1;
            const int low = high >= 0 ? hex_value(d[p + 3]) : -1;
            if (low < 0)
                break;
            bytes[count++] = char(high << 4 | low);
            p += 4;
        } else if (next == '\\' || next == '{' || next == '}') {
            bytes[count++] = next;   // may be the trail byte of a double-byte character
            p += 2;
        } else {
            break;
        }
    }
    m_byte_count = count;
    m_pos = p;
}

// Outside the body and a field's instructions, no fallback characters to skip, nothing
// but a backslash or a brace does anything: the bytes up to the next are passed by.
void RtfParser::pass_unread()
{
    const char *const d = m_in.data();
    const qsizetype n = m_in.size();
    qsizetype p = m_pos;
#if defined(__SSE2__)
    while (n - p >= 16) {
        const int mask = specials(d + p, false);
        if (mask) {
            m_pos = p + __builtin_ctz(unsigned(mask));
            return;
        }
        p += 16;
    }
#endif
    while (p < n && d[p] != '\\' && d[p] != '{' && d[p] != '}')
        ++p;
    m_pos = p;
}

void RtfParser::control_symbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        text_byte(c);   // may be the trail byte of a double-byte character
        return;
    case '*':
        // {\*\dest ...}: a destination a reader may ignore. None holds body text.
        state().destination = Destination::Skip;
        return;
    case '~':
        if (!take_fallback() && body())
            text(u"\u00A0");
        return;
    case '_':
        if (!take_fallback() && body())
            text(u"\u2011");
        return;
    case '-':
        take_fallback();   // an optional hyphen is no character of the text
        return;
    case '\n':
    case '\r':
        control_word("par", false, 0);
        return;
    case '\t':
        if (!take_fallback() && body())
            text(u"\t");
        return;
    default:
        take_fallback();
        return;
    }
}

void RtfParser::control_word(QByteArrayView name, bool has_parameter, qint64 parameter)
{
    GroupState &s = state();
    // \par and \u, the most common words of all, without the lookup.
    const Word word = name.size() == 3 && name[0] == 'p' && name[1] == 'a' && name[2] == 'r' ? Word::Par
                      : name.size() == 1 && name[0] == 'u'                                   ? Word::U
                                                                                             : word_of(name);
    if (word == Word::Par) {
        if (s.destination == Destination::FontTable || take_fallback() || !body())
            return;
        flush_bytes();
        if (s.in_table)
            out().soft_space();
        else
            end_line();
        return;
    }
    const int value = int(std::clamp<qint64>(parameter, -2147483647, 2147483647));
    const bool skipped = word == Word::SkippedDestination || word == Word::Fldinst;
    if (s.destination == Destination::FontTable) {
        if (word == Word::F && has_parameter) {
            m_font_being_defined = value;
        } else if (word == Word::Fcharset && m_font_being_defined >= 0) {
            const int cp = code_page_of_charset(value);
            if (!m_font_code_pages.contains(m_font_being_defined) || cp != 0) {
                m_font_code_pages.insert(m_font_being_defined, cp);
                ++m_font_changes;
            }
        } else if (word == Word::Cpg && m_font_being_defined >= 0 && value > 0) {
            m_font_code_pages.insert(m_font_being_defined, value);
            ++m_font_changes;
        } else if (skipped) {
            s.destination = Destination::Skip;
        }
        return;
    }

    switch (word) {
    case Word::U:
        if (!has_parameter)
            break;
        if (take_fallback())
            return;
        if (body() || instruction()) {
            const char16_t unit = char16_t(value < 0 ? value + 65536 : value);
            if (body())
                flush_bytes();
            // A character of the body that breaks no line goes with the decoded text, as
            // UTF-8, unless the writer holds a surrogate for it to meet.
            if (body() && !QChar::isSurrogate(unit) && unit != u'\r' && unit != u'\n' && unit != 0 && unit != u'\u2028'
                && unit != u'\u2029' && !m_out.holds_surrogate()) {
                char *w = m_text.get() + m_text_size;
                if (unit < 0x80) {
                    *w++ = char(unit);
                } else if (unit < 0x800) {
                    *w++ = char(0xC0 | unit >> 6);
                    *w++ = char(0x80 | (unit & 0x3F));
                } else {
                    *w++ = char(0xE0 | unit >> 12);
                    *w++ = char(0x80 | ((unit >> 6) & 0x3F));
                    *w++ = char(0x80 | (unit & 0x3F));
                }
                m_text_size = w - m_text.get();
                hand_over();
            } else {
                text(QStringView(&unit, 1));
            }
        }
        m_skip = s.fallback;
        return;
    case Word::Uc:
        s.fallback = uchar(std::clamp(value, 0, 16));
        return;
    case Word::Bin:
        // Binary data of the given length follows the delimiter: skipped whole, however
        // long it claims to be.
        if (has_parameter && parameter > 0)
            m_pos += qsizetype(std::min<qint64>(parameter, m_in.size() - m_pos));
        return;
    default:
        break;
    }
    if (take_fallback())
        return;

    switch (word) {
    case Word::Fldinst:
        flush_bytes();
        s.destination = Destination::FieldInstruction;
        m_instruction.clear();
        return;
    case Word::Fldrslt:
        if (m_ruby_written) {
            s.destination = Destination::Skip;
            m_ruby_written = false;
        }
        return;
    case Word::Field:
        m_ruby_written = false;
        return;
    case Word::Fonttbl:
        flush_bytes();
        s.destination = Destination::FontTable;
        return;
    case Word::SkippedDestination:
        flush_bytes();
        s.destination = Destination::Skip;
        return;
    case Word::Ansicpg:
        if (value > 0) {
            flush_bytes();
            m_document_code_page = value;
        }
        return;
    case Word::Pc:
        m_document_code_page = 437;
        return;
    case Word::Pca:
        m_document_code_page = 850;
        return;
    case Word::Mac:
        m_document_code_page = 10000;
        return;
    case Word::Deff:
        m_default_font = value;
        return;
    case Word::F:
        if (has_parameter) {
            flush_bytes();
            s.font = value;
        }
        return;
    case Word::Intbl:
        s.in_table = true;
        return;
    case Word::Pard:
        s.in_table = false;
        return;
    default:
        break;
    }
    if (!body())
        return;
    if (word >= Word::Tab) {
        text(QStringView(word_characters[int(word) - int(Word::Tab)]));
        return;
    }
    switch (word) {
    case Word::Line:
    case Word::Row:
    case Word::Nestrow:
        flush_bytes();
        end_line();
        return;
    case Word::Cell:
    case Word::Nestcell:
        flush_bytes();
        out().end_cell();
        return;
    case Word::Sect:
        flush_bytes();
        out().end_nonempty_line();
        return;
    default:
        return;
    }
}

DocumentInfo RtfParser::run()
{
    const char *d = m_in.data();
    const qsizetype n = m_in.size();
    while (m_pos < n && !m_out.full()) {
        if (m_skip == 0) {
            if (body() || instruction()) {
                // Not at a brace or a control word, where a run of text has nothing to take.
                const char c = d[m_pos];
                if (byte_classes[uchar(c)] != EndOfRun && !(c == '\\' && m_pos + 1 < n && is_letter(d[m_pos + 1])))
                    text_run();
            } else {
                pass_unread();
            }
            if (m_pos >= n)
                break;
        }
        const char c = d[m_pos++];
        switch (c) {
        case '{':
            flush_bytes();
            if (m_groups.size() < max_kept_depth)
                m_groups.push_back(state());
            else
                ++m_excess_depth;
            break;
        case '}':
            end_group();
            break;
        case '\\': {
            if (m_pos >= n)
                break;
            const char next = d[m_pos];
            if (next == '\'') {
                // \'hh: one byte of text in the code page in force.
                const int high = m_pos + 2 < n ? hex_value(d[m_pos + 1]) : -1;
                const int low = high >= 0 ? hex_value(d[m_pos + 2]) : -1;
                if (low >= 0) {
                    m_pos += 3;
                    text_byte(char(high << 4 | low));
                } else {
                    m_pos = std::min(n, m_pos + 1);
                }
                break;
            }
            if (!is_letter(next)) {
                ++m_pos;
                control_symbol(next);
                break;
            }
            const qsizetype start = m_pos;
            while (m_pos < n && is_letter(d[m_pos]) && m_pos - start < 32)
                ++m_pos;
            const QByteArrayView word(d + start, m_pos - start);
            bool negative = false, has_parameter = false;
            qint64 parameter = 0;
            if (m_pos < n && d[m_pos] == '-') {
                negative = true;
                ++m_pos;
            }
            while (m_pos < n && d[m_pos] >= '0' && d[m_pos] <= '9') {
                if (parameter < (qint64(1) << 40))
                    parameter = parameter * 10 + (d[m_pos] - '0');
                has_parameter = true;
                ++m_pos;
            }
            if (negative)
                parameter = -parameter;
            if (m_pos < n && d[m_pos] == ' ')
                ++m_pos;   // the delimiter is part of the control word
            // \u and \bin leave the bytes before them undecoded: \u's fallback may be
            // skipped bytes of the same character, and \bin's data is no text.
            if (!(word.size() == 1 && word[0] == 'u') && !(word.size() == 3 && std::memcmp(word.data(), "bin", 3) == 0))
                flush_bytes();
            control_word(word, has_parameter, parameter);
            break;
        }
        case '\r':
        case '\n':
            break;   // line ends in RTF source are no text
        case '\t':
            if (!take_fallback() && body())
                text(u"\t");
            break;
        default:
            if (uchar(c) >= 0x20)
                text_byte(c);
            break;
        }
    }
    flush_bytes();
    out();
    DocumentInfo info;
    info.format = Format::Rtf;
    info.code_page = code_page_name(m_code_page_seen ? m_code_page_seen : current_code_page());
    info.status = m_out.truncated() ? ReadStatus::Truncated : ReadStatus::Complete;
    return info;
}

}  // namespace rtf_detail

DocumentInfo read_rtf(QByteArrayView bytes, LineWriter &out)
{
    rtf_detail::RtfParser parser(bytes, out);
    return parser.run();
}

}  // namespace documents
