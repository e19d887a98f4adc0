// The readers on documents an office suite wrote, on small RTF written here, and the kind
// of a file told by its first bytes.
#include "code_pages.h"
#include "container_builder.h"
#include "document_file.h"
#include "document_lines.h"

#include <QTemporaryDir>
#include <algorithm>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using documents::Format;
using documents::Kind;
using documents::ReadStatus;

Q_DECLARE_METATYPE(documents::Kind)
Q_DECLARE_METATYPE(documents::Format)

class TstDocumentReaders : public QObject {
    Q_OBJECT
private slots:
    void suite_documents_data();
    void suite_documents();
    void zipped_with_its_folder_data();
    void zipped_with_its_folder();
    void pdf_pages_in_reading_order();
    void pdf_pages_in_order_and_within_the_limit();
    void kind_by_first_bytes_data();
    void kind_by_first_bytes();
    void rtf_data();
    void rtf();
    void rtf_code_page_named();
    void gzip_inflated_bytes_read_as_a_file();
    void gzip_of_a_document();
    void descriptions_data();
    void descriptions();
    void line_writer_data();
    void line_writer();
    void line_writer_limit_cuts_at_a_character();
    void code_page_to_utf8_data();
    void code_page_to_utf8();
};

// The suite's plain-text export of its text document: one line per paragraph, one per
// table cell. Here a table row is one line: the cells of each row joined by tabs.
static QStringList writer_lines()
{
    QString text = QString::fromUtf8(test::fixture(u"writer.export.txt"_s));
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    // The table: three columns, two rows, from the fourth line on.
    const QStringList cells = lines.mid(3, 6);
    lines.erase(lines.begin() + 3, lines.begin() + 9);
    lines.insert(3, cells.mid(3, 3).join(u'\t'));
    lines.insert(3, cells.mid(0, 3).join(u'\t'));
    return lines;
}

// The suite's CSV export of each sheet (tab-separated), one after the other; an empty
// cell at a row's end is no text.
static QStringList calc_lines()
{
    QStringList lines;
    for (const QString &name : {u"calc.export-1.csv"_s, u"calc.export-2.csv"_s}) {
        for (QString line : QString::fromUtf8(test::fixture(name)).split(u'\n', Qt::SkipEmptyParts)) {
            while (line.endsWith(u'\t'))
                line.chop(1);
            lines.append(line);
        }
    }
    return lines;
}

void TstDocumentReaders::suite_documents_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QStringList>("lines");

    const QStringList writer = writer_lines();
    QTest::newRow("RTF") << u"writer.rtf"_s << Format::Rtf << writer;
    QTest::newRow("Word 97-2003") << u"writer.doc"_s << Format::Word97 << writer;
    QTest::newRow("Word XML") << u"writer.docx"_s << Format::WordXml << writer;
    QTest::newRow("OpenDocument text") << u"writer.odt"_s << Format::OdfText << writer;
    // The book's XHTML keeps the empty paragraph as a no-break space, which is its text.
    QStringList book = writer;
    book[book.indexOf(QString())] = u"\u00A0"_s;
    QTest::newRow("EPUB") << u"writer.epub"_s << Format::Epub << book;

    const QStringList sheets = calc_lines();
    QTest::newRow("OpenDocument spreadsheet") << u"calc.ods"_s << Format::OdfSpreadsheet << sheets;
    QTest::newRow("spreadsheet XML, shared strings") << u"calc.xlsx"_s << Format::SpreadsheetXml << sheets;

    // The presentation program has no plain-text export: these are its slides' text as
    // written, slide after slide, frame after frame, a table row per line.
    const QStringList slides{u"新製品のご案内"_s, u"株式会社サンプル"_s, u"営業部"_s,
                             u"特長は三つあります。"_s, u"速さ\t二倍"_s, u"重さ\t半分"_s};
    QTest::newRow("OpenDocument presentation") << u"impress.odp"_s << Format::OdfPresentation << slides;
    QTest::newRow("presentation XML, slides in order") << u"impress.pptx"_s << Format::PresentationXml << slides;
}

void TstDocumentReaders::suite_documents()
{
    QFETCH(QString, file);
    QFETCH(Format, format);
    QFETCH(QStringList, lines);
    const QByteArray bytes = test::fixture(file);
    QVERIFY(!bytes.isEmpty());
    const test::Read read = test::read_lines(bytes);
    QCOMPARE(read.info.format, format);
    QCOMPARE(read.info.status, ReadStatus::Complete);
    QCOMPARE(read.lines, lines);
}

// The members of zip archive `bytes`, each renamed below `folder`.
static test::Members members_below(const QByteArray &bytes, const QByteArray &folder)
{
    test::Members members;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return members;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray content(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        zip_fread(file, content.data(), st.size);
        zip_fclose(file);
        members.append({folder + st.name, content});
    }
    zip_discard(archive);
    return members;
}

void TstDocumentReaders::zipped_with_its_folder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<Format>("format");
    QTest::newRow("EPUB below epub/") << u"writer.epub"_s << "epub/"_ba << Format::Epub;
    QTest::newRow("OpenDocument below two folders") << u"writer.odt"_s << "a/b/"_ba << Format::OdfText;
    // Office Open XML names no "mimetype": below a folder it is no document it knows.
    QTest::newRow("Word XML below a folder") << u"writer.docx"_s << "doc/"_ba << Format::Unknown;
}

// A book zipped together with its folder (every member below "epub/", its "mimetype"
// too) reads as the book; the same lines as the archive read as it should be.
void TstDocumentReaders::zipped_with_its_folder()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, folder);
    QFETCH(Format, format);
    const QByteArray original = test::fixture(file);
    const test::Members members = members_below(original, folder);
    QVERIFY(!members.isEmpty());
    const test::Read read = test::read_lines(test::make_zip(members));
    QCOMPARE(read.info.format, format);
    if (format != Format::Unknown) {
        QCOMPARE(read.info.status, ReadStatus::Complete);
        QCOMPARE(read.lines, test::read_lines(original).lines);
    } else {
        QVERIFY(read.lines.isEmpty());
    }
}

void TstDocumentReaders::pdf_pages_in_reading_order()
{
    const test::Read read = test::read_lines(test::fixture(u"writer.pdf"_s));
    QCOMPARE(read.info.format, Format::Pdf);
    QCOMPARE(read.info.pages, 1);
    QCOMPARE(read.info.status, ReadStatus::Complete);
    // A page holds lines as they are printed: the ruby's reading is a line of its own
    // above its base, and the table's columns are blocks of their own. Every other
    // paragraph is a line, the blanks between its words aside.
    QStringList printed;
    for (const QString &line : read.lines)
        printed.append(QString(line).remove(u' '));
    for (const QString &line : writer_lines()) {
        for (const QString &part : line.split(u'\t', Qt::SkipEmptyParts))
            QVERIFY2(printed.contains(QString(part).remove(u' ')), qPrintable(part));
    }
    QVERIFY(printed.contains(u"とうきょう"_s));
    const test::Read locked = test::read_lines(test::fixture(u"locked.pdf"_s));
    QCOMPARE(locked.info.status, ReadStatus::Encrypted);
    QVERIFY(locked.lines.isEmpty());
}

// A PDF of `pages`, each a list of lines drawn top down in Helvetica, every page on the
// one font object; the cross-reference table holds each object's true offset.
static QByteArray small_pdf(const QList<QStringList> &pages)
{
    QList<QByteArray> objects;
    const int font = 3 + 2 * int(pages.size());
    QByteArray kids;
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>"
            << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    for (int i = 0; i < pages.size(); ++i) {
        QByteArray content = "BT /F1 12 Tf 20 180 Td";
        for (const QString &line : pages[i])
            content += " (" + line.toLatin1() + ") Tj 0 -20 Td";
        content += " ET";
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 "
                       + QByteArray::number(font) + " 0 R >> >> /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>"
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray table = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int i = 0; i < objects.size(); ++i) {
        table += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const QByteArray at = QByteArray::number(pdf.size());
    return pdf + table + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + at + "\n%%EOF\n";
}

// Every page in order, each printed line a line; a document longer than the limit stops
// at it with what was read before, and says so.
void TstDocumentReaders::pdf_pages_in_order_and_within_the_limit()
{
    const QByteArray pdf = small_pdf({{u"first page"_s, u"its second line"_s}, {u"second page"_s},
                                      {u"third page"_s, u"last line"_s}});
    const test::Read read = test::read_lines(pdf);
    QCOMPARE(read.info.format, Format::Pdf);
    QCOMPARE(read.info.status, ReadStatus::Complete);
    QCOMPARE(read.info.pages, 3);
    QCOMPARE(read.lines, QStringList({u"first page"_s, u"its second line"_s, u"second page"_s, u"third page"_s,
                                      u"last line"_s}));

    const test::Read cut = test::read_lines(pdf, 30);
    QCOMPARE(cut.info.status, ReadStatus::Truncated);
    QCOMPARE(cut.info.pages, 3);
    QVERIFY(!cut.lines.isEmpty());
    QCOMPARE(cut.lines.first(), u"first page"_s);
    QVERIFY(cut.lines.size() < read.lines.size());
    for (qsizetype i = 0; i + 1 < cut.lines.size(); ++i)
        QCOMPARE(cut.lines[i], read.lines[i]);
}

void TstDocumentReaders::kind_by_first_bytes_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("RTF") << "{\\rtf1\\ansi hello}"_ba << Kind::Rtf;
    QTest::newRow("compound file") << "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"_ba << Kind::Compound;
    QTest::newRow("zip member") << "PK\x03\x04\x14\0"_ba << Kind::Zip;
    QTest::newRow("empty zip") << "PK\x05\x06\0\0"_ba << Kind::Zip;
    QTest::newRow("gzip") << "\x1F\x8B\x08\0"_ba << Kind::Gzip;
    QTest::newRow("PDF") << "%PDF-1.7\n"_ba << Kind::Pdf;
    QTest::newRow("PDF after blanks") << "\r\n %PDF-1.4"_ba << Kind::Pdf;
    QTest::newRow("text that mentions a PDF header") << "PDF files start with %PDF-1.4\n"_ba << Kind::Text;
    QTest::newRow("HTML, whatever its name") << "<html><body>{\\rtf</body></html>"_ba << Kind::Text;
    QTest::newRow("RTF not at the start") << " {\\rtf1}"_ba << Kind::Text;
    QTest::newRow("PK alone is text") << "PK and more"_ba << Kind::Text;
    QTest::newRow("Shift_JIS text") << "\x94\x4c\x82\xaa"_ba << Kind::Text;
    QTest::newRow("empty") << QByteArray() << Kind::Text;
}

void TstDocumentReaders::kind_by_first_bytes()
{
    QFETCH(QByteArray, head);
    QFETCH(Kind, kind);
    QCOMPARE(documents::sniff_kind(head), kind);
}

void TstDocumentReaders::rtf_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("lines");

    const QByteArray fonts = "{\\fonttbl{\\f0\\froman Times;}{\\f1\\fnil\\fcharset128 MS Mincho;}}";
    QTest::newRow("\\'hh by the document's code page")
        << "{\\rtf1\\ansi\\ansicpg932 \\'94\\'4c\\'82\\'aa\\'82\\'a2\\'82\\'e9}"_ba << QStringList{u"猫がいる"_s};
    QTest::newRow("\\'hh by the font's character set")
        << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f1 \\'94\\'4c\\f0 caf\\'e9}" << QStringList{u"猫café"_s};
    QTest::newRow("a trail byte written as itself")
        << "{\\rtf1\\ansicpg932 \\'83A\\'83\\\\}"_ba << QStringList{u"アソ"_s};
    QTest::newRow("\\u with its fallback skipped")
        << "{\\rtf1\\uc1\\u29483?\\u12398?}"_ba << QStringList{u"猫の"_s};
    QTest::newRow("\\uc2 fallback of two bytes")
        << "{\\rtf1\\ansicpg932\\uc2\\u29483\\'94\\'4c\\u12398\\'82\\'cc}"_ba << QStringList{u"猫の"_s};
    QTest::newRow("\\uc0 has no fallback") << "{\\rtf1\\uc0\\u29483 x}"_ba << QStringList{u"猫x"_s};
    QTest::newRow("negative \\u") << "{\\rtf1\\u-3?}"_ba << QStringList{u"\uFFFD"_s};
    QTest::newRow("fallback ends with its group") << "{\\rtf1{\\uc3\\u29483}ab}"_ba << QStringList{u"猫ab"_s};
    QTest::newRow("\\par and \\line end lines")
        << "{\\rtf1 one\\par two\\line three\\par\\par four}"_ba
        << QStringList{u"one"_s, u"two"_s, u"three"_s, QString(), u"four"_s};
    QTest::newRow("source line ends are no text") << "{\\rtf1 on\r\ne\\par}"_ba << QStringList{u"one"_s};
    QTest::newRow("tables, colours, styles, info, pictures skipped")
        << "{\\rtf1" + fonts + "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
           "{\\info{\\title T}{\\author A}}{\\pict\\pngblip 89504e47}body\\par}"
        << QStringList{u"body"_s};
    QTest::newRow("{\\*\\...} skipped") << "{\\rtf1{\\*\\generator W;}{\\*\\unknown x}text}"_ba << QStringList{u"text"_s};
    QTest::newRow("field result kept, instructions skipped")
        << "{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt here}}.}"_ba
        << QStringList{u"see here."_s};
    QTest::newRow("ruby field keeps its base")
        << "{\\rtf1{\\field{\\*\\fldinst EQ \\\\* jc2 \\\\o\\\\ad(\\\\s\\\\up 9(\\u12392?\\u12358?),\\u26481?\\u20140?)}{\\fldrslt }}\\u12398?}"_ba
        << QStringList{u"東京の"_s};
    QTest::newRow("table row is one line")
        << "{\\rtf1\\trowd\\intbl a\\cell\\intbl b1\\par b2\\cell\\row after\\par}"_ba
        << QStringList{u"a\tb1 b2"_s, u"after"_s};
    QTest::newRow("\\bin data skipped") << "{\\rtf1 a{\\bin4 }}{x}b}"_ba << QStringList{u"ab"_s};
    QTest::newRow("escaped braces and backslash") << "{\\rtf1 \\{x\\}\\\\}"_ba << QStringList{u"{x}\\"_s};
    QTest::newRow("special characters")
        << "{\\rtf1 a\\tab b\\~c\\emdash d\\-e\\_f}"_ba << QStringList{u"a\tb\u00A0c\u2014de\u2011f"_s};
    QTest::newRow("unclosed groups keep their text") << "{\\rtf1{{{deep"_ba << QStringList{u"deep"_s};
    QTest::newRow("stray closing braces") << "{\\rtf1 a}}}} b"_ba << QStringList{u"a b"_s};
    QTest::newRow("cut inside \\'h") << "{\\rtf1 a\\'9"_ba << QStringList{u"a9"_s};

    // Long text, read many bytes at a time: escapes and plain text alternating, the source's
    // line ends and an escaped trail byte among them, a character whose two bytes fall on
    // either side of the reader's buffer, and text that runs to the end of the input.
    const QByteArray a = "\\'82\\'a0", so = "\\'83\\\\";
    QTest::newRow("escapes and text alternating")
        << "{\\rtf1\\ansicpg932 " + a.repeated(9) + "xyz" + a.repeated(5) + "\r\n" + a + "\r" + so.repeated(6) + "0123456789"
               + a.repeated(3) + "\\\n\\'94\\'4c}"
        << QStringList{u"あ"_s.repeated(9) + u"xyz"_s + u"あ"_s.repeated(6) + u"ソ"_s.repeated(6) + u"0123456789あああ"_s, u"猫"_s};
    for (const int offset : {0, 1, 2, 3}) {
        QTest::newRow(qPrintable(u"a character across the buffer's end, %1 bytes in"_s.arg(offset)))
            << "{\\rtf1\\ansicpg932 " + QByteArray(offset, 'x') + a.repeated(20000) + "}"
            << QStringList{QString(offset, u'x') + u"あ"_s.repeated(20000)};
        QTest::newRow(qPrintable(u"unescaped double-byte text across the buffer's end, %1 bytes in"_s.arg(offset)))
            << "{\\rtf1\\ansicpg932 " + QByteArray(offset, 'x') + QByteArray("\x82\xa0").repeated(20000) + "}"
            << QStringList{QString(offset, u'x') + u"あ"_s.repeated(20000)};
    }
    QTest::newRow("long text to the end of the input")
        << "{\\rtf1\\ansicpg932 " + a.repeated(40) + "\\'8" << QStringList{u"あ"_s.repeated(40) + u"8"_s};
    // \uN goes with the decoded text unless a surrogate waits for the next character.
    QTest::newRow("\\u surrogate pair") << "{\\rtf1\\uc0\\u-10179\\u-8704 x\\u12354}"_ba << QStringList{u"\U0001F600xあ"_s};
    QTest::newRow("\\u lone high surrogate") << "{\\rtf1\\uc0\\u55357\\u12354 x}"_ba << QStringList{u"\uFFFDあx"_s};
    // Skipped groups passed by quickly: only a brace or a backslash counts there.
    QTest::newRow("braces in \\bin data of a skipped group")
        << "{\\rtf1 a{\\pict\\bin3 }{\\ 0123456789abcdef0123456789abcdef}b}"_ba << QStringList{u"ab"_s};
    QTest::newRow("escaped braces in a skipped group")
        << "{\\rtf1 a{\\*\\x \\}\\{\\\\ 0123456789abcdef\r\n0123456789abcdef\\'7b\\'7d{\\par}}b}"_ba << QStringList{u"ab"_s};
}

void TstDocumentReaders::rtf()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, lines);
    const test::Read read = test::read_lines(rtf);
    QCOMPARE(read.info.format, Format::Rtf);
    QCOMPARE(read.lines, lines);
}

void TstDocumentReaders::rtf_code_page_named()
{
    QCOMPARE(test::read_lines("{\\rtf1\\ansi\\ansicpg932 \\'94\\'4c}"_ba).info.code_page, u"Shift_JIS"_s);
    QCOMPARE(test::read_lines(test::fixture(u"writer.rtf"_s)).info.code_page, u"windows-1252"_s);
}

// Opens `name` in `dir` and reads it as a search would open it.
static std::optional<documents::DocumentText> open_text(const QTemporaryDir &dir, const QString &name,
                                                        const QByteArray &content)
{
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return std::nullopt;
    file.close();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ::fstat(fd, &st);
    std::optional<documents::DocumentText> text = documents::open_document_text(fd, path, st);
    ::close(fd);
    return text;
}

static QByteArray all_of(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

void TstDocumentReaders::gzip_inflated_bytes_read_as_a_file()
{
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(u"cache"_s)));
    std::optional<documents::DocumentText> text = open_text(dir, u"t.gz"_s, test::fixture(u"text.txt.gz"_s));
    QVERIFY(text);
    QVERIFY(!text->extracted);   // read by its own first bytes, as any file
    QVERIFY(text->info.gzip);
    QCOMPARE(text->info.format, Format::Gzip);
    QByteArray expected = test::fixture(u"writer.export.txt"_s);
    expected.remove(0, 3);   // the export's byte order mark, which the compressed text lacks
    QCOMPARE(all_of(text->fd), expected);
}

void TstDocumentReaders::gzip_of_a_document()
{
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(u"cache"_s)));
    std::optional<documents::DocumentText> text = open_text(dir, u"w.rtf.gz"_s, test::fixture(u"writer.rtf.gz"_s));
    QVERIFY(text);
    QVERIFY(text->extracted);
    QCOMPARE(documents::describe(text->info), u"gzip · RTF · windows-1252"_s);
    QCOMPARE(QString::fromUtf8(all_of(text->fd)), writer_lines().join(u'\n') + u'\n');

    // A gzip file cut short keeps what inflated, and says it is damaged.
    const QByteArray whole = test::fixture(u"text.txt.gz"_s);
    text = open_text(dir, u"cut.gz"_s, whole.first(whole.size() / 2));
    QVERIFY(text);
    QCOMPARE(text->info.status, ReadStatus::Damaged);
    ::close(text->fd);
}

void TstDocumentReaders::descriptions_data()
{
    QTest::addColumn<documents::DocumentInfo>("info");
    QTest::addColumn<QString>("text");
    using documents::DocumentInfo;
    QTest::newRow("PDF with its pages") << DocumentInfo{Format::Pdf, ReadStatus::Complete, 12, {}, false} << u"PDF · 12 ページ"_s;
    QTest::newRow("Word") << DocumentInfo{Format::Word97, ReadStatus::Complete, 0, {}, false} << u"Word 文書"_s;
    QTest::newRow("RTF with its code page") << DocumentInfo{Format::Rtf, ReadStatus::Complete, 0, u"Shift_JIS"_s, false}
                                            << u"RTF · Shift_JIS"_s;
    QTest::newRow("EPUB") << DocumentInfo{Format::Epub, ReadStatus::Complete, 0, {}, false} << u"EPUB"_s;
    QTest::newRow("inside gzip") << DocumentInfo{Format::Epub, ReadStatus::Complete, 0, {}, true} << u"gzip · EPUB"_s;
}

void TstDocumentReaders::descriptions()
{
    QFETCH(documents::DocumentInfo, info);
    QFETCH(QString, text);
    QCOMPARE(documents::describe(info), text);
}

// Operations on a writer: 'a' appends the rest of the step, 't' ends a cell, 's' a soft
// blank, 'n' ends a line, 'e' ends a line unless it is empty.
void TstDocumentReaders::line_writer_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("nothing") << QStringList{} << QByteArray();
    QTest::newRow("an unfinished line is ended") << QStringList{u"aab"_s} << "ab\n"_ba;
    QTest::newRow("empty line kept") << QStringList{u"n"_s, u"ax"_s} << "\nx\n"_ba;
    QTest::newRow("cells joined by tabs, none at the end")
        << QStringList{u"aa"_s, u"t"_s, u"ab"_s, u"t"_s, u"n"_s} << "a\tb\n"_ba;
    QTest::newRow("empty cells keep their columns")
        << QStringList{u"t"_s, u"t"_s, u"ac"_s, u"n"_s} << "\t\tc\n"_ba;
    QTest::newRow("soft blanks collapse and never start or end a line")
        << QStringList{u"s"_s, u"aa"_s, u"s"_s, u"s"_s, u"ab"_s, u"s"_s, u"n"_s} << "a b\n"_ba;
    QTest::newRow("line breaks inside text end lines")
        << QStringList{u"aa\r\nb\rc\nd\u2028e"_s} << "a\nb\nc\nd\ne\n"_ba;
    QTest::newRow("CR LF split between appends is one break")
        << QStringList{u"aa\r"_s, u"a\nb"_s} << "a\nb\n"_ba;
    QTest::newRow("NUL dropped") << QStringList{u"aa\0b"_s} << "ab\n"_ba;
    QTest::newRow("a surrogate pair split between appends")
        << QStringList{u"a\xD842"_s, u"a\xDFB7"_s} << "\xF0\xA0\xAE\xB7\n"_ba;
    QTest::newRow("a break among other characters of three bytes")
        << QStringList{u"a\u2014x\u2029y\u2026"_s} << "\u2014x\ny\u2026\n"_ba;
    QTest::newRow("no empty line from end_nonempty_line")
        << QStringList{u"e"_s, u"ax"_s, u"e"_s, u"e"_s} << "x\n"_ba;
}

void TstDocumentReaders::line_writer()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, text);
    // Each text step as UTF-16, then again as UTF-8 (a lone surrogate has no UTF-8 and
    // stays UTF-16): the writer must give the same bytes either way.
    for (const bool utf8 : {false, true}) {
        QByteArray written;
        {
            documents::LineWriter out([&](QByteArrayView b) { written.append(b); return true; });
            for (const QString &step : steps) {
                const QStringView rest = QStringView(step).sliced(1);
                const bool lone_surrogate = std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isSurrogate(); });
                switch (step[0].unicode()) {
                case 'a':
                    if (utf8 && !lone_surrogate)
                        out.append_utf8(rest.toUtf8());
                    else
                        out.append(rest);
                    break;
                case 't': out.end_cell(); break;
                case 's': out.soft_space(); break;
                case 'n': out.end_line(); break;
                case 'e': out.end_nonempty_line(); break;
                }
            }
        }
        QCOMPARE(written, text);
    }
}

void TstDocumentReaders::code_page_to_utf8_data()
{
    QTest::addColumn<int>("code_page");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte.append(char(b));
    QByteArray every_pair;   // each lead and trail of the double-byte code pages
    for (int lead = 0x81; lead < 0x100; lead += 7)
        for (int trail = 0x30; trail < 0x100; trail += 3)
            every_pair.append(char(lead)).append(char(trail));
    QTest::newRow("932 text") << 932 << "\x94\x4c\x82\xaa abc \x83\x41\xb1"_ba;
    QTest::newRow("932 every byte") << 932 << every_byte;
    QTest::newRow("932 pairs, valid and not") << 932 << every_pair;
    QTest::newRow("932 a lead byte at the end") << 932 << "ab\x94"_ba;
    QTest::newRow("932 a lead before a line end") << 932 << "\x94\r\n\x94\x4c\0x"_ba;
    QTest::newRow("936 pairs") << 936 << every_pair;
    QTest::newRow("949 pairs") << 949 << every_pair;
    QTest::newRow("950 pairs") << 950 << every_pair;
    QTest::newRow("EUC-JP, three-byte characters too") << 20932 << "\xa4\xa2\x8f\xb0\xa1\x8e\xb1"_ba;
    QTest::newRow("1252 every byte") << 1252 << every_byte;
    QTest::newRow("1251 every byte") << 1251 << every_byte;
    QTest::newRow("UTF-8, good and bad") << 65001 << "\xe7\x8c\xab\xe2\x80\xa8\xff\xe7\x8c"_ba;
    QTest::newRow("an unknown code page") << 4242 << every_byte;
}

// The table's UTF-8 is exactly the decoder's characters, and "plain" is said only of
// text that holds no line break and no U+0000.
void TstDocumentReaders::code_page_to_utf8()
{
    QFETCH(int, code_page);
    QFETCH(QByteArray, bytes);
    documents::CodePageDecoder decoder(code_page);
    const QString expected = decoder.decode(bytes);
    for (const qsizetype cut : {qsizetype(0), bytes.size() / 2}) {
        // Twice, and after a cut: the tables a first use made are used again.
        QByteArray utf8 = "kept";
        const bool plain_first = decoder.decode_utf8(QByteArrayView(bytes).first(cut), utf8);
        const bool plain_second = decoder.decode_utf8(QByteArrayView(bytes).sliced(cut), utf8);
        QCOMPARE(QString::fromUtf8(utf8), u"kept"_s + decoder.decode(QByteArrayView(bytes).first(cut))
                                               + decoder.decode(QByteArrayView(bytes).sliced(cut)));
        if (cut == 0)
            QCOMPARE(QString::fromUtf8(utf8), u"kept"_s + expected);
        const auto breaks = [](const QString &s) {
            return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0)) || s.contains(u'\u2028')
                || s.contains(u'\u2029');
        };
        if (plain_first && plain_second)
            QVERIFY(!breaks(QString::fromUtf8(utf8)));
    }
}

void TstDocumentReaders::line_writer_limit_cuts_at_a_character()
{
    QByteArray written;
    documents::LineWriter out([&](QByteArrayView b) { written.append(b); return true; }, 7);
    out.append(u"猫猫猫");   // nine bytes: the third character does not fit
    QVERIFY(out.full());
    QVERIFY(out.truncated());
    out.append(u"more");
    out.finish();
    QCOMPARE(written, "猫猫"_ba);
}

QTEST_GUILESS_MAIN(TstDocumentReaders)
#include "tst_document_readers.moc"
