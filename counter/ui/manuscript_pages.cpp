#include "manuscript_pages.h"

#include "status_line.h"

#include <QTextBlock>
#include <QTextDocument>

namespace counter {

namespace {

qint64 rows_of(const QTextBlock &block, bool line_rules)
{
    if (const LineFigures *kept = StatusLine::paragraph_figures(block))
        return line_rules ? kept->ruled_rows : kept->rows;
    return paragraph_rows(block.text(), line_rules);
}

bool empty_document(const QTextDocument *document)
{
    return document->blockCount() == 1 && document->firstBlock().length() <= 1;
}

}  // namespace

DocumentPages::DocumentPages(const QTextDocument *document, const ManuscriptRules &rules)
    : m_document(document), m_rules(rules)
{
}

qint64 DocumentPages::page_count() const { return extent(-1).pages; }

qint64 DocumentPages::page_of(int position) const { return extent(position).page_of_position; }

DocumentPages::Extent DocumentPages::extent(int position) const
{
    Extent found;
    if (empty_document(m_document))
        return found;
    const QTextBlock target = position >= 0 ? m_document->findBlock(position) : QTextBlock();
    bool located = false;
    qint64 rows = 0;
    for (QTextBlock block = m_document->firstBlock(); block.isValid(); block = block.next()) {
        if (block == target) {
            std::vector<ManuscriptCell> cells;
            lay_out_paragraph(block.text(), 0, rows, m_rules, cells);
            const int at = position - block.position();
            found.page_of_position = rows / rows_per_page(m_rules.paper);
            for (const ManuscriptCell &cell : cells) {
                if (cell.position > at)
                    break;
                found.page_of_position = cell.page;
            }
            located = true;
        }
        rows += rows_of(block, m_rules.line_rules);
    }
    found.pages = manuscript_pages(rows, m_rules.paper);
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
    const qint64 first = number * per_page, end = first + per_page;
    qint64 rows = 0;
    std::vector<ManuscriptCell> cells;
    for (QTextBlock block = m_document->firstBlock(); block.isValid() && rows < end; block = block.next()) {
        const qint64 taken = rows_of(block, m_rules.line_rules);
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
    while (page.number < pages) {
        if (!sink(page))
            return;
        page.cells.clear();
        ++page.number;
    }
}

}  // namespace counter
