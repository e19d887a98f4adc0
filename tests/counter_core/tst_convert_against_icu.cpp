// The width and kana conversions against ICU's transliterators, over every character of
// the basic plane that a transliterator changes. Inside what a conversion covers, it gives
// ICU's result; outside, it leaves the character as it is. Where the two differ on purpose
// the reason is named.
#include "convert_kana.h"
#include "convert_width.h"
#include "icu_transliterator.h"

#include <QTest>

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

}  // namespace

class TstConvertAgainstIcu : public QObject {
    Q_OBJECT

private slots:
    void width_data();
    void width();
    void voiced_pairs_to_full();
    void kana_data();
    void kana();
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

QTEST_GUILESS_MAIN(TstConvertAgainstIcu)
#include "tst_convert_against_icu.moc"
