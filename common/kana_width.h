#pragma once
// The half-width and full-width forms of katakana and their punctuation, one character at
// a time. Both the folding (text_fold.h) and Quellatto's width conversion build on these,
// so a search and a conversion never disagree on what a half-width character stands for.
//
// Half-width katakana write a voiced syllable as two characters, the base and a following
// voiced sound mark ﾞ (U+FF9E) or semi-voiced sound mark ﾟ (U+FF9F); full-width katakana
// write it as one (ｶﾞ, ガ). Alone, the marks stand for the spacing marks ゛ (U+309B) and
// ゜ (U+309C).
#include <QtGlobal>

namespace fold {

inline constexpr char16_t voiced_mark = u'\uFF9E';       // ﾞ
inline constexpr char16_t semi_voiced_mark = u'\uFF9F';  // ﾟ

// The full-width form of a half-width katakana or punctuation character (U+FF61–U+FF9F):
// ｶ → カ, ｡ → 。, ﾞ → ゛. 0 for any other unit.
char16_t full_width_kana(char16_t half);

// The one full-width katakana that the full-width katakana `base` followed by `mark` (ﾞ or
// ﾟ) stands for: カ + ﾞ → ガ, ハ + ﾟ → パ, ウ + ﾞ → ヴ, ワ + ﾞ → ヷ. 0 when they do not
// compose (ア + ﾞ, カ + ﾟ, any other mark).
char16_t compose_voiced(char16_t base, char16_t mark);

// The half-width form of a full-width katakana or punctuation character, one unit or a
// base and a mark: カ → ｶ, ガ → ｶﾞ, 。 → ｡; the voiced marks ゛゜ and their combining forms
// become ﾞﾟ. `size` 0 when there is none (ヰ, ヶ, kanji, ASCII).
struct HalfWidthForm {
    char16_t units[2] = {};
    int size = 0;
};
HalfWidthForm half_width_kana(char16_t full);

}  // namespace fold
