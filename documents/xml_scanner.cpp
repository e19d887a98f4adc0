#include "xml_scanner.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace documents {

namespace {

using uchar = unsigned char;

// Byte classes of character data. Plain bytes go out as they are; the others stop the
// run for a closer look.
enum : uchar { Plain, Lt, Amp, Bracket, Cr, Lf, Lead, Bad };

constexpr std::array<uchar, 256> text_classes = [] {
    std::array<uchar, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c >= 0x80 ? Lead : c < 0x20 ? Bad : Plain;
    t['\t'] = Plain;
    t['\r'] = Cr;
    t['\n'] = Lf;
    t['<'] = Lt;
    t['&'] = Amp;
    t[']'] = Bracket;
    return t;
}();

// Names: ASCII letters, '_', and after the first also digits, '-' and '.'. Blanks.
enum : uchar { NameStart = 1, NameChar = 2, Blank = 4 };

constexpr std::array<uchar, 256> name_classes = [] {
    std::array<uchar, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool rest = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        t[c] = uchar((start ? NameStart : 0) | (rest ? NameChar : 0) | (blank ? Blank : 0));
    }
    return t;
}();

constexpr bool is_name_start(uchar c)
{
    return name_classes[c] & NameStart;
}

constexpr bool is_name_char(uchar c)
{
    return name_classes[c] & NameChar;
}

constexpr bool is_blank(uchar c)
{
    return name_classes[c] & Blank;
}

constexpr bool is_xml_char(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence of an XML character at `p` (a lead byte
// at or above 0x80), or 0. `separator` is set for U+2028 and U+2029, which end lines.
inline int utf8_length(const uchar *p, const uchar *end, bool &separator)
{
    const uchar c = p[0];
    const qsizetype left = end - p;
    auto cont = [](uchar b) { return (b & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && cont(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !cont(p[1]) || !cont(p[2]))
            return 0;
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
            return 0;   // overlong, or a surrogate
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            return 0;   // U+FFFE, U+FFFF
        if (c == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9))
            separator = true;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !cont(p[1]) || !cont(p[2]) || !cont(p[3]))
            return 0;
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

int encode_utf8(char32_t c, char *out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// A reference at '&': a predefined entity or a character, its UTF-8 into `out`.
bool reference(const uchar *&at, const uchar *end, char *out, int &size)
{
    const uchar *p = at + 1;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        char32_t value = 0;
        const uchar *digits = p;
        for (; p < end && *p != ';'; ++p) {
            const uchar c = *p;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            if (value > 0x10FFFF)
                return false;
        }
        if (p >= end || p == digits || !is_xml_char(value))
            return false;
        at = p + 1;
        size = encode_utf8(value, out);
        return true;
    }
    static const struct { const char *name; char c; } predefined[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''},
    };
    for (const auto &e : predefined) {
        const size_t n = std::strlen(e.name);
        if (size_t(end - p) >= n && std::memcmp(p, e.name, n) == 0) {
            at = p + n;
            out[0] = e.c;
            size = 1;
            return true;
        }
    }
    return false;
}

// What a byte sequence that is not UTF-8 reads as.
constexpr QByteArrayView replacement("\xEF\xBF\xBD");

// Names are short: compared here rather than by a call.
inline bool same(const uchar *a, const uchar *b, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The rules' roles by local name, looked up by the name's bytes.
class RoleTable {
public:
    explicit RoleTable(const XmlRules &rules)
    {
        for (const auto &[name, role] : rules.roles) {
            const QByteArray bytes = name.toLatin1();
            if (!bytes.isEmpty())
                m_buckets[slot(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size())].push_back({bytes, role});
        }
    }
    Role find(const uchar *name, qsizetype size) const
    {
        for (const Entry &e : m_buckets[slot(name, size)])
            if (e.name.size() == size && same(reinterpret_cast<const uchar *>(e.name.constData()), name, size))
                return e.role;
        return Role::None;
    }

private:
    struct Entry {
        QByteArray name;
        Role role;
    };
    static unsigned slot(const uchar *name, qsizetype size)
    {
        return (unsigned(size) * 7 + name[0] * 3 + name[size - 1]) & 63;
    }
    std::array<std::vector<Entry>, 64> m_buckets;
};

struct Span {
    const uchar *at;
    qsizetype size;
    QByteArrayView view() const { return {reinterpret_cast<const char *>(at), size}; }
};

struct Attribute {
    Span name, value;
};

constexpr qsizetype few_attributes = 16;

std::uint64_t name_hash(const Span &name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < name.size; ++i)
        h = (h ^ name.at[i]) * 0x100000001b3ULL;
    return h;
}

class Scanner {
public:
    Scanner(QByteArrayView xml, const XmlRules &rules, LineWriter &out)
        : m_p(reinterpret_cast<const uchar *>(xml.data())), m_end(m_p + xml.size()), m_lines(rules, out),
          m_out(out), m_roles(rules)
    {
    }
    ScanResult run();

private:
    bool at(const char *literal) const
    {
        const size_t n = std::strlen(literal);
        return size_t(m_end - m_p) >= n && std::memcmp(m_p, literal, n) == 0;
    }
    bool blanks()
    {
        const uchar *start = m_p;
        while (m_p < m_end && is_blank(*m_p))
            ++m_p;
        return m_p > start;
    }
    bool name(Span &span);
    bool qualified_name(Span &span, const uchar **local = nullptr);
    bool declaration();
    bool doctype();
    bool comment();
    bool instruction();
    bool attribute_value(Span &span);
    bool start_tag();
    bool end_tag();
    bool character_data();
    bool cdata();
    bool misc();
    QString attribute(QLatin1StringView qualified) const;
    bool undeclared_entity();
    // The bytes of the character at `p`, a sequence that is not UTF-8 (a U+FFFD) too; 0
    // for U+FFFE and U+FFFF, which are no XML characters.
    int skip_utf8(const uchar *p) const
    {
        bool separator = false;
        if (const int n = utf8_length(p, m_end, separator))
            return n;
        const Utf8Step step = utf8_step(p, m_end);
        return step.valid ? 0 : step.length;
    }

    // Passes the character at m_p in a comment or an instruction: false at one no XML
    // character may be.
    bool pass_character()
    {
        const uchar c = *m_p;
        if (c >= 0x80) {
            const int n = skip_utf8(m_p);
            m_p += n;
            return n != 0;
        }
        if (c < 0x20 && !is_blank(c))
            return false;
        ++m_p;
        return true;
    }

    const uchar *m_p;
    const uchar *m_end;
    XmlLines m_lines;
    LineWriter &m_out;
    RoleTable m_roles;
    std::vector<Span> m_open;           // the names of the open elements, outermost first
    std::vector<Attribute> m_attributes; // the attributes of the start tag last read (of many,
                                         // the first few and those the roles ask for)
    std::vector<std::uint64_t> m_name_hashes;   // of a tag with many attributes, their names' hashes
    bool m_standalone = false;          // the declaration says standalone="yes"
    bool m_external_subset = false;     // the DOCTYPE names a DTD, which is never read
};

bool Scanner::name(Span &span)
{
    if (m_p >= m_end || !is_name_start(*m_p))
        return false;
    const uchar *start = m_p++;
    while (m_p < m_end && is_name_char(*m_p))
        ++m_p;
    span = {start, m_p - start};
    return true;
}

// A name with at most one prefix: "w:p", "p". `local` is where the name after the
// prefix starts.
bool Scanner::qualified_name(Span &span, const uchar **local)
{
    const uchar *start = m_p;
    if (m_p >= m_end || !is_name_start(*m_p))
        return false;
    for (++m_p; m_p < m_end && is_name_char(*m_p);)
        ++m_p;
    const uchar *after = start;
    if (m_p < m_end && *m_p == ':') {
        after = ++m_p;
        if (m_p >= m_end || !is_name_start(*m_p))
            return false;
        for (++m_p; m_p < m_end && is_name_char(*m_p);)
            ++m_p;
    }
    span = {start, m_p - start};
    if (local)
        *local = after;
    return true;
}

// <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, each part in its order.
bool Scanner::declaration()
{
    m_p += 5;   // "<?xml", followed by a blank
    auto pseudo_attribute = [&](const char *key, Span &value) {
        const uchar *start = m_p;
        if (!blanks() || !at(key)) {
            m_p = start;
            return false;
        }
        m_p += std::strlen(key);
        blanks();
        if (m_p >= m_end || *m_p != '=')
            return m_p = start, false;
        ++m_p;
        blanks();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return m_p = start, false;
        const uchar quote = *m_p++;
        const uchar *v = m_p;
        while (m_p < m_end && *m_p != quote && *m_p != '<' && *m_p != '>')
            ++m_p;
        if (m_p >= m_end || *m_p != quote)
            return m_p = start, false;
        value = {v, m_p - v};
        ++m_p;
        return true;
    };
    Span value;
    if (!pseudo_attribute("version", value) || value.view() != "1.0")
        return false;
    if (pseudo_attribute("encoding", value) && value.view().compare("UTF-8", Qt::CaseInsensitive) != 0)
        return false;
    if (pseudo_attribute("standalone", value)) {
        if (value.view() != "yes" && value.view() != "no")
            return false;
        m_standalone = value.view() == "yes";
    }
    blanks();
    if (!at("?>"))
        return false;
    m_p += 2;
    return true;
}

// <!DOCTYPE name>, or with a SYSTEM or PUBLIC identifier; an internal subset is not read.
bool Scanner::doctype()
{
    m_p += 9;   // "<!DOCTYPE"
    Span span;
    if (!blanks() || !qualified_name(span))
        return false;
    auto literal = [&](bool public_id) {
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const uchar quote = *m_p++;
        for (; m_p < m_end && *m_p != quote; ++m_p) {
            const uchar c = *m_p;
            // Identifiers of the common forms only: names and URLs.
            const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            if (!alphanumeric && !(c != 0 && std::strchr(public_id ? " -()+,./:=?;!*#@$_%" : "-._:/#%?=+~,;@!", c)))
                return false;
        }
        if (m_p >= m_end)
            return false;
        ++m_p;
        return true;
    };
    const bool blank = blanks();
    if (blank && at("SYSTEM")) {
        m_p += 6;
        if (!blanks() || !literal(false))
            return false;
        m_external_subset = true;
    } else if (blank && at("PUBLIC")) {
        m_p += 6;
        if (!blanks() || !literal(true) || !blanks() || !literal(false))
            return false;
        m_external_subset = true;
    }
    blanks();
    if (m_p >= m_end || *m_p != '>')
        return false;
    ++m_p;
    return true;
}

bool Scanner::comment()
{
    m_p += 4;   // "<!--"
    while (m_p < m_end) {
        const uchar c = *m_p;
        if (c == '-' && m_p + 1 < m_end && m_p[1] == '-') {
            if (m_p + 2 < m_end && m_p[2] == '>') {
                m_p += 3;
                return true;
            }
            return false;
        }
        if (!pass_character())
            return false;
    }
    return false;
}

bool Scanner::instruction()
{
    m_p += 2;   // "<?"
    Span target;
    if (!name(target))
        return false;
    if (target.size == 3 && QByteArrayView(target.view()).compare("xml", Qt::CaseInsensitive) == 0)
        return false;
    const bool blank = blanks();
    while (m_p < m_end) {
        const uchar c = *m_p;
        if (c == '?' && m_p + 1 < m_end && m_p[1] == '>') {
            m_p += 2;
            return true;
        }
        if (!blank)
            return false;
        if (!pass_character())
            return false;
    }
    return false;
}

// A reference in text to an entity the part does not declare. With a DTD named and
// never read, the stream reader reports it (the common HTML ones are known by name);
// anywhere else it is a fault.
bool Scanner::undeclared_entity()
{
    if (!m_external_subset || m_standalone)
        return false;
    const uchar *start = m_p;
    ++m_p;   // '&'
    Span entity;
    if (!name(entity) || m_p >= m_end || *m_p != ';') {
        m_p = start;
        return false;
    }
    ++m_p;
    if (m_lines.reading_text())
        m_out.append(html_entity(QString::fromLatin1(entity.view())));
    return true;
}

bool Scanner::attribute_value(Span &span)
{
    if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const uchar quote = *m_p++;
    const uchar *start = m_p;
    while (m_p < m_end && *m_p != quote) {
        switch (text_classes[*m_p]) {
        case Plain:
        case Bracket:
        case Cr:
        case Lf:
            ++m_p;
            break;
        case Amp: {
            char decoded[4];
            int size;
            if (!reference(m_p, m_end, decoded, size))
                return false;
            break;
        }
        case Lead: {
            const int n = skip_utf8(m_p);
            if (n == 0)
                return false;
            m_p += n;
            break;
        }
        default:   // '<', a control character
            return false;
        }
    }
    if (m_p >= m_end)
        return false;
    span = {start, m_p - start};
    ++m_p;
    return true;
}

// An attribute's value as QXmlStreamReader gives it: references resolved, each blank
// written as such (a CR LF as one) turned into a space.
QString Scanner::attribute(QLatin1StringView qualified) const
{
    for (const Attribute &a : m_attributes) {
        if (a.name.view() != QByteArrayView(qualified.data(), qualified.size()))
            continue;
        QByteArray value;
        const uchar *p = a.value.at;
        const uchar *end = p + a.value.size;
        while (p < end) {
            if (*p == '&') {
                char decoded[4];
                int size = 0;
                if (reference(p, end, decoded, size))
                    value.append(decoded, size);
                else
                    ++p;   // not met: the value was checked when the tag was read
            } else if (*p == '\r' && p + 1 < end && p[1] == '\n') {
                value.append(' ');
                p += 2;
            } else {
                value.append(is_blank(*p) ? ' ' : char(*p));
                ++p;
            }
        }
        return QString::fromUtf8(value);
    }
    return {};
}

bool Scanner::start_tag()
{
    ++m_p;   // '<'
    Span element;
    const uchar *local;
    if (!qualified_name(element, &local))
        return false;
    m_attributes.clear();
    m_name_hashes.clear();
    qsizetype count = 0;
    for (;;) {
        const bool blank = blanks();
        if (m_p >= m_end)
            return false;
        if (*m_p == '>' || *m_p == '/')
            break;
        Attribute a;
        if (!blank || !qualified_name(a.name))
            return false;
        blanks();
        if (m_p >= m_end || *m_p != '=')
            return false;
        ++m_p;
        blanks();
        if (!attribute_value(a.value))
            return false;
        // A few attributes are compared with each other; many by their names' hashes,
        // sorted (two alike, even by chance, leave the part to the stream reader), and
        // only those the roles ask for are kept.
        if (count < few_attributes) {
            for (const Attribute &b : m_attributes)
                if (b.name.size == a.name.size && same(b.name.at, a.name.at, a.name.size))
                    return false;
            m_attributes.push_back(a);
        } else {
            if (count == few_attributes)
                for (const Attribute &b : m_attributes)
                    m_name_hashes.push_back(name_hash(b.name));
            m_name_hashes.push_back(name_hash(a.name));
            if (XmlLines::asks_for(a.name.view()))
                m_attributes.push_back(a);
        }
        ++count;
    }
    if (!m_name_hashes.empty()) {
        std::sort(m_name_hashes.begin(), m_name_hashes.end());
        if (std::adjacent_find(m_name_hashes.begin(), m_name_hashes.end()) != m_name_hashes.end())
            return false;
    }
    const bool empty = *m_p == '/';
    if (empty && (m_p + 1 >= m_end || m_p[1] != '>'))
        return false;
    m_p += empty ? 2 : 1;

    Role role = Role::Skip;
    if (!m_lines.skipping())
        role = m_roles.find(local, element.at + element.size - local);
    const XmlLines::Attributes attributes{this, [](const void *context, QLatin1StringView qualified) {
        return static_cast<const Scanner *>(context)->attribute(qualified);
    }};
    m_lines.start(role, attributes);
    if (empty)
        m_lines.end();
    else
        m_open.push_back(element);
    return true;
}

bool Scanner::end_tag()
{
    m_p += 2;   // "</"
    // The open element's name, and no more of a name after it.
    if (m_open.empty())
        return false;
    const Span open = m_open.back();
    if (m_end - m_p <= open.size || !same(m_p, open.at, open.size))
        return false;
    m_p += open.size;
    if (is_name_char(*m_p) || *m_p == ':')
        return false;
    blanks();
    if (m_p >= m_end || *m_p != '>')
        return false;
    ++m_p;
    m_open.pop_back();
    m_lines.end();
    return true;
}

// Character data up to the next '<' or the end. Line ends written as CR LF or CR read as
// LF, as every XML reader reads them.
bool Scanner::character_data()
{
    const uchar *run = m_p;
    bool plain = true;
    auto flush = [&](const uchar *end) {
        if (end > run)
            m_lines.characters_utf8(QByteArrayView(reinterpret_cast<const char *>(run), end - run), plain);
        plain = true;
    };
    for (;;) {
        // The common characters in a tight loop: ASCII other than markup, and the three
        // bytes of most Japanese text (U+1000 to U+FFFD; the rarer forms, and the last
        // bytes of the part, go the long way).
        const uchar *p = m_p;
        while (p < m_end) {
            const uchar c = *p;
            if (c < 0x80) {
                if (text_classes[c] != Plain)
                    break;
                ++p;
                continue;
            }
            if (m_end - p < 4)
                break;
            std::uint32_t w;
            std::memcpy(&w, p, 4);
            w = qFromLittleEndian(w);
            if ((w & 0xC0C0F0) != 0x8080E0)   // a lead of 0xE0 to 0xEF, two continuations
                break;
            if (c == 0xE0 || c == 0xED)   // overlong forms, surrogates
                break;
            if (c == 0xE2 && (w & 0xFEFF00) == 0xA88000)   // U+2028, U+2029
                plain = false;
            else if (c == 0xEF && (w & 0xFEFF00) == 0xBEBF00)   // U+FFFE, U+FFFF
                break;
            p += 3;
        }
        m_p = p;
        if (m_p >= m_end)
            break;
        switch (text_classes[*m_p]) {
        case Lt:
            flush(m_p);
            return true;
        case Amp: {
            flush(m_p);
            char decoded[4];
            int size;
            if (reference(m_p, m_end, decoded, size))
                m_lines.characters_utf8(QByteArrayView(decoded, size), false);
            else if (!undeclared_entity())
                return false;
            run = m_p;
            break;
        }
        case Bracket:
            if (m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>')
                return false;
            ++m_p;
            break;
        case Cr:
            flush(m_p);
            m_lines.characters_utf8("\n", false);
            ++m_p;
            if (m_p < m_end && *m_p == '\n')
                ++m_p;
            run = m_p;
            break;
        case Lf:
            plain = false;
            ++m_p;
            break;
        case Lead: {
            bool separator = false;
            const int n = utf8_length(m_p, m_end, separator);
            if (n > 0) {
                plain = plain && !separator;
                m_p += n;
                break;
            }
            const Utf8Step step = utf8_step(m_p, m_end);
            if (step.valid)
                return false;   // U+FFFE, U+FFFF
            flush(m_p);
            m_lines.characters_utf8(replacement, true);
            m_p += step.length;
            run = m_p;
            break;
        }
        default:
            return false;
        }
    }
    flush(m_p);
    return true;
}

bool Scanner::cdata()
{
    m_p += 9;   // "<![CDATA["
    const uchar *run = m_p;
    bool plain = true;
    auto flush = [&](const uchar *end) {
        if (end > run)
            m_lines.characters_utf8(QByteArrayView(reinterpret_cast<const char *>(run), end - run), plain);
        plain = true;
    };
    while (m_p < m_end) {
        const uchar c = *m_p;
        if (c == ']' && m_end - m_p >= 3 && m_p[1] == ']' && m_p[2] == '>') {
            flush(m_p);
            m_p += 3;
            return true;
        }
        if (c == '\r') {
            flush(m_p);
            m_lines.characters_utf8("\n", false);
            ++m_p;
            if (m_p < m_end && *m_p == '\n')
                ++m_p;
            run = m_p;
        } else if (c >= 0x80) {
            bool separator = false;
            const int n = utf8_length(m_p, m_end, separator);
            if (n > 0) {
                plain = plain && !separator;
                m_p += n;
            } else {
                const Utf8Step step = utf8_step(m_p, m_end);
                if (step.valid)
                    return false;
                flush(m_p);
                m_lines.characters_utf8(replacement, true);
                m_p += step.length;
                run = m_p;
            }
        } else if (c < 0x20 && c != '\t' && c != '\n') {
            return false;
        } else {
            plain = plain && c != '\n';
            ++m_p;
        }
    }
    return false;
}

// A comment, a processing instruction or blanks, outside the root element.
bool Scanner::misc()
{
    if (at("<!--"))
        return comment();
    if (at("<?"))
        return instruction();
    return blanks();
}

ScanResult Scanner::run()
{
    if (at("\xEF\xBB\xBF"))
        m_p += 3;
    // The stream reader tells the encoding from the declaration in a part's first bytes.
    if (at("<?xml")) {
        const uchar *start = m_p;
        if (m_end - m_p <= 5 || !is_blank(m_p[5]) || !declaration() || m_p - start > 200)
            return ScanResult::Unsure;
    }
    bool seen_doctype = false;
    for (;;) {
        if (m_p >= m_end)
            return ScanResult::Unsure;   // no root element
        if (at("<!DOCTYPE")) {
            if (seen_doctype || !doctype())
                return ScanResult::Unsure;
            seen_doctype = true;
        } else if (m_end - m_p >= 2 && *m_p == '<' && is_name_start(m_p[1])) {
            break;
        } else if (!misc()) {
            return ScanResult::Unsure;
        }
    }
    if (!start_tag())
        return ScanResult::Unsure;
    // A writer that fills stops nothing here: the stream reader stops there only if it
    // reads that far, which a fault further on (a byte that is not UTF-8, a part cut
    // short) can prevent. The rest is read, to be sure of that, and dropped.
    while (!m_open.empty()) {
        if (m_out.hold_overflowed())
            return ScanResult::Unsure;
        if (m_p >= m_end)
            return ScanResult::Unsure;
        if (*m_p != '<') {
            if (!character_data())
                return ScanResult::Unsure;
            continue;
        }
        if (m_end - m_p < 2)
            return ScanResult::Unsure;
        const uchar next = m_p[1];
        bool ok;
        if (next == '/')
            ok = end_tag();
        else if (next == '!' && at("<!--"))
            ok = comment();
        else if (next == '!' && at("<![CDATA["))
            ok = cdata();
        else if (next == '?')
            ok = instruction();
        else
            ok = start_tag();
        if (!ok)
            return ScanResult::Unsure;
    }
    while (m_p < m_end)
        if (!misc())
            return ScanResult::Unsure;
    return m_out.full() ? ScanResult::Stopped : ScanResult::Complete;
}

}  // namespace

ScanResult scan_xml_text(QByteArrayView xml, const XmlRules &rules, LineWriter &out)
{
    Scanner scanner(xml, rules, out);
    return scanner.run();
}

ScanResult scan_xml_part(QByteArrayView xml, const XmlRules &rules, LineWriter &out)
{
    if (!xml_scanner_enabled.load(std::memory_order_relaxed) || !out.hold(max_scanned_text))
        return ScanResult::Unsure;
    const ScanResult result = scan_xml_text(xml, rules, out);
    if (result != ScanResult::Unsure && !out.hold_overflowed()) {
        out.release();
        return result;
    }
    out.rewind();
    return ScanResult::Unsure;
}

XmlResult read_xml_part(QByteArrayView xml, const XmlRules &rules, LineWriter &out)
{
    switch (scan_xml_part(xml, rules, out)) {
    case ScanResult::Complete: return XmlResult::Complete;
    case ScanResult::Stopped: return XmlResult::Stopped;
    case ScanResult::Unsure: break;
    }
    return read_xml_text(xml, rules, out);
}

}  // namespace documents
