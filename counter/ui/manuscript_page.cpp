/*
 * Draws one page of manuscript paper. Geometry turns an area into a centred sheet of square cells,
 * draw_grid rules the rows, the fold and the foot, and draw_cells sets each cell's text with a raw
 * face sized to the cell. Upright glyphs are gathered into one glyph run drawn last; turned glyphs
 * are drawn one at a time under a quarter rotation, and text the raw face lacks, or that spans
 * several code points, goes through drawText. set_size rebuilds the raw face, its vertical forms
 * and the glyph cache only when the cell size moves.
 */
#include "manuscript_page.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

// The page in cells: the gap beside each row, the fold between the halves, the margins
// (the far one holds what hangs and the page's number).
constexpr qreal gap_cells = 0.3;
constexpr qreal fold_cells = 1.2;
constexpr qreal margin_cells = 1.5;
constexpr qreal far_margin_cells = 2.5;
// The character's size in a cell.
constexpr qreal glyph_in_cell = 0.8;

// The listed small hiragana and katakana, plus the block U+31F0 to U+31FF, are moved up and right
// in vertical writing when the face has no vertical form for them.
bool is_small_kana(char32_t c)
{
    switch (c) {
    case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ': case U'っ': case U'ゃ':
    case U'ゅ': case U'ょ': case U'ゎ': case U'ゕ': case U'ゖ':
    case U'ァ': case U'ィ': case U'ゥ': case U'ェ': case U'ォ': case U'ッ': case U'ャ':
    case U'ュ': case U'ョ': case U'ヮ': case U'ヵ': case U'ヶ':
        return true;
    default:
        return c >= 0x31F0 && c <= 0x31FF;   // small katakana for Ainu
    }
}

bool is_period(char32_t c) { return c == U'、' || c == U'。' || c == U'，' || c == U'．'; }

// Turned a quarter in vertical writing where the face has no vertical form.
bool turns(char32_t c)
{
    // Checked only after has_vertical fails, so a face that has vertical forms for these
    // characters draws those forms and does not turn them.
    static const std::u32string_view turned =
        U"ー〜～…‥―—–－‐＝（）「」『』〔〕［］｛｝〈〉《》【】〘〙〖〗“”‘’<>()[]{}:;=-~";
    return turned.find(c) != std::u32string_view::npos;
}

QFont manuscript_font()
{
    // A face whose every full-width character is one square: IPAGothic, where the
    // system has it; else any Japanese face.
    QFont font(u"IPAGothic"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setStyleStrategy(QFont::PreferAntialias);
    // When IPAGothic is missing, the first family the database lists for Japanese is used; if none
    // is listed, the font keeps its requested name and the sans-serif hint.
    if (!QFontDatabase::families().contains(u"IPAGothic"_s)) {
        for (const QString &family : QFontDatabase::families(QFontDatabase::Japanese)) {
            font.setFamily(family);
            break;
        }
    }
    return font;
}

}  // namespace

struct ManuscriptPainter::Geometry {
    QRectF sheet;
    QRectF frame;   // the grid, fold included
    qreal s = 0;    // a cell's side
    int rows = 20;
    bool vertical = true;

    // The offset of row `r` from the frame's leading edge (the right in vertical writing,
    // the top in horizontal).
    qreal lead(int r) const
    {
        // Each row advances by a cell plus its gap, and rows in the second half also cross the
        // fold, which takes the place of one gap. With 20 rows and s = 10: lead(9) = 9 × 13 = 117
        // and lead(10) = 130 + 12 − 3 = 139.
        return r * s * (1 + gap_cells) + (r >= rows / 2 ? fold_cells * s - gap_cells * s : 0);
    }
    QRectF slot(int r) const
    {
        // In vertical writing row 0 is the rightmost strip, so the rows are placed leftward from
        // the frame's right edge.
        if (vertical)
            return QRectF(frame.right() - lead(r) - s, frame.top(), s, manuscript_columns * s);
        return QRectF(frame.left(), frame.top() + lead(r), manuscript_columns * s, s);
    }
    QRectF cell(int r, int c) const
    {
        const QRectF strip = slot(r);
        // A hanging cell lies just past the grid's edge, a little smaller.
        const qreal along = c < manuscript_columns ? c * s : (manuscript_columns + 0.1 + 0.8 * (c - manuscript_columns)) * s;
        if (vertical)
            return QRectF(strip.left(), strip.top() + along, s, s);
        return QRectF(strip.left() + along, strip.top(), s, s);
    }
};

qreal page_aspect(ManuscriptPaper paper, const PageLook &look)
{
    const int rows = rows_per_page(paper);
    // The across count is the rows with their gaps less the trailing gap, the fold less the gap it
    // replaces, and a margin on each side; for 20 rows that is 26 − 0.3 + 0.9 + 3 = 29.6 cells.
    const qreal across = rows * (1 + gap_cells) - gap_cells + fold_cells - gap_cells + 2 * margin_cells;
    const qreal along = manuscript_columns + margin_cells + far_margin_cells;
    // In vertical writing the rows run across the width, so the ratio flips with the direction.
    return look.direction == WritingDirection::Vertical ? across / along : along / across;
}

ManuscriptPainter::ManuscriptPainter() : m_font(manuscript_font()) {}

QColor ManuscriptPainter::ruling(RulingColour colour) const
{
    // Any colour other than Green gets the red ruling.
    return colour == RulingColour::Green ? QColor(38, 128, 72) : QColor(204, 56, 48);
}

ManuscriptPainter::Geometry ManuscriptPainter::geometry(const QRectF &area, ManuscriptPaper paper,
                                                        const PageLook &look) const
{
    Geometry g;
    g.rows = rows_per_page(paper);
    g.vertical = look.direction == WritingDirection::Vertical;
    // These are the same cell counts as page_aspect. The cell side is the largest that fits both
    // ways, so the sheet keeps its aspect and is centred, with slack on one axis only.
    const qreal grid_across = g.rows * (1 + gap_cells) - gap_cells + fold_cells - gap_cells;
    const qreal across = grid_across + 2 * margin_cells;
    const qreal along = manuscript_columns + margin_cells + far_margin_cells;
    const qreal width_cells = g.vertical ? across : along;
    const qreal height_cells = g.vertical ? along : across;
    g.s = std::min(area.width() / width_cells, area.height() / height_cells);
    const QSizeF sheet(width_cells * g.s, height_cells * g.s);
    g.sheet = QRectF(area.center() - QPointF(sheet.width() / 2, sheet.height() / 2), sheet);
    // The grid starts one margin in from the sheet's top-left corner. The far margin lies past the
    // columns: at the bottom in vertical writing and at the right in horizontal.
    const QPointF corner = g.sheet.topLeft() + QPointF(margin_cells * g.s, margin_cells * g.s);
    g.frame = g.vertical ? QRectF(corner, QSizeF(grid_across * g.s, manuscript_columns * g.s))
                         : QRectF(corner, QSizeF(manuscript_columns * g.s, grid_across * g.s));
    return g;
}

void ManuscriptPainter::set_size(qreal pixels)
{
    // When the size is within 0.01 pixel of the last one and the face exists, the rebuild is
    // skipped, so repeated draws at one scale reuse the glyph cache. The cache is cleared on a
    // rebuild because glyph indexes belong to the face.
    if (std::abs(pixels - m_size) < 0.01 && m_face.isValid())
        return;
    m_size = pixels;
    QFont font = m_font;
    // The size is rounded to whole pixels with a floor of 1, so a tiny area still gets a face.
    font.setPixelSize(std::max(1, qRound(pixels)));
    m_face = QRawFont::fromFont(font, QFontDatabase::Japanese);
    m_vertical = VerticalGlyphs(m_face);
    m_glyphs.clear();
}

void ManuscriptPainter::draw(QPainter &painter, const QRectF &area, const ManuscriptPage &page,
                             const PageLook &look)
{
    const Geometry g = geometry(area, page.paper, look);
    // The state is saved around the drawing, since the grid and the cells change the pen, brush,
    // font and antialiasing.
    painter.save();
    painter.fillRect(g.sheet, Qt::white);
    draw_grid(painter, g, page, look);
    draw_cells(painter, g, page);
    painter.restore();
}

void ManuscriptPainter::draw_grid(QPainter &painter, const Geometry &g, const ManuscriptPage &page,
                                  const PageLook &look)
{
    const QColor ink = ruling(look.colour);
    // The hairline is 1/40 of a cell, and never thinner than half a pixel.
    const qreal thin = std::max<qreal>(0.5, g.s / 40);
    QPainterPath lines;
    for (int r = 0; r < g.rows; ++r) {
        const QRectF strip = g.slot(r);
        // Each row gets its outline plus lines between its columns. Those lines cross the strip,
        // so they are horizontal in vertical writing.
        lines.addRect(strip);
        for (int c = 1; c < manuscript_columns; ++c) {
            if (g.vertical) {
                const qreal y = strip.top() + c * g.s;
                lines.moveTo(strip.left(), y);
                lines.lineTo(strip.right(), y);
            } else {
                const qreal x = strip.left() + c * g.s;
                lines.moveTo(x, strip.top());
                lines.lineTo(x, strip.bottom());
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(lines, QPen(ink, thin));

    // The fold between the halves: its centre line, and the fish tails that mark it.
    const QRectF before = g.slot(g.rows / 2 - 1), after = g.slot(g.rows / 2);
    QPainterPath fold;
    const qreal t = g.s * 0.35;
    if (g.vertical) {
        // The centre line sits midway between the two strips' facing edges, in the middle of the
        // fold.
        const qreal x = (before.left() + after.right()) / 2;
        fold.moveTo(x, g.frame.top());
        fold.lineTo(x, g.frame.bottom());
        for (const qreal y : {g.frame.top() + g.s * 1.2, g.frame.bottom() - g.s * 1.2}) {
            // dir points each tail toward the frame's middle. Each tail is a band 2t wide and t
            // deep with a V notch cut into its inner side, so the two tails face each other.
            const qreal dir = y < g.frame.center().y() ? 1 : -1;
            QPainterPath tail;
            tail.moveTo(x - t, y);
            tail.lineTo(x + t, y);
            tail.lineTo(x + t, y + dir * t);
            tail.lineTo(x, y + dir * t * 0.4);
            tail.lineTo(x - t, y + dir * t);
            tail.closeSubpath();
            painter.fillPath(tail, ink);
        }
    } else {
        const qreal y = (before.bottom() + after.top()) / 2;
        fold.moveTo(g.frame.left(), y);
        fold.lineTo(g.frame.right(), y);
        for (const qreal x : {g.frame.left() + g.s * 1.2, g.frame.right() - g.s * 1.2}) {
            const qreal dir = x < g.frame.center().x() ? 1 : -1;
            QPainterPath tail;
            tail.moveTo(x, y - t);
            tail.lineTo(x, y + t);
            tail.lineTo(x + dir * t, y + t);
            tail.lineTo(x + dir * t * 0.4, y);
            tail.lineTo(x + dir * t, y - t);
            tail.closeSubpath();
            painter.fillPath(tail, ink);
        }
    }
    painter.strokePath(fold, QPen(ink, thin));
    // The thick border is drawn 0.15 cell outside the frame, at three times the hairline width.
    painter.setPen(QPen(ink, thin * 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(g.frame.adjusted(-g.s * 0.15, -g.s * 0.15, g.s * 0.15, g.s * 0.15));

    // The paper's size and the page's number, small, in the far margin.
    QFont small = m_font;
    small.setPixelSize(std::max(1, qRound(g.s * 0.45)));
    painter.setFont(small);
    painter.setPen(ink);
    // In vertical writing the far margin is below the grid, so the paper's size and the 1-based
    // page number sit 1.3 cells under the frame. Horizontal writing uses a strip 0.3 cell under
    // it.
    const QRectF foot(g.frame.left(), g.frame.bottom() + g.s * 1.3, g.frame.width(), g.s * 0.8);
    const QString size = page.paper == ManuscriptPaper::Rows10 ? u"20×10"_s : u"20×20"_s;
    if (g.vertical) {
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, size);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QString::number(page.number + 1));
    } else {
        const QRectF under(g.frame.left(), g.frame.bottom() + g.s * 0.3, g.frame.width(), g.s * 0.8);
        painter.drawText(under, Qt::AlignLeft | Qt::AlignVCenter, size);
        painter.drawText(under, Qt::AlignRight | Qt::AlignVCenter, QString::number(page.number + 1));
    }
}

void ManuscriptPainter::draw_cells(QPainter &painter, const Geometry &g, const ManuscriptPage &page)
{
    // The raw face is sized to 0.8 of a cell before its ascent and descent are read. The QFont of
    // the same size serves every drawText fallback below.
    set_size(g.s * glyph_in_cell);
    const bool vertical = g.vertical;
    const qreal ascent = m_face.ascent(), descent = m_face.descent();
    // The upright glyphs of the page, drawn in one run at the end.
    QList<quint32> run_glyphs;
    QList<QPointF> run_places;
    QFont fallback = m_font;
    fallback.setPixelSize(std::max(1, qRound(g.s * glyph_in_cell)));
    painter.setPen(Qt::black);
    painter.setFont(fallback);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Caches each character's glyph. It stores 0 when the face lacks the character or maps it to
    // more than one glyph, so each character is looked up once per face size.
    const auto glyph_of = [this](char32_t c) {
        const auto found = m_glyphs.constFind(c);
        if (found != m_glyphs.constEnd())
            return *found;
        quint32 glyph = 0;
        int count = 1;
        const QString s = QString::fromUcs4(&c, 1);
        if (!m_face.glyphIndexesForChars(s.constData(), int(s.size()), &glyph, &count) || count != 1)
            glyph = 0;
        m_glyphs.insert(c, glyph);
        return glyph;
    };
    const auto advance_of = [this](quint32 glyph) {
        QPointF advance;
        m_face.advancesForGlyphIndexes(&glyph, &advance, 1);
        return advance.x();
    };

    for (std::size_t i = 0; i < page.cells.size(); ++i) {
        const ManuscriptPage::Cell &cell = page.cells[i];
        const QRectF box = g.cell(cell.row, cell.cell);
        const QPointF centre = box.center();
        const QList<uint> units = cell.text.toUcs4();
        const bool pair_next = i + 1 < page.cells.size() && page.cells[i + 1].shared;
        // Two half-width digits in one cell stand side by side; shared only with a digit.
        if (pair_next && units.size() == 1 && units[0] < 0x80) {
            const QString both = cell.text + page.cells[i + 1].text;
            painter.drawText(box, Qt::AlignCenter, both);
            ++i;
            continue;
        }
        // Clusters of several code points, such as a base with combining marks, go to drawText so
        // that shaping joins them.
        if (units.size() != 1) {
            painter.drawText(box, Qt::AlignCenter, cell.text);
            continue;
        }
        const char32_t c = units[0];
        quint32 glyph = glyph_of(c);
        // Glyph 0 means the raw face cannot draw the character alone; drawText lets font fallback
        // find another face.
        if (glyph == 0) {
            painter.drawText(box, Qt::AlignCenter, cell.text);
            continue;
        }
        // The bracket that shares the cell of 。 or 、 sits in the cell's far half.
        QPointF shift = cell.shared ? (vertical ? QPointF(0, 0.4 * g.s) : QPointF(0.4 * g.s, 0)) : QPointF();
        bool turn = false;
        if (vertical) {
            // The face's vertical form wins; only without one are periods, small kana and turnable
            // characters adjusted. At s = 40, a 、 moves 22 px right and 22 px up.
            if (m_vertical.has_vertical(glyph)) {
                glyph = m_vertical.vertical(glyph);
            } else if (is_period(c)) {
                shift += QPointF(0.55, -0.55) * g.s;
            } else if (is_small_kana(c)) {
                shift += QPointF(0.1, -0.1) * g.s;
            } else if (turns(c)) {
                turn = true;
            }
        }
        const qreal advance = advance_of(glyph);
        // This centres the glyph on the cell: half its advance to the left, and the baseline
        // (ascent − descent) / 2 below the centre, which puts the middle of the ascent-to-descent
        // box on the centre.
        const QPointF origin(-advance / 2, (ascent - descent) / 2);
        if (turn) {
            QGlyphRun one;
            one.setRawFont(m_face);
            one.setGlyphIndexes({glyph});
            one.setPositions({origin});
            painter.save();
            // After translating to the cell's centre and rotating 90° clockwise, the same origin
            // keeps the turned glyph centred. Each turned glyph costs its own run and
            // save/restore.
            painter.translate(centre + shift);
            painter.rotate(90);
            painter.drawGlyphRun(QPointF(), one);
            painter.restore();
            continue;
        }
        run_glyphs.append(glyph);
        run_places.append(centre + origin + shift);
    }
    // Upright glyphs are drawn last, after the turned and fallback ones, in one run with absolute
    // positions, hence the zero origin.
    if (!run_glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(m_face);
        run.setGlyphIndexes(run_glyphs);
        run.setPositions(run_places);
        painter.drawGlyphRun(QPointF(), run);
    }
}

void ManuscriptPainter::draw_plain(QPainter &painter, const QRectF &area, const ManuscriptPage &page,
                                   const PageLook &look)
{
    // This uses the same geometry as draw, but with no sheet fill, grid, vertical forms or shift
    // for shared cells, and it leaves the font and pen set on the painter.
    const Geometry g = geometry(area, page.paper, look);
    QFont font = m_font;
    font.setPixelSize(std::max(1, qRound(g.s * glyph_in_cell)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const ManuscriptPage::Cell &cell : page.cells)
        painter.drawText(g.cell(cell.row, cell.cell), Qt::AlignCenter, cell.text);
}

}  // namespace counter
