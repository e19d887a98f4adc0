#include "status_line.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <limits>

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
    setTextFormat(Qt::PlainText);
    // Paints its whole area itself: the status bar beneath need not be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    const auto set_figures = [this](QTextBlock &b, QStringView text) {
        b.setUserData(new ParagraphFigures(m_sums, line_figures(text)));
    };

    // An edit that brings most of the text (a paste, a text written back) reads it in one
    // piece: asking each of a few hundred thousand paragraphs for its text costs more.
    constexpr int large_edit = 1 << 16;
    if (added >= large_edit && 2 * qint64(added) >= m_document->characterCount()) {
        const QString raw = m_document->toRawText();
        qsizetype from = block.position();
        for (; block.isValid(); block = block.next()) {
            const qsizetype length = block.length() - 1;
            if (from + length <= raw.size())
                set_figures(block, QStringView(raw).sliced(from, length));
            else
                set_figures(block, block.text());
            from += length + 1;
            if (block == last)
                break;
        }
    } else {
        for (; block.isValid(); block = block.next()) {
            set_figures(block, block.text());
            if (block == last)
                break;
        }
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

int StatusLine::rows_for(QStringView line) const
{
    const QRect area = contentsRect();
    const QFontMetricsF metrics(font());
    const int space = fontMetrics().horizontalAdvance(u' ');
    const int gap = fontMetrics().horizontalAdvance(u'\u3000');
    int rows = 1;
    int x = area.left();
    for (QStringView figure : line.split(u'\u3000')) {
        int width = -space;
        for (QStringView w : figure.split(u' '))
            width += qCeil(metrics.horizontalAdvance(w.toString())) + space;
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            ++rows;
        }
        x += width + gap;
    }
    return rows;
}

int StatusLine::rows_for_largest_text() const
{
    // A box holds at most 2^31 code units; a unit takes at most 3 bytes in UTF-8 and 2
    // in code page 932 (CR LF: 2 in both), a manuscript row holds one at least, and no
    // count has more digits than these.
    constexpr qint64 units = std::numeric_limits<int>::max();
    TextFigures largest;
    largest.characters = largest.non_blanks = largest.clusters = largest.lines = units;
    largest.pages = units / manuscript_rows + 1;
    largest.sjis_bytes = 2 * units;
    largest.utf8_bytes = 3 * units;
    return rows_for(status_line(largest));
}

void StatusLine::paintEvent(QPaintEvent * /*event*/)
{
    // The picture is brought to the text, then copied: the painter is clipped to the
    // area the event asks for.
    const QPalette colours = palette();
    m_picture.show(text(), {font(), colours.color(backgroundRole()), colours.color(foregroundRole()),
                            size(), contentsRect(), QSize(logicalDpiX(), logicalDpiY()),
                            devicePixelRatioF()});
    QPainter painter(this);
    painter.drawImage(QPoint(), m_picture.image());
}

}  // namespace counter
