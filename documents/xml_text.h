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

// Reads one XML part fed in pieces with QXmlStreamReader. Each piece goes to `feed`;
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
    bool m_failed = false;
};

// The whole of one XML part at once.
XmlResult read_xml_text(QByteArrayView xml, const XmlRules &rules, LineWriter &out);

// Built-in and common HTML entities by name (nbsp, mdash), for the references a reader
// cannot resolve because it never reads the DTD that declares them; empty when unknown.
QString html_entity(QStringView name);

}  // namespace documents
