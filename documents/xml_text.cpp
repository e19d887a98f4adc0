/*
 * Turns one XML part into lines: XmlTextReader pulls tokens from a QXmlStreamReader that XmlFeed
 * fills piece by piece, maps each element name to a Role through the rules, and reports starts,
 * ends and characters to XmlLines, which keeps depth counters and writes to the LineWriter.
 * XmlFeed holds the first 256 bytes until xml_in_utf8 decides the encoding, then, in a UTF-8 part,
 * swaps each byte that is not UTF-8 for U+FFFD. It carries a sequence cut at a piece's end over to
 * the next piece. Callers feed pieces, then call finish, which answers Complete, Stopped (writer
 * full) or Malformed.
 */
#include "xml_text.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace documents {

namespace xml_detail {

bool is_blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace xml_detail

// Text counts only outside any skipped subtree, and then only inside a Text element, or anywhere
// below a Root element when text_anywhere is set.
bool XmlLines::reading_text() const
{
    return m_skipping == 0 && (m_text_depth > 0 || (m_rules.text_anywhere && m_root_depth > 0));
}

void XmlLines::characters(QStringView text)
{
    if (!reading_text())
        return;
    // Kept verbatim when collapsing is off or inside any Pre element.
    if (!m_rules.collapse_blanks || m_pre_depth > 0) {
        m_out.append(text);
        return;
    }
    // Each run of blanks becomes one soft_space and each run of other characters one append: "a \n
    // b" gives append("a"), soft_space, append("b").
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (xml_detail::is_blank(text[i])) {
            while (i < n && xml_detail::is_blank(text[i]))
                ++i;
            m_out.soft_space();
            continue;
        }
        const qsizetype start = i;
        while (i < n && !xml_detail::is_blank(text[i]))
            ++i;
        m_out.append(text.sliced(start, i - start));
    }
}

// Splits the bytes the same way characters does, passing `plain` on to each piece.
void XmlLines::characters_utf8(QByteArrayView text, bool plain)
{
    if (!reading_text())
        return;
    if (!m_rules.collapse_blanks || m_pre_depth > 0) {
        m_out.append_utf8(text, plain);
        return;
    }
    // The blanks are ASCII, so UTF-8 splits at them as UTF-16 does.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (blank(text[i])) {
            while (i < n && blank(text[i]))
                ++i;
            m_out.soft_space();
            continue;
        }
        const qsizetype start = i;
        while (i < n && !blank(text[i]))
            ++i;
        m_out.append_utf8(text.sliced(start, i - start), plain);
    }
}

void XmlLines::start(Role own, const Attributes &attributes)
{
    // Inside a skipped subtree every element is pushed as Skip, so m_open stays matched to end()
    // and each end only brings m_skipping down.
    const Role role = m_skipping > 0 ? Role::Skip : own;
    m_open.push_back(role);
    if (m_skipping > 0 || role == Role::Skip) {
        ++m_skipping;
        return;
    }
    switch (role) {
    case Role::Root: ++m_root_depth; break;
    case Role::Text: ++m_text_depth; break;
    // Pre adds to m_pre_depth, then starts its line as a Block does.
    case Role::Pre: ++m_pre_depth; [[fallthrough]];
    case Role::Block:
    case Role::Paragraph:
        // Inside a cell, paragraphs and blocks are joined by a blank so the cell stays on its
        // row's line.
        if (m_cell_depth == 0)
            m_out.end_nonempty_line();
        else
            m_out.soft_space();
        break;
    case Role::Row:
        m_out.end_nonempty_line();
        break;
    case Role::Cell:
        // Only the outermost cell reads its repeat count; a nested cell leaves it alone. "3" gives
        // three end_cell calls when the cell closes, while "0" or a value that is not a number
        // gives one.
        if (m_cell_depth++ == 0) {
            bool ok = false;
            const int repeated = attributes.value(attributes.context, QLatin1StringView("table:number-columns-repeated")).toInt(&ok);
            m_cell_repeat = ok ? std::clamp(repeated, 1, 16384) : 1;
        }
        break;
    case Role::Break: {
        const QString type = attributes.value(attributes.context, QLatin1StringView("w:type"));
        // Any other type, such as a page break, adds nothing.
        if (type.isEmpty() || type == u"textWrapping")
            m_out.end_line();
        break;
    }
    case Role::Tab:
        m_out.append(u'\t');
        break;
    case Role::Space: {
        bool ok = false;
        const int count = attributes.value(attributes.context, QLatin1StringView("text:c")).toInt(&ok);
        // text:c="5" adds five blanks; a missing or unreadable count adds one, and the count is
        // held to 1000.
        m_out.append(QString(ok ? std::clamp(count, 1, 1000) : 1, u' '));
        break;
    }
    default: break;
    }
}

void XmlLines::end()
{
    // An end with nothing open is ignored.
    if (m_open.empty())
        return;
    const Role role = m_open.back();
    m_open.pop_back();
    // m_skipping also counts the Skip element itself, so its own end brings the count back to zero
    // without touching any other depth.
    if (m_skipping > 0) {
        --m_skipping;
        return;
    }
    switch (role) {
    case Role::Root: --m_root_depth; break;
    case Role::Text: --m_text_depth; break;
    // A Paragraph ends its line even when that line is empty, unlike Block, which ends only a
    // nonempty one.
    case Role::Paragraph:
        if (m_cell_depth > 0)
            m_out.soft_space();
        else
            m_out.end_line();
        break;
    case Role::Pre: --m_pre_depth; [[fallthrough]];
    case Role::Block:
        if (m_cell_depth > 0)
            m_out.soft_space();
        else
            m_out.end_nonempty_line();
        break;
    case Role::Row:
        if (m_cell_depth > 0)
            m_out.soft_space();   // a table inside a cell: its rows stay in the cell
        else
            m_out.end_nonempty_line();
        break;
    case Role::Cell:
        --m_cell_depth;
        // A cell repeated (OpenDocument) stands for as many cells.
        if (m_cell_depth == 0)
            for (int i = 0; i < m_cell_repeat; ++i)
                m_out.end_cell();
        break;
    default: break;
    }
}

// m_xml is declared before m_feed, so the reader exists when the feed takes its reference.
XmlTextReader::XmlTextReader(const XmlRules &rules, LineWriter &out)
    : m_rules(rules), m_out(out), m_lines(rules, out), m_xml(std::make_unique<QXmlStreamReader>()), m_feed(*m_xml)
{
    // QXmlStreamReader reads no external entity and no external DTD. The bound on how far
    // one internal entity may expand is made tighter than Qt's default.
    m_xml->setEntityExpansionLimit(1024);
    // Without namespace processing, qualifiedName keeps the prefix as written: role_of strips it,
    // and attributes are asked for by prefixed names such as "w:type".
    m_xml->setNamespaceProcessing(false);
}

XmlTextReader::~XmlTextReader() = default;

Role XmlTextReader::role_of(QStringView qualified) const
{
    // Everything up to the first colon is dropped ("w:p" reads as "p"); the first listed match
    // wins, and unlisted names give None.
    const qsizetype colon = qualified.indexOf(u':');
    const QStringView name = colon >= 0 ? qualified.sliced(colon + 1) : qualified;
    for (const auto &[n, role] : m_rules.roles)
        if (name == n)
            return role;
    return Role::None;
}

void XmlTextReader::run()
{
    QXmlStreamReader &xml = *m_xml;
    // The accessor reads the reader's current token, so it is only meaningful during the
    // StartElement it is passed with.
    const XmlLines::Attributes attributes{&xml, [](const void *context, QLatin1StringView name) {
        return static_cast<const QXmlStreamReader *>(context)->attributes().value(name).toString();
    }};
    // Stops as soon as the writer is full, leaving the rest of the tokens unread.
    while (!m_out.full()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::StartElement:
            // Once skipping, no name lookup is needed.
            m_lines.start(m_lines.skipping() ? Role::Skip : role_of(xml.qualifiedName()), attributes);
            break;
        case QXmlStreamReader::EndElement:
            m_lines.end();
            break;
        case QXmlStreamReader::Characters:
            m_lines.characters(xml.text());
            break;
        case QXmlStreamReader::EntityReference:
            // An entity declared in a DTD that is never read: the common HTML ones are
            // known by name.
            if (m_lines.reading_text())
                m_out.append(html_entity(xml.name()));
            break;
        case QXmlStreamReader::Invalid:
            // A premature end only means the bytes fed so far ran out: run returns, and the next
            // feed or finish resumes it. Any other error fails the part for good.
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                m_failed = true;
            return;
        case QXmlStreamReader::EndDocument:
            return;
        default:
            break;
        }
    }
}

namespace {
// Enough of a part's start for its XML declaration.
constexpr qsizetype head_size = 256;
}

bool xml_in_utf8(QByteArrayView head)
{
    // A UTF-8 byte order mark is passed over before the checks.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE"))
        return false;
    // A zero among the first four bytes marks UTF-16 or UTF-32 without a byte order mark.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, head.size()); ++i)
        if (head[i] == 0)
            return false;
    // Without a declaration, the part is UTF-8 by XML's default.
    if (!head.startsWith("<?xml"))
        return true;
    const qsizetype close = head.indexOf("?>");
    if (close < 0)
        return false;
    const QByteArrayView declaration = head.first(close);
    qsizetype i = declaration.indexOf("encoding");
    if (i < 0)
        return true;
    auto blanks = [&] {
        // strchr also matches the terminating zero, hence the separate check for a zero byte.
        while (i < declaration.size() && std::strchr(" \t\r\n", declaration[i]) && declaration[i] != 0)
            ++i;
    };
    i += 8;
    blanks();
    if (i >= declaration.size() || declaration[i] != '=')
        return false;
    ++i;
    blanks();
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return false;
    const char quote = declaration[i++];
    const qsizetype end = declaration.indexOf(quote, i);
    // `encoding = 'utf-8'` passes, because case is ignored; "ISO-8859-1" or an empty value fails.
    return end > i && declaration.sliced(i, end - i).compare("UTF-8", Qt::CaseInsensitive) == 0;
}

void XmlFeed::put(QByteArrayView bytes, bool last)
{
    // Without repair, the bytes go in as they are and QXmlStreamReader decodes them.
    if (!m_repair) {
        if (!bytes.isEmpty())
            m_xml.addData(QByteArray(bytes.data(), bytes.size()));
        return;
    }
    QByteArray in = m_cut;
    in.append(bytes);
    m_cut.clear();
    QByteArray out;
    out.reserve(in.size());
    const auto *begin = reinterpret_cast<const unsigned char *>(in.constData());
    const auto *end = begin + in.size();
    // `run` marks the first byte not yet copied to `out`, so runs of valid bytes are copied whole.
    const unsigned char *p = begin, *run = begin;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Utf8Step step = utf8_step(p, end);
        if (step.valid) {
            p += step.length;
            continue;
        }
        out.append(reinterpret_cast<const char *>(run), p - run);
        // Feeding "a\xC3" sends "a" and holds "\xC3"; a next piece "\xA9b" completes it to "é". On
        // the last piece, a cut sequence becomes U+FFFD instead.
        if (step.cut && !last) {
            m_cut = QByteArray(reinterpret_cast<const char *>(p), end - p);
            run = p = end;
            break;
        }
        out.append("\xEF\xBF\xBD");
        p += step.length;
        run = p;
    }
    out.append(reinterpret_cast<const char *>(run), p - run);
    if (!out.isEmpty())
        m_xml.addData(out);
}

bool XmlFeed::add(QByteArrayView bytes)
{
    if (m_decided) {
        put(bytes, false);
        return true;
    }
    m_head.append(bytes);
    // Answering false tells the caller there is nothing new for the parser yet.
    if (m_head.size() < head_size)
        return false;
    m_decided = true;
    m_repair = xml_in_utf8(m_head);
    put(m_head, false);
    m_head = QByteArray();
    return true;
}

bool XmlFeed::finish()
{
    // False when the head was already fed and no cut sequence is held, so there is nothing more to
    // parse.
    if (m_decided && m_cut.isEmpty())
        return false;
    // A part shorter than the head size is decided only here.
    if (!m_decided) {
        m_decided = true;
        m_repair = xml_in_utf8(m_head);
        put(m_head, true);
        m_head = QByteArray();
    } else {
        put({}, true);
    }
    return true;
}

bool XmlTextReader::feed(QByteArrayView bytes)
{
    // Once the part has failed or the writer is full, later pieces are dropped.
    if (m_failed || m_out.full())
        return false;
    if (m_feed.add(bytes))
        run();
    return !m_failed && !m_out.full();
}

XmlResult XmlTextReader::finish()
{
    if (!m_failed && !m_out.full() && m_feed.finish())
        run();
    // A full writer answers Stopped even when the part was also malformed.
    if (m_out.full())
        return XmlResult::Stopped;
    // A part whose root element never closes is not at its end, so it reads as Malformed.
    if (m_failed || m_xml->hasError() || !m_xml->atEnd())
        return XmlResult::Malformed;
    return XmlResult::Complete;
}

XmlResult read_xml_text(QByteArrayView xml, const XmlRules &rules, LineWriter &out)
{
    XmlTextReader reader(rules, out);
    // feed's answer is not needed, since finish reports the outcome.
    reader.feed(xml);
    return reader.finish();
}

QString html_entity(QStringView name)
{
    static const struct { const char *name; char16_t c; } entities[] = {
        {"nbsp", u'\u00A0'}, {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'},
        {"apos", u'\''}, {"copy", u'\u00A9'}, {"reg", u'\u00AE'}, {"trade", u'\u2122'},
        {"mdash", u'\u2014'}, {"ndash", u'\u2013'}, {"hellip", u'\u2026'},
        {"lsquo", u'\u2018'}, {"rsquo", u'\u2019'}, {"ldquo", u'\u201C'}, {"rdquo", u'\u201D'},
        {"laquo", u'\u00AB'}, {"raquo", u'\u00BB'}, {"middot", u'\u00B7'}, {"bull", u'\u2022'},
        {"times", u'\u00D7'}, {"divide", u'\u00F7'}, {"yen", u'\u00A5'}, {"ensp", u'\u2002'},
        {"emsp", u'\u2003'}, {"thinsp", u'\u2009'}, {"shy", u'\u00AD'}, {"deg", u'\u00B0'},
        {"sect", u'\u00A7'}, {"para", u'\u00B6'},
    };
    // Linear search, case-sensitive; an unknown name gives an empty string.
    for (const auto &e : entities)
        if (name == QLatin1StringView(e.name))
            return QString(QChar(e.c));
    return {};
}

}  // namespace documents
