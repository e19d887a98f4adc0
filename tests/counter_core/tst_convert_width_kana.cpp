// The width and kana conversions of the conversion window, as tables of cases.
#include "convert_kana.h"
#include "convert_width.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using counter::KanaDirection;
using counter::WidthDirection;

// Registering both direction enums lets them sit in a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(WidthDirection)
Q_DECLARE_METATYPE(KanaDirection)

class TstConvertWidthKana : public QObject {
    Q_OBJECT

private slots:
    void width_data();
    void width();
    void half_and_full_round_trip();
    void kana_data();
    void kana();
};

void TstConvertWidthKana::width_data()
{
    // Each row gives an input, a direction and the exact expected output, and width() runs once
    // per row.
    QTest::addColumn<QString>("text");
    QTest::addColumn<WidthDirection>("direction");
    QTest::addColumn<QString>("converted");

    const auto full = WidthDirection::ToFull;
    const auto half = WidthDirection::ToHalf;
    QTest::newRow("empty") << u""_s << full << u""_s;
    // A half-width kana and the mark after it become one full-width unit, so 8 units in give 6
    // out: ｶﾞ becomes ガ, ｷﾞ becomes ギ, and the space becomes U+3000.
    QTest::newRow("to full: letters, blank and voiced kana")
        << u"ABC ｶﾞｷﾞ"_s << full << u"ＡＢＣ　ガギ"_s;
    QTest::newRow("to half: letters, blank and voiced kana")
        << u"ＡＢＣ　ガギ"_s << half << u"ABC ｶﾞｷﾞ"_s;
    // Both ends of the printable range, ! and ~, with digits, letters and the quote and backslash
    // signs.
    QTest::newRow("to full: every ASCII sign") << u"!~09az\\\"'"_s << full << u"！～０９ａｚ＼＂＇"_s;
    QTest::newRow("to half: every ASCII sign") << u"！～０９ａｚ＼＂＇"_s << half << u"!~09az\\\"'"_s;
    // The voiced mark also composes with ｳ, ﾜ and ｦ, and the semi-voiced mark with the ﾊ row, so
    // 10 units in give 5 out.
    QTest::newRow("to full: semi-voiced and u, wa, wo")
        << u"ﾊﾟﾋﾟｳﾞﾜﾞｦﾞ"_s << full << u"パピヴヷヺ"_s;
    QTest::newRow("to half: semi-voiced and u, wa, wo")
        << u"パピヴヷヺ"_s << half << u"ﾊﾟﾋﾟｳﾞﾜﾞｦﾞ"_s;
    QTest::newRow("to full: punctuation, small kana, long mark")
        << u"｢ｯｰ｣｡､･"_s << full << u"「ッー」。、・"_s;
    QTest::newRow("to half: punctuation, small kana, long mark")
        << u"「ッー」。、・"_s << half << u"｢ｯｰ｣｡､･"_s;
    // ｱ takes no voiced mark and ｶ takes no semi-voiced one, so each mark becomes the spacing
    // full-width mark instead of composing, and 4 units stay 4.
    QTest::newRow("to full: a mark that composes with nothing spaces")
        << u"ｱﾞﾞｶﾟ"_s << full << u"ア゛゛カ゜"_s;
    // A mark with no kana before it, whether at the start or after a Latin letter, also becomes a
    // spacing mark.
    QTest::newRow("to full: a lone mark at either end") << u"ﾞaﾟ"_s << full << u"゛ａ゜"_s;
    // Going to half width, both spacing marks and the combining U+3099 become ﾞ or ﾟ, while the
    // hiragana か has no half-width form and stays.
    QTest::newRow("to half: spacing and combining marks")
        << u"゛゜か\u3099"_s << half << u"ﾞﾟかﾞ"_s;
    // Only a half-width kana composes with the mark after it, so a full-width カ keeps its place
    // and the mark turns into ゛.
    QTest::newRow("to full: full-width katakana and a mark stay apart")
        << u"カﾞ"_s << full << u"カ゛"_s;
    // Hiragana, kanji, full-width katakana, control characters including DEL, and the yen sign all
    // have no full-width counterpart and pass through.
    QTest::newRow("no counterpart stays, to full")
        << u"あ漢字ガ\r\n\t\u007F¥"_s << full << u"あ漢字ガ\r\n\t\u007F¥"_s;
    // These katakana have no half-width form, and the full-width yen sign is not narrowed either.
    QTest::newRow("no counterpart stays, to half")
        << u"あ漢字ヰヱヵヶヸ\r\n￥"_s << half << u"あ漢字ヰヱヵヶヸ\r\n￥"_s;
    // A surrogate pair and a lone surrogate pass through untouched, while the letter between them
    // is still widened.
    QTest::newRow("surrogates stay, paired or lone")
        << u"😀a\xD800"_s << full << u"😀ａ\xD800"_s;
}

void TstConvertWidthKana::width()
{
    QFETCH(QString, text);
    QFETCH(WidthDirection, direction);
    QFETCH(QString, converted);
    QCOMPARE(counter::convert_width(text, direction), converted);
}

// Everything with a half-width form comes back from full width unchanged, voiced pairs
// included: ASCII, the space, and every half-width katakana with and without each mark.
void TstConvertWidthKana::half_and_full_round_trip()
{
    QString half;
    // The space and every printable ASCII character.
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        half.append(QChar(c));
    // Half-width punctuation and katakana. The range ends before the two sound marks, which only
    // enter as part of a pair.
    for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) {
        half.append(QChar(c));
        const QString pairs[] = {QString(QChar(c)) + u'ﾞ', QString(QChar(c)) + u'ﾟ'};
        for (const QString &pair : pairs) {
            // Only the pairs that compose come back as pairs.
            if (counter::convert_width(pair, WidthDirection::ToFull).size() == 1)
                half.append(pair);
        }
    }
    // Narrowing the widened string must give back every unit and every composed pair.
    const QString full = counter::convert_width(half, WidthDirection::ToFull);
    QCOMPARE(counter::convert_width(full, WidthDirection::ToHalf), half);
    // Widening text that is already full width changes nothing.
    QCOMPARE(counter::convert_width(full, WidthDirection::ToFull), full);
}

void TstConvertWidthKana::kana_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<KanaDirection>("direction");
    QTest::addColumn<QString>("converted");

    const auto kata = KanaDirection::ToKatakana;
    const auto hira = KanaDirection::ToHiragana;
    // Under ToKatakana the katakana already in the text is left alone, and only りんご changes.
    QTest::newRow("to katakana, katakana stays") << u"りんごジュース"_s << kata << u"リンゴジュース"_s;
    // Both scripts share the long mark ー, so it stays while ジュス turn into hiragana.
    QTest::newRow("to hiragana, hiragana stays") << u"りんごジュース"_s << hira << u"りんごじゅーす"_s;
    // These are the first and last convertible hiragana, the small ka and ke, and the iteration
    // marks. Each pair lies 0x60 apart, for example U+3041 and U+30A1.
    QTest::newRow("to katakana: block ends and iteration marks")
        << u"\u3041\u3094\u3095\u3096ゝゞ"_s << kata << u"\u30A1\u30F4\u30F5\u30F6ヽヾ"_s;
    QTest::newRow("to hiragana: block ends and iteration marks")
        << u"\u30A1\u30F4\u30F5\u30F6ヽヾ"_s << hira << u"\u3041\u3094\u3095\u3096ゝゞ"_s;
    // Katakana with no hiragana form, the shared marks and half-width katakana all stay unchanged.
    QTest::newRow("to hiragana: no counterpart stays")
        << u"ヷヺー・ｶﾞ゛\u30A0\u30F7ヿ"_s << hira << u"ヷヺー・ｶﾞ゛\u30A0\u30F7ヿ"_s;
    // The unassigned ends of the hiragana block, the combining and spacing marks, ゟ, Latin letters
    // and kanji have no katakana form.
    QTest::newRow("to katakana: no counterpart stays")
        << u"\u3040\u3097\u3099゛ゟAb漢"_s << kata << u"\u3040\u3097\u3099゛ゟAb漢"_s;
    // A lone low surrogate passes through, while the hiragana before it is still converted.
    QTest::newRow("lone surrogate stays") << u"あ\xDC00"_s << kata << u"ア\xDC00"_s;
}

void TstConvertWidthKana::kana()
{
    QFETCH(QString, text);
    QFETCH(KanaDirection, direction);
    QFETCH(QString, converted);
    QCOMPARE(counter::convert_kana(text, direction), converted);
}

// The tests need no GUI, so they run under a core application.
QTEST_GUILESS_MAIN(TstConvertWidthKana)
#include "tst_convert_width_kana.moc"
