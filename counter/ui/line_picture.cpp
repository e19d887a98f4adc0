#include "line_picture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringTokenizer>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace counter {

namespace {

// What a number is written with: digits and the thousands separator.
constexpr QStringView number_characters = u"0123456789,";

bool is_number_character(QChar c) { return (c >= u'0' && c <= u'9') || c == u','; }

bool is_number(QStringView word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), is_number_character);
}

// QRect::intersects for rectangles that are never empty, written out: it is asked for
// every item against every changed rectangle.
bool overlap(const QRect &a, const QRect &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom()
        && b.top() <= a.bottom();
}

// A face that cannot set a number from its digits keeps a piece for each number shown;
// past this many pieces it starts them afresh, so they do not grow without end.
constexpr std::size_t most_pieces = 256;

}  // namespace

void LinePicture::show(const QString &line, const Look &look)
{
    if (!(look == m_look) || m_row == 0) {
        if (look.font != m_look.font || m_row == 0) {
            forget_pieces();
            m_digits_compose.reset();
            const QFontMetrics metrics(look.font);
            m_space = metrics.horizontalAdvance(u' ');
            m_gap = metrics.horizontalAdvance(u'\u3000');
            m_row = std::max(1, metrics.lineSpacing());
        }
        m_look = look;
        m_image = QImage();
        m_items.clear();
    }
    if (!m_image.isNull() && line == m_line)
        return;
    if (look.size.isEmpty())
        return;
    if (m_pieces.size() > most_pieces)
        forget_pieces();
    // The first picture sets its numbers whole, as they come: whether the face sets them
    // from their digits is asked when they first move on, which a window that is only
    // looked at, or shown for the first time, never waits for.
    if (!m_digits_compose && !m_image.isNull())
        m_digits_compose = digits_compose();
    lay_out(line, m_next_items);
    // At a fractional ratio a rectangle's edges fall inside device pixels: the whole
    // picture is drawn again rather than patched there.
    const bool whole_pixels = look.pixel_ratio == std::floor(look.pixel_ratio);
    if (m_image.isNull() || !whole_pixels || m_next_items.size() != m_items.size())
        draw_all(m_next_items);
    else
        draw_changes(m_next_items);
    m_line = line;
    std::swap(m_items, m_next_items);
}

void LinePicture::forget_pieces()
{
    // The items drawn point into the pieces: the picture is drawn afresh.
    m_items.clear();
    m_word_pieces.clear();
    m_number_pieces = {};
    m_pieces.clear();
}

const LinePicture::Piece &LinePicture::piece(QStringView text)
{
    const auto found = m_pieces.find(text);
    if (found != m_pieces.end())
        return found->second;
    Piece piece;
    piece.key = text.toString();
    piece.text.setText(piece.key);
    piece.text.setTextFormat(Qt::PlainText);
    piece.text.prepare(QTransform(), m_look.font);
    piece.width = piece.text.size().width();
    // The metrics bound the ink from the baseline, an ascent below where the piece is
    // drawn; with the cell, two pixels for the shades of smoothed edges, and a pixel
    // more on the right for the fraction of a pixel the piece may be drawn at.
    const QFontMetricsF metrics(m_look.font);
    piece.ink = metrics.boundingRect(piece.key)
                    .translated(0, metrics.ascent())
                    .united(QRectF(QPointF(), piece.text.size()))
                    .adjusted(-2, -2, 3, 2)
                    .toAlignedRect();
    const QString key = piece.key;
    return m_pieces.emplace(key, std::move(piece)).first->second;
}

const LinePicture::Piece &LinePicture::word_piece(std::size_t place, QStringView word)
{
    if (place >= m_word_pieces.size())
        m_word_pieces.resize(place + 1);
    const Piece *&known = m_word_pieces[place];
    if (!known || known->key != word)
        known = &piece(word);
    return *known;
}

const LinePicture::Piece &LinePicture::number_character(QChar c)
{
    const std::size_t at = c == u',' ? 10 : std::size_t(c.unicode() - u'0');
    if (!m_number_pieces[at])
        m_number_pieces[at] = &piece(QStringView(&c, 1));
    return *m_number_pieces[at];
}

bool LinePicture::digits_compose()
{
    // Every pair of number characters, set in one piece, against the same characters set
    // one by one: kerning or a ligature between any two shows in the width.
    QString pairs;
    qreal apart = 0;
    for (QChar first : number_characters) {
        for (QChar second : number_characters) {
            pairs += first;
            pairs += second;
            apart += number_character(first).width + number_character(second).width;
        }
    }
    QStaticText whole(pairs);
    whole.setTextFormat(Qt::PlainText);
    whole.prepare(QTransform(), m_look.font);
    return whole.size().width() == apart;
}

void LinePicture::lay_out(QStringView line, std::vector<Item> &items)
{
    items.clear();
    const QRect area = m_look.area;
    QPoint at = area.topLeft();
    std::size_t place = 0;   // of the word in the line
    for (QStringView figure : qTokenize(line, u'\u3000')) {
        // A number set from its digits has no piece of its own (nullptr) and the width
        // of its digits side by side.
        m_words.clear();
        int width = -m_space;
        for (QStringView word : qTokenize(figure, u' ')) {
            if (m_digits_compose.value_or(false) && is_number(word)) {
                qreal natural = 0;
                for (QChar c : word)
                    natural += number_character(c).width;
                m_words.push_back({nullptr, qCeil(natural), word});
            } else {
                const Piece &whole = word_piece(place, word);
                m_words.push_back({&whole, qCeil(whole.width), word});
            }
            width += m_words.back().width + m_space;
            ++place;
        }
        // Wrapping before a figure that would cross the edge, never inside one.
        if (at.x() > area.left() && at.x() + width > area.right()) {
            at.setX(area.left());
            at.ry() += m_row;
        }
        for (const Word &word : m_words) {
            if (word.whole) {
                items.push_back({word.whole, at});
            } else {
                qreal x = at.x();
                for (QChar c : word.text) {
                    const Piece &digit = number_character(c);
                    items.push_back({&digit, QPointF(x, at.y())});
                    x += digit.width;
                }
            }
            at.rx() += word.width + m_space;
        }
        at.rx() += m_gap - m_space;
    }
}

void LinePicture::draw_all(const std::vector<Item> &items)
{
    const qreal ratio = m_look.pixel_ratio;
    m_image = QImage(qCeil(m_look.size.width() * ratio), qCeil(m_look.size.height() * ratio),
                     QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.setDotsPerMeterX(qRound(m_look.dpi.width() / 0.0254));
    m_image.setDotsPerMeterY(qRound(m_look.dpi.height() / 0.0254));
    m_image.fill(m_look.background.rgb());
    QPainter painter(&m_image);
    painter.setPen(m_look.foreground);
    painter.setFont(m_look.font);
    for (const Item &item : items)
        painter.drawStaticText(item.at, item.piece->text);
}

void LinePicture::draw_changes(const std::vector<Item> &items)
{
    // Where an item changed or moved, its old and its new place are painted afresh: the
    // background, then every item that may paint there, in order, as the whole picture
    // is drawn. Outside them only unchanged items ever painted. Neighbouring digits that
    // changed share one rectangle; where rectangles still overlap, the later one paints
    // the overlap afresh again.
    m_changed.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == m_items[i])
            continue;
        const QRect both = m_items[i].ink() | items[i].ink();
        if (!m_changed.empty() && overlap(m_changed.back(), both))
            m_changed.back() |= both;
        else
            m_changed.push_back(both);
    }
    if (m_changed.empty())
        return;
    QPainter painter(&m_image);
    painter.setPen(m_look.foreground);
    painter.setFont(m_look.font);
    for (const QRect &rect : m_changed) {
        painter.setClipRect(rect);
        painter.fillRect(rect, m_look.background);
        for (const Item &item : items) {
            if (overlap(item.ink(), rect))
                painter.drawStaticText(item.at, item.piece->text);
        }
    }
}

}  // namespace counter
