#pragma once
#include <QString>

namespace counter {

enum class KanaDirection { ToKatakana, ToHiragana };

// Converts hiragana U+3041–U+3096 and ゝゞ to katakana U+30A1–U+30F6 and ヽヾ, or back.
// One character for one, so the length never changes; everything else stays as it is,
// half-width katakana and the katakana without a hiragana (ヷ to ヺ) included.
QString convert_kana(const QString &text, KanaDirection direction);

}  // namespace counter
