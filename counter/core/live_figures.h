#pragma once
// The figures of the counter's status line, kept line by line so that an edit only
// counts the lines it touched.
//
// A line is the text between two line breaks, without them. The text's figures are the
// sums of its lines' figures plus what the line breaks add: CR LF is two bytes in both
// encodings and no character. An empty text is one empty line and has no lines and no
// pages.
#include "manuscript_layout.h"

#include <QString>

namespace counter {

// What one line holds.
struct LineFigures {
    qint64 characters = 0;    // UTF-16 code units
    qint64 non_blanks = 0;    // code units other than U+0020 and U+3000
    qint64 clusters = 0;      // grapheme clusters: what the eye counts as one character
    qint64 rows = 0;          // manuscript rows of 20 clusters; an empty line takes one
    qint64 ruled_rows = 0;    // the same with the line rules (manuscript_layout.h)
    qint64 sjis_bytes = 0;    // bytes in code page 932; a unit it cannot hold is one "?"
    qint64 utf8_bytes = 0;    // bytes in UTF-8

    LineFigures &operator+=(const LineFigures &other);
    LineFigures &operator-=(const LineFigures &other);
    friend bool operator==(const LineFigures &, const LineFigures &) = default;
};

// What the status line shows.
struct TextFigures {
    qint64 characters = 0;    // as スペース有り counts: line breaks are no character
    qint64 non_blanks = 0;    // as スペース無し counts
    qint64 clusters = 0;      // line breaks are no cluster
    qint64 lines = 0;         // 0 for the empty text, else the line breaks plus one
    qint64 pages = 0;         // manuscript pages under `rules`
    qint64 sjis_bytes = 0;    // with CR LF line breaks
    qint64 utf8_bytes = 0;    // with CR LF line breaks
    qint64 last_page_rows = 0;   // the rows written on the last page
    ManuscriptRules rules;    // the paper and rules the pages are counted under

    friend bool operator==(const TextFigures &, const TextFigures &) = default;
};

// The figures of one line; `line` holds no line break.
LineFigures line_figures(QStringView line);

// The figures of the whole text from the sums of its `line_count` lines (at least one),
// its pages counted under `rules`.
TextFigures text_figures(const LineFigures &sums, qint64 line_count, const ManuscriptRules &rules = {});

// The figures of a text with CR LF line breaks, counted from scratch.
TextFigures text_figures(QStringView text, const ManuscriptRules &rules = {});

// "文字 N　空白除く N　見た目 N　行 N　原稿用紙 N 枚　Shift_JIS N バイト　UTF-8 N バイト",
// the numbers with thousands separators.
QString status_line(const TextFigures &figures);

// What the 原稿用紙 figure counts, for its tooltip: the rows written on the last page, and
// the paper and line rules in force.
QString manuscript_note(const TextFigures &figures);

}  // namespace counter
