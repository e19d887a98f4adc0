#pragma once
// Folding: the forms of one Japanese word written several ways (ＡＢＣ and ABC, ｶﾞｲﾄﾞ and
// ガイド, りんご and リンゴ, Abc and abc) made one, so a plain comparison of folded texts
// finds them all; and, for a match in a folded text, the original characters it came from.
//
// Indices are 0-based UTF-16 code units; a span is [begin, end).
//
// The foldings, in the order they apply:
// - always, whatever else is chosen: the pairs that Shift_JIS decoders disagree on fold to
//   the code page 932 form: 〜 U+301C to ～ U+FF5E, ‖ U+2016 to ∥ U+2225, − U+2212 to － U+FF0D,
//   ¢ U+00A2 to ￠ U+FFE0, £ U+00A3 to ￡ U+FFE1, ¬ U+00AC to ￢ U+FFE2, — U+2014 to ― U+2015.
//   The foldings below then apply to that form, so under Width both 〜 and ～ become ~;
// - Width: full-width ASCII (U+FF01–U+FF5E) to ASCII, U+3000 to U+0020, half-width
//   katakana and punctuation (U+FF61–U+FF9F) to full width, a base and a following ﾞ or ﾟ
//   composing into one character (ｶﾞ → ガ, ﾊﾟ → パ); a ﾞ or ﾟ that composes with nothing
//   becomes ゛ or ゜ (kana_width.h);
// - Case: Unicode simple case folding, one character to one (ß stays, Ａ to ａ, 𐐀 to 𐐨);
// - Kana: hiragana U+3041–U+3096 to katakana U+30A1–U+30F6, ゝゞ to ヽヾ.
//
// Only the composition of a voiced mark shortens a text; nothing lengthens it. Lone
// surrogates and combining marks pass through as they are. Folding is idempotent.
#include <QFlags>
#include <QList>
#include <QString>
#include <QStringView>

namespace fold {

enum class Folding : unsigned { Case = 1, Width = 2, Kana = 4 };
Q_DECLARE_FLAGS(Foldings, Folding)

struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
    friend bool operator==(const Span &, const Span &) = default;
};

// A folded text and what it takes to map positions in it back to the original.
// Refilling one with assign() reuses its buffers, so folding line after line allocates
// only when a line is longer than any before.
class FoldedText {
public:
    FoldedText() = default;
    FoldedText(QStringView original, Foldings foldings) { assign(original, foldings); }

    void assign(QStringView original, Foldings foldings);

    const QString &text() const { return m_text; }

    // The original position of folded position `folded` (0 to text().size(); clamped to
    // that range). text().size() maps to the original's size.
    qsizetype original_index(qsizetype folded) const;

    // The original characters that the folded characters [begin, end) came from: a match
    // of ガ in the folding of ｶﾞ spans both original units.
    Span original_span(qsizetype begin, qsizetype end) const;

private:
    QString m_text;
    // The folded positions whose one unit stands for two original units (a composed
    // voiced mark), kept compactly: m_block_first[k] counts those before position k * 65536,
    // and m_join_low holds each one's low 16 bits, ascending within its block. Both are
    // empty for almost every line, so mapping back costs nothing there, and a line of
    // nothing but ｶﾞ needs a unit of map per pair.
    QList<quint16> m_join_low;
    QList<qsizetype> m_block_first;
};

// The folded text alone, for a phrase or a pattern.
QString fold_text(QStringView text, Foldings foldings);

}  // namespace fold

Q_DECLARE_OPERATORS_FOR_FLAGS(fold::Foldings)
