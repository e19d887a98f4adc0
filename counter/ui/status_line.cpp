#include "status_line.h"

#include <QTextBlock>
#include <QTextDocument>

namespace counter {

namespace {

// A paragraph's figures, counted in the sums while the paragraph has them.
class ParagraphFigures : public QTextBlockUserData {
public:
    ParagraphFigures(std::shared_ptr<LineFigures> sums, const LineFigures &figures)
        : m_sums(std::move(sums)), m_figures(figures)
    {
        *m_sums += m_figures;
    }
    ~ParagraphFigures() override { *m_sums -= m_figures; }

private:
    std::shared_ptr<LineFigures> m_sums;
    LineFigures m_figures;
};

}  // namespace

StatusLine::StatusLine(QTextDocument *document, QWidget *parent)
    : QLabel(parent), m_document(document), m_sums(std::make_shared<LineFigures>())
{
    // The line wraps between figures rather than being cut off at the window's edge.
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    connect(document, &QTextDocument::contentsChange, this, &StatusLine::recount);
    recount(0, 0, document->characterCount());
}

void StatusLine::recount(int position, int /*removed*/, int added)
{
    if (!m_document)
        return;
    // The paragraphs from the one the edit starts in to the one its new text ends in; a
    // paragraph whose figures are replaced drops its old ones from the sums.
    QTextBlock block = m_document->findBlock(position);
    const QTextBlock last = m_document->findBlock(position + added);
    for (; block.isValid(); block = block.next()) {
        block.setUserData(new ParagraphFigures(m_sums, line_figures(block.text())));
        if (block == last)
            break;
    }
    show_figures();
}

TextFigures StatusLine::figures() const
{
    return text_figures(*m_sums, m_document ? m_document->blockCount() : 1);
}

void StatusLine::show_figures()
{
    setText(status_line(figures()));
}

}  // namespace counter
