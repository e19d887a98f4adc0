// The width and kana foldings against ICU's transliterators, over every character of the
// basic plane that a transliterator changes. Where ICU turns c into t, folding must make
// c and t one (fold(c) == fold(t)); each place where the folding differs on purpose is
// named in `deliberate` with the reason.
#include "text_fold.h"

#include "icu_transliterator.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using fold::Folding;
using fold::Foldings;

namespace {

bool in(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }

// Width: the characters ICU's Fullwidth-Halfwidth or Halfwidth-Fullwidth pair up that the
// folding keeps apart.
const char *deliberate_width(char16_t c)
{
    // Japanese text does not use these forms: the folding is about ASCII, the blank and
    // katakana.
    if (in(c, 0x1100, 0x11FF) || in(c, 0xFFA0, 0xFFDC))
        return "Hangul letters";
    if (in(c, 0xFFE3, 0xFFE6) || c == 0x00AF || c == 0x00A6 || c == 0x00A5 || c == 0x20A9)
        return "full-width macron, broken bar, yen and won signs";
    if (in(c, 0xFFE8, 0xFFEE) || in(c, 0x2190, 0x2193) || c == 0x2502 || c == 0x25A0
        || c == 0x25CB)
        return "half-width arrows, bar and shapes";
    if (c == 0xFF5F || c == 0xFF60 || c == 0x2985 || c == 0x2986)
        return "white parentheses, beyond U+FF5E";
    // ICU gives a lone half-width mark the combining mark, which would join the character
    // before it; the folding gives the spacing mark, which stands alone as ﾞ did. For the
    // same reason a combining mark stays combining: Shift_JIS text never holds one.
    if (c == 0xFF9E || c == 0xFF9F || c == 0x3099 || c == 0x309A)
        return "a voiced mark alone is the spacing mark, not the combining one";
    return nullptr;
}

// Kana: what ICU's Hiragana-Katakana changes beyond the one-to-one kana pairs.
const char *deliberate_kana(char16_t c)
{
    if (c == 0x309F || c == 0x30FF)
        return "the digraphs ゟ and ヿ would lengthen the text";
    if (!in(c, 0x3041, 0x309E))
        return "normalisation ICU applies on the way (composed, circled and squared forms, "
               "half-width katakana): outside the kana folding; half-width is Width's";
    return nullptr;
}

}  // namespace

class TstFoldAgainstIcu : public QObject {
    Q_OBJECT

private slots:
    void width_agrees_with_icu_data();
    void width_agrees_with_icu();
    void voiced_pairs_agree_with_icu();
    void kana_agrees_with_icu();
};

void TstFoldAgainstIcu::width_agrees_with_icu_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("full-width to half-width") << u"Fullwidth-Halfwidth"_s;
    QTest::newRow("half-width to full-width") << u"Halfwidth-Fullwidth"_s;
}

void TstFoldAgainstIcu::width_agrees_with_icu()
{
    QFETCH(QString, id);
    const IcuTransliterator icu(id.toLatin1().constData());
    QVERIFY(icu.valid());
    const Foldings width = Folding::Width;
    int touched = 0, kept_apart = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one{QChar(char16_t(c))};
        const QString theirs = icu(one);
        if (theirs == one)
            continue;
        ++touched;
        if (deliberate_width(char16_t(c))) {
            ++kept_apart;
            continue;
        }
        const QString ours = fold::fold_text(one, width);
        if (ours != fold::fold_text(theirs, width))
            QFAIL(qPrintable(u"U+%1: ICU gives %2, the folding keeps them apart"_s
                                 .arg(uint(c), 4, 16, QChar(u'0')).arg(theirs)));
        // The folded form is one of the two.
        QVERIFY(ours == one || ours == theirs || ours == fold::fold_text(theirs, width));
    }
    // Both transliterators cover ASCII and katakana; a tiny count means ICU changed.
    QVERIFY2(touched - kept_apart > 150, qPrintable(QString::number(touched - kept_apart)));
}

// Every half-width base with each mark: ICU composes exactly where the folding does.
void TstFoldAgainstIcu::voiced_pairs_agree_with_icu()
{
    const IcuTransliterator to_full("Halfwidth-Fullwidth");
    QVERIFY(to_full.valid());
    for (char16_t base = 0xFF61; base <= 0xFF9D; ++base) {
        for (char16_t mark : {u'\uFF9E', u'\uFF9F'}) {
            const QString pair = QString(QChar(base)) + QChar(mark);
            const QString theirs = to_full(pair);
            const QString ours = fold::fold_text(pair, Folding::Width);
            if (theirs.size() == 1) {
                QCOMPARE(ours, theirs);
            } else {
                // Not composed: ICU's combining mark is our spacing one (see above).
                QCOMPARE(ours.size(), 2);
                QCOMPARE(ours[0], theirs[0]);
            }
        }
    }
}

void TstFoldAgainstIcu::kana_agrees_with_icu()
{
    const IcuTransliterator icu("Hiragana-Katakana");
    QVERIFY(icu.valid());
    const Foldings kana = Folding::Kana;
    QString touched_by_icu;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one{QChar(char16_t(c))};
        const QString theirs = icu(one);
        const QString ours = fold::fold_text(one, kana);
        // What folding does with nothing chosen (the decoders' pairs) is no kana business.
        const QString unfolded = fold::fold_text(one, {});
        if (theirs == one) {
            // ICU leaves the small ka and ke alone; the folding pairs them with ヵ and ヶ as
            // it does every other small kana.
            if (c == 0x3095 || c == 0x3096)
                QCOMPARE(ours, QString(QChar(char16_t(c + 0x60))));
            else if (ours != unfolded)
                QFAIL(qPrintable(u"U+%1 folds, ICU leaves it"_s.arg(uint(c), 4, 16, QChar(u'0'))));
            continue;
        }
        if (deliberate_kana(char16_t(c))) {
            QCOMPARE(ours, unfolded);
            continue;
        }
        touched_by_icu.append(QChar(char16_t(c)));
        QCOMPARE(ours, theirs);
    }
    QCOMPARE(touched_by_icu.size(), 0x3094 - 0x3041 + 1 + 2);   // ぁ to ゔ, ゝ and ゞ
}

QTEST_GUILESS_MAIN(TstFoldAgainstIcu)
#include "tst_fold_against_icu.moc"
