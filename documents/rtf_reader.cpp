#include "rtf_reader.h"

#include "code_pages.h"
#include "field_ruby.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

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

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Destinations whose group holds no body text.
bool skipped_destination(QByteArrayView word)
{
    static const std::unordered_set<std::string_view> names{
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
        "manager", "hlinkbase", "protusertbl", "wgrffmtfilter", "passwordhash",
    };
    return names.count(std::string_view(word.data(), size_t(word.size()))) > 0;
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

// Bytes that end a run of plain text.
bool plain(char c)
{
    return c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n' && c != '\t' && uchar(c) >= 0x20;
}

class RtfParser {
public:
    RtfParser(QByteArrayView bytes, LineWriter &out) : m_in(bytes), m_out(out) {}
    DocumentInfo run();

private:
    void control_word(QByteArrayView word, bool has_parameter, qint64 parameter);
    void control_symbol(char c);
    void text_byte(char c);
    void text(QStringView s);
    void flush_bytes();
    bool body() const { return state().destination == Destination::Body; }
    bool instruction() const { return state().destination == Destination::FieldInstruction; }
    void end_group();
    const GroupState &state() const { return m_groups.back(); }
    GroupState &state() { return m_groups.back(); }
    int current_code_page() const;
    CodePageDecoder &decoder(int code_page);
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
    QByteArray m_bytes;              // text bytes not yet decoded, all of one code page
    QByteArray m_utf8;               // those bytes decoded, kept to spare an allocation a run
    std::vector<std::unique_ptr<CodePageDecoder>> m_decoders;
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

void RtfParser::flush_bytes()
{
    if (m_bytes.isEmpty())
        return;
    const int code_page = current_code_page();
    if (m_code_page_seen == 0 && std::any_of(m_bytes.cbegin(), m_bytes.cend(), [](char c) { return uchar(c) >= 0x80; }))
        m_code_page_seen = code_page;
    if (instruction()) {
        if (m_instruction.size() < max_field_instructions)
            m_instruction.append(decoder(code_page).decode(m_bytes));
    } else {
        m_utf8.resize(0);
        const bool plain = decoder(code_page).decode_utf8(m_bytes, m_utf8);
        m_out.append_utf8(m_utf8, plain);
    }
    m_bytes.resize(0);   // its room kept for the next run
}

void RtfParser::text(QStringView s)
{
    flush_bytes();
    if (!instruction())
        m_out.append(s);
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
            m_out.append(*base);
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
    m_bytes.append(c);
    if (m_bytes.size() >= 4096 && uchar(c) < 0x80)
        flush_bytes();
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

void RtfParser::control_word(QByteArrayView word, bool has_parameter, qint64 parameter)
{
    const int value = int(std::clamp<qint64>(parameter, -2147483647, 2147483647));
    GroupState &s = state();
    if (s.destination == Destination::FontTable) {
        if (word == "f" && has_parameter) {
            m_font_being_defined = value;
        } else if (word == "fcharset" && m_font_being_defined >= 0) {
            const int cp = code_page_of_charset(value);
            if (!m_font_code_pages.contains(m_font_being_defined) || cp != 0)
                m_font_code_pages.insert(m_font_being_defined, cp);
        } else if (word == "cpg" && m_font_being_defined >= 0 && value > 0) {
            m_font_code_pages.insert(m_font_being_defined, value);
        } else if (skipped_destination(word)) {
            s.destination = Destination::Skip;
        }
        return;
    }

    if (word == "u" && has_parameter) {
        if (take_fallback())
            return;
        if (body() || instruction()) {
            const char16_t unit = char16_t(value < 0 ? value + 65536 : value);
            text(QStringView(&unit, 1));
        }
        m_skip = s.fallback;
        return;
    }
    if (word == "uc") {
        s.fallback = uchar(std::clamp(value, 0, 16));
        return;
    }
    if (word == "bin") {
        // Binary data of the given length follows the delimiter: skipped whole, however
        // long it claims to be.
        if (has_parameter && parameter > 0)
            m_pos += qsizetype(std::min<qint64>(parameter, m_in.size() - m_pos));
        return;
    }
    if (take_fallback())
        return;
    // The most common word of all, first.
    if (word == "par" && body()) {
        flush_bytes();
        if (s.in_table)
            m_out.soft_space();
        else
            m_out.end_line();
        return;
    }

    if (word == "fldinst") {
        flush_bytes();
        s.destination = Destination::FieldInstruction;
        m_instruction.clear();
        return;
    }
    if (word == "fldrslt" && m_ruby_written) {
        s.destination = Destination::Skip;
        m_ruby_written = false;
        return;
    }
    if (word == "field")
        m_ruby_written = false;
    if (word == "fonttbl") {
        flush_bytes();
        s.destination = Destination::FontTable;
        return;
    }
    if (skipped_destination(word)) {
        flush_bytes();
        s.destination = Destination::Skip;
        return;
    }
    if (word == "ansicpg" && value > 0) {
        flush_bytes();
        m_document_code_page = value;
        return;
    }
    if (word == "pc" || word == "pca" || word == "mac") {
        m_document_code_page = word == "pc" ? 437 : word == "pca" ? 850 : 10000;
        return;
    }
    if (word == "deff") {
        m_default_font = value;
        return;
    }
    if (word == "f" && has_parameter) {
        flush_bytes();
        s.font = value;
        return;
    }
    if (word == "intbl") {
        s.in_table = true;
        return;
    }
    if (word == "pard") {
        s.in_table = false;
        return;
    }
    if (!body())
        return;

    static const struct { const char *word; const char16_t *text; } characters[] = {
        {"tab", u"\t"}, {"emdash", u"\u2014"}, {"endash", u"\u2013"}, {"lquote", u"\u2018"},
        {"rquote", u"\u2019"}, {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"},
        {"bullet", u"\u2022"}, {"emspace", u"\u2003"}, {"enspace", u"\u2002"},
        {"qmspace", u"\u2005"}, {"zwj", u"\u200D"}, {"zwnj", u"\u200C"},
    };
    for (const auto &c : characters) {
        if (word == QByteArrayView(c.word)) {
            text(QStringView(c.text));
            return;
        }
    }
    if (word == "par") {
        flush_bytes();
        if (s.in_table)
            m_out.soft_space();
        else
            m_out.end_line();
    } else if (word == "line") {
        flush_bytes();
        m_out.end_line();
    } else if (word == "cell" || word == "nestcell") {
        flush_bytes();
        m_out.end_cell();
    } else if (word == "row" || word == "nestrow") {
        flush_bytes();
        m_out.end_line();
    } else if (word == "sect") {
        flush_bytes();
        m_out.end_nonempty_line();
    }
}

DocumentInfo RtfParser::run()
{
    const char *d = m_in.data();
    const qsizetype n = m_in.size();
    while (m_pos < n && !m_out.full()) {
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
            if (next == '\'' && m_skip == 0 && (body() || instruction())) {
                // A run of \'hh escapes, the bulk of a document in a double-byte code page,
                // decoded in one go.
                qsizetype at = m_pos - 1;
                const qsizetype kept = m_bytes.size();
                m_bytes.resize(kept + std::min<qsizetype>((n - at) / 4, 4096));
                char *w = m_bytes.data() + kept;
                char *const end = m_bytes.data() + m_bytes.size();
                while (w < end && d[at] == '\\' && d[at + 1] == '\'') {
                    const int high = hex_value(d[at + 2]), low = hex_value(d[at + 3]);
                    if ((high | low) < 0)
                        break;
                    *w++ = char(high << 4 | low);
                    at += 4;
                }
                m_bytes.resize(w - m_bytes.constData());
                if (at > m_pos - 1) {
                    m_pos = at;
                    break;
                }
            }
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
            if (word != "u" && word != "bin")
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
            if (uchar(c) < 0x20)
                break;
            if (m_skip == 0 && (body() || instruction())) {
                qsizetype end = m_pos;
                while (end < n && plain(d[end]))
                    ++end;
                m_bytes.append(d + m_pos - 1, end - m_pos + 1);
                m_pos = end;
                if (m_bytes.size() >= 4096)
                    flush_bytes();
                break;
            }
            text_byte(c);
            break;
        }
    }
    flush_bytes();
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
