// The XML scanner held to QXmlStreamReader's reading: every document read both ways
// gives the same lines, and where the scanner is not sure it leaves the part to the
// stream reader without a trace.
#include "container_builder.h"
#include "document_lines.h"
#include "xml_scanner.h"
#include "zip_archive.h"

#include <QTest>

using namespace Qt::StringLiterals;
using documents::Role;
using documents::ScanResult;
using documents::XmlResult;

// Each slot compares the scanner path (read_xml_part) with the stream-reader path (read_xml_text),
// either on one part or on a whole document through read_document.
class TstXmlScanner : public QObject {
    Q_OBJECT
private slots:
    void fixtures_read_alike_data();
    void fixtures_read_alike();
    void parts_read_alike_data();
    void parts_read_alike();
    void writer_limit_inside_a_part();
    void text_beyond_what_can_be_taken_back();
};

namespace {

// The rules are built once in a static and returned by reference; table-cell and s are also
// mapped, so rows with those names need no separate rule set.
const documents::XmlRules &word_rules()
{
    static const documents::XmlRules rules{{
        {u"body"_s, Role::Root}, {u"p"_s, Role::Paragraph}, {u"t"_s, Role::Text}, {u"tab"_s, Role::Tab},
        {u"br"_s, Role::Break}, {u"tr"_s, Role::Row}, {u"tc"_s, Role::Cell}, {u"table-cell"_s, Role::Cell},
        {u"rt"_s, Role::Skip}, {u"s"_s, Role::Space},
    }, false, false};
    return rules;
}

// These rules use Block and Pre roles and set both flags, where word_rules clears them; every part
// is read under both rule sets.
const documents::XmlRules &xhtml_rules()
{
    static const documents::XmlRules rules{{
        {u"body"_s, Role::Root}, {u"p"_s, Role::Block}, {u"div"_s, Role::Block}, {u"br"_s, Role::Break},
        {u"pre"_s, Role::Pre}, {u"tr"_s, Role::Row}, {u"td"_s, Role::Cell}, {u"rt"_s, Role::Skip},
    }, true, true};
    return rules;
}

// A reading is the bytes written plus the result, compared as a pair, so equal text with a
// different result still fails.
struct Reading {
    QByteArray text;
    XmlResult result;
    bool operator==(const Reading &o) const { return text == o.text && result == o.result; }
};

// `xml` read as one part, by QXmlStreamReader or where sure by the scanner, after `before`
// was written on a line of its own (so that a rewind has something to keep).
Reading read_part(const QByteArray &xml, const documents::XmlRules &rules, bool scanner, qint64 limit = 1 << 20)
{
    Reading r;
    // The sink keeps every chunk and returns true, so only the limit (1 MiB by default) can stop
    // the writer.
    documents::LineWriter out([&](QByteArrayView chunk) { r.text.append(chunk); return true; }, limit);
    out.append(u"before");
    out.end_cell();
    r.result = scanner ? documents::read_xml_part(xml, rules, out) : documents::read_xml_text(xml, rules, out);
    // Appending "after" checks that both paths leave the writer in the same state to go on
    // writing.
    out.append(u"after");
    return r;
}

test::Read read_document(const QByteArray &bytes, bool scanner)
{
    // The global switch is set only for this one read and is put back to true afterwards, so any
    // later read sees the scanner on.
    documents::xml_scanner_enabled = scanner;
    test::Read read = test::read_lines(bytes);
    documents::xml_scanner_enabled = true;
    return read;
}

}  // namespace

void TstXmlScanner::fixtures_read_alike_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("parts");   // the body parts, which the scanner must be sure of
    QTest::newRow("docx") << u"writer.docx"_s << QStringList{u"word/document.xml"_s};
    QTest::newRow("pptx") << u"impress.pptx"_s << QStringList{u"ppt/slides/slide1.xml"_s, u"ppt/slides/slide2.xml"_s};
    // Without parts, the xlsx row checks only the whole-document comparison.
    QTest::newRow("xlsx") << u"calc.xlsx"_s << QStringList{};
    QTest::newRow("odt") << u"writer.odt"_s << QStringList{u"content.xml"_s};
    QTest::newRow("ods") << u"calc.ods"_s << QStringList{u"content.xml"_s};
    QTest::newRow("odp") << u"impress.odp"_s << QStringList{u"content.xml"_s};
    QTest::newRow("epub") << u"writer.epub"_s << QStringList{u"OEBPS/sections/section0001.xhtml"_s};
}

void TstXmlScanner::fixtures_read_alike()
{
    QFETCH(QString, file);
    QFETCH(QStringList, parts);
    const QByteArray bytes = test::fixture(file);
    QVERIFY(!bytes.isEmpty());
    const test::Read scanned = read_document(bytes, true);
    const test::Read streamed = read_document(bytes, false);
    // A non-empty stream reading keeps two empty readings from passing as equal.
    QVERIFY(!streamed.lines.isEmpty());
    QCOMPARE(scanned.lines, streamed.lines);
    QCOMPARE(scanned.info.status, streamed.info.status);
    QCOMPARE(scanned.info.format, streamed.info.format);

    const std::optional<documents::ZipArchive> zip = documents::ZipArchive::open(bytes);
    QVERIFY(zip);
    for (const QString &name : parts) {
        // Each part gets a fresh budget variable, passed as an lvalue, with a per-part size cap of
        // 1 << 24 bytes (16 MiB).
        qint64 budget = 1 << 30;
        const std::optional<QByteArray> xml = zip->read_all(name, 1 << 24, budget);
        QVERIFY2(xml, qPrintable(name));
        for (const documents::XmlRules *rules : {&word_rules(), &xhtml_rules()}) {
            {
                // A writer with no sink is used only for scan_xml_text's verdict; it sits in its
                // own block so it is gone before read_part runs.
                documents::LineWriter out(nullptr);
                QCOMPARE(documents::scan_xml_text(*xml, *rules, out), ScanResult::Complete);
            }
            QCOMPARE(read_part(*xml, *rules, true), read_part(*xml, *rules, false));
        }
    }
}

void TstXmlScanner::parts_read_alike_data()
{
    QTest::addColumn<QByteArray>("inside");   // the content of a body element
    QTest::addColumn<bool>("sure");
    QTest::addColumn<bool>("sure_with_dtd");  // behind a DOCTYPE that names a DTD
    // The lambda stores sure_with_dtd as sure || sure_with_dtd, so a row that is sure plainly is
    // also sure behind a SYSTEM DOCTYPE; only the undeclared-entity row sets the flag alone.
    auto row = [](const char *name, const QByteArray &inside, bool sure, bool sure_with_dtd = false) {
        QTest::newRow(name) << inside << sure << (sure || sure_with_dtd);
    };
    row("paragraphs, cells, tabs, breaks",
        "<p><t>猫 a</t><tab/><t>b</t></p><tr><tc><p><t>1</t></p></tc><tc/><tc><t>3</t></tc></tr>"
        "<p><t>x</t><br w:type=\"page\"/><t>y</t><br/><t>z</t><br w:type='textWrapping'/></p>", true);
    row("predefined entities", "<p><t>&lt;&amp;&gt;&quot;&apos;</t></p>", true);
    // An uppercase X in a character reference leaves the part to the stream reader.
    row("reference with a capital X", "<p><t>&#X41;</t></p>", false);
    // &#0000065; checks that leading zeros in a decimal reference are accepted.
    row("character references", "<p><t>&#x732B;&#29483;&#65;&#x1F600;&#0000065;</t></p>", true);
    row("references that end lines", "<p><t>a&#13;&#10;b&#13;c&#x2028;d&#10;&#10;e</t></p>", true);
    // NUL, a lone surrogate and a value past U+10FFFF (this row and the next two) are each left to
    // the stream reader.
    row("reference to a NUL", "<p><t>a&#0;b</t></p>", false);
    row("reference to a surrogate", "<p><t>a&#xD800;b</t></p>", false);
    row("reference out of range", "<p><t>a&#x110000;b</t></p>", false);
    row("line ends written CR LF and CR", "<p><t>a\r\nb\rc\n\rd</t></p><p><t>e\r</t><t>\nf</t></p>", true);
    row("a separator in text", "<p><t>a\u2028b\u2029c</t></p>", true);
    row("CDATA", "<p><t><![CDATA[<&>]] \r\n x]]></t></p>", true);
    row("comments and instructions", "<p><!-- a - b --><t>a<!---->b<?pi data?>c<?pi?></t></p>", true);
    row("double hyphen in a comment", "<p><!-- a -- b --><t>a</t></p>", false);
    row("attribute values", "<tr><table-cell table:number-columns-repeated=\" 3\"><t>a</t></table-cell>"
        "<table-cell table:number-columns-repeated='2&#10;'><t>b</t></table-cell>"
        "<table-cell table:number-columns-repeated=\"&#51;\"/><tc><t>c</t></tc></tr>"
        "<p><t>a</t><s text:c=\"4\"/><t>b</t><s text:c='x'/><t>c</t><s/><t>d</t></p>", true);
    // An undeclared entity is unsure in a plain part but sure behind a DOCTYPE that names a DTD.
    row("undeclared entity", "<p><t>a&nbsp;b&mdash;&unknown;&amp;</t></p><rt>&nbsp;</rt>", false, true);
    row("undeclared entity in an attribute", "<p a='&nbsp;'><t>a</t></p>", false);
    row("mismatched end tag", "<p><t>kept</t></p><p><t>a</q></p>", false);
    row("truncated tag", "<p><t>kept</t></p><p><t", false);
    row("attribute without quotes", "<p a=b><t>a</t></p>", false);
    row("attribute twice", "<p a='1' a='2'><t>a</t></p>", false);
    row("attributes without a blank between", "<p a='1'b='2'><t>a</t></p>", false);
    row("'<' in an attribute", "<p a='<'><t>a</t></p>", false);
    row("']]>' in text", "<p><t>a]]>b</t></p>", false);
    row("a control character", "<p><t>a\x01b</t></p>", false);
    // Malformed UTF-8 in text, attributes, comments, instructions and CDATA keeps the scanner
    // sure, so both paths must replace the bad bytes in the same way.
    row("bytes that are not UTF-8", "<p><t>a\xE7\x8C b\xFF c\xC0\xAF d\xED\xA0\x80 e\xF4\x90\x80\x80</t></p>"
        "<p a='\xFF' b=\"x\xE3\x81\"><!-- \xFF --><?pi \xFF?><t><![CDATA[\xE3\x81]]></t></p>", true);
    row("U+FFFE", "<p><t>a\xEF\xBF\xBE</t></p>", false);
    row("a name outside ASCII", "<p><名>a</名></p>", false);
    row("two prefixes", "<a:b:p><t>a</t></a:b:p>", false);
    QByteArray many;
    // This builds 40 attributes, x0 through x39, each quoted with its own number.
    for (int i = 0; i < 40; ++i)
        many += " x" + QByteArray::number(i) + "='" + QByteArray::number(i) + "'";
    row("many attributes", "<tr><table-cell" + many + " table:number-columns-repeated='3'><t>a</t></table-cell>"
        "<tc><t>b</t></tc></tr><p" + many + "><t>c</t><br" + many + " w:type='page'/><t>d</t></p>", true);
    // A second x5 after the forty makes a duplicate that is only found by checking among many.
    row("an attribute twice among many", "<p" + many + " x5='5'><t>a</t></p>", false);
    // 10,000 nested elements of an unmapped name surround one paragraph.
    row("deep nesting", QByteArray("<d>").repeated(10000) + "<p><t>deep</t></p>" + QByteArray("</d>").repeated(10000), true);
    // A 1 MiB attribute value the scanner must still be sure of.
    row("a huge attribute", "<p a=\"" + QByteArray(1 << 20, 'x') + "\"><t>a</t></p>", true);
}

// Each row read as a part, first plain, then behind an XML declaration, a DOCTYPE and
// the rest of a prolog, then broken by a prolog the scanner leaves alone; and as the
// body of a word-processing document.
void TstXmlScanner::parts_read_alike()
{
    QFETCH(QByteArray, inside);
    QFETCH(bool, sure);
    QFETCH(bool, sure_with_dtd);
    // The row's content becomes the body of a w:document root that declares the w prefix.
    const QByteArray root = "<w:document xmlns:w=\"urn:w\"><body>" + inside + "</body></w:document>";
    // Each pair is a variant and whether the scanner must give a verdict other than Unsure; past
    // the third pair every variant is unsure whatever the row says.
    const QList<std::pair<QByteArray, bool>> parts = {
        {root, sure},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\r\n<!-- c -->"
         "<!DOCTYPE w:document PUBLIC \"-//A//B\" 'b.dtd'><?pi x?>" + root + "\n<!-- after --><?pi?>\n", sure},
        {"<!DOCTYPE w:document SYSTEM \"b.dtd\">" + root, sure_with_dtd},
        {"<?xml version='1.0'?><!DOCTYPE html>" + root, sure},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + root, false},
        {"<?xml version=\"1.1\"?>" + root, false},
        {"<!DOCTYPE w:document [<!ENTITY e \"x\">]>" + root, false},
        {" <?xml version=\"1.0\"?>" + root, false},
        {root + "<extra/>", false},
        {root + "text", false},
        {root.chopped(1), false},
        {"<?xml-stylesheet href='a'?>" + root, false},
        {"<?xml version=\"1.0\"" + QByteArray(300, ' ') + "?>" + root, false},
    };
    for (const auto &[xml, expected] : parts) {
        for (const documents::XmlRules *rules : {&word_rules(), &xhtml_rules()}) {
            {
                documents::LineWriter out(nullptr);
                // Any result but Unsure counts as sure.
                QCOMPARE(documents::scan_xml_text(xml, *rules, out) != ScanResult::Unsure, expected);
            }
            // Sure or not, both paths must write the same bytes and result.
            QCOMPARE(read_part(xml, *rules, true), read_part(xml, *rules, false));
        }
    }
    // replace changes the fetched copy in place, and every tag starting with p or t gets the w:
    // prefix, so tr, tc, tab and table-cell become w:tr, w:tc, w:tab and w:table-cell.
    const QByteArray docx = test::make_docx(test::word_body(inside.replace("<p", "<w:p").replace("</p", "</w:p")
                                                                  .replace("<t", "<w:t").replace("</t", "</w:t")));
    const test::Read scanned = read_document(docx, true);
    const test::Read streamed = read_document(docx, false);
    QCOMPARE(scanned.lines, streamed.lines);
    // Unlike the fixtures, only lines and status are compared here, not format.
    QCOMPARE(scanned.info.status, streamed.info.status);
}

// A writer that fills inside a part stops both readings at the same byte.
void TstXmlScanner::writer_limit_inside_a_part()
{
    QByteArray inside;
    for (int i = 0; i < 100; ++i)
        inside += "<p><t>猫の段落 " + QByteArray::number(i) + "</t></p>";
    const QByteArray xml = "<w:document><body>" + inside + "</body></w:document>";
    // At limits 0 and 9 the writer fills at or around "before\n" (7 bytes); 100 and 1001 fill
    // inside the paragraphs.
    for (const qint64 limit : {qint64(0), qint64(9), qint64(100), qint64(1001)}) {
        const Reading scanned = read_part(xml, word_rules(), true, limit);
        // Every limit must give Stopped, even 0, where not even "before" fits.
        QCOMPARE(scanned.result, XmlResult::Stopped);
        QCOMPARE(scanned, read_part(xml, word_rules(), false, limit));
        // The text never passes the limit and falls short of it by at most 3 bytes, less than one
        // four-byte UTF-8 sequence; at limit 0 the text must be empty.
        QVERIFY(scanned.text.size() <= limit && scanned.text.size() > limit - 4);
    }
}

// A part whose text outgrows what the scanner may take back is read by the stream reader
// from its start, with the text before it kept.
void TstXmlScanner::text_beyond_what_can_be_taken_back()
{
    const QByteArray line = "<p><t>" + QByteArray(1023, 'x') + "</t></p>";
    // Each paragraph is 1023 characters plus a break, so the text passes max_scanned_text by about
    // 16 KiB.
    const QByteArray xml = "<w:document><body>" + line.repeated(documents::max_scanned_text / 1024 + 16) + "</body></w:document>";
    // A 64 MiB limit keeps the writer from stopping, so the result must be Complete.
    const Reading scanned = read_part(xml, word_rules(), true, qint64(64) << 20);
    QCOMPARE(scanned.result, XmlResult::Complete);
    // Falling back to the stream reader keeps "before" that was written ahead of the part.
    QVERIFY(scanned.text.startsWith("before\n"));
    QVERIFY(scanned.text.size() > documents::max_scanned_text);
    QCOMPARE(scanned, read_part(xml, word_rules(), false, qint64(64) << 20));
}

// QTEST_GUILESS_MAIN runs the slots without any GUI application object.
QTEST_GUILESS_MAIN(TstXmlScanner)
#include "tst_xml_scanner.moc"
