#pragma once
// Which UTF-16 units are a grapheme cluster on their own (not part of the interface).
#include <QtGlobal>

namespace counter::detail {

// Units that always stand alone as one grapheme cluster, and that no following unit of
// the same kind joins: ASCII and Latin-1, the dashes, quotation marks and ellipses of
// general punctuation (U+2010 to U+2027), and the kana, kanji, CJK punctuation and
// full-width forms that make up nearly all Japanese text. Left out are the combining
// sound marks (U+3099, U+309A, U+FF9E, U+FF9F), the ideographic tone marks (U+302A to
// U+302F), surrogates, and everything else, which goes to the full rules.
inline bool stands_alone(char16_t c)
{
    return c < 0x300 || (c >= 0x2010 && c <= 0x2027) || (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3098)
        || (c >= 0x309B && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9D)
        || (c >= 0xFFE0 && c <= 0xFFEE);
}

}  // namespace counter::detail
