#pragma once
// The pages of a text box's document laid out on manuscript paper, found paragraph by
// paragraph: the rows each paragraph takes come from the status line's figures where the
// paragraph carries them, so finding a page costs a walk over the paragraphs and the
// layout of that page's paragraphs only. A view that follows the document keeps the rows
// of its paragraphs in a ParagraphRows, through every edit: then finding a page is a pass
// over numbers, and the walk goes over that page's paragraphs alone.
#include "manuscript_page.h"

#include <array>
#include <functional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace counter {

// The rows of each paragraph of a document, by its number, with the line rules and
// without, kept through the document's edits.
class ParagraphRows {
public:
    // Counts every paragraph of `document`.
    void reset(const QTextDocument *document);
    // After the document's contentsChange(position, removed, added): counts again the
    // paragraphs from the one the edit starts in to the one its new text ends in.
    void update(const QTextDocument *document, int position, int added);

    qsizetype size() const { return qsizetype(m_rows.size()); }
    qint64 rows(qsizetype paragraph, bool line_rules) const { return m_rows[std::size_t(paragraph)][line_rules]; }
    qint64 total(bool line_rules) const { return m_total[line_rules]; }

private:
    std::array<qint64, 2> count(const QTextBlock &block) const;

    std::vector<std::array<qint64, 2>> m_rows;   // [without the rules, with them]
    std::array<qint64, 2> m_total{};
};

class DocumentPages {
public:
    // `kept`, if given, holds the rows of every paragraph of `document` as it is now.
    DocumentPages(const QTextDocument *document, const ManuscriptRules &rules,
                  const ParagraphRows *kept = nullptr);

    qint64 page_count() const;
    // In one walk over the paragraphs: the pages, and the page that holds the cluster at
    // the document's `position` (its last page if it holds none).
    struct Extent {
        qint64 pages = 0;
        qint64 page_of_position = 0;
    };
    Extent extent(int position) const;
    ManuscriptPage page(qint64 number) const;
    // Every page in order, laid out once; stops when `sink` returns false.
    void for_each_page(const std::function<bool(const ManuscriptPage &)> &sink) const;

private:
    qint64 rows_of(const QTextBlock &block) const;

    const QTextDocument *m_document;
    ManuscriptRules m_rules;
    const ParagraphRows *m_kept;
};

}  // namespace counter
