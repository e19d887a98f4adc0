/*
 * Converts between half and full width in one pass a direction: ASCII moves by a fixed offset (!
 * U+0021 plus 0xFEE0 is ！ U+FF01), the space swaps with U+3000, and katakana go through the fold
 * tables. To full width a base and the unit after it may merge into one character; to half width
 * one character may become two units, so the output is built by appending rather than in place.
 */
#include "convert_width.h"

#include "kana_width.h"

namespace counter {

namespace {

constexpr char16_t full_width_offset = 0xFEE0;   // U+FF01 - U+0021

QString to_full(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u == u' ') {
            out.append(QChar(u'\u3000'));
        } else if (u >= 0x21 && u <= 0x7E) {
            out.append(QChar(char16_t(u + full_width_offset)));
        } else if (const char16_t full = fold::full_width_kana(u)) {
            const char16_t composed = i + 1 < n ? fold::compose_voiced(full, text[i + 1].unicode()) : 0;
            // A nonzero result takes the next unit as well, hence the extra ++i; zero, or the last
            // unit, writes the base alone.
            if (composed) {
                out.append(QChar(composed));
                ++i;
            } else {
                out.append(QChar(full));
            }
        } else {
            out.append(QChar(u));
        }
    }
    return out;
}

QString to_half(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\u3000') {
            out.append(QChar(u' '));
        } else if (u >= 0xFF01 && u <= 0xFF5E) {
            out.append(QChar(char16_t(u - full_width_offset)));
        } else if (const fold::HalfWidthForm half = fold::half_width_kana(u); half.size > 0) {
            out.append(QStringView(half.units, half.size));
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

QString convert_width(const QString &text, WidthDirection direction)
{
    return direction == WidthDirection::ToFull ? to_full(text) : to_half(text);
}

}  // namespace counter
