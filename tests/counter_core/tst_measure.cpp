/*
 * Checks the counting and rewriting modes of measure_text, along with count_line_breaks and
 * PieceCount. Table slots pair a text, a mode and a chosen string with the expected result or new
 * text. Random slots build texts a few pass chunks long and compare every mode with formulas taken
 * from plain_count. plain_count is a unit-by-unit reference that finds leftmost non-overlapping
 * occurrences and skips any that would split a CR LF pair. measure_text also takes a poll function
 * called during long passes: once it returns false the pass yields no value, and the count stays
 * that of the arguments given at the call. PieceCount is fed the slices of a text, scattered over
 * two stores, in the text's order, and must find the same occurrences as the whole text.
 */
#include "measure.h"
#include "text_pass.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <numeric>
#include <tuple>

using namespace Qt::Literals::StringLiterals;
using counter::Mode;

Q_DECLARE_METATYPE(counter::Mode)

namespace {

// Texts are sized in multiples of this so that breaks, blank runs and occurrences straddle the
// pass's chunk edges.
constexpr qsizetype chunk = counter::detail::pass_chunk;

// The counts worked out the slow, obvious way, for cross-checking the chunked passes.
struct Plain {
    // CR LF pairs, counted at their LF.
    qint64 breaks = 0;
    // ASCII spaces and U+3000 only; tabs and U+00A0 are not counted.
    qint64 blanks = 0;
    QList<qsizetype> starts;  // occurrences of the chosen string, left to right, no overlap
};

Plain plain_count(const QString &t, const QString &s)
{
    Plain c;
    // i > 0 keeps t[i - 1] inside the text, so an LF at index 0 never pairs.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (i > 0 && t[i] == u'\n' && t[i - 1] == u'\r')
            ++c.breaks;
        if (t[i] == u' ' || t[i] == u'\u3000')
            ++c.blanks;
    }
    // A run that begins at the LF of a CR LF pair or ends at its CR splits a line break.
    const auto splits = [&](qsizetype start, qsizetype end) {
        // For example, with t = "a\r\nb" and s = "a\r", the run [0, 2) ends on the CR, since t[2]
        // is LF and t[1] is CR, so it is no occurrence.
        return (start > 0 && t[start] == u'\n' && t[start - 1] == u'\r')
            || (end < t.size() && t[end] == u'\n' && t[end - 1] == u'\r');
    };
    // An empty chosen string has no occurrences.
    if (!s.isEmpty()) {
        // Leftmost and non-overlapping: a match jumps past itself, anything else moves on by one.
        // "aaaa" with "aa" gives starts 0 and 2. A split run moves on by one, so in "\r\n\n\n" the
        // run at 1 is skipped and the run at 2 counts.
        for (qsizetype i = 0; i + s.size() <= t.size();) {
            if (QStringView(t).sliced(i, s.size()) == s && !splits(i, i + s.size())) {
                c.starts.append(i);
                i += s.size();
            } else {
                ++i;
            }
        }
    }
    return c;
}

}  // namespace

class TstMeasure : public QObject {
    Q_OBJECT

private slots:
    void line_breaks_data();
    void line_breaks();
    void results_data();
    void results();
    void rewrites_data();
    void rewrites();
    void empty_text_gives_zero();
    void unit_text();
    void agrees_with_plain_count_across_chunks();
    void stops_when_told();
    void keeps_counting_the_text_of_the_click();
    void pieces_count_as_the_whole_text_data();
    void pieces_count_as_the_whole_text();
};

void TstMeasure::line_breaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("pairs");

    QTest::newRow("empty") << u""_s << 0LL;
    QTest::newRow("one pair") << u"ab\r\ncd"_s << 1LL;
    QTest::newRow("lone CR and lone LF are no pair") << u"a\rb\nc"_s << 0LL;
    QTest::newRow("LF CR is no pair") << u"\n\r"_s << 0LL;
    // Only the second CR is followed by the LF.
    QTest::newRow("CR CR LF is one pair") << u"\r\r\n"_s << 1LL;
    QTest::newRow("LF at the start") << u"\nx\r\n\r\n"_s << 2LL;
    // chunk - 1 x's put the CR last in the first chunk and the LF first in the next.
    QTest::newRow("pair across a pass chunk")
        << QString(chunk - 1, u'x') + u"\r\n"_s + QString(chunk, u'y') << 1LL;
    // Long enough that counters kept per vector lane would overflow if never summed.
    QTest::newRow("a million pairs") << u"\r\n"_s.repeated(1'000'000) << 1'000'000LL;
}

void TstMeasure::line_breaks()
{
    QFETCH(QString, text);
    QFETCH(qint64, pairs);
    QCOMPARE(counter::count_line_breaks(text), pairs);
}

void TstMeasure::results_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<qint64>("result");

    // Space gives 7 - 2 × 1 = 5, NoSpace gives 5 - 1 = 4, and Bytes gives 2 × 7 - 2 × 1 = 12, so
    // each unit is two bytes and a CR LF is 2 bytes, not 4.
    const QString example = u"ab\r\nc d"_s;  // n = 7, L = 1, B = 1
    QTest::newRow("example, with blanks") << example << Mode::Space << u""_s << 5LL;
    QTest::newRow("example, without blanks") << example << Mode::NoSpace << u""_s << 4LL;
    QTest::newRow("example, bytes") << example << Mode::Bytes << u""_s << 12LL;
    // 6 units minus the 2 of the pair.
    QTest::newRow("line break is no character") << u"ab\r\ncd"_s << Mode::Space << u""_s << 4LL;
    QTest::newRow("line break is two bytes") << u"ab\r\ncd"_s << Mode::Bytes << u""_s << 10LL;
    QTest::newRow("kanji count one each") << u"日本語"_s << Mode::Space << u""_s << 3LL;
    QTest::newRow("kanji are two bytes") << u"日本語"_s << Mode::Bytes << u""_s << 6LL;
    // Here every unit is 2 bytes, unlike the Shift_JIS figures of the status line.
    QTest::newRow("ASCII is two bytes too") << u"abc"_s << Mode::Bytes << u""_s << 6LL;
    QTest::newRow("Linux-typed forms are two bytes each")
        << u"〜−‖¢£¬"_s << Mode::Bytes << u""_s << 12LL;
    // The pair counts as its 2 units.
    QTest::newRow("surrogate pair counts two") << u"a😀"_s << Mode::Space << u""_s << 3LL;
    QTest::newRow("surrogate pair is four bytes") << u"😀"_s << Mode::Bytes << u""_s << 4LL;
    QTest::newRow("lone CR is a character") << u"a\rb"_s << Mode::Space << u""_s << 3LL;
    QTest::newRow("lone LF is a character") << u"a\nb"_s << Mode::Space << u""_s << 3LL;
    QTest::newRow("LF CR are two characters") << u"\n\r"_s << Mode::Space << u""_s << 2LL;

    // Only half-width spaces at the two ends of the whole text go, so "ab c" leaves 4.
    QTest::newRow("trim: blanks at both ends") << u"  ab c  "_s << Mode::Trim << u""_s << 4LL;
    // Trimming leaves "a\r\n b", 5 units. Minus the pair's 2, that gives 3, so the space opening
    // the second line stays.
    QTest::newRow("trim: only the ends of the whole text")
        << u"  a\r\n b  "_s << Mode::Trim << u""_s << 3LL;
    QTest::newRow("trim: blank before an inner break stays")
        << u"a \r\nb"_s << Mode::Trim << u""_s << 3LL;
    QTest::newRow("trim: full-width blanks at the ends stay")
        << u"\u3000a\u3000"_s << Mode::Trim << u""_s << 3LL;
    // Of the 7 units, only the outermost space at each end goes, since trimming stops at U+3000,
    // leaving 5.
    QTest::newRow("trim: half-width run stops at a full-width blank")
        << u" \u3000 a \u3000 "_s << Mode::Trim << u""_s << 5LL;
    QTest::newRow("trim: tabs are no blanks") << u"\ta\t"_s << Mode::Trim << u""_s << 3LL;
    QTest::newRow("trim: blanks only") << u"    "_s << Mode::Trim << u""_s << 0LL;
    // Trimming leaves just the CR LF, 2 units, minus 2 for the pair, giving 0.
    QTest::newRow("trim: break between blanks") << u" \r\n "_s << Mode::Trim << u""_s << 0LL;

    // 5 units minus the two blanks.
    QTest::newRow("full-width blank is a blank") << u"a\u3000b c"_s << Mode::NoSpace << u""_s << 3LL;
    QTest::newRow("no-break space is no blank") << u"a\u00A0b"_s << Mode::NoSpace << u""_s << 3LL;
    QTest::newRow("blanks only, without blanks") << u" \u3000 "_s << Mode::NoSpace << u""_s << 0LL;
    // 500,000 repeats give a million blanks around one letter.
    QTest::newRow("a million blanks, without blanks")
        << u" \u3000"_s.repeated(500'000) + u"a"_s << Mode::NoSpace << u""_s << 1LL;
    // Counters kept per vector lane must be summed before they overflow; the line breaks
    // between the occurrences are no part of a count of them.
    QTest::newRow("count: a million of one unit")
        << u"、"_s.repeated(1'000'000) << Mode::CountChosen << u"、"_s << 1'000'000LL;
    QTest::newRow("count: one unit between a million line breaks")
        << u"、\r\n"_s.repeated(1'000'000) << Mode::CountChosen << u"、"_s << 1'000'000LL;
    // 4 million units, minus a million occurrences and 2 million for the pairs, leave the million
    // a's.
    QTest::newRow("not chosen: one unit between a million line breaks")
        << u"、\r\na"_s.repeated(1'000'000) << Mode::NotChosen << u"、"_s << 1'000'000LL;

    QTest::newRow("not chosen: a in banana") << u"banana"_s << Mode::NotChosen << u"a"_s << 3LL;
    QTest::newRow("count: a in banana") << u"banana"_s << Mode::CountChosen << u"a"_s << 3LL;
    // 6 - 2 × 2 = 2.
    QTest::newRow("not chosen: an in banana") << u"banana"_s << Mode::NotChosen << u"an"_s << 2LL;
    QTest::newRow("count: an in banana") << u"banana"_s << Mode::CountChosen << u"an"_s << 2LL;
    // Occurrences at 0 and 2 take all 4 units.
    QTest::newRow("not chosen: no overlap") << u"aaaa"_s << Mode::NotChosen << u"aa"_s << 0LL;
    QTest::newRow("count: aa twice in aaaa") << u"aaaa"_s << Mode::CountChosen << u"aa"_s << 2LL;
    QTest::newRow("count: aa once in aaa") << u"aaa"_s << Mode::CountChosen << u"aa"_s << 1LL;
    QTest::newRow("count: case matters") << u"banana"_s << Mode::CountChosen << u"A"_s << 0LL;
    QTest::newRow("count: width matters") << u"ａa"_s << Mode::CountChosen << u"a"_s << 1LL;
    // The match tried at 0 fails on the third unit, and the one at 1 succeeds.
    QTest::newRow("count: after a false start") << u"aaab"_s << Mode::CountChosen << u"aab"_s << 1LL;
    QTest::newRow("count: restart inside a partial match")
        << u"abababc"_s << Mode::CountChosen << u"ababc"_s << 1LL;
    // After the match at 0 the search resumes at 4, where only "ab" is left.
    QTest::newRow("count: no overlap after a match")
        << u"ababab"_s << Mode::CountChosen << u"abab"_s << 1LL;
    QTest::newRow("count: chosen longer than the text")
        << u"ab"_s << Mode::CountChosen << u"abc"_s << 0LL;
    // 6 units, minus 2 occurrences, minus 2 for the pair.
    QTest::newRow("not chosen: line breaks still subtracted")
        << u"東京\r\n東京"_s << Mode::NotChosen << u"京"_s << 2LL;

    // With nothing chosen, NotChosen is the plain Space count.
    QTest::newRow("empty chosen: not chosen is everything")
        << u"ab\r\ncd"_s << Mode::NotChosen << u""_s << 4LL;
    QTest::newRow("empty chosen: no occurrences") << u"ab\r\ncd"_s << Mode::CountChosen << u""_s << 0LL;

    // A line break in the chosen string: each line break of the text is taken off once,
    // with its occurrence, never a second time as a line break of the text.
    QTest::newRow("not chosen: CR LF between three kanji")
        << u"犬\r\n猫\r\n鳥"_s << Mode::NotChosen << u"\r\n"_s << 3LL;
    QTest::newRow("count: CR LF between three kanji")
        << u"犬\r\n猫\r\n鳥"_s << Mode::CountChosen << u"\r\n"_s << 2LL;
    QTest::newRow("not chosen: the whole text across a line break")
        << u"a\r\nb"_s << Mode::NotChosen << u"a\r\nb"_s << 0LL;
    // 8 units and 3 pairs. One occurrence holds 2 pairs, so 8 - 4 - 2 × 1 = 2.
    QTest::newRow("not chosen: two line breaks in one occurrence")
        << u"x\r\n\r\ny\r\n"_s << Mode::NotChosen << u"\r\n\r\n"_s << 2LL;
    // 12 units. Occurrences at 1 and 8 take 8 units and 2 pairs, leaving the middle pair: 12 - 8 -
    // 2 = 2.
    QTest::newRow("not chosen: line breaks outside the occurrences still none")
        << u"ab\r\nc\r\nab\r\nc"_s << Mode::NotChosen << u"b\r\nc"_s << 2LL;

    // A lone CR or LF at an end of the chosen string would be half a line break.
    QTest::newRow("count: lone LF matches no line break")
        << u"犬\r\n猫"_s << Mode::CountChosen << u"\n"_s << 0LL;
    QTest::newRow("count: lone CR matches no line break")
        << u"犬\r\n猫"_s << Mode::CountChosen << u"\r"_s << 0LL;
    QTest::newRow("count: LF then text matches no line break")
        << u"犬\r\n猫"_s << Mode::CountChosen << u"\n猫"_s << 0LL;
    QTest::newRow("count: text then CR matches no line break")
        << u"a\r\nb"_s << Mode::CountChosen << u"a\r"_s << 0LL;
    // No occurrence, so this is the Space count: 4 - 2 = 2.
    QTest::newRow("not chosen: lone LF leaves every character")
        << u"犬\r\n猫"_s << Mode::NotChosen << u"\n"_s << 2LL;
    // The run "\n\r" starts at the LF of the first pair.
    QTest::newRow("count: LF CR never spans two line breaks")
        << u"a\r\n\r\nb"_s << Mode::CountChosen << u"\n\r"_s << 0LL;
    QTest::newRow("count: a split run does not hide the one it overlaps")
        << u"\r\n\n\n"_s << Mode::CountChosen << u"\n\n"_s << 1LL;
    // The LFs at 1 and 6 stand alone. The one inside the pair does not count.
    QTest::newRow("count: lone LF of the text is an ordinary character")
        << u"a\nb\r\nc\n"_s << Mode::CountChosen << u"\n"_s << 2LL;
    // The text's first CR stands alone and is followed by a.
    QTest::newRow("count: lone CR of the text is an ordinary character")
        << u"\ra\r\n"_s << Mode::CountChosen << u"\ra"_s << 1LL;
}

void TstMeasure::results()
{
    QFETCH(QString, text);
    QFETCH(Mode, mode);
    QFETCH(QString, chosen);
    QFETCH(qint64, result);
    // A mode that only counts leaves new_text empty.
    const counter::Measurement m = counter::measure_text(text, mode, chosen);
    QCOMPARE(m.result, result);
    QVERIFY(!m.new_text.has_value());
}

void TstMeasure::rewrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("new_text");
    QTest::addColumn<qint64>("result");

    // "abc\r\nd" is 6 units, minus 2 for the pair, giving 4.
    QTest::newRow("delete blanks, breaks stay")
        << u"a b\u3000c\r\n d"_s << Mode::DeleteSpace << u""_s << u"abc\r\nd"_s << 4LL;
    QTest::newRow("delete blanks keeps the no-break space")
        << u"a\u00A0 b"_s << Mode::DeleteSpace << u""_s << u"a\u00A0b"_s << 3LL;
    // The old text has no CR LF pair, so the joined CR and LF count as two characters: 4.
    QTest::newRow("delete blanks: joined CR and LF are still one break of the old text")
        << u"a\r \nb"_s << Mode::DeleteSpace << u""_s << u"a\r\nb"_s << 4LL;
    // The result is the length of the new text, less its breaks.
    QTest::newRow("delete a from banana") << u"banana"_s << Mode::DeleteChosen << u"a"_s << u"bnn"_s << 3LL;
    // Only the leftmost "ana" at 1 goes, leaving b and na.
    QTest::newRow("delete ana from banana")
        << u"banana"_s << Mode::DeleteChosen << u"ana"_s << u"bna"_s << 3LL;
    QTest::newRow("delete keeps line breaks")
        << u"xa\r\nax"_s << Mode::DeleteChosen << u"a"_s << u"x\r\nx"_s << 2LL;
    QTest::newRow("delete the whole text") << u"abab"_s << Mode::DeleteChosen << u"ab"_s << u""_s << 0LL;
    QTest::newRow("delete: a lone LF deletes no half of a line break")
        << u"a\r\nb"_s << Mode::DeleteChosen << u"\n"_s << u"a\r\nb"_s << 2LL;
    QTest::newRow("delete: LF and text leave the text")
        << u"犬\r\n猫"_s << Mode::DeleteChosen << u"\n猫"_s << u"犬\r\n猫"_s << 2LL;
    QTest::newRow("delete: text and CR leave the text")
        << u"a\r\nb"_s << Mode::DeleteChosen << u"a\r"_s << u"a\r\nb"_s << 2LL;
    // The lines are joined, and each deleted pair takes its 2 units once: 3.
    QTest::newRow("delete CR LF: the lines joined, each break taken off once")
        << u"犬\r\n猫\r\n鳥"_s << Mode::DeleteChosen << u"\r\n"_s << u"犬猫鳥"_s << 3LL;
    QTest::newRow("delete across a line break: nothing left is zero")
        << u"a\r\nb"_s << Mode::DeleteChosen << u"a\r\nb"_s << u""_s << 0LL;
    // Occurrences at 1 and 8 go, leaving "a\r\na": 4 - 2 = 2.
    QTest::newRow("delete across a line break: the other line breaks stay")
        << u"ab\r\nc\r\nab\r\nc"_s << Mode::DeleteChosen << u"b\r\nc"_s << u"a\r\na"_s << 2LL;
    QTest::newRow("keep: a lone LF keeps nothing")
        << u"犬\r\n猫"_s << Mode::KeepChosen << u"\n"_s << u""_s << 0LL;
    // For KeepChosen the result is the number of occurrences, here 2, and not the units of the
    // kept text.
    QTest::newRow("keep: CR LF keeps the line breaks")
        << u"犬\r\n猫\r\n"_s << Mode::KeepChosen << u"\r\n"_s << u"\r\n\r\n"_s << 2LL;
    QTest::newRow("keep a of banana") << u"banana"_s << Mode::KeepChosen << u"a"_s << u"aaa"_s << 3LL;
    QTest::newRow("keep drops line breaks")
        << u"a\r\nba"_s << Mode::KeepChosen << u"a"_s << u"aa"_s << 2LL;
    QTest::newRow("keep what does not occur") << u"banana"_s << Mode::KeepChosen << u"x"_s << u""_s << 0LL;

    // With no chosen string nothing is deleted or kept apart: the text stays whole.
    QTest::newRow("empty chosen: delete leaves the text")
        << u"ab\r\ncd"_s << Mode::DeleteChosen << u""_s << u"ab\r\ncd"_s << 4LL;
    // No occurrences, so the result is 0 even though the text stays whole.
    QTest::newRow("empty chosen: keep leaves the text")
        << u"ab\r\ncd"_s << Mode::KeepChosen << u""_s << u"ab\r\ncd"_s << 0LL;
}

void TstMeasure::rewrites()
{
    QFETCH(QString, text);
    QFETCH(Mode, mode);
    QFETCH(QString, chosen);
    QFETCH(QString, new_text);
    QFETCH(qint64, result);
    const counter::Measurement m = counter::measure_text(text, mode, chosen);
    // Every row expects a new text, so an empty optional fails.
    QCOMPARE(m.new_text, std::optional<QString>(new_text));
    QCOMPARE(m.result, result);
}

void TstMeasure::empty_text_gives_zero()
{
    // Every integer 0 to 8 is cast to Mode; 5 to 7 are expected to produce a new text, even if it
    // is empty.
    for (int mode = 0; mode <= 8; ++mode) {
        for (const QString &chosen : {u""_s, u"a"_s}) {
            const counter::Measurement m = counter::measure_text({}, Mode(mode), chosen);
            QCOMPARE(m.result, qint64(0));
            const bool edits = mode >= 5 && mode <= 7;
            QCOMPARE(m.new_text.has_value(), edits);
            if (edits)
                QVERIFY(m.new_text->isEmpty());
        }
    }
}

void TstMeasure::unit_text()
{
    for (int mode = 0; mode <= 8; ++mode) {
        const QString unit = counter::measure_text(u"a"_s, Mode(mode), u"a"_s).unit;
        // Only value 8 gets its own unit string.
        QCOMPARE(unit, mode == 8 ? u"バイトです"_s : u"個の文字列です"_s);
    }
}

// Texts of a few chunks over a small alphabet, so that line breaks, blank runs and
// occurrences straddle the places where the pass polls, checked against the plain count.
void TstMeasure::agrees_with_plain_count_across_chunks()
{
    // A fixed seed makes the same 40 texts on every run.
    QRandomGenerator random(20261211);
    // The literal holds six units plus its terminating zero, and bounded(6) keeps the zero out.
    const char16_t alphabet[] = u"ab\r\n \u3000";
    // Several strings start or end with CR or LF, to test the rule against splitting a pair.
    const QString chosen_strings[] = {u"a"_s, u"ab"_s, u"\r\n"_s, u"aab"_s, u"abab"_s,
                                      u"a\r\nb"_s, u" \u3000"_s, u"\n"_s, u"\r"_s,
                                      u"\na"_s, u"b\r"_s, u"\n\r"_s, u"\r\n\r\n"_s};
    for (int round = 0; round < 40; ++round) {
        // 0 to 3 × chunk - 1 units.
        const qsizetype n = random.bounded(int(3 * chunk));
        QString t(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i)
            t[i] = QChar(alphabet[random.bounded(6)]);
        // Long blank runs at the ends, sometimes across a whole chunk.
        if (round % 4 == 0)
            t = QString(chunk + 3, u' ') + t + QString(chunk - 5, u' ');
        // Each round takes the next chosen string, cycling through all 13.
        const QString &s = chosen_strings[round % std::size(chosen_strings)];
        const Plain c = plain_count(t, s);
        const qint64 size = t.size();
        const qint64 k = c.starts.size();

        // Builds the expected deletion from the reference starts, copying the text between
        // occurrences.
        QString deleted;
        qsizetype from = 0;
        for (qsizetype start : c.starts) {
            deleted += QStringView(t).sliced(from, start - from);
            from = start + s.size();
        }
        deleted += QStringView(t).sliced(from);
        QString without_blanks = t;
        without_blanks.remove(u' ').remove(u'\u3000');
        // Trim bounds over ASCII spaces only. U+3000 ends the scan.
        qsizetype begin = 0;
        qsizetype end = t.size();
        while (begin < end && t[begin] == u' ')
            ++begin;
        while (end > begin && t[end - 1] == u' ')
            --end;

        const auto measure = [&](Mode mode) { return counter::measure_text(t, mode, s); };
        QCOMPARE(counter::count_line_breaks(t), c.breaks);
        // Each CR LF takes 2 units off the count.
        QCOMPARE(measure(Mode::Space).result, size - 2 * c.breaks);
        QCOMPARE(measure(Mode::Trim).result, qint64(end - begin) - 2 * c.breaks);
        QCOMPARE(measure(Mode::NoSpace).result, size - c.blanks - 2 * c.breaks);
        // The line breaks inside the occurrences go with them, taken off once.
        const qint64 breaks_left = c.breaks - k * counter::count_line_breaks(s);
        // For example, with s = "a\r\nb" and k = 3, three of the text's pairs go with the
        // occurrences, and each remaining pair costs 2.
        QCOMPARE(measure(Mode::NotChosen).result, size - k * s.size() - 2 * breaks_left);
        // Taking breaks off once keeps the count from going negative.
        QVERIFY(measure(Mode::NotChosen).result >= 0);
        QCOMPARE(measure(Mode::CountChosen).result, k);
        QCOMPARE(measure(Mode::DeleteSpace).new_text, std::optional(without_blanks));
        QCOMPARE(measure(Mode::DeleteChosen).new_text, std::optional(deleted));
        // Deleting and not counting the chosen string must give the same figure.
        QCOMPARE(measure(Mode::DeleteChosen).result, measure(Mode::NotChosen).result);
        QCOMPARE(measure(Mode::KeepChosen).new_text, std::optional(s.repeated(k)));
        // Two bytes per unit, with each pair counted as 2 bytes rather than 4.
        QCOMPARE(measure(Mode::Bytes).result, 2 * size - 2 * c.breaks);
    }
}

void TstMeasure::stops_when_told()
{
    // Four full chunks, so a pass polls several times.
    const QString text = QString(4 * chunk, u'a') + u"\r\n"_s;
    for (int mode = 0; mode <= 8; ++mode) {
        int polls = 0;
        // A poll that always returns true must leave the result unchanged from a run without a
        // poll.
        const auto always = counter::measure_text(text, Mode(mode), u"a"_s, [&] {
            ++polls;
            return true;
        });
        QVERIFY(always.has_value());
        QCOMPARE(always->result, counter::measure_text(text, Mode(mode), u"a"_s).result);
        QVERIFY2(polls >= 4, "a long pass lets events run more than once");

        int asked = 0;
        // The first poll returns true and the second false. The pass then yields no value and
        // never polls again.
        const auto stopped = counter::measure_text(text, Mode(mode), u"a"_s, [&] {
            return ++asked < 2;
        });
        QVERIFY(!stopped.has_value());
        QCOMPARE(asked, 2);
    }
}

// The window lets events run during the pass, and a handler may replace its copy of the
// text; the count is still of the text as it was at the click.
void TstMeasure::keeps_counting_the_text_of_the_click()
{
    // Three chunks of a; the handler below replaces both the text and the chosen string.
    QString text = QString(3 * chunk, u'a');
    QString chosen = u"a"_s;
    const auto m = counter::measure_text(text, Mode::DeleteChosen, chosen, [&] {
        text = u"changed"_s;
        chosen = u"x"_s;
        return true;
    });
    QVERIFY(m.has_value());
    // The expected result is that of the original text and chosen string: every a deleted leaves
    // an empty text and 0.
    QCOMPARE(m->new_text, std::optional(QString()));
    QCOMPARE(m->result, qint64(0));
}

void TstMeasure::pieces_count_as_the_whole_text_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("one unit") << u"a"_s;
    QTest::newRow("one unit the text lacks") << u"z"_s;
    QTest::newRow("two units") << u"ab"_s;
    QTest::newRow("overlapping itself") << u"aa"_s;
    // Its prefix "a" is also its suffix, so a failed match can restart inside it.
    QTest::newRow("a border of itself") << u"aba"_s;
    QTest::newRow("a paragraph break inside") << u"b\u2029a"_s;
    QTest::newRow("a surrogate pair") << u"\U0001F600"_s;
    QTest::newRow("empty") << u""_s;
}

void TstMeasure::pieces_count_as_the_whole_text()
{
    // A text cut into pieces of every length (one unit, a few, many), laid out in a store
    // out of order with other text between them: near the piece before, right after it,
    // far from it, in another store. The occurrences are those of the whole text, also
    // the ones across pieces, and none is found in what lies between.
    QFETCH(QString, chosen);
    // A fixed seed makes the same 60 texts and layouts on every run.
    QRandomGenerator random(20261213);
    // a appears twice in the alphabet, so it is drawn half the time. bounded(4) keeps the
    // terminating zero out.
    const char16_t alphabet[] = u"aab\u2029";
    const QString pair = u"\U0001F600"_s;
    for (int round = 0; round < 60; ++round) {
        QString text;
        // Up to 1999 units; a final pair can go one unit past n.
        const qsizetype n = random.bounded(2000);
        while (text.size() < n) {
            if (random.bounded(20) == 0)
                text += pair;
            else
                text += QChar(alphabet[random.bounded(4)]);
        }
        // Cut into pieces, then each put at a place of its own: mostly in the order of the
        // text, now and then swapped with the one after it, a few in another store.
        QList<QStringView> pieces;
        for (qsizetype at = 0; at < text.size();) {
            const int kind = random.bounded(3);
            // A piece is 1 unit, 1 to 11 units, or 1 to 399 units, and the last piece is cut to
            // what remains. A cut may fall inside a surrogate pair.
            const qsizetype length = kind == 0 ? 1 : kind == 1 ? random.bounded(1, 12) : random.bounded(1, 400);
            pieces.append(QStringView(text).sliced(at, std::min(length, text.size() - at)));
            at += pieces.last().size();
        }
        QList<qsizetype> order(pieces.size());
        std::iota(order.begin(), order.end(), 0);
        // Each neighbour swap has a one-in-four chance. Successive swaps can carry a piece several
        // places along.
        for (qsizetype i = 0; i + 1 < order.size(); ++i) {
            if (random.bounded(4) == 0)
                std::swap(order[i], order[i + 1]);
        }
        QString store, other;
        QList<std::tuple<const QString *, qsizetype, qsizetype>> places(pieces.size());
        for (qsizetype i : order) {
            // One piece in eight goes into the second store.
            QString &into = random.bounded(8) == 0 ? other : store;
            // Between: units that would make or complete an occurrence if they were read,
            // and now and then the CR LF of a line break.
            const qsizetype between = std::array<qsizetype, 4>{0, 2, 64, 300}[random.bounded(4)];
            // Half of the two-unit gaps are a CR LF. Every other gap is a's only, since indices 0
            // and 1 of the alphabet are both a.
            if (between == 2 && random.bounded(2) == 0) {
                into += u"\r\n"_s;
            } else {
                for (qsizetype k = 0; k < between; ++k)
                    into += QChar(alphabet[random.bounded(2)]);
            }
            // The range is recorded before the piece is appended, so it covers exactly the piece.
            // It points at the QString object, not its data, so later growth does not move it.
            places[i] = {&into, into.size(), into.size() + pieces[i].size()};
            into += pieces[i];
        }
        counter::PieceCount count(chosen);
        // places is indexed by piece, so the pieces are fed in the text's order, wherever they lie
        // in the stores.
        for (const auto &[in, from, to] : places)
            count.feed(*in, from, to);
        // The count over the pieces must equal the count over the whole text.
        QCOMPARE(count.occurrences(), counter::measure_text(text, Mode::CountChosen, chosen).result);
    }
}

QTEST_GUILESS_MAIN(TstMeasure)
#include "tst_measure.moc"
