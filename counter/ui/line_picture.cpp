#include "line_picture.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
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

// A face that cannot set a number from its digits keeps a piece for each number shown;
// past this many pieces it starts them afresh, so they do not grow without end.
constexpr std::size_t most_pieces = 256;

}  // namespace

void LinePicture::show(const QString &line, const Look &look)
{
    if (!(look == m_look) || m_row == 0) {
        if (look.font != m_look.font || m_row == 0) {
            m_pieces.clear();
            m_number_pieces = {};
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
    if (m_pieces.size() > most_pieces) {
        // The items drawn point into the pieces: the picture is drawn afresh.
        m_items.clear();
        m_pieces.clear();
        m_number_pieces = {};
    }
    std::vector<Item> items = lay_out(line);
    // At a fractional ratio a rectangle's edges fall inside device pixels: the whole
    // picture is drawn again rather than patched there.
    const bool whole_pixels = look.pixel_ratio == std::floor(look.pixel_ratio);
    if (m_image.isNull() || !whole_pixels || items.size() != m_items.size())
        draw_all(items);
    else
        draw_changes(items);
    m_line = line;
    m_items = std::move(items);
}

const LinePicture::Piece &LinePicture::piece(QStringView text)
{
    const auto found = m_pieces.find(text);
    if (found != m_pieces.end())
        return found->second;
    const QString key = text.toString();
    Piece piece;
    piece.text.setText(key);
    piece.text.setTextFormat(Qt::PlainText);
    piece.text.prepare(QTransform(), m_look.font);
    piece.width = piece.text.size().width();
    // The metrics bound the ink from the baseline, an ascent below where the piece is
    // drawn; with the cell, and two pixels for the shades of smoothed edges.
    const QFontMetricsF metrics(m_look.font);
    piece.ink = metrics.boundingRect(key)
                    .translated(0, metrics.ascent())
                    .united(QRectF(QPointF(), piece.text.size()))
                    .adjusted(-2, -2, 2, 2);
    return m_pieces.emplace(key, std::move(piece)).first->second;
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
    if (!m_digits_compose) {
        // Every pair of number characters, set in one piece, against the same characters
        // set one by one: kerning or a ligature between any two shows in the width.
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
        m_digits_compose = whole.size().width() == apart;
    }
    return *m_digits_compose;
}

std::vector<LinePicture::Item> LinePicture::lay_out(QStringView line)
{
    std::vector<Item> items;
    items.reserve(m_items.size());
    const QRect area = m_look.area;
    QPoint at = area.topLeft();
    std::vector<std::pair<QStringView, int>> words;   // of one figure, with their widths
    for (QStringView figure : line.split(u'\u3000')) {
        words.clear();
        int width = -m_space;
        for (QStringView word : figure.split(u' ')) {
            qreal natural = 0;
            if (is_number(word) && digits_compose()) {
                for (QChar c : word)
                    natural += number_character(c).width;
            } else {
                natural = piece(word).width;
            }
            words.emplace_back(word, qCeil(natural));
            width += qCeil(natural) + m_space;
        }
        // Wrapping before a figure that would cross the edge, never inside one.
        if (at.x() > area.left() && at.x() + width > area.right()) {
            at.setX(area.left());
            at.ry() += m_row;
        }
        for (const auto &[word, word_width] : words) {
            if (is_number(word) && digits_compose()) {
                qreal x = at.x();
                for (QChar c : word) {
                    const Piece &digit = number_character(c);
                    items.push_back({&digit, QPointF(x, at.y())});
                    x += digit.width;
                }
            } else {
                items.push_back({&piece(word), at});
            }
            at.rx() += word_width + m_space;
        }
        at.rx() += m_gap - m_space;
    }
    return items;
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
    // is drawn. Outside them only unchanged items ever painted.
    QRegion changed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!(items[i] == m_items[i]))
            changed += m_items[i].ink().united(items[i].ink()).toAlignedRect();
    }
    if (changed.isEmpty())
        return;
    // The background straight into the image's rows (at a whole ratio the rectangles are
    // whole pixels): a painter's fill clipped to the region costs more.
    const int ratio = int(m_look.pixel_ratio);
    const QRgb background = m_look.background.rgb();
    const QRect bounds = m_image.rect();
    for (const QRect &rect : changed) {
        const QRect pixels = QRect(rect.topLeft() * ratio, rect.size() * ratio) & bounds;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(m_image.scanLine(y));
            std::fill(row + pixels.left(), row + pixels.right() + 1, background);
        }
    }
    QPainter painter(&m_image);
    painter.setClipRegion(changed);
    painter.setPen(m_look.foreground);
    painter.setFont(m_look.font);
    for (const Item &item : items) {
        if (changed.intersects(item.ink().toAlignedRect()))
            painter.drawStaticText(item.at, item.piece->text);
    }
}

}  // namespace counter
