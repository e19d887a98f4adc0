// Bad input to the readers: every read ends, in bounded memory, with a status and the
// lines read before the fault.
#include "container_builder.h"
#include "document_lines.h"

#include <QTest>

using namespace Qt::StringLiterals;
using documents::Format;
using documents::ReadStatus;

// Each private slot is one QtTest case. A slot ending in _data fills the rows for the slot of the
// same name without it, and QtTest runs that slot once per row.
class TstHostileDocuments : public QObject {
    Q_OBJECT
private slots:
    void zip_bomb_stops_at_the_text_limit();
    void zip_bomb_of_markup_stops_at_its_budget();
    void zip_of_a_hundred_thousand_members();
    void cut_and_damaged_containers();
    void rtf_million_nested_groups();
    void rtf_binary_lengths_data();
    void rtf_binary_lengths();
    void compound_faults_data();
    void compound_faults();
    void encrypted_documents_data();
    void encrypted_documents();
    void xml_nesting_a_million_deep();
    void xml_entities_bounded_and_never_fetched();
    void xml_faults_data();
    void xml_faults();
    void spreadsheet_bytes_not_utf8();
    void pdf_poppler_cannot_open();
};

void TstHostileDocuments::zip_bomb_stops_at_the_text_limit()
{
    // 24 MiB of paragraphs, a few tens of kilobytes deflated, read with a 1 MiB limit.
    const QByteArray paragraph = "<w:p><w:r><w:t>" + QByteArray(200, 'a') + "</w:t></w:r></w:p>";
    // The paragraph is 15 + 200 + 18 = 233 bytes, so 25165824 / 233 gives 108007 paragraphs. Each
    // paragraph is one 200-character line.
    const QByteArray docx = test::make_docx(test::word_body(paragraph.repeated(24 * 1024 * 1024 / paragraph.size())));
    // The compressed container must stay under 1 MiB even though it inflates to about 24 MiB.
    QVERIFY(docx.size() < 1024 * 1024);
    const test::Read read = test::read_lines(docx, 1 << 20);
    QCOMPARE(read.info.status, ReadStatus::Truncated);
    // Each line costs 201 bytes with its newline, so 1 MiB holds about 5216 lines. The test asks
    // only for more than 4000.
    QVERIFY(read.lines.size() > 4000);
    QCOMPARE(read.lines.first(), QString(200, u'a'));
    qsizetype bytes = 0;
    // Every line is counted with one extra byte for the newline that ends it. The bound then
    // allows one byte over the limit.
    for (const QString &line : read.lines)
        bytes += line.size() + 1;
    QVERIFY(bytes <= (1 << 20) + 1);
}

void TstHostileDocuments::zip_bomb_of_markup_stops_at_its_budget()
{
    // Markup without text gives no line to count: the inflated bytes are what is bounded.
    const QByteArray docx = test::make_docx(test::word_body("<w:p><w:t>start</w:t></w:p>" + QByteArray("<w:x/>").repeated(4 << 20)));
    const test::Read read = test::read_lines(docx, 1 << 20);
    QCOMPARE(read.info.status, ReadStatus::Truncated);
    // The status is Truncated even though so little text was read, because the budget is spent on
    // markup.
    QCOMPARE(read.lines, QStringList{u"start"_s});
}

void TstHostileDocuments::zip_of_a_hundred_thousand_members()
{
    // The two members first in the list name the word part. The reader must find it among 100000
    // empty members stored after it.
    test::Members members;
    members.append({"_rels/.rels"_ba, "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\""
                                   " Target=\"word/document.xml\"/></Relationships>"_ba});
    members.append({"word/document.xml", test::word_body("<w:p><w:t>猫</w:t></w:p>")});
    for (int i = 0; i < 100000; ++i)
        members.append({"m/" + QByteArray::number(i), QByteArray()});
    const QByteArray zip = test::make_stored_zip(members);
    const test::Read read = test::read_lines(zip);
    // The extra members do not change the detected format.
    QCOMPARE(read.info.format, Format::WordXml);
    QCOMPARE(read.lines, QStringList{u"猫"_s});
}

void TstHostileDocuments::cut_and_damaged_containers()
{
    // Each document cut at many points and with bytes overwritten: every read ends, and
    // a cut read never gives more lines than the whole.
    for (const QString &name : {u"writer.doc"_s, u"writer.docx"_s, u"writer.odt"_s, u"writer.epub"_s, u"writer.rtf"_s,
                                u"writer.pdf"_s, u"calc.xlsx"_s, u"calc.ods"_s, u"impress.pptx"_s, u"impress.odp"_s}) {
        const QByteArray whole = test::fixture(name);
        QVERIFY(!whole.isEmpty());
        // This line count, from the undamaged file, bounds every cut read below.
        const qsizetype whole_lines = test::read_lines(whole).lines.size();
        for (int eighth = 1; eighth < 8; ++eighth) {
            // For eighths 1 to 7, the prefix is 1/8 up to 7/8 of the file.
            const test::Read cut = test::read_lines(whole.first(whole.size() * eighth / 8));
            // A cut read is allowed one line more than the whole.
            QVERIFY2(cut.lines.size() <= whole_lines + 1, qPrintable(name));
            QByteArray damaged = whole;
            // From the cut point to the end, every 97th byte is XORed with 0x5A. The result of
            // reading the damaged copy is thrown away: the check is only that the read returns.
            for (qsizetype at = damaged.size() * eighth / 8; at < damaged.size(); at += 97)
                damaged[at] = char(damaged[at] ^ 0x5A);
            (void)test::read_lines(damaged);
        }
    }
}

void TstHostileDocuments::rtf_million_nested_groups()
{
    // A million groups open before "deep" and close after it. The \par ends the first line, and
    // "after" sits outside every nested group.
    const QByteArray rtf = "{\\rtf1 " + QByteArray(1000000, '{') + "deep\\par" + QByteArray(1000000, '}') + "after}";
    const test::Read read = test::read_lines(rtf);
    QCOMPARE(read.lines, (QStringList{u"deep"_s, u"after"_s}));
}

void TstHostileDocuments::rtf_binary_lengths_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("lines");
    // 2147483648 is 2^31, one more than a signed 32-bit int holds. The data it claims is not
    // there, so only the text before it remains.
    QTest::newRow("2^31 bytes claimed, few there") << "{\\rtf1 a\\bin2147483648 xyz}"_ba << QStringList{u"a"_s};
    QTest::newRow("a length past any integer") << "{\\rtf1 a\\bin99999999999999999999999 xyz}"_ba << QStringList{u"a"_s};
    // A negative length takes no bytes, so "xyz" joins "a" on the same line. The space after the
    // control word is its delimiter.
    QTest::newRow("a negative length is no data") << "{\\rtf1 a\\bin-5 xyz}"_ba << QStringList{u"axyz"_s};
}

void TstHostileDocuments::rtf_binary_lengths()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, lines);
    QCOMPARE(test::read_lines(rtf).lines, lines);
}

void TstHostileDocuments::compound_faults_data()
{
    QTest::addColumn<QByteArray>("file");
    using test::CompoundEntry;
    // Each array passed to make_compound below is read as a table. Entry i holds the sector that
    // follows sector i in a chain.
    const quint32 end = 0xFFFFFFFE, fat_sector = 0xFFFFFFFD;
    // Sixteen 512-byte sectors of filler.
    const QByteArray data(512 * 16, 'x');
    // The lambda makes a root, a WordDocument stream starting at sector start, and a table stream.
    // Both streams claim 8192 bytes. left sets WordDocument's left sibling in the directory tree.
    auto word = [](quint32 start, quint32 left = 0xFFFFFFFF) {
        return QList<CompoundEntry>{{u"Root Entry"_s, 5, 0xFFFFFFFF, 0xFFFFFFFF, 1, end, 0},
                                    {u"WordDocument"_s, 2, left, 0xFFFFFFFF, 0xFFFFFFFF, start, 8192},
                                    {u"1Table"_s, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 3, 8192}};
    };
    // Table entry 2 holds 2, so a chain starting at sector 2 points back to itself.
    QTest::newRow("a stream's chain loops on itself")
        << test::make_compound({fat_sector, end, 2, 3}, word(2), data);
    // Sector 2 leads to 3 and sector 3 leads back to 2.
    QTest::newRow("a chain loops through two sectors")
        << test::make_compound({fat_sector, end, 3, 2}, word(2), data);
    // Sector 2 points to sector 100000, far past the 16 sectors of data.
    QTest::newRow("a chain leaves the file")
        << test::make_compound({fat_sector, end, 100000, end}, word(2), data);
    // The stream starts at sector 5000, while the table has only two entries.
    QTest::newRow("a chain starts past the table")
        << test::make_compound({fat_sector, end}, word(5000), data);
    // Entry 1 holds 1, so sector 1's chain never ends.
    QTest::newRow("the directory's chain loops")
        << test::make_compound({fat_sector, 1}, word(2), data);
    // Passing left = 1 makes entry 1, WordDocument itself, its own left sibling.
    QTest::newRow("the directory tree loops")
        << test::make_compound({fat_sector, end, 3, 4, end}, word(2, 1), data);
    // Only 100 bytes of data back a stream that claims 8192.
    QTest::newRow("a stream longer than the file")
        << test::make_compound({fat_sector, end, end}, word(2), QByteArray(100, 'x'));
    QByteArray huge_table = test::make_compound({fat_sector, end}, word(2), data);
    qToLittleEndian<quint32>(0x7FFFFFFF, huge_table.data() + 0x2C);   // table sectors claimed
    QTest::newRow("more table sectors claimed than the file has") << huge_table;
    // The result is cut to its first 300 bytes.
    QTest::newRow("cut inside the header") << test::make_compound({}, {}, {}).first(300);
}

void TstHostileDocuments::compound_faults()
{
    QFETCH(QByteArray, file);
    const test::Read read = test::read_lines(file);
    // Every row must end as Damaged with no lines, however the structure fails.
    QVERIFY(read.info.status == ReadStatus::Damaged);
    QVERIFY(read.lines.isEmpty());
}

void TstHostileDocuments::encrypted_documents_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Format>("format");

    QTest::newRow("PDF with a password") << test::fixture(u"locked.pdf"_s) << Format::Pdf;
    // Word marks an encrypted document in its file information block.
    QByteArray doc = test::fixture(u"writer.doc"_s);
    // Each 512-byte boundary is checked for a two-byte signature. At the first match, bit 0 of the
    // byte 0x0B past it is set. If no boundary matches, the fixture is left unchanged.
    for (qsizetype at = 512; at + 12 < doc.size(); at += 512) {
        if (doc.mid(at, 2) == "\xEC\xA5") {
            doc[at + 0x0B] = char(doc[at + 0x0B] | 0x01);
            break;
        }
    }
    QTest::newRow("Word 97-2003") << doc << Format::Word97;
    using test::CompoundEntry;
    // A compound file whose only stream is named EncryptedPackage must be reported as Office.
    QTest::newRow("Office Open XML in a compound file")
        << test::make_compound({0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE},
                               {{u"Root Entry"_s, 5, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0},
                                {u"EncryptedPackage"_s, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 2, 4096}},
                               QByteArray(512, 'x'))
        << Format::Office;
    // The manifest marks content.xml as encrypted. content.xml is not XML, so the Encrypted status
    // has to come from the manifest and not from parsing.
    QTest::newRow("OpenDocument")
        << test::make_zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"META-INF/manifest.xml", "<manifest:manifest><manifest:file-entry manifest:full-path=\"content.xml\">"
                                                     "<manifest:encryption-data/></manifest:file-entry></manifest:manifest>"},
                           {"content.xml", "\x01\x02 not XML"}})
        << Format::OdfText;
}

void TstHostileDocuments::encrypted_documents()
{
    QFETCH(QByteArray, file);
    QFETCH(Format, format);
    const test::Read read = test::read_lines(file);
    // The format is still recognized even though no text can be read.
    QCOMPARE(read.info.format, format);
    QCOMPARE(read.info.status, ReadStatus::Encrypted);
    QVERIFY(read.lines.isEmpty());
}

void TstHostileDocuments::xml_nesting_a_million_deep()
{
    const int depth = 1000000;
    // A million unclosed-then-closed content controls lie between the two paragraphs. Text at the
    // innermost depth must still be read.
    const QByteArray xml = test::word_body("<w:p><w:t>top</w:t></w:p>" + QByteArray("<w:sdt>").repeated(depth)
                                           + "<w:p><w:t>deep</w:t></w:p>" + QByteArray("</w:sdt>").repeated(depth));
    const test::Read read = test::read_lines(test::make_docx(xml));
    QCOMPARE(read.lines, (QStringList{u"top"_s, u"deep"_s}));
}

void TstHostileDocuments::xml_entities_bounded_and_never_fetched()
{
    QTemporaryDir dir;
    QFile secret(dir.filePath(u"secret.txt"_s));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("SECRET-MARK");
    secret.close();
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file://"
                                + QFile::encodeName(secret.fileName()) + "\">]>"
                                "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:t>a&x;b</w:t></w:p></w:body></w:document>";
    const test::Read fetched = test::read_lines(test::make_docx(external));
    // The marker written to the file must not appear in any line.
    QVERIFY(!fetched.lines.join(u'\n').contains(u"SECRET"));

    // Ten levels of ten: 10^10 characters if expanded.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" + ("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    laughs += "]><w:document xmlns:w=\"urn:w\"><w:body><w:p><w:t>&l9;</w:t></w:p></w:body></w:document>";
    const test::Read expanded = test::read_lines(test::make_docx(laughs));
    // Expansion beyond the bound is reported as Damaged. The joined text must still stay under 1
    // MiB.
    QCOMPARE(expanded.info.status, ReadStatus::Damaged);
    QVERIFY(expanded.lines.join(QString()).size() < 1 << 20);
}

void TstHostileDocuments::xml_faults_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<ReadStatus>("status");
    const QByteArray start = "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body><w:p><w:t>kept</w:t></w:p>";
    // A 16 MiB attribute is within what the scanner takes, so the paragraph is read whole.
    QTest::newRow("a huge attribute")
        << test::word_body("<w:p w:x=\"" + QByteArray(16 << 20, 'x') + "\"><w:t>a</w:t></w:p>") << QStringList{u"a"_s}
        << ReadStatus::Complete;
    // At 40 MiB the part is read as a stream. It must give the same line and a Complete status.
    QTest::newRow("a huge attribute past what is scanned")
        << test::word_body("<w:p w:x='" + QByteArray(40 << 20, 'x') + "'><w:t>a</w:t></w:p>") << QStringList{u"a"_s}
        << ReadStatus::Complete;
    QByteArray attributes;
    // 200000 distinct attributes on a single element.
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "='1'";
    QTest::newRow("many attributes") << test::word_body("<w:p" + attributes + "><w:t>a</w:t></w:p>")
                                     << QStringList{u"a"_s} << ReadStatus::Complete;
    QTest::newRow("cut in a tag") << start + "<w:p><w:t" << QStringList{u"kept"_s} << ReadStatus::Damaged;
    QTest::newRow("cut in text") << start + "<w:p><w:t>lost" << QStringList{u"kept"_s} << ReadStatus::Damaged;
    QTest::newRow("cut in an attribute") << start + "<w:p w:x=\"" << QStringList{u"kept"_s} << ReadStatus::Damaged;
    // A mismatched end tag ends the read as Damaged, but "read" comes before the fault and is
    // kept.
    QTest::newRow("an end tag of another element")
        << start + "<w:p><w:t>read</w:p></w:body></w:document>" << QStringList{u"kept"_s, u"read"_s} << ReadStatus::Damaged;
    // The literal is split after \xFF so that "b" is not taken as part of the hex escape. The
    // invalid byte becomes one U+FFFD.
    QTest::newRow("a byte that is not UTF-8")
        << start + "<w:p><w:t>a\xFF" "b</w:t></w:p></w:body></w:document>" << QStringList{u"kept"_s, u"a\uFFFDb"_s}
        << ReadStatus::Complete;
    // 0xE3 starts a three-byte UTF-8 sequence, but only one continuation byte follows it. Those
    // two bytes become a single U+FFFD, even on the streaming path.
    QTest::newRow("a byte that is not UTF-8, past what is scanned")
        << start + "<w:p w:x='" + QByteArray(40 << 20, 'x') + "'><w:t>a\xE3\x81" "b</w:t></w:p></w:body></w:document>"
        << QStringList{u"kept"_s, u"a\uFFFDb"_s} << ReadStatus::Complete;
}

// A part that is not well formed keeps the text before its fault; a part too large for
// the scanner reads as a stream.
void TstHostileDocuments::xml_faults()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, lines);
    QFETCH(ReadStatus, status);
    // Each row is placed in a docx as its document part.
    const test::Read read = test::read_lines(test::make_docx(xml));
    QCOMPARE(read.lines, lines);
    QCOMPARE(read.info.status, status);
}

// A spreadsheet's shared strings and sheets read a byte that is not UTF-8 as U+FFFD too.
void TstHostileDocuments::spreadsheet_bytes_not_utf8()
{
    // The package rels lead to the workbook, and the workbook rels lead to the sheet and the
    // shared strings. The first two cells are indexes 0 and 1 into the shared strings. The third
    // cell is an inline string.
    const QByteArray xlsx = test::make_zip({
        {"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"a\" r:id=\"s\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"s\" Type=\"x/worksheet\" Target=\"sheet.xml\"/>"
                                       "<Relationship Id=\"t\" Type=\"x/sharedStrings\" Target=\"strings.xml\"/></Relationships>"},
        {"xl/strings.xml", "<sst><si><t>kept</t></si><si><t>a\xFF" "b</t></si></sst>"},
        {"xl/sheet.xml", "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
                         "<c t=\"inlineStr\"><is><t>c\xE3\x81" "d</t></is></c></row></sheetData></worksheet>"},
    });
    const test::Read read = test::read_lines(xlsx);
    QCOMPARE(read.info.format, Format::SpreadsheetXml);
    // One row gives one line, with its cells joined by tabs.
    QCOMPARE(read.lines, QStringList{u"kept\ta\uFFFDb\tc\uFFFDd"_s});
    QCOMPARE(read.info.status, ReadStatus::Complete);
}

void TstHostileDocuments::pdf_poppler_cannot_open()
{
    // A bare header, a catalog followed by garbage, and the first 2000 bytes of a real PDF. Each
    // is still detected as PDF, yet none gives a line.
    for (const QByteArray &pdf : {"%PDF-1.4\n"_ba, "%PDF-1.7\n1 0 obj << /Type /Catalog >> garbage"_ba,
                                  test::fixture(u"writer.pdf"_s).first(2000)}) {
        const test::Read read = test::read_lines(pdf);
        QCOMPARE(read.info.format, Format::Pdf);
        QVERIFY(read.lines.isEmpty());
    }
}

// QTEST_GUILESS_MAIN supplies main() without creating a GUI application.
QTEST_GUILESS_MAIN(TstHostileDocuments)
#include "tst_hostile_documents.moc"
