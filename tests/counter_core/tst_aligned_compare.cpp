// The aligned comparison: its entries for a table of texts, its edits against a longest
// common subsequence found the slow way, and what it does when it gives up or is stopped.
#include "aligned_compare.h"
#include "compare.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;
using counter::Alignment;

namespace {

// Reports whether a variation selector starts at `at`, and sets `length` to its code units. A
// basic-plane selector U+FE00 to U+FE0F takes 1 unit. A supplementary selector U+E0100 to U+E01EF
// takes 2, and its high half is always 0xDB40. An `at` at or past the end simply gives false, so
// callers may probe one unit beyond the last character.
bool is_selector(QStringView text, qsizetype at, qsizetype &length)
{
    if (at < text.size() && text[at] >= u'\uFE00' && text[at] <= u'\uFE0F') {
        length = 1;
        return true;
    }
    // The `at + 1` bound means a lone 0xDB40 in the last position is not read past the text and is
    // not taken for a selector.
    if (at + 1 < text.size() && text[at] == u'\xDB40' && text[at + 1] >= u'\xDD00'
        && text[at + 1] <= u'\xDDEF') {
        length = 2;
        return true;
    }
    return false;
}

// The elements the comparison aligns: code units, CR LF as one, a surrogate pair as one,
// and a character with the variation selector after it as one.
QStringList elements(const QString &text)
{
    QStringList out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        // CR LF is taken whole, and no selector is ever attached to it, so CR LF followed by
        // U+FE0F makes two elements.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            length = 2;
        } else {
            // A pair counts only when both halves are present. A lone high half stays one unit,
            // yet a selector after it still joins it.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            qsizetype selector = 0;
            // The selector is looked for after the whole character, so 葛 followed by U+E0100 is
            // one element of three units. A selector at the start of the text is itself the
            // current character and stands alone.
            if (is_selector(text, i + length, selector))
                length += selector;
        }
        out.append(text.mid(i, length));
        i += length;
    }
    return out;
}

// The length of a longest common subsequence, by the quadratic table.
qsizetype slow_lcs(const QStringList &a, const QStringList &b)
{
    // Two rows of the table are enough. `row` holds the lengths for the rest of `a` after `i`.
    // `next` is filled from the right for `a` from `i` on, and then the two swap. `next[b.size()]`
    // is never written, so it stays 0. With `a` = {a,b} and `b` = {b,a} the result is 1; an empty
    // `a` gives 0.
    std::vector<qsizetype> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

// Draws 0 to `max_length` pieces, so the empty text occurs too. Pieces can be 1 or 2 units, so the
// length in units may exceed `max_length`. Adjacent pieces can join into one element, as `\r` then
// `\n` into CR LF, or a letter then a selector, which exercises every rule of `elements`.
QString random_text(QRandomGenerator &random, int max_length)
{
    static const QString pieces[] = {u"a"_s, u"b"_s, u"c"_s, u"\r\n"_s, u"\r"_s, u"\n"_s, u"あ"_s,
                                     u"😀"_s, u"😃"_s, u"\uFE0F"_s, u"\U000E0100"_s};
    QString text;
    for (int i = random.bounded(max_length + 1); i > 0; --i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

}  // namespace

class TstAlignedCompare : public QObject {
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void edit_is_minimal_and_rebuilds_second_text();
    void long_texts_with_scattered_edits_align();
    void too_different_falls_back_to_positions();
    void stopped_alignment_gives_nothing();
};

// Positions in the expected entries count code units of the first text, leaving out each CR LF
// before them. An insertion is placed before the position of the first-text element that follows
// it, so inserting at the end of a text of length 3 gives position 4.
void TstAlignedCompare::entries_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("expected");

    // The same-text entry is taken from the library's UTF-16 constant rather than spelled out, so
    // the row follows its wording.
    const QString same = QString::fromUtf16(counter::same_text_entry);
    QTest::newRow("equal texts") << u"今日は\r\n晴れ"_s << u"今日は\r\n晴れ"_s << QStringList{same};
    QTest::newRow("two empty texts") << u""_s << u""_s << QStringList{same};
    QTest::newRow("two characters inserted")
        << u"今日は晴れ"_s << u"今日は良く晴れ"_s
        << QStringList{u"4 文字目の前に 良 があります。"_s, u"4 文字目の前に く があります。"_s};
    QTest::newRow("one character deleted")
        << u"abcdef"_s << u"abdef"_s << QStringList{u"3 文字目の c がありません。"_s};
    // Where deletions meet an insertion, they are paired in order into a difference entry first.
    // Here X pairs with Z at 3, and the leftover Y is reported missing at 4.
    QTest::newRow("deletions meeting an insertion pair up first")
        << u"abXYcd"_s << u"abZcd"_s
        << QStringList{u"3 文字目の X と Z が違います。"_s, u"4 文字目の Y がありません。"_s};
    QTest::newRow("insertions beyond the replacements")
        << u"aXb"_s << u"aYZb"_s
        << QStringList{u"2 文字目の X と Y が違います。"_s, u"3 文字目の前に Z があります。"_s};
    QTest::newRow("insertion at the end is before length + 1")
        << u"ab\r\nc"_s << u"ab\r\ncd"_s << QStringList{u"4 文字目の前に d があります。"_s};
    QTest::newRow("insertion into an empty text")
        << u""_s << u"xy"_s
        << QStringList{u"1 文字目の前に x があります。"_s, u"1 文字目の前に y があります。"_s};
    QTest::newRow("everything deleted")
        << u"xy"_s << u""_s
        << QStringList{u"1 文字目の x がありません。"_s, u"2 文字目の y がありません。"_s};
    QTest::newRow("positions leave line breaks out")
        << u"ab\r\ncd"_s << u"ab\r\nd"_s << QStringList{u"3 文字目の c がありません。"_s};
    QTest::newRow("a line break is one element")
        << u"ab\r\ncd"_s << u"abcd"_s << QStringList{u"3 文字目の \r\n がありません。"_s};
    QTest::newRow("a line break inserted")
        << u"abcd"_s << u"ab\r\ncd"_s << QStringList{u"3 文字目の前に \r\n があります。"_s};
    QTest::newRow("line break replaced by a blank")
        << u"a\r\nb"_s << u"a b"_s << QStringList{u"2 文字目の \r\n と   が違います。"_s};
    QTest::newRow("lone CR is an ordinary character")
        << u"a\rb"_s << u"ab"_s << QStringList{u"2 文字目の \r がありません。"_s};
    QTest::newRow("a character with its variation selector is one element")
        << u"葛\U000E0100城"_s << u"葛城"_s
        << QStringList{u"1 文字目の 葛\U000E0100 と 葛 が違います。"_s};
    QTest::newRow("the selector added is one element too")
        << u"葛城"_s << u"葛\uFE00城"_s << QStringList{u"1 文字目の 葛 と 葛\uFE00 が違います。"_s};
    QTest::newRow("a surrogate pair is one element")
        << u"a😀b"_s << u"a😃b"_s << QStringList{u"2 文字目の 😀 と 😃 が違います。"_s};
    QTest::newRow("positions count a pair as two, as the positional comparison")
        << u"😀\r\nxy"_s << u"😀\r\ny"_s << QStringList{u"3 文字目の x がありません。"_s};
    QTest::newRow("emoji with its presentation selector inserted")
        << u"ab"_s << u"a❤\uFE0Fb"_s << QStringList{u"2 文字目の前に ❤\uFE0F があります。"_s};
    QTest::newRow("a selector after a pair belongs to the pair")
        << u"𠀋\U000E0100"_s << u""_s << QStringList{u"1 文字目の 𠀋\U000E0100 がありません。"_s};
    QTest::newRow("a selector with no character before it stands alone")
        << u"\uFE0Fa"_s << u"a"_s << QStringList{u"1 文字目の \uFE0F がありません。"_s};
    QTest::newRow("separate changes in order")
        << u"abcdefgh"_s << u"aBcdefXgh"_s
        << QStringList{u"2 文字目の b と B が違います。"_s, u"7 文字目の前に X があります。"_s};
}

void TstAlignedCompare::entries()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, expected);
    QCOMPARE(counter::compare_texts_aligned(first, second), expected);
}

void TstAlignedCompare::edit_is_minimal_and_rebuilds_second_text()
{
    // A fixed seed gives the same 3000 text pairs on every run. One round in three pairs two
    // unrelated texts; the others append up to three pieces to the first.
    QRandomGenerator random(14);
    for (int round = 0; round < 3000; ++round) {
        const QString first = random_text(random, 12);
        const QString second = random.bounded(3) == 0 ? random_text(random, 12)
                                                      : first + random_text(random, 3);
        const Alignment alignment = counter::align_texts(first, second);
        QCOMPARE(alignment.outcome, Alignment::Outcome::Aligned);

        // The runs, applied to the first text, give the second; what they change is no
        // more than any edit must.
        QString rebuilt;
        qsizetype at = 0, changed = 0;
        for (const counter::ChangedRun &run : alignment.runs) {
            // Runs must come in order of the first text without overlapping, and no run may be
            // empty on both sides.
            QVERIFY(run.first_from >= at);
            QVERIFY(run.first_from < run.first_to || run.second_from < run.second_to);
            rebuilt += first.mid(at, run.first_from - at);
            rebuilt += second.mid(run.second_from, run.second_to - run.second_from);
            // `changed` counts elements, not code units, so a run boundary falling inside an
            // element would make the count disagree with the LCS bound below.
            changed += elements(first.mid(run.first_from, run.first_to - run.first_from)).size()
                + elements(second.mid(run.second_from, run.second_to - run.second_from)).size();
            at = run.first_to;
        }
        rebuilt += first.mid(at);
        QCOMPARE(rebuilt, second);
        const QStringList a = elements(first), b = elements(second);
        // An edit must touch at least |a| + |b| − 2·LCS elements, and the runs must touch exactly
        // that many. With "ab" against "ba", the LCS is 1, so 2 + 2 − 2 = 2 elements.
        QCOMPARE(changed, a.size() + b.size() - 2 * slow_lcs(a, b));

        // One entry for each paired, missing or inserted element.
        const QStringList entries = counter::compare_texts_aligned(first, second);
        qsizetype told = 0;
        for (const QString &entry : entries)
            told += entry.endsWith(u"が違います。"_s) ? 2 : entry == u"同じ文字列です。"_s ? 0 : 1;
        QCOMPARE(told, changed);
    }
}

void TstAlignedCompare::long_texts_with_scattered_edits_align()
{
    QRandomGenerator random(14);
    QString first;
    // 200,000 units drawn from 80 consecutive kana, so the text has many repeats for the alignment
    // to sort out.
    for (int i = 0; i < 200'000; ++i)
        first += QChar(char16_t(u'あ' + random.bounded(80)));
    QString second = first;
    for (int edit = 0; edit < 200; ++edit) {
        // `at` ranges over the current length of `second`, which grows and shrinks as the edits
        // cycle through insert, delete and replace.
        const qsizetype at = random.bounded(int(second.size()));
        switch (edit % 3) {
        case 0: second.insert(at, u'x'); break;
        case 1: second.remove(at, 1); break;
        default: second[at] = u'y'; break;
        }
    }
    const Alignment alignment = counter::align_texts(first, second);
    QCOMPARE(alignment.outcome, Alignment::Outcome::Aligned);
    // Edits may land on or next to each other and merge into one run, so the bound is at most one
    // run per edit, not exactly one.
    QVERIFY(alignment.runs.size() <= 200);
}

void TstAlignedCompare::too_different_falls_back_to_positions()
{
    const QString first = u"abcdefgh\r\nij"_s, second = u"hgfedcba"_s;
    // With 20 as the fourth argument, these reversed texts make `align_texts` give up.
    QCOMPARE(counter::align_texts(first, second, {}, 20).outcome, Alignment::Outcome::GaveUp);

    QStringList entries;
    // Giving up still counts as a finished comparison, so the call returns true. Its entries are
    // the positional comparison's, followed by the gave-up entry.
    QVERIFY(counter::compare_texts_aligned(
        first, second, [&](const QString &entry) { entries.append(entry); }, {}, 20));
    QStringList expected = counter::compare_texts(first, second);
    expected.append(QString::fromUtf16(counter::alignment_gave_up_entry));
    QCOMPARE(entries, expected);
}

void TstAlignedCompare::stopped_alignment_gives_nothing()
{
    // Two long texts with nothing in common keep the alignment busy: it asks as it goes,
    // and stops at the first "no".
    const QString first = QString(300'000, u'a'), second = QString(300'000, u'b');
    int asked = 0;
    // Answers true on the first three calls and false on the fourth, so `asked` equal to 4
    // afterwards shows no call is made after the "no".
    const auto stop_at_fourth = [&] { return ++asked < 4; };
    QCOMPARE(counter::align_texts(first, second, stop_at_fourth).outcome,
             Alignment::Outcome::Stopped);
    QCOMPARE(asked, 4);

    // `asked` is reset because the lambda captures it by reference and is reused.
    asked = 0;
    QStringList entries;
    QVERIFY(!counter::compare_texts_aligned(
        first, second, [&](const QString &entry) { entries.append(entry); }, stop_at_fourth));
    // A stopped comparison reports nothing at all: no partial entries and no positional fallback.
    QVERIFY(entries.isEmpty());
    QCOMPARE(asked, 4);
}

QTEST_MAIN(TstAlignedCompare)
#include "tst_aligned_compare.moc"
