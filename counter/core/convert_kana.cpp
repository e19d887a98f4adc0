/*
 * Copies the text and moves each hiragana up by a fixed offset to its katakana, or each katakana
 * down to its hiragana, leaving every other unit and the length as they are.
 */
#include "convert_kana.h"

namespace counter {

namespace {

constexpr char16_t kana_offset = 0x60;   // ア U+30A2 - あ U+3042

bool is_hiragana(char16_t u) { return (u >= 0x3041 && u <= 0x3096) || u == u'ゝ' || u == u'ゞ'; }
// ゝ U+309D plus 0x60 is ヽ U+30FD, so the iteration marks shift by the same offset as the letters.
bool is_katakana(char16_t u) { return (u >= 0x30A1 && u <= 0x30F6) || u == u'ヽ' || u == u'ヾ'; }

}  // namespace

QString convert_kana(const QString &text, KanaDirection direction)
{
    QString converted = text;
    const bool to_katakana = direction == KanaDirection::ToKatakana;
    for (QChar &c : converted) {
        const char16_t u = c.unicode();
        if (to_katakana && is_hiragana(u))
            c = QChar(char16_t(u + kana_offset));
        else if (!to_katakana && is_katakana(u))
            c = QChar(char16_t(u - kana_offset));
    }
    return converted;
}

}  // namespace counter
