/*
 * Tests `counter::compare_texts`, the positional comparison that pairs the two texts code unit by
 * code unit. A table checks the entry wording, positions that leave CR LF out, and surrogate pairs
 * named as whole characters. Long random texts are checked against `plain_compare`, with
 * differences placed around the pass's block boundaries and in both argument orders. Two more
 * tests check that entries arrive through the callback in order, and that a false answer from the
 * poll stops the pass without a same-text entry.
 */
#include "compare.h"
#include "text_pass.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The pass's block size. The long tests size their texts in multiples of it so each pass crosses
// block boundaries.
constexpr qsizetype chunk = counter::detail::pass_chunk;

// Builds a difference entry. An empty `c1` or `c2` stands for a position past the end of that
// text.
QString entry(qint64 p, const QString &c1, const QString &c2)
{
    return QString::number(p) + u" 文字目の "_s + c1 + u" と "_s + c2 + u" が違います。"_s;
}

const QString same = u"同じ文字列です。"_s;

// The pass as a person would do it by hand, position by position.
QStringList plain_compare(const QString &a, const QString &b)
{
    QStringList entries;
    // `l` counts the CR LF pairs of the first text up to and including `i`, and each takes 2 from
    // the position. For "ab\r\ncd" this gives `\r` 3, `\n` 2 and `c` 3, so the LF reports a lower
    // position than the CR.
    qint64 l = 0;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Only the first text's breaks count, and only while `i` is inside it. Past its end `l`
        // stays fixed, so breaks in the second text never shift positions.
        if (i > 0 && i < a.size() && a[i] == u'\n' && a[i - 1] == u'\r')
            ++l;
        // This names single code units, unlike `compare_texts`, so the two agree only on texts
        // without surrogates, which is all the random test uses.
        const QString c1 = i < a.size() ? QString(a[i]) : QString();
        const QString c2 = i < b.size() ? QString(b[i]) : QString();
        if (c1 != c2)
            entries.append(entry(i + 1 - 2 * l, c1, c2));
    }
    // The same-text entry appears only when nothing differs, so a longer second text never
    // produces it.
    if (entries.isEmpty())
        entries.append(same);
    return entries;
}

}  // namespace

class TstCompare : public QObject {
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void agrees_with_plain_compare_across_chunks();
    void entries_arrive_in_order();
    void stops_when_told();
};

void TstCompare::entries_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("equal texts") << u"あいう\r\nx"_s << u"あいう\r\nx"_s << QStringList{same};
    QTest::newRow("two empty texts") << u""_s << u""_s << QStringList{same};
    QTest::newRow("last character differs")
        << u"abc"_s << u"abd"_s << QStringList{u"3 文字目の c と d が違います。"_s};
    QTest::newRow("entries in order of position")
        << u"abc"_s << u"xbz"_s
        << QStringList{u"1 文字目の a と x が違います。"_s, u"3 文字目の c と z が違います。"_s};
    QTest::newRow("case differs") << u"a"_s << u"A"_s << QStringList{entry(1, u"a"_s, u"A"_s)};
    QTest::newRow("full-width blank against half-width")
        << u"\u3000"_s << u" "_s << QStringList{entry(1, u"\u3000"_s, u" "_s)};
    QTest::newRow("positions leave line breaks out")
        << u"ab\r\ncd"_s << u"ab\r\ncx"_s << QStringList{entry(4, u"d"_s, u"x"_s)};
    QTest::newRow("CR and LF keep their positions and stand in the entry")
        << u"ab\r\ncd"_s << u"abxycd"_s
        << QStringList{u"3 文字目の \r と x が違います。"_s, u"2 文字目の \n と y が違います。"_s};
    QTest::newRow("line breaks of the second text do not count")
        << u"abxyz"_s << u"ab\r\nc"_s
        << QStringList{entry(3, u"x"_s, u"\r"_s), entry(4, u"y"_s, u"\n"_s),
                       entry(5, u"z"_s, u"c"_s)};
    // Counted by code unit, told by whole character.
    QTest::newRow("differing low halves name both whole characters")
        << u"😀"_s << u"😃"_s << QStringList{u"2 文字目の 😀 と 😃 が違います。"_s};
    // Each position is the code unit that differs, but the entry names the whole characters. When
    // both halves differ, only the first unit gets an entry.
    QTest::newRow("both halves differ: one entry at the first")
        << u"a😀b"_s << u"a𠀋b"_s << QStringList{entry(2, u"😀"_s, u"𠀋"_s)};
    QTest::newRow("pair against a character, then the rest")
        << u"😀c"_s << u"xyc"_s << QStringList{entry(1, u"😀"_s, u"x"_s), entry(2, u"😀"_s, u"y"_s)};
    QTest::newRow("pair against the empty text past the end")
        << u"ab😀"_s << u"ab"_s << QStringList{entry(3, u"😀"_s, {})};
    QTest::newRow("pair numbered after a line break")
        << u"a\r\n😀"_s << u"a\r\n😃"_s << QStringList{entry(3, u"😀"_s, u"😃"_s)};
    QTest::newRow("lone surrogate stays one unit")
        << u"\xD83Dx"_s << u"\xD83Dy"_s << QStringList{entry(2, u"x"_s, u"y"_s)};
    // The high halves match, so the only difference is at unit 2, between x and the pair.
    QTest::newRow("lone high half against a pair")
        << u"\xD83Dx"_s << u"😀"_s << QStringList{entry(2, u"x"_s, u"😀"_s)};
    QTest::newRow("shorter second: missing character is empty")
        << u"abc"_s << u"ab"_s << QStringList{u"3 文字目の c と  が違います。"_s};
    // Missing characters follow the same break rule as present ones: `\r` at 3, `\n` at 2, `c` at
    // 3.
    QTest::newRow("shorter second: a break in the rest keeps its positions")
        << u"ab\r\nc"_s << u"ab"_s
        << QStringList{entry(3, u"\r"_s, {}), entry(2, u"\n"_s, {}), entry(3, u"c"_s, {})};
    QTest::newRow("longer second is no same text")
        << u"ab"_s << u"abc"_s << QStringList{u"3 文字目の  と c が違います。"_s};
    QTest::newRow("empty first against a text")
        << u""_s << u"xy"_s << QStringList{entry(1, {}, u"x"_s), entry(2, {}, u"y"_s)};
    QTest::newRow("past the first text all of its breaks count")
        << u"a\r\n"_s << u"a\r\nbc"_s << QStringList{entry(2, {}, u"b"_s), entry(3, {}, u"c"_s)};
}

void TstCompare::entries()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, expected);
    QCOMPARE(counter::compare_texts(first, second), expected);
}

// Long texts whose differences and line breaks fall on and around the places where the
// pass changes block or polls, against the position-by-position pass.
void TstCompare::agrees_with_plain_compare_across_chunks()
{
    QRandomGenerator random(1211);
    const char16_t alphabet[] = u"ab\r\n";
    for (int round = 0; round < 30; ++round) {
        // `n` lies between `chunk` and 3·`chunk` − 1 units. Each fixed spot, including both sides
        // of the first block boundary, and one random spot are changed with even odds.
        const qsizetype n = chunk + random.bounded(int(2 * chunk));
        QString a(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            a[i] = QChar(alphabet[random.bounded(4)]);
        QString b = a;
        for (qsizetype at : {qsizetype(0), qsizetype(127), qsizetype(128), chunk - 1, chunk,
                             qsizetype(random.bounded(int(n)))}) {
            if (random.bounded(2))
                b[at] = QChar(alphabet[random.bounded(4)]);
        }
        if (round % 3 == 1)
            b.truncate(random.bounded(int(n)));
        else if (round % 3 == 2)
            b += u"x\r\ny"_s;
        QCOMPARE(counter::compare_texts(a, b), plain_compare(a, b));
        // Swapping the arguments also tests break counting on the text that was second.
        QCOMPARE(counter::compare_texts(b, a), plain_compare(b, a));
    }
}

void TstCompare::entries_arrive_in_order()
{
    // Each entry reaches the window as it is found; the same-text entry comes last.
    QStringList seen;
    counter::compare_texts(u"abc"_s, u"xbz"_s, [&](const QString &e) { seen.append(e); });
    QCOMPARE(seen, QStringList({entry(1, u"a"_s, u"x"_s), entry(3, u"c"_s, u"z"_s)}));

    seen.clear();
    int polls = 0;
    const QString long_text(3 * chunk, u'a');
    // The poll always says go on. A text three blocks long must make the pass ask at least three
    // times.
    const bool finished = counter::compare_texts(
        long_text, long_text, [&](const QString &e) { seen.append(e); },
        [&] { return ++polls > 0; });
    QVERIFY(finished);
    // The same-text entry is handed to the callback as well.
    QCOMPARE(seen, QStringList{same});
    QVERIFY2(polls >= 3, "a long pass lets events run more than once");
}

void TstCompare::stops_when_told()
{
    const QString a(4 * chunk, u'a');
    const QString b(4 * chunk, u'b');
    qsizetype entries = 0;
    int asked = 0;
    const bool finished = counter::compare_texts(
        a, a, [&](const QString &) { ++entries; }, [&] { return ++asked < 2; });
    QVERIFY(!finished);
    QCOMPARE(entries, 0);  // no same-text entry after an abandoned pass

    // `entries` is still 0 from the equal texts. Every unit differs here, and exactly 2·`chunk`
    // entries arrive, those of the blocks finished before the "no" and none after it.
    asked = 0;
    QVERIFY(!counter::compare_texts(a, b, [&](const QString &) { ++entries; },
                                    [&] { return ++asked < 2; }));
    QCOMPARE(entries, 2 * chunk);
}

QTEST_GUILESS_MAIN(TstCompare)
#include "tst_compare.moc"
