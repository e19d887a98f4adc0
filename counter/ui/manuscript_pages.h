#pragma once
// The pages of a text box's document laid out on manuscript paper, found paragraph by
// paragraph: the rows each paragraph takes come from the status line's figures where the
// paragraph carries them, so finding a page costs a walk over the paragraphs and the
// layout of that page's paragraphs only.
#include "manuscript_page.h"

#include <functional>

class QTextDocument;

namespace counter {

class DocumentPages {
public:
    DocumentPages(const QTextDocument *document, const ManuscriptRules &rules);

    qint64 page_count() const;
    // The page that holds the cluster at the document's `position` (its last page if it
    // holds none).
    qint64 page_of(int position) const;
    // Both in one walk over the paragraphs: the pages, and the page of `position`.
    struct Extent {
        qint64 pages = 0;
        qint64 page_of_position = 0;
    };
    Extent extent(int position) const;
    ManuscriptPage page(qint64 number) const;
    // Every page in order, laid out once; stops when `sink` returns false.
    void for_each_page(const std::function<bool(const ManuscriptPage &)> &sink) const;

private:
    const QTextDocument *m_document;
    ManuscriptRules m_rules;
};

}  // namespace counter
