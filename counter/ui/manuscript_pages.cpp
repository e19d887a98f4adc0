/*
 * Counts manuscript rows per paragraph and maps them to pages. A paragraph's rows come from the
 * status line's kept figures where it carries them, else from laying out its text. ParagraphRows
 * holds both counts for each paragraph, plus their totals, and is patched by update after each
 * edit. DocumentPages sums rows up to a target, from kept numbers when they match the document's
 * paragraph count and otherwise by walking blocks, and lays out only the paragraphs that reach the
 * wanted page.
 */
#include "manuscript_pages.h"

#include "status_line.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace counter {

namespace {

qint64 counted_rows(const QTextBlock &block, bool line_rules)
{
    if (const LineFigures *kept = StatusLine::paragraph_figures(block))
        return line_rules ? kept->ruled_rows : kept->rows;
    return paragraph_rows(block.text(), line_rules);
}

bool empty_document(const QTextDocument *document)
{
    // One block of length at most 1 holds only its closing separator; such a document has no pages
    // rather than one blank page.
    return document->blockCount() == 1 && document->firstBlock().length() <= 1;
}

}  // namespace

std::array<qint64, 2> ParagraphRows::count(const QTextBlock &block) const
{
    if (const LineFigures *kept = StatusLine::paragraph_figures(block))
        return {kept->rows, kept->ruled_rows};
    // Without kept figures the text is laid out twice, without and with the line rules, in the
    // order m_rows stores them.
    const QString text = block.text();
    return {paragraph_rows(text, false), paragraph_rows(text, true)};
}

void ParagraphRows::reset(const QTextDocument *document)
{
    m_rows.clear();
    m_total = {};
    m_rows.reserve(std::size_t(document->blockCount()));
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        m_rows.push_back(count(block));
        m_total[0] += m_rows.back()[0];
        m_total[1] += m_rows.back()[1];
    }
}

void ParagraphRows::update(const QTextDocument *document, int position, int added)
{
    // findBlock gives an invalid block for a position past the end; the last block stands in then.
    QTextBlock first = document->findBlock(position);
    QTextBlock last = document->findBlock(position + added);
    if (!first.isValid())
        first = document->lastBlock();
    if (!last.isValid())
        last = document->lastBlock();
    const qsizetype from = first.blockNumber(), to = last.blockNumber();
    // The edit put the paragraphs [from, to] where `old` paragraphs were.
    const qsizetype old = (to - from + 1) - (document->blockCount() - size());
    // A span that cannot match the stored rows makes the whole document be recounted instead.
    if (from < 0 || to < from || old < 1 || from + old > size()) {
        reset(document);
        return;
    }
    for (qsizetype i = from; i < from + old; ++i) {
        m_total[0] -= m_rows[std::size_t(i)][0];
        m_total[1] -= m_rows[std::size_t(i)][1];
    }
    std::vector<std::array<qint64, 2>> fresh;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        fresh.push_back(count(block));
        m_total[0] += fresh.back()[0];
        m_total[1] += fresh.back()[1];
        if (block == last)
            break;
    }
    const auto at = m_rows.begin() + from;
    // The first old slots are overwritten in place, then the extra fresh rows are inserted or the
    // surplus old rows erased, keeping one entry per paragraph.
    if (qsizetype(fresh.size()) >= old) {
        std::copy(fresh.begin(), fresh.begin() + old, at);
        m_rows.insert(at + old, fresh.begin() + old, fresh.end());
    } else {
        std::copy(fresh.begin(), fresh.end(), at);
        m_rows.erase(at + qsizetype(fresh.size()), at + old);
    }
}

DocumentPages::DocumentPages(const QTextDocument *document, const ManuscriptRules &rules,
                             const ParagraphRows *kept)
    : m_document(document), m_rules(rules), m_kept(kept)
{
    // When the kept count differs from the paragraph count, the kept rows are dropped and every
    // query walks the blocks.
    if (m_kept && m_kept->size() != document->blockCount())
        m_kept = nullptr;   // not of this document as it is: walk it
}

qint64 DocumentPages::rows_of(const QTextBlock &block) const
{
    if (m_kept)
        return m_kept->rows(block.blockNumber(), m_rules.line_rules);
    return counted_rows(block, m_rules.line_rules);
}

qint64 DocumentPages::page_count() const { return extent(-1).pages; }

DocumentPages::Extent DocumentPages::extent(int position) const
{
    Extent found;
    if (empty_document(m_document))
        return found;
    const QTextBlock target = position >= 0 ? m_document->findBlock(position) : QTextBlock();
    // Lays out only the target paragraph, starting after the rows before it, and takes the page of
    // the last cell at or before the position; a position before any cell keeps the page its first
    // row falls on.
    const auto page_in = [&](const QTextBlock &block, qint64 rows_before) {
        std::vector<ManuscriptCell> cells;
        lay_out_paragraph(block.text(), 0, rows_before, m_rules, cells);
        const int at = position - block.position();
        qint64 page = rows_before / rows_per_page(m_rules.paper);
        for (const ManuscriptCell &cell : cells) {
            if (cell.position > at)
                break;
            page = cell.page;
        }
        return page;
    };
    bool located = false;
    qint64 rows = 0;
    if (m_kept) {
        // Numbers only: the rows before the target's paragraph, and the total kept.
        if (target.isValid()) {
            const qsizetype number = target.blockNumber();
            for (qsizetype i = 0; i < number; ++i)
                rows += m_kept->rows(i, m_rules.line_rules);
            found.page_of_position = page_in(target, rows);
            located = true;
        }
        rows = m_kept->total(m_rules.line_rules);
    } else {
        for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next()) {
            if (block == target) {
                found.page_of_position = page_in(block, rows);
                located = true;
            }
            rows += rows_of(block);
        }
    }
    found.pages = manuscript_pages(rows, m_rules.paper);
    // A position outside the document, or −1 from page_count, reports the last page, or 0 when
    // there are none.
    if (!located)
        found.page_of_position = std::max<qint64>(0, found.pages - 1);
    return found;
}

ManuscriptPage DocumentPages::page(qint64 number) const
{
    ManuscriptPage page;
    page.paper = m_rules.paper;
    page.number = number;
    if (empty_document(m_document))
        return page;
    const qint64 per_page = rows_per_page(m_rules.paper);
    // The page covers the document's rows from first up to end; with 20 rows a page, page 2 is
    // rows 40 to 59.
    const qint64 first = number * per_page, end = first + per_page;
    qint64 rows = 0;
    QTextBlock block = m_document->firstBlock();
    if (m_kept) {
        // Past the paragraphs that end before the page by their numbers alone.
        qsizetype n = 0;
        // Paragraphs ending at or before the page's first row are passed by their kept counts
        // alone, so the walk starts at the first paragraph that reaches the page.
        while (n < m_kept->size() && rows + m_kept->rows(n, m_rules.line_rules) <= first)
            rows += m_kept->rows(n++, m_rules.line_rules);
        block = m_document->findBlockByNumber(int(n));
    }
    std::vector<ManuscriptCell> cells;
    for (; block.isValid() && rows < end; block = block.next()) {
        const qint64 taken = rows_of(block);
        // Only paragraphs reaching past the first row are laid out, and cells on other pages are
        // dropped by their page number.
        if (rows + taken > first) {
            const QString text = block.text();
            cells.clear();
            lay_out_paragraph(text, 0, rows, m_rules, cells);
            for (const ManuscriptCell &c : cells) {
                if (c.page == number)
                    page.cells.push_back({text.mid(c.position, c.length), c.row, c.cell, c.shared});
            }
        }
        rows += taken;
    }
    return page;
}

void DocumentPages::for_each_page(const std::function<bool(const ManuscriptPage &)> &sink) const
{
    if (empty_document(m_document))
        return;
    ManuscriptPage page;
    page.paper = m_rules.paper;
    qint64 rows = 0;
    std::vector<ManuscriptCell> cells;
    for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        cells.clear();
        // Each paragraph is laid out once, and the rows it returns advance the running count. When
        // a cell's page is ahead, the pages before it go to sink in turn, empty ones included.
        rows += lay_out_paragraph(text, 0, rows, m_rules, cells);
        for (const ManuscriptCell &c : cells) {
            while (c.page > page.number) {
                if (!sink(page))
                    return;
                page.cells.clear();
                ++page.number;
            }
            page.cells.push_back({text.mid(c.position, c.length), c.row, c.cell, c.shared});
        }
    }
    // Pages whose rows are empty lines only, then the last.
    const qint64 pages = manuscript_pages(rows, m_rules.paper);
    // The loop above hands a page on only when a later cell leaves it, so the page being filled
    // when the paragraphs run out is handed on here.
    while (page.number < pages) {
        if (!sink(page))
            return;
        page.cells.clear();
        ++page.number;
    }
}

}  // namespace counter
