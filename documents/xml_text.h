#pragma once
// The text of an XML part as lines, by rules that name what each element is: a
// paragraph, a table row or cell, a break, a tab, or a subtree with no text to read.
// Read with QXmlStreamReader fed in chunks: no external entity or DTD is ever fetched,
// internal entities expand within a bound, and nesting costs one byte per open element
// of our own, with no recursion at any depth.
#include "line_writer.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <vector>

class QXmlStreamReader;

namespace documents {

enum class Role : unsigned char {
    None,        // its content is read as its parent's
    Root,        // text anywhere inside it is read (with XmlRules::text_anywhere)
    Text,        // its characters are text
    Paragraph,   // ends a line, an empty one too
    Block,       // a line of its own: ends any text before it and its own; no empty lines
    Pre,         // a block whose blanks and line ends are kept
    Row,         // a table row: one line, its cells joined by tabs
    Cell,        // ends a cell; its paragraphs are joined by blanks
    Break,       // ends a line (unless its type attribute names a page or column break)
    Tab,         // a tab
    Space,       // blanks: as many as its count attribute ("c") says, else one
    Skip,        // nothing inside is read
};

struct XmlRules {
    // Element local names and their roles; names not listed have Role::None.
    std::vector<std::pair<QString, Role>> roles;
    // Characters outside Text elements are read too, inside a Root element.
    bool text_anywhere = false;
    // Runs of blanks and line ends collapse to one blank (XHTML, OpenDocument).
    bool collapse_blanks = false;
};

enum class XmlResult { Complete, Malformed, Stopped };

// What an element's role does to the lines, whoever reads the XML: each reader reports
// start tags, end tags and character data here, in document order.
class XmlLines {
public:
    XmlLines(const XmlRules &rules, LineWriter &out) : m_rules(rules), m_out(out) {}

    // The value of the attribute named (qualified) by the second argument, as the XML
    // gives it after its references and blanks are resolved.
    struct Attributes {
        const void *context;
        QString (*value)(const void *context, QLatin1StringView qualified_name);
    };
    // An element starts whose own role (ignoring any skipped ancestor) is `role`.
    void start(Role role, const Attributes &attributes);
    void end();
    void characters(QStringView text);
    // The same for valid UTF-8; `plain` says it holds no line break and no U+0000.
    void characters_utf8(QByteArrayView text, bool plain);
    bool reading_text() const;
    bool skipping() const { return m_skipping > 0; }
    // Whether start() may ask for the attribute of this qualified name.
    static bool asks_for(QByteArrayView qualified_name)
    {
        return qualified_name == "table:number-columns-repeated" || qualified_name == "w:type"
               || qualified_name == "text:c";
    }
    bool empty() const { return m_open.empty(); }

private:
    const XmlRules &m_rules;
    LineWriter &m_out;
    std::vector<Role> m_open;       // the roles of the open elements, outermost first
    qint64 m_skipping = 0;          // open elements inside a skipped one (or the skipped one)
    qint64 m_text_depth = 0;        // open Text elements
    qint64 m_root_depth = 0;        // open Root elements
    qint64 m_pre_depth = 0;
    qint64 m_cell_depth = 0;
    int m_cell_repeat = 1;          // the cells the outermost open cell stands for
};

// One step through UTF-8 at `p`, before `end`: a whole, well-formed sequence, or the
// longest start of one that is not (at least one byte), which reads as one U+FFFD.
// `cut` says the bytes ended inside a sequence that may yet be whole.
struct Utf8Step {
    int length;
    bool valid;
    bool cut;
};

inline Utf8Step utf8_step(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return {1, true, false};
    int need;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0)
            low = 0xA0;    // overlong
        else if (c == 0xED)
            high = 0x9F;   // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0)
            low = 0x90;    // overlong
        else if (c == 0xF4)
            high = 0x8F;   // past U+10FFFF
    } else {
        return {1, false, false};
    }
    for (int i = 1; i <= need; ++i) {
        if (p + i >= end)
            return {i, false, true};
        if (p[i] < low || p[i] > high)
            return {i, false, false};
        low = 0x80;
        high = 0xBF;
    }
    return {need + 1, true, false};
}

// Hands a QXmlStreamReader one part in pieces. The first bytes are held until they tell
// the part's encoding; in a part in UTF-8, each byte that is not UTF-8 goes in as U+FFFD
// (QXmlStreamReader would stop there, and drop the text of the piece it was in).
class XmlFeed {
public:
    explicit XmlFeed(QXmlStreamReader &xml) : m_xml(xml) {}
    // Adds `bytes`; false when they are held, and there is nothing new to read.
    bool add(QByteArrayView bytes);
    // The part ends: adds what is held; false when there was nothing.
    bool finish();

private:
    void put(QByteArrayView bytes, bool last);

    QXmlStreamReader &m_xml;
    QByteArray m_head;       // the first bytes, held until they tell the part's encoding
    QByteArray m_cut;        // the start of a UTF-8 sequence the last piece ended in
    bool m_decided = false;  // whether the encoding is known
    bool m_repair = false;   // UTF-8: bytes that are not go in as U+FFFD
};

// Reads one XML part fed in pieces with QXmlStreamReader, through an XmlFeed. Each piece goes to `feed`;
// `finish` says whether the whole part was read as XML.
class XmlTextReader {
public:
    XmlTextReader(const XmlRules &rules, LineWriter &out);
    ~XmlTextReader();
    // Reads what `bytes` add; false once the part is malformed or the writer is full.
    bool feed(QByteArrayView bytes);
    XmlResult finish();

private:
    void run();
    Role role_of(QStringView name) const;

    const XmlRules &m_rules;
    LineWriter &m_out;
    XmlLines m_lines;
    std::unique_ptr<QXmlStreamReader> m_xml;
    XmlFeed m_feed;
    bool m_failed = false;
};

// Whether a part that starts with `head` is UTF-8 to QXmlStreamReader: no mark of UTF-16,
// and no declaration of another encoding.
bool xml_in_utf8(QByteArrayView head);

// The whole of one XML part at once.
XmlResult read_xml_text(QByteArrayView xml, const XmlRules &rules, LineWriter &out);

// Built-in and common HTML entities by name (nbsp, mdash), for the references a reader
// cannot resolve because it never reads the DTD that declares them; empty when unknown.
QString html_entity(QStringView name);

}  // namespace documents
