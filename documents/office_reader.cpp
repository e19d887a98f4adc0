/*
 * Extracts the text of zip-based documents. EPUB and OpenDocument are recognised by their
 * "mimetype" member; anything else is tried as Office Open XML, whose package relationships name
 * the main part. read_zip opens the archive and builds one Reading, which carries the archive, the
 * writer, a shared inflation budget and the worst status seen, and hands it to the format's
 * reader. Small parts such as relationships, manifests and package lists are read whole and walked
 * with each_element. Body parts go through part_text, while spreadsheets stream through their own
 * pull parsers fed chunk by chunk.
 */
#include "office_reader.h"

#include "xml_scanner.h"
#include "xml_text.h"
#include "zip_archive.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

namespace documents {

namespace office_detail {

// Small parts (relationships, manifests, a workbook's sheet list) are read whole, up to this.
constexpr qint64 max_small_part = 64 << 20;
// Body parts are read whole and scanned up to this; larger ones stream.
constexpr qsizetype max_scanned_part = 32 << 20;

// Every read of one archive shares this state: reads lower the budget, and statuses only get worse
// through worse().
struct Reading {
    const ZipArchive &zip;
    LineWriter &out;
    qint64 budget = inflated_bytes_per_text_byte * out.limit();
    ReadStatus status = ReadStatus::Complete;

    // Maps a zip read's outcome onto a status; any outcome not listed, such as Complete, changes
    // nothing.
    void note(ZipArchive::Read read)
    {
        switch (read) {
        case ZipArchive::Read::Encrypted: worse(ReadStatus::Encrypted); break;
        case ZipArchive::Read::OverBudget: worse(ReadStatus::Truncated); break;
        case ZipArchive::Read::Damaged:
        case ZipArchive::Read::Missing: worse(ReadStatus::Damaged); break;
        default: break;
        }
    }
    // The first non-Complete status is kept, except that Damaged gives way to any later
    // non-Complete one. So Damaged then Encrypted gives Encrypted, while Encrypted then Damaged
    // stays Encrypted.
    void worse(ReadStatus s)
    {
        if (status == ReadStatus::Complete || (status == ReadStatus::Damaged && s != ReadStatus::Complete))
            status = s;
    }
    // An absent member gives nothing and leaves the status alone; a present one is read whole up
    // to max_small_part and its read outcome is noted.
    std::optional<QByteArray> small_part(const QString &name)
    {
        if (!zip.has(name))
            return std::nullopt;
        ZipArchive::Read how;
        std::optional<QByteArray> bytes = zip.read_all(name, max_small_part, budget, &how);
        note(how);
        return bytes;
    }
    // One part's text through the rules into the lines. A part of common size is read
    // whole and scanned; a larger one, or one the scanner is not sure of, streams
    // through XmlTextReader.
    void part_text(const QString &name, const XmlRules &rules)
    {
        if (!out.full()) {
            // The budget is restored if the scan falls back, so the stream pass is not charged
            // twice for the same member.
            const qint64 budget_before = budget;
            QByteArray xml;
            const qint64 claimed = zip.claimed_size(name);
            // The claimed size only sizes the reservation; the callback below still enforces the
            // cap, since a claim may be wrong.
            if (claimed > 0 && claimed <= max_scanned_part)
                xml.reserve(qsizetype(claimed));
            const ZipArchive::Read read = zip.read(name, [&](QByteArrayView bytes) {
                // Refusing here stops the read, so it is not Complete and the part goes the stream
                // way.
                if (xml.size() + bytes.size() > max_scanned_part)
                    return false;
                xml.append(bytes);
                return true;
            }, budget);
            // Only a complete read that the scanner accepts ends here. When the writer is already
            // full, the scan is skipped and the part goes straight to the stream reader.
            if (read == ZipArchive::Read::Complete && scan_xml_part(xml, rules, out) != ScanResult::Unsure) {
                out.end_nonempty_line();
                return;
            }
            // Too large, not read to its end, or not for the scanner: read again as a
            // stream, so that what it gives and how it ends are the stream reader's, fed
            // as it always is.
            budget = budget_before;
        }
        XmlTextReader reader(rules, out);
        const ZipArchive::Read read = zip.read(name, [&](QByteArrayView bytes) { return reader.feed(bytes); }, budget);
        const XmlResult result = reader.finish();
        if (read != ZipArchive::Read::Stopped)
            note(read);
        // Malformed XML after the budget ran out is what a cut-off read yields, so only otherwise
        // does it count as damage.
        if (result == XmlResult::Malformed && read != ZipArchive::Read::OverBudget)
            worse(ReadStatus::Damaged);
        out.end_nonempty_line();   // a part never shares a line with the next
    }
};

// Returns the folder with its trailing slash, so 'xl/workbook.xml' gives 'xl/'; a root member
// gives an empty string.
QString folder_of(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A target named relative to `folder` (or from the root with a leading slash), as a
// member name: percent escapes decoded, "." and ".." resolved.
QString resolve(const QString &folder, const QString &target)
{
    // The fragment is dropped before decoding, so a '%23' in a name survives as '#'.
    QString path = target.section(u'#', 0, 0);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    path = path.startsWith(u'/') ? path.mid(1) : folder + path;
    QStringList kept;
    for (const QString &piece : path.split(u'/')) {
        // A '..' above the root is dropped, so the result never climbs out of the archive: folder
        // 'word/' with '../../a.xml' gives 'a.xml'.
        if (piece == u"..") {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (!piece.isEmpty() && piece != u".") {
            kept.append(piece);
        }
    }
    return kept.join(u'/');
}

// Runs `on_element` for every start element of `xml` (a small part read whole).
template <typename F>
void each_element(const QByteArray &xml, F on_element)
{
    QXmlStreamReader reader(xml);
    reader.setEntityExpansionLimit(1024);
    // An XML error ends the walk too, since atEnd() is then true; elements before it were already
    // handled.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            on_element(reader);
    }
}

struct Relationship {
    QString type, target;
};

// The relationships of `part`, by id; targets resolved to member names.
QHash<QString, Relationship> relationships(Reading &r, const QString &part)
{
    QHash<QString, Relationship> found;
    const QString folder = folder_of(part);
    // Relationships live in a _rels folder beside the part: 'word/document.xml' has
    // 'word/_rels/document.xml.rels', and the empty part names the package's own '_rels/.rels'.
    const QString name = folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    const std::optional<QByteArray> xml = r.small_part(name);
    if (!xml)
        return found;
    each_element(*xml, [&](QXmlStreamReader &reader) {
        // External targets are not members of the archive and are left out.
        if (reader.name() != u"Relationship" || reader.attributes().value(QLatin1StringView("TargetMode")) == u"External")
            return;
        const QXmlStreamAttributes a = reader.attributes();
        // A repeated Id keeps the last entry, because insert replaces the earlier one.
        found.insert(a.value(QLatin1StringView("Id")).toString(),
                     {a.value(QLatin1StringView("Type")).toString(), resolve(folder, a.value(QLatin1StringView("Target")).toString())});
    });
    return found;
}

// Of the relationships whose type ends with type_end, this picks the target that sorts first, so
// the arbitrary QHash order cannot change the answer. It returns an empty string when none
// matches.
QString first_of_type(const QHash<QString, Relationship> &rels, QStringView type_end)
{
    QString best;
    for (const Relationship &rel : rels)
        if (rel.type.endsWith(type_end) && (best.isEmpty() || rel.target < best))
            best = rel.target;
    return best;
}

const XmlRules &word_rules()
{
    static const XmlRules rules{{
        {QStringLiteral("body"), Role::Root}, {QStringLiteral("p"), Role::Paragraph},
        {QStringLiteral("t"), Role::Text}, {QStringLiteral("tab"), Role::Tab},
        {QStringLiteral("br"), Role::Break}, {QStringLiteral("cr"), Role::Break},
        {QStringLiteral("tr"), Role::Row}, {QStringLiteral("tc"), Role::Cell},
        // Properties (their tab stops are "tab" too), deleted text, field instructions,
        // ruby readings, and the fallback copies of drawings.
        {QStringLiteral("pPr"), Role::Skip}, {QStringLiteral("rPr"), Role::Skip},
        {QStringLiteral("tblPr"), Role::Skip}, {QStringLiteral("trPr"), Role::Skip},
        {QStringLiteral("tcPr"), Role::Skip}, {QStringLiteral("sectPr"), Role::Skip},
        {QStringLiteral("tblGrid"), Role::Skip}, {QStringLiteral("del"), Role::Skip},
        {QStringLiteral("delText"), Role::Skip}, {QStringLiteral("instrText"), Role::Skip},
        {QStringLiteral("rt"), Role::Skip}, {QStringLiteral("Fallback"), Role::Skip},
        {QStringLiteral("moveFrom"), Role::Skip},
    }, false, false};
    return rules;
}

const XmlRules &slide_rules()
{
    static const XmlRules rules{{
        {QStringLiteral("p"), Role::Block}, {QStringLiteral("t"), Role::Text},
        {QStringLiteral("br"), Role::Break}, {QStringLiteral("tr"), Role::Row},
        {QStringLiteral("tc"), Role::Cell}, {QStringLiteral("rPr"), Role::Skip},
        {QStringLiteral("pPr"), Role::Skip}, {QStringLiteral("endParaRPr"), Role::Skip},
        {QStringLiteral("Fallback"), Role::Skip},
    }, false, false};
    return rules;
}

const XmlRules &open_document_rules()
{
    // covered-table-cell counts as a Cell too, so the cells after a merged one keep their tab
    // positions.
    static const XmlRules rules{{
        {QStringLiteral("body"), Role::Root}, {QStringLiteral("p"), Role::Paragraph},
        {QStringLiteral("h"), Role::Paragraph}, {QStringLiteral("tab"), Role::Tab},
        {QStringLiteral("line-break"), Role::Break}, {QStringLiteral("s"), Role::Space},
        {QStringLiteral("table-row"), Role::Row}, {QStringLiteral("table-cell"), Role::Cell},
        {QStringLiteral("covered-table-cell"), Role::Cell},
        {QStringLiteral("ruby-text"), Role::Skip}, {QStringLiteral("annotation"), Role::Skip},
        {QStringLiteral("tracked-changes"), Role::Skip}, {QStringLiteral("notes"), Role::Skip},
        {QStringLiteral("note-citation"), Role::Skip}, {QStringLiteral("sequence-decls"), Role::Skip},
        {QStringLiteral("forms"), Role::Skip}, {QStringLiteral("title"), Role::Skip},
        {QStringLiteral("desc"), Role::Skip}, {QStringLiteral("named-expressions"), Role::Skip},
        {QStringLiteral("database-ranges"), Role::Skip}, {QStringLiteral("calculation-settings"), Role::Skip},
    }, true, true};
    return rules;
}

const XmlRules &xhtml_rules()
{
    static const XmlRules rules = [] {
        XmlRules r;
        r.text_anywhere = true;
        r.collapse_blanks = true;
        r.roles = {{QStringLiteral("body"), Role::Root}, {QStringLiteral("br"), Role::Break},
                   {QStringLiteral("pre"), Role::Pre}, {QStringLiteral("tr"), Role::Row},
                   {QStringLiteral("td"), Role::Cell}, {QStringLiteral("th"), Role::Cell},
                   {QStringLiteral("head"), Role::Skip}, {QStringLiteral("script"), Role::Skip},
                   {QStringLiteral("style"), Role::Skip}, {QStringLiteral("rt"), Role::Skip},
                   {QStringLiteral("rp"), Role::Skip}, {QStringLiteral("rtc"), Role::Skip}};
        for (const char *block : {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "dt", "dd",
                                  "blockquote", "section", "article", "aside", "header", "footer",
                                  "nav", "figure", "figcaption", "caption", "hr", "address", "main",
                                  "ul", "ol", "dl", "table", "tbody", "thead", "tfoot"})
            r.roles.push_back({QString::fromLatin1(block), Role::Block});
        return r;
    }();
    return rules;
}

// A spreadsheet cell's column from its reference ("C7" is column 2), or -1.
int column_of(QStringView reference)
{
    // Up to four letters are read as bijective base 26, and any digits after them are ignored. 'C'
    // gives 3, so column 2; 'AA' gives 1*26+1 = 27, so column 26.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter() && i < 4; ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : column - 1;
}

// Shared strings: each string item's text, its phonetic readings left out.
QStringList shared_strings(Reading &r, const QString &part)
{
    QStringList strings;
    // Without a shared strings part the list is empty, and every 's' cell then reads as empty.
    if (part.isEmpty())
        return strings;
    QXmlStreamReader xml;
    xml.setEntityExpansionLimit(1024);
    QString current;
    // skipping counts the nesting inside rPh and phoneticPr, so their t elements are passed by;
    // in_text counts the t elements open.
    int skipping = 0, in_text = 0;
    qint64 characters = 0;
    // Parses whatever the feed has added so far. It returns false, which stops the zip read, past
    // the character cap or on any XML error other than input still to come.
    auto pump = [&] {
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (skipping || xml.name() == u"rPh" || xml.name() == u"phoneticPr")
                    ++skipping;
                else if (xml.name() == u"t")
                    ++in_text;
                else if (xml.name() == u"si")
                    current.clear();
            } else if (token == QXmlStreamReader::EndElement) {
                if (skipping)
                    --skipping;
                else if (xml.name() == u"t")
                    in_text = std::max(0, in_text - 1);
                else if (xml.name() == u"si")
                    strings.append(current);
            } else if (token == QXmlStreamReader::Characters && in_text && !skipping) {
                // The strings are held in memory: no more of them than the text limit.
                characters += xml.text().size();
                // This counts UTF-16 units of kept text across all strings, measured against the
                // byte limit.
                if (characters > max_text_bytes)
                    return false;
                current.append(xml.text());
            }
        }
        // A premature end only means the rest has not been fed yet.
        return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || !xml.hasError();
    };
    XmlFeed feed(xml);
    ZipArchive::Read read = r.zip.read(part, [&](QByteArrayView bytes) {
        return !feed.add(bytes) || pump();
    }, r.budget);
    // Once the feed finishes, one last pump must succeed; if it fails, the read counts as stopped.
    if (read != ZipArchive::Read::Stopped && feed.finish() && !pump())
        read = ZipArchive::Read::Stopped;
    r.note(read);
    if (read == ZipArchive::Read::Stopped)
        r.worse(characters > max_text_bytes ? ReadStatus::Truncated : ReadStatus::Damaged);
    return strings;
}

// One worksheet: each row a line, its cells joined by tabs at their columns.
void sheet_text(Reading &r, const QString &part, const QStringList &strings)
{
    QXmlStreamReader xml;
    xml.setEntityExpansionLimit(1024);
    LineWriter &out = r.out;
    int column = 0;            // the next cell's column when it names none
    int cell_column = 0;
    QString type, value;
    bool in_value = false, in_inline = false, in_text = false, in_cell = false;
    int skipping = 0;
    auto pump = [&] {
        while (!xml.atEnd() && !out.full()) {
            const auto token = xml.readNext();
            const QStringView name = xml.name();
            if (token == QXmlStreamReader::StartElement) {
                if (skipping || name == u"rPh") {
                    ++skipping;
                } else if (name == u"row") {
                    // Both the start and the end of a row end a non-empty line, and each row's
                    // running column starts again at 0.
                    out.end_nonempty_line();
                    column = 0;
                } else if (name == u"c") {
                    const int at = column_of(xml.attributes().value(QLatin1StringView("r")));
                    // A cell naming a column behind the running one, or naming none (giving -1),
                    // takes the running column. A jump ahead is capped at 16384 columns past it.
                    // Example: running column 1 with r='E3' gives at=4, so cell_column is 4.
                    cell_column = at >= column ? std::min(at, column + 16384) : column;
                    type = xml.attributes().value(QLatin1StringView("t")).toString();
                    value.clear();
                    in_cell = true;
                } else if (name == u"v") {
                    // v and inline text count only inside a c element.
                    in_value = in_cell;
                } else if (name == u"is") {
                    in_inline = in_cell;
                } else if (name == u"t") {
                    in_text = in_inline;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (skipping) {
                    --skipping;
                } else if (name == u"row") {
                    out.end_nonempty_line();
                } else if (name == u"v") {
                    in_value = false;
                } else if (name == u"is") {
                    in_inline = false;
                } else if (name == u"t") {
                    in_text = false;
                } else if (name == u"c" && in_cell) {
                    in_cell = false;
                    QString text = value;
                    if (type == u"s") {
                        bool ok = false;
                        // An 's' cell holds an index into the shared strings; a bad or
                        // out-of-range index reads as empty.
                        const qsizetype index = value.trimmed().toLongLong(&ok);
                        text = ok && index >= 0 && index < strings.size() ? strings[index] : QString();
                    } else if (type == u"b") {
                        // A boolean reads as TRUE only when its value is 1, and as FALSE
                        // otherwise.
                        text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                    }
                    if (!text.isEmpty()) {
                        // Tabs for skipped columns are queued only before text. With A1='x' and
                        // C1='y', the tab after A and the tab for the skipped B give 'x\t\ty'; the
                        // writer drops tabs left at a line's end.
                        for (; column < cell_column; ++column)
                            out.end_cell();
                        out.append(text);
                    }
                    column = cell_column;
                    out.end_cell();
                    ++column;
                }
            } else if (token == QXmlStreamReader::Characters && !skipping && (in_value || in_text)) {
                // The value stops growing once it reaches 1<<20 UTF-16 units.
                if (value.size() < (1 << 20))
                    value.append(xml.text());
            }
        }
        // The read stops when the writer is full or on any XML error other than input still to
        // come.
        return !out.full() && (!xml.hasError() || xml.error() == QXmlStreamReader::PrematureEndOfDocumentError);
    };
    XmlFeed feed(xml);
    ZipArchive::Read read = r.zip.read(part, [&](QByteArrayView bytes) {
        return !feed.add(bytes) || pump();
    }, r.budget);
    if (read != ZipArchive::Read::Stopped && feed.finish() && !pump())
        read = ZipArchive::Read::Stopped;
    // A stop with the writer full is not damage; any other stop is.
    if (read != ZipArchive::Read::Stopped)
        r.note(read);
    else if (!out.full())
        r.worse(ReadStatus::Damaged);
    out.end_nonempty_line();
}

void read_workbook(Reading &r, const QString &workbook)
{
    const QHash<QString, Relationship> rels = relationships(r, workbook);
    // Shared strings are read before any sheet, since cells refer to them by index.
    QString strings_part = first_of_type(rels, u"/sharedStrings");
    const QStringList strings = shared_strings(r, strings_part);
    const std::optional<QByteArray> xml = r.small_part(workbook);
    if (!xml)
        return;
    each_element(*xml, [&](QXmlStreamReader &reader) {
        // Sheets are read in workbook order through any attribute whose local name is id; once the
        // writer is full, the rest are passed by.
        if (reader.name() != u"sheet" || r.out.full())
            return;
        for (const QXmlStreamAttribute &a : reader.attributes()) {
            if (a.name() == u"id" && rels.contains(a.value().toString())) {
                sheet_text(r, rels[a.value().toString()].target, strings);
                break;
            }
        }
    });
}

void read_presentation(Reading &r, const QString &presentation)
{
    const QHash<QString, Relationship> rels = relationships(r, presentation);
    const std::optional<QByteArray> xml = r.small_part(presentation);
    if (!xml)
        return;
    // Slide targets are gathered in sldId order and read after the walk.
    QStringList slides;
    each_element(*xml, [&](QXmlStreamReader &reader) {
        if (reader.name() != u"sldId")
            return;
        for (const QXmlStreamAttribute &a : reader.attributes())
            if (a.name() == u"id" && a.prefix() == u"r" && rels.contains(a.value().toString()))
                slides.append(rels[a.value().toString()].target);
    });
    for (const QString &slide : slides) {
        if (r.out.full())
            break;
        r.part_text(slide, slide_rules());
    }
}

// Office Open XML: the package's main part decides what it is.
std::optional<Format> read_office_open_xml(Reading &r)
{
    // The package's root relationships name the main part.
    const QHash<QString, Relationship> rels = relationships(r, QString());
    const QString main = first_of_type(rels, u"/officeDocument");
    if (main.isEmpty())
        return std::nullopt;
    const QString file = main.mid(folder_of(main).size());
    // The main part's file name decides the format, so 'xl/workbook.xml' reads as a spreadsheet;
    // anything not a workbook or presentation is read as a Word body.
    if (file.startsWith(u"workbook")) {
        read_workbook(r, main);
        return Format::SpreadsheetXml;
    }
    if (file.startsWith(u"presentation")) {
        read_presentation(r, main);
        return Format::PresentationXml;
    }
    r.part_text(main, word_rules());
    return Format::WordXml;
}

std::optional<Format> read_open_document(Reading &r, const QByteArray &mimetype)
{
    Format format;
    // These are prefix matches, so types that extend these names count too.
    if (mimetype.startsWith("application/vnd.oasis.opendocument.text"))
        format = Format::OdfText;
    else if (mimetype.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
        format = Format::OdfSpreadsheet;
    else if (mimetype.startsWith("application/vnd.oasis.opendocument.presentation"))
        format = Format::OdfPresentation;
    else
        return std::nullopt;
    // An encrypted document lists how each part is encrypted in its manifest.
    const std::optional<QByteArray> manifest = r.small_part(QStringLiteral("META-INF/manifest.xml"));
    // Any mention of encryption-data marks the document encrypted, and content.xml is then not
    // read.
    if (manifest && manifest->contains("encryption-data")) {
        r.worse(ReadStatus::Encrypted);
        return format;
    }
    r.part_text(QStringLiteral("content.xml"), open_document_rules());
    return format;
}

void read_epub(Reading &r)
{
    const std::optional<QByteArray> container = r.small_part(QStringLiteral("META-INF/container.xml"));
    QString package;
    if (container)
        each_element(*container, [&](QXmlStreamReader &reader) {
            // Only the first rootfile is used.
            if (reader.name() == u"rootfile" && package.isEmpty())
                package = resolve(QString(), reader.attributes().value(QLatin1StringView("full-path")).toString());
        });
    const std::optional<QByteArray> opf = package.isEmpty() ? std::nullopt : r.small_part(package);
    // A missing container, a missing rootfile or an unreadable package document each count as
    // damage.
    if (!opf) {
        r.worse(ReadStatus::Damaged);
        return;
    }
    // Parts that are encrypted (fonts usually are, and obfuscated only) are not read.
    QSet<QString> encrypted;
    // CipherReference URIs are resolved from the archive root.
    if (const std::optional<QByteArray> encryption = r.small_part(QStringLiteral("META-INF/encryption.xml")))
        each_element(*encryption, [&](QXmlStreamReader &reader) {
            if (reader.name() == u"CipherReference")
                encrypted.insert(resolve(QString(), reader.attributes().value(QLatin1StringView("URI")).toString()));
        });
    QHash<QString, QString> items;
    QStringList spine;
    const QString folder = folder_of(package);
    each_element(*opf, [&](QXmlStreamReader &reader) {
        const QXmlStreamAttributes a = reader.attributes();
        // Manifest items map ids to members resolved against the package's folder, while the spine
        // lists ids in reading order.
        if (reader.name() == u"item")
            items.insert(a.value(QLatin1StringView("id")).toString(), resolve(folder, a.value(QLatin1StringView("href")).toString()));
        else if (reader.name() == u"itemref")
            spine.append(a.value(QLatin1StringView("idref")).toString());
    });
    int read = 0, locked = 0;
    for (const QString &id : spine) {
        if (r.out.full())
            break;
        const QString part = items.value(id);
        // An idref with no matching item is passed by.
        if (part.isEmpty())
            continue;
        if (encrypted.contains(part)) {
            ++locked;
            continue;
        }
        r.part_text(part, xhtml_rules());
        ++read;
    }
    // The book is Encrypted only when no spine part was read and at least one was locked.
    if (locked > 0 && read == 0)
        r.worse(ReadStatus::Encrypted);
}

}  // namespace office_detail

DocumentInfo read_zip(QByteArrayView bytes, LineWriter &out)
{
    using namespace office_detail;
    DocumentInfo info;
    std::optional<ZipArchive> zip = ZipArchive::open(bytes);
    if (!zip) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    // A book zipped together with its folder has all of itself below that folder, the
    // "mimetype" too: it reads from there.
    if (!zip->has(QStringLiteral("mimetype")) && !zip->has(QStringLiteral("[Content_Types].xml"))) {
        // Example: if the wrapping folder is 'book/' and 'book/mimetype' exists, every later name
        // is taken under 'book/'.
        const QString folder = zip->wrapping_folder();
        if (!folder.isEmpty() && zip->has(folder + QStringLiteral("mimetype")))
            zip->set_root(folder);
    }
    Reading r{*zip, out};
    // OpenDocument and EPUB name themselves in a first member "mimetype".
    std::optional<QByteArray> mimetype;
    if (zip->has(QStringLiteral("mimetype"))) {
        // The mimetype read has its own small budget, so it takes nothing from the document's
        // budget, and it reads at most 256 bytes.
        qint64 budget = 4096;
        mimetype = zip->read_all(QStringLiteral("mimetype"), 256, budget);
    }
    std::optional<Format> format;
    if (mimetype && mimetype->trimmed() == "application/epub+zip") {
        read_epub(r);
        format = Format::Epub;
    } else if (mimetype) {
        // An unknown mimetype gives no format and falls through to the Office Open XML check.
        format = read_open_document(r, mimetype->trimmed());
    }
    if (!format)
        format = read_office_open_xml(r);
    // Finishing first flushes the last line, so written() and truncated() are final before the
    // status is judged.
    out.finish();
    info.format = format.value_or(Format::Unknown);
    // With no format recognised, the status stays Complete and the format is Unknown.
    info.status = format ? r.status : ReadStatus::Complete;
    // A locked part beside parts that read (an encrypted manifest over plain content, say)
    // is no locked document: its text is there in part, which is damage.
    if (info.status == ReadStatus::Encrypted && out.written() > 0)
        info.status = ReadStatus::Damaged;
    // Truncation overrides every other status.
    if (out.truncated())
        info.status = ReadStatus::Truncated;
    return info;
}

}  // namespace documents
