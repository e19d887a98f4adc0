/*
 * Table-driven checks of `counter::convert_case` in both directions: each row gives a text, a
 * direction and the expected result, and `conversions` compares them exactly. The rows fix that
 * text without case passes through unchanged, that every result has the length of its input even
 * where Unicode's full mapping is longer, and that letters outside the basic plane map pair for
 * pair while lone surrogates stay. They also fix that Σ lowers to ς only where it ends a word,
 * with a cased letter before it and none after it.
 */
#include "convert_case.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using counter::CaseDirection;

// Needed so `CaseDirection` can be a test column in `addColumn` and `QFETCH`.
Q_DECLARE_METATYPE(counter::CaseDirection)

class TstConvertCase : public QObject {
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
};

void TstConvertCase::conversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CaseDirection>("direction");
    QTest::addColumn<QString>("converted");

    const auto up = CaseDirection::ToUpper;
    const auto down = CaseDirection::ToLower;
    QTest::newRow("empty") << u""_s << up << u""_s;
    QTest::newRow("Latin to upper, kana and digit stay") << u"Abc あ1"_s << up << u"ABC あ1"_s;
    QTest::newRow("Latin to lower, kana and digit stay") << u"Abc あ1"_s << down << u"abc あ1"_s;
    // Full-width digits and the full-width blank, half-width katakana, CR LF and a tab have no
    // case and must come back as they are.
    QTest::newRow("no case at all stays")
        << u"日本語カナｶﾅ　 0１!、\r\n\t"_s << up << u"日本語カナｶﾅ　 0１!、\r\n\t"_s;
    QTest::newRow("full-width Latin to upper") << u"ａｂｃＸｙｚ"_s << up << u"ＡＢＣＸＹＺ"_s;
    QTest::newRow("full-width Latin to lower") << u"ａｂｃＸｙｚ"_s << down << u"ａｂｃｘｙｚ"_s;
    QTest::newRow("accented letters") << u"éÀñ"_s << up << u"ÉÀÑ"_s;
    QTest::newRow("Greek to upper, final sigma too") << u"αβγ λόγος"_s << up << u"ΑΒΓ ΛΌΓΟΣ"_s;
    QTest::newRow("Greek to lower") << u"ΣΩ"_s << down << u"σω"_s;
    QTest::newRow("Cyrillic to upper") << u"Привет"_s << up << u"ПРИВЕТ"_s;
    QTest::newRow("Cyrillic to lower") << u"ЖЁЛТЫЙ"_s << down << u"жёлтый"_s;

    // Letters whose full mapping takes more units keep their length.
    QTest::newRow("sharp s stays") << u"straße"_s << up << u"STRAßE"_s;
    QTest::newRow("ligature fi stays") << u"\uFB01x"_s << up << u"\uFB01X"_s;
    QTest::newRow("n with apostrophe stays") << u"\u0149"_s << up << u"\u0149"_s;
    QTest::newRow("iota with two accents stays") << u"\u0390"_s << up << u"\u0390"_s;
    // The full lower mapping is i followed by a combining dot, two units. The one-unit `i` follows
    // the simple mapping, keeping the length.
    QTest::newRow("dotted capital I lowers to one unit") << u"\u0130"_s << down << u"i"_s;
    QTest::newRow("iota subscript to upper by the simple mapping")
        << u"\u1FB3\u1F80"_s << up << u"\u1FBC\u1F88"_s;
    // A title-case digraph has an uppercase form of its own, so it changes even though its first
    // part is already a capital.
    QTest::newRow("title-case digraph to upper") << u"\u01C5"_s << up << u"\u01C4"_s;

    QTest::newRow("surrogate pair of an emoji stays") << u"a😀b"_s << up << u"A😀B"_s;
    // Letters outside the basic plane, one pair for another.
    QTest::newRow("Deseret to upper") << u"\U00010428\U00010400"_s << up << u"\U00010400\U00010400"_s;
    QTest::newRow("Deseret to lower") << u"\U00010428\U00010400"_s << down << u"\U00010428\U00010428"_s;
    QTest::newRow("Osage to lower") << u"\U000104B0a"_s << down << u"\U000104D8a"_s;
    QTest::newRow("Adlam to upper") << u"x\U0001E922"_s << up << u"X\U0001E900"_s;
    // A lone high half before a pair does not take the pair's high half as its partner; the pair
    // is still found and converted.
    QTest::newRow("a pair after a lone high surrogate")
        << u"\xD801\U00010428"_s << up << u"\xD801\U00010400"_s;

    // Σ lowers to ς at the end of a word, to σ elsewhere.
    QTest::newRow("final sigma at the end of the text") << u"ΟΔΟΣ"_s << down << u"οδος"_s;
    QTest::newRow("final sigma before a blank, inner sigma")
        << u"ΣΟΦΟΣ ΛΟΓΟΣ."_s << down << u"σοφος λογος."_s;
    QTest::newRow("final sigma before kana and a line break")
        << u"ΟΔΟΣあ ΟΔΟΣ\r\nx"_s << down << u"οδοςあ οδος\r\nx"_s;
    // Combining marks and apostrophes are skipped when looking for what follows Σ. Before Α, Σ
    // stays σ; at the end of the word it becomes ς.
    QTest::newRow("a combining accent does not end the word")
        << u"ΑΣ\u0301Α ΑΣ\u0301"_s << down << u"ασ\u0301α ας\u0301"_s;
    QTest::newRow("an apostrophe inside the word")
        << u"ΑΣ'Α ΑΣ'"_s << down << u"ασ'α ας'"_s;
    // Σ needs a cased letter before it to be final. Alone, or after a digit, which has no case, it
    // lowers to σ.
    QTest::newRow("a sigma alone is no word end") << u"Σ"_s << down << u"σ"_s;
    QTest::newRow("a sigma after a digit is no word end") << u"1Σ"_s << down << u"1σ"_s;
    // A cased letter after Σ keeps it σ even when that letter lies outside the basic plane.
    QTest::newRow("a sigma before a letter outside the basic plane")
        << u"ΑΣ\U00010400"_s << down << u"ασ\U00010428"_s;
    QTest::newRow("final sigma raises to Σ") << u"οδος"_s << up << u"ΟΔΟΣ"_s;
    QTest::newRow("lone surrogates stay")
        << u"x\xD800y\xDC00"_s << up << u"X\xD800Y\xDC00"_s;
}

void TstConvertCase::conversions()
{
    QFETCH(QString, text);
    QFETCH(CaseDirection, direction);
    QFETCH(QString, converted);
    QCOMPARE(counter::convert_case(text, direction), converted);
}

QTEST_GUILESS_MAIN(TstConvertCase)
#include "tst_convert_case.moc"
