#pragma once
// The options the user picks in Quellatto's menus, remembered across runs in the XDG
// config file (~/.config/quellatto/quellatto.conf). Every menu remembers through these; a
// remembered value that no longer makes sense reads as the designed default.
#include "manuscript_layout.h"
#include "remembered_values.h"

namespace counter {

const desktop_look::RememberedOptions &remembered_options();

// How the comparison window compares.
enum class ComparisonKind { Positions, Aligned };

ComparisonKind remembered_comparison_kind();   // Positions unless Aligned was remembered
void remember_comparison_kind(ComparisonKind kind);

// What the conversion window's Command1 converts.
enum class ConversionKind { Case, Width, Kana };

ConversionKind remembered_conversion_kind();   // Case unless another kind was remembered
void remember_conversion_kind(ConversionKind kind);

// The counter's manuscript paper and line rules (400字詰め with 禁則処理 unless others
// were remembered).
ManuscriptRules remembered_manuscript_rules();
void remember_manuscript_rules(const ManuscriptRules &rules);

// How the manuscript view draws its pages.
enum class WritingDirection { Vertical, Horizontal };   // 縦書き, 横書き
enum class RulingColour { Red, Green };

WritingDirection remembered_writing_direction();   // Vertical unless Horizontal was remembered
void remember_writing_direction(WritingDirection direction);
RulingColour remembered_ruling_colour();           // Red unless Green was remembered
void remember_ruling_colour(RulingColour colour);

// The sheet the manuscript's PDF is written on (B4: the Japanese B4, 257 × 364 mm).
enum class PdfPaper { A4, B4 };

PdfPaper remembered_pdf_paper();                   // A4 unless B4 was remembered
void remember_pdf_paper(PdfPaper paper);

}  // namespace counter
