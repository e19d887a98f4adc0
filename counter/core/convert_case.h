#pragma once
#include <QString>

namespace counter {

enum class CaseDirection { ToUpper, ToLower };

// Converts the letters of `text` to one case by Unicode's simple one-to-one mapping, so
// the length never changes: a letter outside the basic plane (𐐀 and 𐐨) becomes another
// one there, and Σ at the end of a word becomes ς. Everything without case (kana, kanji,
// digits, blanks, line breaks, emoji, lone surrogates) is left as it is.
QString convert_case(const QString &text, CaseDirection direction);

}  // namespace counter
