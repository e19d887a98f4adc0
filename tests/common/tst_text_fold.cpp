// The folding as a table of cases, the way back from folded matches to the original
// characters, and the properties every unit keeps under every combination of foldings.
#include "kana_width.h"
#include "text_fold.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using fold::Folding;
using fold::Foldings;
using fold::Span;

// Tests fold::FoldedText and fold::fold_text. A table of texts lists the folded result expected
// under each selection of foldings, and the same rows check that both entry points agree. Matches
// in the folded text are mapped back to spans of the original, where a composed half-width pair
// counts as two units. Further tests cover clamping of out-of-range positions, reuse through
// assign(), a 64 MiB line, re-folding every unit under every combination, and the half-width kana
// tables. The metatype declarations let Foldings and Span travel through QFETCH columns.
Q_DECLARE_METATYPE(Foldings)
Q_DECLARE_METATYPE(Span)

namespace {

// An empty set of flags, which still folds the decoders' pairs (see the rows near the end of
// folds_data).
const Foldings none{};
const Foldings case_only = Folding::Case;
const Foldings width_only = Folding::Width;
const Foldings kana_only = Folding::Kana;
const Foldings all = Folding::Case | Folding::Width | Folding::Kana;

}  // namespace

class TstTextFold : public QObject {
    Q_OBJECT

private slots:
    void folds_data();
    void folds();
    // Reuses the folds() table, so fold_text and FoldedText::text() are checked on exactly the
    // same rows.
    void fold_text_agrees_with_folded_text_data() { folds_data(); }
    void fold_text_agrees_with_folded_text();
    void match_maps_to_original_data();
    void match_maps_to_original();
    void positions_out_of_range_are_clamped();
    void refilled_text_forgets_the_previous_line();
    void giant_line_maps_back_everywhere();
    void every_unit_folds_once_and_for_all();
    void half_width_kana_round_trip();
};

void TstTextFold::folds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Foldings>("foldings");
    QTest::addColumn<QString>("folded");

    QTest::newRow("empty") << u""_s << all << u""_s;
    QTest::newRow("nothing chosen keeps the text") << u"ＡBcｶﾞか"_s << none << u"ＡBcｶﾞか"_s;

    QTest::newRow("case: ASCII") << u"AbC"_s << case_only << u"abc"_s;
    QTest::newRow("case: full-width stays full-width") << u"ＡＢＣ"_s << case_only << u"ａｂｃ"_s;
    // Each unit folds to exactly one unit (see every_unit_folds_once_and_for_all), so ß stays ß
    // rather than growing into two letters.
    QTest::newRow("case: simple folding keeps sharp s") << u"Straße"_s << case_only << u"straße"_s;
    QTest::newRow("case: capital sharp s to sharp s") << u"\u1E9E"_s << case_only << u"ß"_s;
    QTest::newRow("case: final sigma and sigma alike") << u"ΣΑς"_s << case_only << u"σασ"_s;
    QTest::newRow("case: long s to s") << u"\u017F"_s << case_only << u"s"_s;
    QTest::newRow("case: Kelvin sign to k") << u"\u212A"_s << case_only << u"k"_s;
    // U+10400 is a surrogate pair; it folds to its lower-case partner U+10428, which is still two
    // units.
    QTest::newRow("case: supplementary letter in its pair")
        << u"\U00010400x"_s << case_only << u"\U00010428x"_s;
    QTest::newRow("case: kana untouched") << u"かカｶ"_s << case_only << u"かカｶ"_s;

    QTest::newRow("width: full-width ASCII to ASCII")
        << u"！ＡＺａｚ０９～"_s << width_only << u"!AZaz09~"_s;
    QTest::newRow("width: ideographic space to space") << u"a\u3000b"_s << width_only << u"a b"_s;
    QTest::newRow("width: half-width katakana to full") << u"ｱｲｳｧｯｰｦﾝ"_s << width_only << u"アイウァッーヲン"_s;
    QTest::newRow("width: half-width punctuation to full") << u"｡｢｣､･"_s << width_only << u"。「」、・"_s;
    // Each two-unit ｶﾞ becomes the single unit ガ, so the folded text is shorter than the original;
    // match_maps_to_original relies on this.
    QTest::newRow("width: voiced mark composes") << u"ｶﾞｲﾄﾞ"_s << width_only << u"ガイド"_s;
    QTest::newRow("width: semi-voiced mark composes") << u"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"_s << width_only << u"パピプペポ"_s;
    QTest::newRow("width: u, wa and wo take the voiced mark") << u"ｳﾞﾜﾞｦﾞ"_s << width_only << u"ヴヷヺ"_s;
    // ｱ has no voiced form and ｶ has no semi-voiced one, so those marks become the spacing ゛ and
    // ゜; the last ﾞ follows a mark, not a base, so it stays spacing too.
    QTest::newRow("width: mark that composes with nothing spaces")
        << u"ｱﾞｶﾟﾞ"_s << width_only << u"ア゛カ゜゛"_s;
    QTest::newRow("width: lone marks") << u"ﾞﾟ"_s << width_only << u"゛゜"_s;
    // Only a half-width base composes with a half-width mark: full-width カ followed by ﾞ yields
    // カ゛, not ガ.
    QTest::newRow("width: half-width mark after full-width kana stays apart")
        << u"カﾞ"_s << width_only << u"カ゛"_s;
    QTest::newRow("width: base at the end") << u"aｶ"_s << width_only << u"aカ"_s;
    QTest::newRow("width: full-width katakana, hiragana, kanji untouched")
        << u"ガかな漢字"_s << width_only << u"ガかな漢字"_s;
    QTest::newRow("width: other full-width signs untouched") << u"￥￤"_s << width_only << u"￥￤"_s;
    QTest::newRow("width: combining mark untouched") << u"か\u3099"_s << width_only << u"か\u3099"_s;

    QTest::newRow("kana: hiragana to katakana") << u"りんごジュース"_s << kana_only << u"リンゴジュース"_s;
    // Each end of the hiragana range U+3041..U+3096 moves up by 0x60, and ゝゞ map to ヽヾ.
    QTest::newRow("kana: the whole block ends") << u"\u3041\u3096ゝゞ"_s << kana_only << u"\u30A1\u30F6ヽヾ"_s;
    QTest::newRow("kana: beyond the block untouched") << u"\u3040\u3097\u309Fゟ"_s << kana_only
                                                      << u"\u3040\u3097\u309Fゟ"_s;
    QTest::newRow("kana: half-width untouched without width") << u"ｶﾞ"_s << kana_only << u"ｶﾞ"_s;

    QTest::newRow("all: one word in all its forms")
        << u"ＡＢＣ abc ｶﾞｲﾄﾞ がいど ガイド"_s << all << u"abc abc ガイド ガイド ガイド"_s;
    QTest::newRow("all: full-width capital to small ASCII") << u"Ｑ"_s << all << u"q"_s;

    // The decoders' pairs are one under every choice, even none.
    QTest::newRow("decoder pairs, nothing chosen")
        << u"\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014"_s << none
        << u"\uFF5E\u2225\uFF0D\uFFE0\uFFE1\uFFE2\u2015"_s;
    QTest::newRow("decoder pairs, case") << u"\u301C\u2014"_s << case_only << u"\uFF5E\u2015"_s;
    // Width carries the decoders' pairs on to ASCII: U+301C becomes U+FF5E and then '~', U+2212
    // becomes U+FF0D and then '-'. U+FFE0 stays because width leaves the other full-width signs
    // alone.
    QTest::newRow("decoder pairs, width folds on to ASCII")
        << u"\u301C\uFF5E\u2212\uFF0D\u00A2"_s << width_only << u"~~--\uFFE0"_s;

    // Unpaired surrogates pass through unchanged, and folding goes on past them: the Z after them
    // still becomes z.
    QTest::newRow("lone surrogates pass") << u"a\xDC00\xD800Z"_s << all << u"a\xDC00\xD800z"_s;
    QTest::newRow("high surrogate at the end") << u"A"_s + QChar(0xD801) << all << u"a"_s + QChar(0xD801);
    QTest::newRow("emoji pair stays") << u"😀Ａ"_s << all << u"😀a"_s;
}

void TstTextFold::folds()
{
    QFETCH(QString, text);
    QFETCH(Foldings, foldings);
    QFETCH(QString, folded);
    QCOMPARE(fold::FoldedText(text, foldings).text(), folded);
}

void TstTextFold::fold_text_agrees_with_folded_text()
{
    QFETCH(QString, text);
    QFETCH(Foldings, foldings);
    QCOMPARE(fold::fold_text(text, foldings), fold::FoldedText(text, foldings).text());
}

void TstTextFold::match_maps_to_original_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<Foldings>("foldings");
    QTest::addColumn<Span>("span");

    QTest::newRow("one composed unit is two original units")
        << u"ｶﾞ"_s << u"ガ"_s << width_only << Span{0, 2};
    // Original units are x at 0, ｶﾞ at 1-2, ｲ at 3, ﾄﾞ at 4-5 and y at 6, so ガイド covers the
    // half-open span {1, 6}.
    QTest::newRow("whole word of five units") << u"xｶﾞｲﾄﾞy"_s << u"ガイド"_s << width_only << Span{1, 6};
    QTest::newRow("after a composed unit") << u"ｶﾞｲﾄﾞ"_s << u"イ"_s << width_only << Span{2, 3};
    QTest::newRow("ends before a composed unit") << u"ｲｶﾞ"_s << u"イ"_s << width_only << Span{0, 1};
    // The leading ｶﾞ folds to ガ, which is not カ, so the only match is the trailing ｶ at original
    // 2.
    QTest::newRow("base alone does not match the composed") << u"ｶﾞｶ"_s << u"カ"_s << width_only
                                                            << Span{2, 3};
    QTest::newRow("one to one keeps positions") << u"ぁＡＢＣ"_s << u"abc"_s << all << Span{1, 4};
    // The six units ﾊﾟﾋﾟﾌﾟ fold to three, so abc is found at folded 4 but lies at original 7 to 9.
    QTest::newRow("after several compositions")
        << u"ﾊﾟﾋﾟﾌﾟ abc"_s << u"ABC"_s << (width_only | case_only) << Span{7, 10};
    // 𐐀 keeps two units at 0-1. ｶﾞ at 2-3 folds to ガ, and the phrase が kana-folds to ガ as well.
    QTest::newRow("surrogate pair keeps its two units")
        << u"\U00010400ｶﾞ"_s << u"が"_s << all << Span{2, 4};
}

void TstTextFold::match_maps_to_original()
{
    QFETCH(QString, line);
    QFETCH(QString, phrase);
    QFETCH(Foldings, foldings);
    QFETCH(Span, span);
    const fold::FoldedText folded(line, foldings);
    // The phrase is folded with the same choice as the line, so both sides end up in the same form
    // before indexOf.
    const QString needle = fold::fold_text(phrase, foldings);
    const qsizetype at = folded.text().indexOf(needle);
    QVERIFY(at >= 0);
    QCOMPARE(folded.original_span(at, at + needle.size()), span);
}

void TstTextFold::positions_out_of_range_are_clamped()
{
    // ガギ is two folded units drawn from four original units, so the folded end (2) maps to 4.
    const fold::FoldedText folded(u"ｶﾞｷﾞ"_s, width_only);
    QCOMPARE(folded.text(), u"ガギ"_s);
    QCOMPARE(folded.original_index(-5), 0);
    QCOMPARE(folded.original_index(2), 4);
    QCOMPARE(folded.original_index(99), 4);
    // A span whose end comes before its start collapses to an empty span at the start's mapped
    // position (folded 1 is original 2).
    QCOMPARE(folded.original_span(1, 0), (Span{2, 2}));
    QCOMPARE(folded.original_span(-1, 99), (Span{0, 4}));
    // A default-constructed FoldedText maps every span to {0, 0}.
    QCOMPARE(fold::FoldedText().original_span(0, 1), (Span{0, 0}));
}

void TstTextFold::refilled_text_forgets_the_previous_line()
{
    fold::FoldedText folded(u"ｶﾞｷﾞｸﾞｹﾞ"_s, width_only);
    // After assign(), 'ab' maps one to one; offsets left over from the four compositions before it
    // would give a different span.
    folded.assign(u"ab"_s, width_only);
    QCOMPARE(folded.text(), u"ab"_s);
    QCOMPARE(folded.original_span(1, 2), (Span{1, 2}));
}

// A 64 MiB line with every folding on, a composed pair in every repetition: positions map
// back exactly across the whole line, past every 65536th folded position too.
void TstTextFold::giant_line_maps_back_everywhere()
{
    const QString piece = u"ｶﾞあＡ😀"_s;          // 6 units, folded 5: ガアa😀
    // 64 MiB at two bytes per unit is 33554432 units; divided by 6 this gives 5592405 pieces, or
    // 33554430 units.
    const qsizetype pieces = (64LL << 20) / 2 / piece.size();
    const QString line = piece.repeated(pieces);
    const fold::FoldedText folded(line, all);
    QCOMPARE(folded.text().size(), pieces * 5);
    QCOMPARE(folded.text().sliced(folded.text().size() - 5), u"ガアa😀"_s);
    // Folded position 5k + r is ガ, ア, a or the pair's halves of piece k: 6k, 6k + 2 ...
    const auto expected = [](qsizetype p) { return 6 * (p / 5) + (p % 5 ? p % 5 + 1 : 0); };
    QList<qsizetype> positions;
    // Samples six positions either side of every multiple of 65536; positions that fall outside
    // the text are filtered out at the check below.
    for (qsizetype block = 0; block <= folded.text().size(); block += 65536) {
        for (qsizetype d = -6; d <= 6; ++d)
            positions.append(block + d);
    }
    // 1009 leaves a remainder of 4 when divided by 5, so this stride visits every position within
    // a piece in turn.
    for (qsizetype p = 0; p < folded.text().size(); p += 1009)
        positions.append(p);
    for (qsizetype p : positions) {
        if (p >= 0 && p <= folded.text().size() && folded.original_index(p) != expected(p))
            QFAIL(qPrintable(u"folded position %1 maps wrong"_s.arg(p)));
    }
    // The folded end maps to the end of the original line.
    QCOMPARE(folded.original_index(folded.text().size()), line.size());
}

// Under every combination, each unit alone folds to one unit (surrogates and voiced
// marks alone included), and folding a folded unit changes nothing. The latter is what
// lets a search fold the phrase and the line alike.
void TstTextFold::every_unit_folds_once_and_for_all()
{
    // Each of the values 0 to 7 passed to fromInt is one combination of foldings.
    for (unsigned bits = 0; bits < 8; ++bits) {
        const Foldings foldings = Foldings::fromInt(int(bits));
        // Every code unit of the basic plane, lone surrogates included.
        QString units(0x10000, Qt::Uninitialized);
        for (int c = 0; c < 0x10000; ++c)
            units[c] = QChar(char16_t(c));
        // Units alone: the pairs of neighbours would compose or join into pairs.
        QString folded(0x10000, Qt::Uninitialized);
        for (int c = 0; c < 0x10000; ++c) {
            // Each unit is folded through a one-unit view, so neighbouring units cannot compose or
            // pair up.
            const QString one = fold::fold_text(QStringView(units).sliced(c, 1), foldings);
            QCOMPARE(one.size(), 1);
            folded[c] = one[0];
        }
        for (int c = 0; c < 0x10000; ++c) {
            // Folding an already folded unit must give that unit back; otherwise folding the
            // phrase and the line would not match.
            if (fold::fold_text(QStringView(folded).sliced(c, 1), foldings) != folded[c])
                QFAIL(qPrintable(u"U+%1 under %2 folds again"_s.arg(c, 4, 16, QChar(u'0')).arg(bits)));
        }
    }
}

void TstTextFold::half_width_kana_round_trip()
{
    // The range runs through ﾟ at U+FF9F, so the marks themselves must round-trip too.
    for (char16_t half = 0xFF61; half <= 0xFF9F; ++half) {
        const char16_t full = fold::full_width_kana(half);
        QVERIFY(full != 0);
        const fold::HalfWidthForm back = fold::half_width_kana(full);
        QCOMPARE(back.size, 1);
        QCOMPARE(back.units[0], half);
        for (char16_t mark : {fold::voiced_mark, fold::semi_voiced_mark}) {
            // compose_voiced returns 0 when the base takes no such mark, and those pairs are
            // skipped.
            if (const char16_t composed = fold::compose_voiced(full, mark)) {
                const fold::HalfWidthForm split = fold::half_width_kana(composed);
                QCOMPARE(split.size, 2);
                QCOMPARE(split.units[0], half);
                QCOMPARE(split.units[1], mark);
            }
        }
    }
    QCOMPARE(fold::full_width_kana(u'A'), char16_t(0));
    // ヶ has no half-width form, so the result holds no units.
    QCOMPARE(fold::half_width_kana(u'ヶ').size, 0);
    // The combining mark U+3099 splits to the half-width voiced mark.
    QCOMPARE(fold::half_width_kana(u'\u3099').units[0], fold::voiced_mark);
}

QTEST_GUILESS_MAIN(TstTextFold)
#include "tst_text_fold.moc"
