#pragma once
// A text laid out on manuscript paper (原稿用紙) as writers and contests count it: rows of
// 20 cells, pages of 20 rows (400字詰め) or 10 (200字詰め).
//
// A paragraph is a line of the text, without its line break. Each paragraph begins a new
// row, and an empty one takes one row. A grapheme cluster takes one cell; an indent is the
// full-width space the writer typed, which takes a cell like any character. With the line
// rules on (禁則処理):
// - line start (ぶら下げ): when a row is full and one or two of 、。，． and the closing
//   brackets follow, they hang in the row's margin, and the next row begins after them;
// - shared cell: 。 or 、 followed by a closing bracket take one cell (「はい。」 is four),
//   and so do exactly two half-width digits side by side (12月 is two; 2026年 is five),
//   as a writer puts them in one cell;
// - line end: an opening bracket never takes a row's last cell. It moves to the next
//   row, together with the opening brackets just before it on the row, and the cells
//   they leave stay empty.
// With the rules off, every cluster takes the next cell. Small kana, ー, … and ― take
// cells like any character and may begin a row.
//
// Rows never run from one paragraph into the next, so a paragraph's rows depend on its
// own text alone: the rows of a text are the sums of its paragraphs', and an edit lays out
// only the paragraphs it touched. Pages break between rows.
#include <QString>
#include <QStringView>

#include <vector>

namespace counter {

enum class ManuscriptPaper { Rows20, Rows10 };   // 400字詰め (20×20), 200字詰め (20×10)

struct ManuscriptRules {
    ManuscriptPaper paper = ManuscriptPaper::Rows20;
    bool line_rules = true;   // 禁則処理: line start, shared cell, line end

    friend bool operator==(const ManuscriptRules &, const ManuscriptRules &) = default;
};

// The cells of a row; a cluster that hangs takes cell 20 or 21, in the row's margin.
inline constexpr int manuscript_columns = 20;

int rows_per_page(ManuscriptPaper paper);   // 20 or 10

// The pages that `rows` rows fill (0 for none), and the rows on the last of them.
qint64 manuscript_pages(qint64 rows, ManuscriptPaper paper);
qint64 rows_on_last_page(qint64 rows, ManuscriptPaper paper);

// One grapheme cluster in its place. Small: a text's layout holds one a cluster.
struct ManuscriptCell {
    qsizetype position = 0;   // its first code unit in the text laid out
    qint32 length = 0;        // its code units
    qint32 page = 0;          // 0-based
    qint16 row = 0;           // 0-based, within the page
    qint16 cell = 0;          // 0-based, from the row's start; 20 and 21 hang in the margin
    bool shared = false;      // drawn in the cell of the cluster before it (the 」 of 。」,
                              // the 2 of 12)

    friend bool operator==(const ManuscriptCell &, const ManuscriptCell &) = default;
};

// The rows that one paragraph takes (at least one).
qint64 paragraph_rows(QStringView paragraph, bool line_rules);

// Lays out one paragraph that begins at the text's row `first_row` (0-based, counted over
// all pages) and at code unit `offset`: appends its clusters to `cells` and gives the rows
// it takes.
qint64 lay_out_paragraph(QStringView paragraph, qsizetype offset, qint64 first_row,
                         const ManuscriptRules &rules, std::vector<ManuscriptCell> &cells);

// A whole text, its paragraphs separated by CR LF (a lone CR or LF is a character).
struct ManuscriptLayout {
    std::vector<ManuscriptCell> cells;   // in the text's order
    qint64 rows = 0;                     // over all pages; 0 for the empty text
    qint64 pages = 0;
};

ManuscriptLayout lay_out_manuscript(QStringView text, const ManuscriptRules &rules);

namespace detail {

// Whether the line rules look at `unit`: without one, a paragraph takes the same rows
// with the rules as without.
bool rules_look_at(char16_t unit);

// A paragraph's clusters and the rows they take, told by a caller that has looked
// already whether every unit of the paragraph stands alone as a cluster: where not, one
// pass of the full rules finds the clusters for both.
struct ParagraphCount {
    qint64 clusters = 0;
    qint64 rows = 1;
};
ParagraphCount count_paragraph(QStringView paragraph, bool line_rules, bool units_are_clusters);

}  // namespace detail

}  // namespace counter
