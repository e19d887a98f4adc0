#include "status_line.h"

#include <QPainter>
#include <QStringTokenizer>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>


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

    const LineFigures &figures() const { return m_figures; }

private:
    std::shared_ptr<LineFigures> m_sums;
    LineFigures m_figures;
};

// Whether the face gives every digit the same advance, so that numbers of as many digits
// wrap alike.
bool digits_alike(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(u'0');
    for (char16_t d = u'1'; d <= u'9'; ++d) {
        if (metrics.horizontalAdvance(QChar(d)) != zero)
            return false;
    }
    return true;
}

// What a number of the line is written with: digits and the thousands separator.
constexpr QStringView number_characters = u"0123456789,";

bool is_number(QStringView word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u',';
    });
}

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

const LineFigures *StatusLine::paragraph_figures(const QTextBlock &block)
{
    const auto *data = dynamic_cast<const ParagraphFigures *>(block.userData());
    return data ? &data->figures() : nullptr;
}

TextFigures StatusLine::figures() const
{
    return text_figures(*m_sums, m_document ? m_document->blockCount() : 1, m_rules);
}

void StatusLine::set_rules(const ManuscriptRules &rules)
{
    if (rules == m_rules)
        return;
    m_rules = rules;
    show_figures();
}

void StatusLine::show_figures()
{
    const TextFigures f = figures();
    setText(status_line(f));
    // The tooltip changes only with the pages, the last page's rows or the rules.
    const NoteKey key{f.pages, f.last_page_rows, f.rules};
    if (!(key == m_note_key) || toolTip().isEmpty()) {
        m_note_key = key;
        setToolTip(manuscript_note(f));
    }
    fit_height();
}

void StatusLine::fit_height()
{
    if (width() != m_fitted_width) {
        m_fitted_width = width();
        m_fitted_shape.clear();
    }
    if (font() != m_fitted_font) {
        m_fitted_font = font();
        m_digits_alike = digits_alike(m_fitted_font);
        m_fitted_shape.clear();
    }
    QString shape = text();
    if (m_digits_alike) {
        for (QChar &c : shape) {
            if (c >= u'1' && c <= u'9')
                c = u'0';
        }
    }
    if (shape == m_fitted_shape)
        return;
    m_fitted_shape = shape;
    const int height = rows_for(text()) * fontMetrics().lineSpacing() + 2;
    if (height != this->height())
        setFixedHeight(height);
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (width() != m_fitted_width)
        fit_height();
}

int StatusLine::rows_for(QStringView line) const
{
    WordWidths &known = m_word_widths;
    if (!known.metrics || known.font != font()) {
        known.font = font();
        known.metrics.emplace(known.font);
        known.captions.clear();
        known.numbers_compose.reset();
    }
    const QRect area = contentsRect();
    const int space = fontMetrics().horizontalAdvance(u' ');
    const int gap = fontMetrics().horizontalAdvance(u'\u3000');
    int rows = 1;
    int x = area.left();
    for (QStringView figure : qTokenize(line, u'\u3000')) {
        int width = -space;
        for (QStringView w : qTokenize(figure, u' '))
            width += word_width(w) + space;
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            ++rows;
        }
        x += width + gap;
    }
    return rows;
}

// The face's widths are made ready by rows_for.
int StatusLine::word_width(QStringView word) const
{
    WordWidths &known = m_word_widths;
    const QFontMetricsF &metrics = *known.metrics;
    if (!is_number(word)) {
        const auto found = known.captions.find(word);
        if (found != known.captions.end())
            return found->second;
        // Captions are few and never change; anything else is measured as it comes.
        const int width = qCeil(metrics.horizontalAdvance(word.toString()));
        if (known.captions.size() < 64)
            known.captions.emplace(word.toString(), width);
        return width;
    }
    // A number changes on nearly every keystroke: where the face sets number characters
    // side by side (no kerning between any two of them, asked once a face), its width is
    // the sum of theirs, each measured once. The advances are whole 64ths of a pixel, so
    // the sum is the width the number measures whole.
    if (!known.numbers_compose) {
        QString pairs;
        qreal apart = 0;
        for (std::size_t i = 0; i < known.number_advances.size(); ++i)
            known.number_advances[i] = metrics.horizontalAdvance(QString(number_characters[qsizetype(i)]));
        for (std::size_t i = 0; i < known.number_advances.size(); ++i) {
            for (std::size_t j = 0; j < known.number_advances.size(); ++j) {
                pairs += number_characters[qsizetype(i)];
                pairs += number_characters[qsizetype(j)];
                apart += known.number_advances[i] + known.number_advances[j];
            }
        }
        known.numbers_compose = metrics.horizontalAdvance(pairs) == apart;
    }
    if (!*known.numbers_compose)
        return qCeil(metrics.horizontalAdvance(word.toString()));
    qreal width = 0;
    for (QChar c : word)
        width += known.number_advances[c == u',' ? 10 : std::size_t(c.unicode() - u'0')];
    return qCeil(width);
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
