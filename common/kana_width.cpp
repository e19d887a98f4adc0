#include "kana_width.h"

#include <array>

namespace fold {

namespace {

constexpr char16_t first_half = u'\uFF61';
constexpr char16_t last_half = u'\uFF9F';

// U+FF61–U+FF9F in order: the punctuation, ｦ, the small kana, ｰ, ｱ to ﾝ, and the marks.
constexpr std::array<char16_t, last_half - first_half + 1> full_forms = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ',
    u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト',
    u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ',
    u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ',
    u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};

// Katakana that take ﾞ by the next code point (カ → ガ ... ト → ド, ハ → バ ... ホ → ボ);
// the ハ row also takes ﾟ by the one after.
bool voiced_by_next(char16_t base)
{
    switch (base) {
    case u'カ': case u'キ': case u'ク': case u'ケ': case u'コ':
    case u'サ': case u'シ': case u'ス': case u'セ': case u'ソ':
    case u'タ': case u'チ': case u'ツ': case u'テ': case u'ト':
    case u'ハ': case u'ヒ': case u'フ': case u'ヘ': case u'ホ':
        return true;
    default:
        return false;
    }
}

bool is_h_row(char16_t base)
{
    return base == u'ハ' || base == u'ヒ' || base == u'フ' || base == u'ヘ' || base == u'ホ';
}

// The half-width forms of U+3000–U+30FF, each one or two units, built once from the
// tables above so the two directions cannot drift apart.
struct HalfTable {
    std::array<HalfWidthForm, 0x100> forms{};
    HalfTable()
    {
        auto set = [this](char16_t full, char16_t a, char16_t b = 0) {
            HalfWidthForm &f = forms[full - 0x3000];
            f.units[0] = a;
            f.units[1] = b;
            f.size = b ? 2 : 1;
        };
        for (char16_t half = first_half; half <= last_half; ++half) {
            const char16_t full = full_forms[half - first_half];
            set(full, half);
            for (char16_t mark : {voiced_mark, semi_voiced_mark}) {
                if (const char16_t composed = compose_voiced(full, mark))
                    set(composed, half, mark);
            }
        }
        // The combining marks are the same sounds as the spacing ones.
        set(u'\u3099', voiced_mark);
        set(u'\u309A', semi_voiced_mark);
    }
};

}  // namespace

char16_t full_width_kana(char16_t half)
{
    if (half < first_half || half > last_half)
        return 0;
    return full_forms[half - first_half];
}

char16_t compose_voiced(char16_t base, char16_t mark)
{
    if (mark == voiced_mark) {
        if (voiced_by_next(base))
            return char16_t(base + 1);
        switch (base) {
        case u'ウ': return u'ヴ';
        case u'ワ': return u'ヷ';
        case u'ヲ': return u'ヺ';
        default: return 0;
        }
    }
    if (mark == semi_voiced_mark && is_h_row(base))
        return char16_t(base + 2);
    return 0;
}

HalfWidthForm half_width_kana(char16_t full)
{
    static const HalfTable table;
    if (full < 0x3000 || full > 0x30FF)
        return {};
    return table.forms[full - 0x3000];
}

}  // namespace fold
