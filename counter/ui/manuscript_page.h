#pragma once
// One page of manuscript paper drawn: the grid in red or green ruling with the centre
// fold, and each cluster in its cell, in vertical writing (rows right to left) or
// horizontal. The view draws a page on the screen with it, and the PDF each page.
//
// In vertical writing a cell holds its character upright, but for the face's vertical
// forms (its `vert` substitutions: 、。 in the upper right, brackets, ー, … turned); where
// the face has no vertical form, 、。，． move to the upper right, small kana move up and
// right, and ー 〜 … ― and brackets are turned a quarter. Two half-width digits that share
// a cell stand side by side in it (縦中横). What hangs in a row's margin is drawn beyond
// the grid's edge.
#include "manuscript_layout.h"
#include "remembered_options.h"
#include "vertical_glyphs.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace counter {

// What a page holds: each cluster's text and place.
struct ManuscriptPage {
    struct Cell {
        QString text;
        int row = 0;
        int cell = 0;
        bool shared = false;
    };
    ManuscriptPaper paper = ManuscriptPaper::Rows20;
    qint64 number = 0;   // 0-based
    std::vector<Cell> cells;
};

struct PageLook {
    WritingDirection direction = WritingDirection::Vertical;
    RulingColour colour = RulingColour::Red;
};

// The paper's width over its height for a page drawn with `look`.
qreal page_aspect(ManuscriptPaper paper, const PageLook &look);

class ManuscriptPainter {
public:
    ManuscriptPainter();

    // Draws `page` into `area` (the whole sheet) of `painter`, as large as it fits.
    void draw(QPainter &painter, const QRectF &area, const ManuscriptPage &page, const PageLook &look);
    // Draws only the characters, each at its place, one drawText a character: what a
    // page costs without the grid and the vertical forms (for measuring).
    void draw_plain(QPainter &painter, const QRectF &area, const ManuscriptPage &page, const PageLook &look);

    QColor ruling(RulingColour colour) const;

private:
    struct Geometry;
    Geometry geometry(const QRectF &area, ManuscriptPaper paper, const PageLook &look) const;
    void set_size(qreal pixels);
    void draw_grid(QPainter &painter, const Geometry &g, const ManuscriptPage &page, const PageLook &look);
    void draw_cells(QPainter &painter, const Geometry &g, const ManuscriptPage &page);

    QFont m_font;          // the face the characters are drawn in
    QRawFont m_face;       // the same at the cell's size
    VerticalGlyphs m_vertical;
    QHash<char32_t, quint32> m_glyphs;   // glyph of a character in m_face (0: none)
    qreal m_size = 0;
};

}  // namespace counter
