#pragma once
#include <QString>

namespace counter {

enum class WidthDirection { ToFull, ToHalf };

// Converts between half width and full width: ASCII (U+0021–U+007E) and the full-width
// ASCII forms (U+FF01–U+FF5E), the space and U+3000, and katakana with their punctuation
// and voiced marks (U+FF61–U+FF9F and their full-width forms).
//
// The length may change: to full width, a half-width base and a following ﾞ or ﾟ become
// one character (ｶﾞ → ガ); to half width, a voiced katakana becomes two (ガ → ｶﾞ). A mark
// that composes with nothing becomes the spacing mark ゛ or ゜. A character without a
// counterpart (hiragana, ヶ, kanji, line breaks, surrogates) stays as it is.
QString convert_width(const QString &text, WidthDirection direction);

}  // namespace counter
