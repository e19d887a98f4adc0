// The width and kana conversions against ICU's transliterators, over every character of
// the basic plane that a transliterator changes. Inside what a conversion covers, it gives
// ICU's result; outside, it leaves the character as it is. Where the two differ on purpose
// the reason is named. The case conversion against ICU's case mapping, where the two
// cannot differ: letters outside the basic plane, and the final sigma in its contexts.
#include "convert_case.h"
#include "convert_kana.h"
#include "convert_width.h"
#include "icu_transliterator.h"

#include <QTest>
#include <unicode/locid.h>

using namespace Qt::Literals::StringLiterals;
using counter::KanaDirection;
using counter::WidthDirection;

Q_DECLARE_METATYPE(WidthDirection)
Q_DECLARE_METATYPE(KanaDirection)

namespace {

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// What each direction of the width conversion covers.
bool covered_to_full(char32_t c) { return in(c, 0x20, 0x7E) || in(c, 0xFF61, 0xFF9F); }
bool covered_to_half(char32_t c)
{
    return in(c, 0xFF01, 0xFF5E) || c == 0x3000 || in(c, 0x3001, 0x30FF);
}

QString hex(char32_t c) { return u"U+%1"_s.arg(uint(c), 4, 16, QChar(u'0')); }

// ICU's full case mapping in the root locale, which knows the final sigma.
QString icu_case(const QString &text, counter::CaseDirection direction)
{
    icu::UnicodeString s(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    if (direction == counter::CaseDirection::ToUpper)
        s.toUpper(icu::Locale::getRoot());
    else
        s.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar *>(s.getBuffer()), s.length());
}

}  // namespace

class TstConvertAgainstIcu : public QObject {
    Q_OBJECT

private slots:
    void width_data();
    void width();
    void voiced_pairs_to_full();
    void kana_data();
    void kana();
    void case_outside_basic_plane();
    void final_sigma_in_every_context();
};

void TstConvertAgainstIcu::width_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<WidthDirection>("direction");
    QTest::newRow("to full width") << u"Halfwidth-Fullwidth"_s << WidthDirection::ToFull;
    QTest::newRow("to half width") << u"Fullwidth-Halfwidth"_s << WidthDirection::ToHalf;
}

void TstConvertAgainstIcu::width()
{
    QFETCH(QString, id);
    QFETCH(WidthDirection, direction);
    const IcuTransliterator icu(id.toLatin1().constData());
    QVERIFY(icu.valid());
    int agreed = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one{QChar(char16_t(c))};
        const QString theirs = icu(one);
        if (theirs == one)
            continue;
        const QString ours = counter::convert_width(one, direction);
        const bool covered = direction == WidthDirection::ToFull ? covered_to_full(c)
                                                                 : covered_to_half(c);
        if (!covered) {
            // Hangul, the full-width signs beyond ASCII (￠￡￥…), arrows and shapes: the
            // conversion is about ASCII, the blank and katakana.
            QVERIFY2(ours == one, qPrintable(hex(c)));
        } else if (c == 0xFF9E || c == 0xFF9F) {
            // A mark alone becomes the spacing mark, which stands alone as ﾞ did; ICU gives
            // the combining one, which would join the character before it.
            QCOMPARE(ours, QString(QChar(char16_t(c == 0xFF9E ? 0x309B : 0x309C))));
        } else {
            QVERIFY2(ours == theirs, qPrintable(hex(c) + u" gives "_s + ours + u", ICU "_s + theirs));
            ++agreed;
        }
    }
    QVERIFY(agreed > 150);
}

void TstConvertAgainstIcu::voiced_pairs_to_full()
{
    const IcuTransliterator icu("Halfwidth-Fullwidth");
    QVERIFY(icu.valid());
    for (char16_t base = 0xFF61; base <= 0xFF9D; ++base) {
        for (char16_t mark : {u'\uFF9E', u'\uFF9F'}) {
            const QString pair = QString(QChar(base)) + QChar(mark);
            const QString theirs = icu(pair);
            const QString ours = counter::convert_width(pair, WidthDirection::ToFull);
            if (theirs.size() == 1) {
                QCOMPARE(ours, theirs);
            } else {
                QCOMPARE(ours.size(), 2);
                QCOMPARE(ours[0], theirs[0]);
            }
        }
    }
}

void TstConvertAgainstIcu::kana_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<KanaDirection>("direction");
    QTest::newRow("to katakana") << u"Hiragana-Katakana"_s << KanaDirection::ToKatakana;
    QTest::newRow("to hiragana") << u"Katakana-Hiragana"_s << KanaDirection::ToHiragana;
}

void TstConvertAgainstIcu::kana()
{
    QFETCH(QString, id);
    QFETCH(KanaDirection, direction);
    const IcuTransliterator icu(id.toLatin1().constData());
    QVERIFY(icu.valid());
    const bool to_katakana = direction == KanaDirection::ToKatakana;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one{QChar(char16_t(c))};
        const QString theirs = icu(one);
        const QString ours = counter::convert_kana(one, direction);
        const bool covered = to_katakana ? in(c, 0x3041, 0x3096) || c == 0x309D || c == 0x309E
                                         : in(c, 0x30A1, 0x30F6) || c == 0x30FD || c == 0x30FE;
        if (!covered) {
            // ICU also normalises (circled and squared katakana, combining marks),
            // spells the digraphs ゟ and ヿ out, and takes half-width katakana along:
            // beyond the one-for-one kana the conversion covers.
            QVERIFY2(ours == one, qPrintable(hex(c)));
        } else if (in(c, 0x3095, 0x3096) || in(c, 0x30F5, 0x30F6)) {
            // The small ka and ke: ICU leaves ゕゖ alone and gives ヵヶ the full-size か and
            // け. The conversion pairs them like every other small kana, so the two
            // directions undo each other.
            QCOMPARE(ours.size(), 1);
            QCOMPARE(ours[0].unicode(), char16_t(to_katakana ? c + 0x60 : c - 0x60));
        } else {
            QVERIFY2(ours == theirs, qPrintable(hex(c) + u" gives "_s + ours + u", ICU "_s + theirs));
        }
    }
}

void TstConvertAgainstIcu::case_outside_basic_plane()
{
    // Every cased letter outside the basic plane lies in plane 1.
    int converted = 0;
    for (char32_t c = 0x10000; c < 0x20000; ++c) {
        const QString one = QString::fromUcs4(&c, 1);
        for (const auto direction : {counter::CaseDirection::ToUpper, counter::CaseDirection::ToLower}) {
            const QString theirs = icu_case(one, direction);
            const QString ours = counter::convert_case(one, direction);
            QVERIFY2(ours == theirs, qPrintable(hex(c) + u" gives "_s + ours + u", ICU "_s + theirs));
            converted += ours != one;
        }
    }
    QVERIFY(converted > 300);
}

void TstConvertAgainstIcu::final_sigma_in_every_context()
{
    // Σ among letters with and without case, what may stand inside a word (a combining
    // accent, an apostrophe, a period, a modifier letter) and what ends one (a blank, a
    // digit, kana, a line break), in every order up to four pieces long.
    const QString pieces[] = {u"Σ"_s, u"Α"_s, u"ω"_s, u"\u0301"_s, u"'"_s, u"."_s, u"\u02B0"_s,
                              u" "_s, u"1"_s, u"あ"_s, u"\r\n"_s, u"\U00010400"_s};
    const int kinds = int(std::size(pieces));
    int with_final = 0;
    for (int length = 1; length <= 4; ++length) {
        int total = 1;
        for (int k = 0; k < length; ++k)
            total *= kinds;
        for (int code = 0; code < total; ++code) {
            QString text;
            for (int k = 0, rest = code; k < length; ++k, rest /= kinds)
                text += pieces[rest % kinds];
            if (!text.contains(u'Σ'))
                continue;
            const QString theirs = icu_case(text, counter::CaseDirection::ToLower);
            const QString ours = counter::convert_case(text, counter::CaseDirection::ToLower);
            QVERIFY2(ours == theirs, qPrintable(text + u" gives "_s + ours + u", ICU "_s + theirs));
            with_final += ours.contains(u'ς');
        }
    }
    QVERIFY(with_final > 1000);
}

QTEST_GUILESS_MAIN(TstConvertAgainstIcu)
#include "tst_convert_against_icu.moc"
