/*
 * Reads the main text of a Word 97 binary document kept in a compound file and writes it to a
 * LineWriter. read_compound opens the compound file and hands it to read_word when it has a
 * WordDocument stream. read_word walks the file information block to find the piece table and the
 * paragraph property pages in the table stream, and gets the table paragraphs from
 * table_paragraphs. It then feeds each character of each piece, with its byte position, to
 * WordText. WordText tracks open fields and cell and row ends, and buffers runs of text; flush
 * must follow the last character.
 */
#include "word_reader.h"

#include "code_pages.h"
#include "field_ruby.h"

#include <QtEndian>
#include <algorithm>

namespace documents {

namespace word_detail {

// Checks no range: the four bytes from `at` must lie in `b`, as the callers make sure with fits.
std::uint32_t u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}

std::uint16_t u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

bool fits(const QByteArray &b, qint64 at, qint64 size)
{
    // True when [at, at + size) lies in `b`; comparing size with b.size() - at avoids a sum that
    // could overflow. With 10 bytes, at 8 and size 2 fit, size 3 does not.
    return at >= 0 && size >= 0 && at <= b.size() && size <= b.size() - at;
}

// A paragraph of a table, by the byte range of the WordDocument stream its text lies in.
struct TableParagraph {
    std::uint32_t start, end;
    bool row_end;   // the paragraph of a row's end mark
};

// The operand size of a property modifier, from its code and the bytes after it; -1 when
// the bytes end first.
qsizetype operand_size(std::uint16_t sprm, const char *p, qsizetype left)
{
    // The top three bits of the code give the operand's size: 0x2416 >> 13 is 1, one byte; 0x6649
    // >> 13 is 3, four bytes; only 6 reaches the default.
    switch (sprm >> 13) {
    case 0: case 1: return 1;
    case 2: case 4: case 5: return 2;
    case 3: return 4;
    case 7: return 3;
    default:
        if (sprm == 0xD608 || sprm == 0xD606) {   // table definitions: a 16-bit size
            if (left < 2)
                return -1;
            // A stored size of 10 gives an operand of 11 bytes, the two size bytes included.
            return 2 + qsizetype(qFromLittleEndian<std::uint16_t>(p)) - 1;
        }
        if (left < 1)
            return -1;
        // One length byte and then that many bytes: a first byte of 5 gives 6.
        return 1 + uchar(p[0]);
    }
}

// The table paragraphs the paragraph property pages name (PlcBtePapx and its pages).
std::vector<TableParagraph> table_paragraphs(const QByteArray &document, const QByteArray &table,
                                             std::uint32_t fc, std::uint32_t lcb)
{
    std::vector<TableParagraph> found;
    if (lcb < 12 || !fits(table, fc, lcb))
        return found;
    // The plex holds n + 1 four-byte positions and then n four-byte page numbers, so lcb = 8n + 4;
    // an lcb of 12 gives n = 1.
    const std::uint32_t n = (lcb - 4) / 8;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The page numbers follow the n + 1 positions; the low 22 bits number a 512-byte page of
        // the WordDocument stream.
        const std::uint32_t page = u32(table, fc + 4 * (n + 1) + 4 * i) & 0x3FFFFF;
        const qint64 base = qint64(page) * 512;
        if (!fits(document, base, 512))
            continue;
        const int runs = uchar(document[base + 511]);
        // The page's last byte counts its runs; their runs + 1 positions and 13-byte entries must
        // fit in the 511 bytes before it. 27 runs take 463 bytes; 30 would take 514 and the page
        // is skipped.
        if (4 * (runs + 1) + 13 * runs > 511)
            continue;
        for (int r = 0; r < runs; ++r) {
            const std::uint32_t start = u32(document, base + 4 * r);
            const std::uint32_t end = u32(document, base + 4 * (r + 1));
            // An entry's first byte is the properties' offset in 16-bit words; zero means the
            // paragraph has none.
            const int offset = uchar(document[base + 4 * (runs + 1) + 13 * r]) * 2;
            if (offset == 0 || offset >= 511)
                continue;
            qsizetype at = base + offset;
            qsizetype size = uchar(document[at]);
            // A zero size byte means the next byte gives the size in words, both bytes then
            // skipped; otherwise a size byte of 3 gives 5 bytes after it.
            if (size == 0) {
                size = 2 * qsizetype(uchar(document[at + 1]));
                at += 2;
            } else {
                size = 2 * size - 1;
                at += 1;
            }
            // Never read past the page's run count byte.
            qsizetype stop = std::min<qsizetype>(at + size, base + 511);
            at += 2;   // the style
            bool in_table = false, row_end = false;
            // Each modifier is a 16-bit code and its operand; a modifier whose operand would pass
            // `stop` ends the scan.
            while (at + 2 <= stop) {
                const std::uint16_t sprm = u16(document, at);
                at += 2;
                const qsizetype operand = operand_size(sprm, document.constData() + at, stop - at);
                if (operand < 0 || at + operand > stop)
                    break;
                const bool on = operand >= 1 && document[at] != 0;
                if (sprm == 0x2416 || sprm == 0x244B)        // in a table; in a nested table's cell
                    in_table = in_table || on;
                else if (sprm == 0x2417 || sprm == 0x244C)   // a row's end; a nested row's end
                    row_end = row_end || on;
                else if (sprm == 0x6649 && operand == 4 && u32(document, at) > 0)   // table depth
                    in_table = true;
                at += operand;
            }
            if (in_table || row_end)
                found.push_back({start, end, row_end});
        }
    }
    // Sorted by start so that table_paragraph can search them.
    std::sort(found.begin(), found.end(), [](const TableParagraph &a, const TableParagraph &b) { return a.start < b.start; });
    return found;
}

// Turns the main text's characters into lines, cells and runs; text counts only when every open
// field is showing its result.
class WordText {
public:
    WordText(LineWriter &out, std::vector<TableParagraph> table) : m_out(out), m_table(std::move(table)) {}

    // One character of the main text, at byte `fc` of the WordDocument stream.
    void put(char16_t c, std::uint32_t fc)
    {
        switch (c) {
        case 0x13:   // a field begins: its instructions follow
            flush();
            // Nesting deeper than 10000 fields is not recorded.
            if (m_fields.size() < 10000)
                m_fields.push_back(Field::Instructions);
            if (m_fields.size() == 1)
                m_instruction.clear();
            return;
        case 0x14:   // the field's result follows
            flush();
            // When the instructions were ruby, its base text is already written and the result is
            // skipped.
            if (!m_fields.empty() && m_fields.back() == Field::Instructions)
                m_fields.back() = end_instructions() ? Field::SkippedResult : Field::Result;
            return;
        case 0x15:   // the field ends
            flush();
            if (!m_fields.empty()) {
                // A field that ends without a result still has its instructions handled, so a
                // ruby's base text is written.
                if (m_fields.back() == Field::Instructions)
                    end_instructions();
                m_fields.pop_back();
            }
            return;
        default:
            break;
        }
        // Only the outermost field's instructions are gathered, up to max_field_instructions.
        if (m_fields.size() == 1 && m_fields.back() == Field::Instructions) {
            if (m_instruction.size() < max_field_instructions)
                m_instruction.append(QChar(c));
            return;
        }
        // Text in any field's instructions or in a skipped result is dropped; with no open field
        // all_of is true and text passes.
        if (!std::all_of(m_fields.begin(), m_fields.end(), [](Field f) { return f == Field::Result; }))
            return;
        if (c >= 0x20 && c != 0x7F) {
            m_run.append(QChar(c));
            // Long runs are passed on in pieces of 4096.
            if (m_run.size() >= 4096)
                flush();
            return;
        }
        // Flushed first so the run's text comes before the break.
        flush();
        const TableParagraph *paragraph = table_paragraph(fc);
        switch (c) {
        case 0x0D:
            // A paragraph mark inside a cell separates the cell's paragraphs.
            if (paragraph)
                m_out.soft_space();
            else
                m_out.end_line();
            break;
        // A cell mark in a row's end paragraph ends the row's line; any other ends a cell.
        case 0x07:
            if (paragraph && paragraph->row_end)
                m_out.end_line();
            else
                m_out.end_cell();
            break;
        case 0x0B:
            m_out.end_line();
            break;
        case 0x0C:
            m_out.end_nonempty_line();
            break;
        case 0x09:
            m_run.append(u'\t');
            break;
        case 0x1E:
            m_run.append(u'\u2011');   // a non-breaking hyphen
            break;
        default:
            break;   // pictures, objects, note marks, optional hyphens: no text
        }
    }

    void flush()
    {
        if (!m_run.isEmpty()) {
            m_out.append(m_run);
            m_run.clear();
        }
    }

private:
    enum class Field : unsigned char { Instructions, Result, SkippedResult };

    // The outermost field's instructions end: ruby writes its base text, and its result
    // is then not read. True for ruby.
    bool end_instructions()
    {
        // Only the outermost field is looked at; nested fields never count as ruby.
        if (m_fields.size() != 1)
            return false;
        const std::optional<QString> base = ruby_base(m_instruction);
        m_instruction.clear();
        if (base)
            m_out.append(*base);
        return base.has_value();
    }

    const TableParagraph *table_paragraph(std::uint32_t fc) const
    {
        // Finds the last paragraph starting at or before fc; ends are exclusive. With paragraphs
        // [100, 200) and [300, 400), fc 250 finds the first and, being past 200, none.
        auto it = std::upper_bound(m_table.begin(), m_table.end(), fc,
                                   [](std::uint32_t v, const TableParagraph &p) { return v < p.start; });
        if (it == m_table.begin())
            return nullptr;
        --it;
        return fc < it->end ? &*it : nullptr;
    }

    LineWriter &m_out;
    std::vector<TableParagraph> m_table;
    std::vector<Field> m_fields;   // the open fields, inner last
    QString m_instruction;         // the outermost field's instructions so far
    QString m_run;
};

DocumentInfo read_word(const CompoundFile &file, LineWriter &out)
{
    DocumentInfo info;
    info.format = Format::Word97;
    const std::optional<CompoundFile::Stream> word = file.stream(u"WordDocument");
    if (!word) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    const QByteArray &doc = word->bytes;
    // The stream must start with 0xA5EC and hold the block's fixed part.
    if (doc.size() < 0x22 + 2 || u16(doc, 0) != 0xA5EC) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    const std::uint16_t flags = u16(doc, 0x0A);
    if (flags & 0x0100) {   // encrypted (or obfuscated, which needs its key as well)
        info.status = ReadStatus::Encrypted;
        return info;
    }
    // The variable parts of the file information block, each with its count before it.
    qsizetype at = 32;
    // At offset 32 a count of 16-bit values, skipped.
    const std::uint16_t shorts = u16(doc, at);
    at += 2 + 2 * qsizetype(shorts);
    if (!fits(doc, at, 2)) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    const std::uint16_t longs = u16(doc, at);
    const qsizetype longs_at = at + 2;
    at = longs_at + 4 * qsizetype(longs);
    // At least four 32-bit values are needed: the fourth is the main text's length in characters.
    if (longs < 4 || !fits(doc, at, 2)) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    const std::uint32_t main_text_characters = u32(doc, longs_at + 4 * 3);
    const std::uint16_t pairs = u16(doc, at);
    const qsizetype pairs_at = at + 2;
    auto pair = [&](int index, std::uint32_t *fc, std::uint32_t *lcb) {
        if (index >= pairs || !fits(doc, pairs_at + 8 * index, 8))
            return false;
        *fc = u32(doc, pairs_at + 8 * index);
        *lcb = u32(doc, pairs_at + 8 * index + 4);
        return true;
    };
    std::uint32_t clx_at = 0, clx_size = 0, papx_at = 0, papx_size = 0;
    // Pair 33 locates the piece table's Clx; without it no text can be found.
    if (!pair(33, &clx_at, &clx_size)) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    // Pair 13 locates the paragraph property pages; when it is missing the zero size makes
    // table_paragraphs find nothing.
    pair(13, &papx_at, &papx_size);
    // Flag 0x0200 chooses 1Table over 0Table.
    const std::optional<CompoundFile::Stream> table_stream = file.stream((flags & 0x0200) ? u"1Table" : u"0Table");
    if (!table_stream) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    const QByteArray &table = table_stream->bytes;
    bool damaged = word->damaged || table_stream->damaged || file.damaged();

    // The piece table: skip the property runs before it.
    qint64 pos = clx_at;
    const qint64 clx_end = qint64(clx_at) + clx_size;
    qint64 pieces_at = -1, pieces_size = 0;
    // Entries of type 1 are property runs, a 16-bit size after the type byte, skipped; type 2
    // starts the piece table, a 32-bit size after it.
    while (pos < clx_end && fits(table, pos, 1)) {
        const char type = table[pos];
        if (type == 1 && fits(table, pos + 1, 2)) {
            pos += 3 + qint16(u16(table, pos + 1));
        } else if (type == 2 && fits(table, pos + 1, 4)) {
            pieces_at = pos + 5;
            pieces_size = u32(table, pos + 1);
            break;
        } else {
            break;
        }
    }
    if (pieces_at < 0 || pieces_size < 4 || !fits(table, pieces_at, pieces_size)) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    // The table holds count + 1 four-byte character positions, then count 8-byte descriptors: 12
    // count + 4 bytes, so 28 bytes hold 2 pieces.
    const qint64 count = (pieces_size - 4) / 12;
    WordText text(out, table_paragraphs(doc, table, papx_at, papx_size));
    CodePageDecoder latin(1252);
    for (qint64 i = 0; i < count && !out.full(); ++i) {
        const std::uint32_t cp_start = u32(table, pieces_at + 4 * i);
        // Pieces are cut at the main text's end, so the text after it is never read.
        const std::uint32_t cp_end = std::min(u32(table, pieces_at + 4 * (i + 1)), main_text_characters);
        if (cp_start >= main_text_characters)
            break;
        if (cp_end <= cp_start)
            continue;
        // A descriptor's stream position lies 2 bytes into it.
        const std::uint32_t fc_field = u32(table, pieces_at + 4 * (count + 1) + 8 * i + 2);
        // Bit 30 marks one code page 1252 byte per character at fc / 2; otherwise UTF-16LE at fc.
        // 0x40000800 reads bytes from 0x400.
        const bool compressed = fc_field & 0x40000000;
        const std::uint32_t fc = fc_field & 0x3FFFFFFF;
        const qint64 characters = cp_end - cp_start;
        if (compressed) {
            const qint64 offset = fc / 2;
            // Characters the stream holds; a piece that runs past its end marks the document
            // damaged.
            qint64 there = std::clamp<qint64>(doc.size() - offset, 0, characters);
            if (there < characters)
                damaged = true;
            const QString decoded = latin.decode(QByteArrayView(doc.constData() + std::min<qint64>(offset, doc.size()), there));
            for (qsizetype k = 0; k < decoded.size() && k < there; ++k)
                text.put(decoded[k].unicode(), std::uint32_t(offset + k));
        } else {
            qint64 there = std::clamp<qint64>((doc.size() - qint64(fc)) / 2, 0, characters);
            if (there < characters)
                damaged = true;
            for (qint64 k = 0; k < there; ++k)
                text.put(u16(doc, fc + 2 * k), std::uint32_t(fc + 2 * k));
        }
    }
    text.flush();
    // Truncation outranks damage.
    info.status = out.truncated() ? ReadStatus::Truncated : damaged ? ReadStatus::Damaged : ReadStatus::Complete;
    return info;
}

}  // namespace word_detail

DocumentInfo read_compound(QByteArrayView bytes, LineWriter &out)
{
    const std::optional<CompoundFile> file = CompoundFile::open(bytes);
    if (!file) {
        DocumentInfo info;
        info.status = ReadStatus::Damaged;
        return info;
    }
    // Any other compound file gives a default DocumentInfo, unless it is an encrypted package.
    if (file->has_stream(u"WordDocument"))
        return word_detail::read_word(*file, out);
    DocumentInfo info;
    if (file->has_stream(u"EncryptedPackage")) {
        info.format = Format::Office;
        info.status = ReadStatus::Encrypted;
    }
    return info;
}

}  // namespace documents
