/*
 * Checks the phrase matcher and the file search built on it. Each test compiles a PhraseMatcher
 * from a phrase and option letters through the helpers below, then either calls find on a line
 * held in memory or writes a file through the fixture and runs search_file, search_file_paced,
 * find_phrase or read_jump_window over it. The results carry a span or line numbers, plus the
 * flags gave_up, stopped, not_found and too_long_line, and the tests compare those against what
 * testing each line by hand gives. Every file test writes under the fixture's drives and reads
 * back from "C:\".
 */
#include "fixture.h"
#include "folded_search.h"
#include "text_decoder.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <QStringEncoder>

using namespace search;
using namespace Qt::StringLiterals;
using fold::Folding;
using Lines = QList<qint64>;

namespace {

// Turns option letters into SearchOptions. Letters other than c, w, k and r are ignored, so "rw"
// gives regex plus width folding with case and kana off, and an empty string leaves every option
// off.
SearchOptions options(const QString &letters)
{
    SearchOptions o;
    if (letters.contains(u'c'))
        o.foldings |= Folding::Case;
    if (letters.contains(u'w'))
        o.foldings |= Folding::Width;
    if (letters.contains(u'k'))
        o.foldings |= Folding::Kana;
    o.regex = letters.contains(u'r');
    return o;
}

// Compiles the pattern or ends the whole run with qFatal. Data rows must therefore hold only
// patterns that compile; refused patterns are tested through PhraseMatcher::make directly.
PhraseMatcher matcher(const QString &phrase, const QString &letters)
{
    QString error;
    std::optional<PhraseMatcher> m = PhraseMatcher::make(phrase, options(letters), &error);
    if (!m)
        qFatal("pattern %s does not compile: %s", qPrintable(phrase), qPrintable(error));
    return *m;
}

// Encodes to Shift_JIS bytes. These are compared with anchor_bytes for Encoding::Cp932 and also
// written as file content.
QByteArray sjis(const QString &text)
{
    return QStringEncoder("Shift_JIS").encode(text);
}

}  // namespace

// Each private slot is a Qt Test function, and each *_data slot supplies the rows for the slot of
// the same name.
class TstFoldedSearch : public QObject {
    Q_OBJECT
private slots:
    // Runs before any other test, so a fixture that failed to set up stops the run at once instead
    // of failing every file test.
    void initTestCase() { QVERIFY(m_fixture.valid()); }
    void first_occurrence_data();
    void first_occurrence();
    void invalid_pattern_is_refused_with_the_engines_reason();
    void backtracking_stops_within_a_bounded_effort_data();
    void backtracking_stops_within_a_bounded_effort();
    void anchor_bytes_data();
    void anchor_bytes();
    void file_hits_agree_with_testing_every_line_data();
    void file_hits_agree_with_testing_every_line();
    void options_off_is_the_exact_search();
    void giant_line_with_every_option_data();
    void giant_line_with_every_option();
    void a_file_that_gives_up_is_reported_and_not_a_success();
    void jump_selects_the_original_characters();
    void the_walk_agrees_with_matching_as_typed();
    void a_stop_ends_one_long_match_data();
    void a_stop_ends_one_long_match();
    void a_stop_ends_a_file_of_slow_lines_that_one_read_takes();
    void copies_match_on_several_threads_at_once();
    void a_long_line_is_searched_in_pieces_data();
    void a_long_line_is_searched_in_pieces();
    void an_expression_skips_a_line_too_long_and_goes_on();
    void jump_into_a_long_line_data();
    void jump_into_a_long_line();

private:
    // Shared by every test. A file written by one test stays on its drive, and later tests that
    // reuse the name overwrite it.
    Fixture m_fixture;
};

// Options: c case, w width, k kana, r regular expression. begin/end: the original span of
// the first occurrence, -1 for none.
void TstFoldedSearch::first_occurrence_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QString>("line");
    QTest::addColumn<qsizetype>("begin");
    QTest::addColumn<qsizetype>("end");

    QTest::newRow("width: ASCII finds full width") << u"ABC"_s << u"w"_s << u"xＡＢＣ"_s << 1LL << 4LL;
    QTest::newRow("width: full width finds ASCII") << u"ＡＢＣ"_s << u"w"_s << u"ABC"_s << 0LL << 3LL;
    QTest::newRow("width alone keeps case") << u"abc"_s << u"w"_s << u"ＡＢＣ"_s << -1LL << -1LL;
    // Begin and end count original UTF-16 units. Here ｶﾞ and ﾄﾞ take two units each, so the five
    // units of ｶﾞｲﾄﾞ run from 1 to 6, after the bracket at 0.
    QTest::newRow("width: voiced marks span both units") << u"ガイド"_s << u"w"_s << u"「ｶﾞｲﾄﾞ」"_s << 1LL << 6LL;
    QTest::newRow("width: a base does not match its voiced form") << u"カ"_s << u"w"_s << u"ｶﾞ"_s << -1LL << -1LL;
    QTest::newRow("width: ideographic space is a space") << u"a b"_s << u"w"_s << u"a\u3000b"_s << 0LL << 3LL;
    QTest::newRow("kana: hiragana finds katakana") << u"りんご"_s << u"k"_s << u"青いリンゴ"_s << 2LL << 5LL;
    QTest::newRow("kana alone keeps width") << u"りんご"_s << u"k"_s << u"ﾘﾝｺﾞ"_s << -1LL << -1LL;
    // ﾘﾝｺﾞ is four units, because the voiced mark is its own unit, so the span ends at 4.
    QTest::newRow("kana and width find half width") << u"りんご"_s << u"kw"_s << u"ﾘﾝｺﾞ"_s << 0LL << 4LL;
    QTest::newRow("case: lower finds upper") << u"abc"_s << u"c"_s << u"xxABC"_s << 2LL << 5LL;
    QTest::newRow("case: Greek") << u"σ"_s << u"c"_s << u"Σ"_s << 0LL << 1LL;
    QTest::newRow("case and width: full width upper") << u"abc"_s << u"cw"_s << u"ＡＢＣ"_s << 0LL << 3LL;
    QTest::newRow("wave dash folds under any option") << u"1〜2"_s << u"c"_s << u"1～2"_s << 0LL << 3LL;
    // Under width a half-width voiced mark with nothing to compose with matches only itself, at
    // unit 1 after the a.
    QTest::newRow("lone mark stays a mark") << u"ﾞ"_s << u"w"_s << u"aﾞ"_s << 1LL << 2LL;
    QTest::newRow("regex: alternation") << u"東京都(庁|内)"_s << u"r"_s << u"都の東京都内で"_s << 2LL << 6LL;
    QTest::newRow("regex: other words miss") << u"東京都(庁|内)"_s << u"r"_s << u"東京都民"_s << -1LL << -1LL;
    // The line folds to ガガイ. The match covers all three original units, including the half-width
    // ｲ.
    QTest::newRow("regex: folded with the line") << u"ｶﾞ+ｲ"_s << u"rw"_s << u"ガガｲ"_s << 0LL << 3LL;
    QTest::newRow("regex: case keeps \\D a non-digit") << u"^\\D+$"_s << u"rc"_s << u"ABC"_s << 0LL << 3LL;
    QTest::newRow("regex: \\D still refuses digits") << u"\\D"_s << u"rc"_s << u"123"_s << -1LL << -1LL;
    // Under width a full-width letter after a backslash is read as the plain letter D, not the
    // class \D. With case off, only the capital D at 3 matches, not the d at 1.
    QTest::newRow("regex: escaped full-width letter is the letter") << u"\\Ｄ"_s << u"rw"_s << u"xd D"_s << 3LL << 4LL;
    QTest::newRow("regex: escaped full-width paren is a paren") << u"\\（"_s << u"rw"_s << u"a(b"_s << 1LL << 2LL;
    QTest::newRow("regex: option letters stay") << u"(?i)x"_s << u"rc"_s << u"X"_s << 0LL << 1LL;
    QTest::newRow("regex: lookbehind sees the line") << u"(?<=東)京"_s << u"r"_s << u"京東京"_s << 2LL << 3LL;
    QTest::newRow("regex: start anchor") << u"^京"_s << u"r"_s << u"東京"_s << -1LL << -1LL;
    QTest::newRow("regex: unclosed \\Q") << u"\\Qa("_s << u"r"_s << u"xa("_s << 1LL << 3LL;
    QTest::newRow("regex: \\w is Unicode") << u"\\w+"_s << u"r"_s << u"、漢字"_s << 1LL << 3LL;
    // Backtracking verbs act on the start positions as in Perl.
    QTest::newRow("regex: (*PRUNE) inside") << u"a(*PRUNE)b"_s << u"r"_s << u"acab"_s << 2LL << 4LL;
    QTest::newRow("regex: (*SKIP) inside") << u"a+(*SKIP)b"_s << u"r"_s << u"acab"_s << 2LL << 4LL;
    QTest::newRow("regex: (*THEN) inside") << u"a(*THEN)b"_s << u"r"_s << u"acab"_s << 2LL << 4LL;
    // In "aab", aa(*SKIP)x fails at the x after passing starts 0 and 1. The skip moves the next
    // start to 2, so the ab at 1 is never tried.
    QTest::newRow("regex: (*SKIP) skips the positions it passed")
        << u"aa(*SKIP)x|ab"_s << u"r"_s << u"aab"_s << -1LL << -1LL;
    QTest::newRow("regex: (*COMMIT) gives up the line") << u"a(*COMMIT)b"_s << u"r"_s << u"acab"_s << -1LL << -1LL;
    QTest::newRow("regex: start settings") << u"(*UCP)(*LIMIT_MATCH=1000)\\w+"_s << u"rc"_s << u"、漢字"_s << 1LL << 3LL;
    QTest::newRow("regex: (*NOTEMPTY) at the start") << u"(*NOTEMPTY)x*"_s << u"r"_s << u"abxx"_s << 2LL << 4LL;
    // Because \G sits at the line's start, the b at 1 cannot follow it.
    QTest::newRow("regex: \\G is the line's start") << u"\\Gb"_s << u"r"_s << u"ab"_s << -1LL << -1LL;
    QTest::newRow("regex: recursion into the whole") << u"\\((?:[^()]|(?R))*\\)"_s << u"r"_s << u"x(a(b)c)"_s
                                                      << 1LL << 8LL;
    QTest::newRow("regex: a comment to the end under (?x)") << u"(?x)a b # c"_s << u"r"_s << u"xab"_s << 1LL << 3LL;
    QTest::newRow("regex: \\K inside") << u"東\\K京"_s << u"r"_s << u"東京"_s << 1LL << 2LL;
    // An empty match at the start gives begin and end of 0, which is a hit and differs from the -1
    // of a miss.
    QTest::newRow("regex: empty match") << u"x*"_s << u"r"_s << u"ab"_s << 0LL << 0LL;
    // The lone high surrogate counts as one character for the dot, so a, the surrogate and b span
    // 1 to 4.
    QTest::newRow("regex: a lone surrogate is a character")
        << u"a.b"_s << u"r"_s << u"xa"_s + QChar(0xD800) + u"b axb"_s << 1LL << 4LL;
    QTest::newRow("regex: the walk passes a lone surrogate")
        << u"axb"_s << u"r"_s << QChar(0xDC00) + u"axb"_s << 1LL << 4LL;
    // A surrogate pair is one character for the dot yet spans two units, so the span ends at 2.
    QTest::newRow("regex: a pair is one character") << u"^.$"_s << u"r"_s << u"\U0001F600"_s << 0LL << 2LL;
}

void TstFoldedSearch::first_occurrence()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(QString, line);
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, end);
    // The row's option letters go through the same helpers used everywhere else.
    const PhraseMatcher::Found found = matcher(phrase, opts).find(line);
    // No row is meant to exhaust the budget, so a give-up fails the row before the span is
    // checked.
    QVERIFY(!found.gave_up);
    // Comparing the pair shows both ends on a failure.
    QCOMPARE(std::pair(found.begin, found.end), std::pair(begin, end));
}

void TstFoldedSearch::invalid_pattern_is_refused_with_the_engines_reason()
{
    // Each of these is refused as an expression, and make must fill in a non-empty reason.
    for (const QString &pattern : {u"("_s, u"a)"_s, u"[z-a]"_s, u"\\"_s, u"a)|(?:b"_s}) {
        QString error;
        QVERIFY2(!PhraseMatcher::make(pattern, options(u"r"_s), &error), qPrintable(pattern));
        QVERIFY2(!error.isEmpty(), qPrintable(pattern));
    }
    // Not a pattern without the option.
    QVERIFY(PhraseMatcher::make(u"("_s, options(u"cw"_s)));
}

void TstFoldedSearch::backtracking_stops_within_a_bounded_effort_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("gave_up");

    const QString a100k(100'000, u'a');
    // The same nested stars before a plain b are expected to end without giving up. Ending in a
    // class, as in the next row, they are expected to give up.
    QTest::newRow("nested stars, no b anywhere") << u"(a*)*b"_s << a100k << false;
    QTest::newRow("nested stars, a class at the end") << u"(a*)*[bc]"_s << a100k << true;
    // Each start position alone stays under the engine's limit; all of them would not.
    QTest::newRow("moderate at every position") << u"(?:a|aa){1,22}[bc]"_s << QString(1000, u'a') << true;
    QTest::newRow("a line beyond the whole-line budget")
        << u"(a*)*[bc]"_s << QString(1'500'000, u'a') << true;
    // The budget bounds effort, not length: a simple pattern over 1,500,001 characters still
    // finishes.
    QTest::newRow("an ordinary pattern on a long line")
        << u"a{3}b"_s << QString(1'500'000, u'a') + u"b"_s << false;
    // A setting at the start keeps the line's budget.
    QTest::newRow("start setting, 300 characters") << u"(*UCP)(?:a|aa){1,22}[bc]"_s << QString(300, u'a') << true;
    QTest::newRow("start setting, 2,000 characters") << u"(*UCP)(?:a|aa){1,22}[bc]"_s << QString(2000, u'a') << true;
    QTest::newRow("a line of 1,100,000 characters")
        << u"(?:a|aa){1,22}[bc]"_s << QString(1'100'000, u'a') << true;
    QTest::newRow("a verb, matched as typed") << u"(*MARK:m)(?:a|aa){1,22}[bc]"_s << QString(2000, u'a') << true;
    QTest::newRow("a verb on a long line") << u"(*MARK:m)(?:a|aa){1,22}[bc]"_s << QString(1'100'000, u'a') << true;
    // The pattern's own limit lowers the budget and never raises it.
    QTest::newRow("own limit cannot raise") << u"(*LIMIT_MATCH=4000000000)(?:a|aa){1,22}[bc]"_s
                                            << QString(1000, u'a') << true;
    QTest::newRow("own limit lowers") << u"(*LIMIT_MATCH=50)a{3}b"_s << QString(1000, u'a') + u"b"_s << true;
    QTest::newRow("own limit lowers on a long line")
        << u"(*LIMIT_MATCH=5000)a{3}b"_s << QString(100'000, u'a') + u"b"_s << true;
    // With room enough for 21 characters, the pattern's own limit does not cause a give-up.
    QTest::newRow("own limit, room enough") << u"(*LIMIT_MATCH=100000)a{3}b"_s << QString(20, u'a') + u"b"_s << false;
}

void TstFoldedSearch::backtracking_stops_within_a_bounded_effort()
{
    QFETCH(QString, pattern);
    QFETCH(QString, line);
    QFETCH(bool, gave_up);
    // Every row runs with all four options on, so folding applies alongside the expression.
    const PhraseMatcher m = matcher(pattern, u"rcwk"_s);
    // The point is that it ends at all (unbounded, these take hours): the test's time
    // limit catches a hang, and the benchmarks measure speed.
    const PhraseMatcher::Found found = m.find(line);
    QCOMPARE(found.gave_up, gave_up);
    // A search that gave up never also reports a match.
    QVERIFY(!found.found() || !gave_up);
}

// The anchor is the run of phrase bytes in code page 932 whose absence lets a line skip decoding.
// Rows with no anchor expect empty bytes, because some character could appear in another form.
void TstFoldedSearch::anchor_bytes_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("kanji survive every folding") << u"東京都"_s << u"cwk"_s << u"東京都"_s;
    QTest::newRow("letters fold from their other case") << u"ABC"_s << u"c"_s << QString();
    // Case folds a and b and kana folds の, leaving 東京都 as the longest run that only one form can
    // match.
    QTest::newRow("the longest fixed run") << u"aの東京都b"_s << u"ck"_s << u"東京都"_s;
    // Under width each katakana has a half-width spelling, so only 本 stays fixed.
    QTest::newRow("katakana compose under width") << u"ガイド本"_s << u"w"_s << u"本"_s;
    QTest::newRow("hiragana fold under kana") << u"りんご"_s << u"k"_s << QString();
    QTest::newRow("hiragana stay under case") << u"りんご"_s << u"c"_s << u"りんご"_s;
    QTest::newRow("wave dash has two forms") << u"〜"_s << u"c"_s << QString();
    QTest::newRow("regex: leading literal") << u"東京都(庁|内)"_s << u"r"_s << u"東京都"_s;
    QTest::newRow("regex: top-level alternative") << u"東京|大阪"_s << u"r"_s << QString();
    // The final 京 may be absent, so only 東 must appear.
    QTest::newRow("regex: quantified last character") << u"東京?"_s << u"r"_s << u"東"_s;
    // As these rows show, an expression gives an anchor only from a literal at its start; a
    // leading class leaves none.
    QTest::newRow("regex: class first") << u"[東]京"_s << u"r"_s << QString();
}

void TstFoldedSearch::anchor_bytes()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(QString, anchor);
    QCOMPARE(matcher(phrase, opts).anchor_bytes(Encoding::Cp932), sjis(anchor));
}

void TstFoldedSearch::file_hits_agree_with_testing_every_line_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");

    QTest::newRow("width") << u"ABC"_s << u"w"_s;
    QTest::newRow("width, voiced") << u"ガイド"_s << u"w"_s;
    QTest::newRow("kana") << u"りんご"_s << u"k"_s;
    QTest::newRow("case, anchored on kanji") << u"東京abc"_s << u"c"_s;
    QTest::newRow("everything") << u"東京ｶﾞ"_s << u"cwk"_s;
    QTest::newRow("regex with a literal") << u"東京都(庁|内)"_s << u"r"_s;
    QTest::newRow("regex without") << u"[あア]\\d"_s << u"rwk"_s;
}

// The anchor's byte test only skips decoding: every line is a hit exactly when the matcher
// finds the phrase in its characters. Lines longer than the read buffer are included.
void TstFoldedSearch::file_hits_agree_with_testing_every_line()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    const QStringList lines{
        u"ＡＢＣ"_s, u"abc"_s, u"ABC"_s, u"ｶﾞｲﾄﾞ"_s, u"ガイド"_s, u"リンゴ"_s, u"りんご"_s, u""_s,
        u"東京ABC"_s, u"東京ａｂｃ"_s, u"東京都庁"_s, u"東京都内"_s, u"東京がｶﾞ"_s, u"あ1"_s, u"ｱ１"_s,
        QString(300'000, u'x') + u"東京都内"_s,          // longer than the read buffer
        u"東京"_s + QString(300'000, u'y') + u"ガｲﾄﾞABC"_s,
    };
    const PhraseMatcher m = matcher(phrase, opts);
    Lines expected;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (m.find(lines[i]).found())
            expected.append(i + 1);
    // The same lines are written in Shift_JIS, UTF-8 and UTF-16LE, and each file must give
    // identical hits.
    for (const auto &[name, encoding] : {std::pair("f.txt", "Shift_JIS"), std::pair("u.txt", "UTF-8"),
                                         std::pair("w.txt", "UTF-16LE")}) {
        // In UTF-16LE the byte-order mark leads, and CR LF must go through the encoder as two-byte
        // units. The other two encodings take single-byte CR LF appended after each line.
        const bool wide = std::strcmp(encoding, "UTF-16LE") == 0;
        QByteArray bytes = wide ? QByteArray("\xFF\xFE") : QByteArray();
        for (const QString &line : lines)
            bytes += QStringEncoder(encoding).encode(line + (wide ? u"\r\n"_s : QString()))
                + (wide ? "" : "\r\n");
        QVERIFY(m_fixture.write(name, bytes));
        Lines got;
        // The callback receives each hit line's number in file order.
        const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, QString::fromLatin1(name), m,
                                                    [&](qint64 line) { got.append(line); });
        QCOMPARE(got, expected);
        // All 17 lines are counted, the two longer than a read included.
        QCOMPARE(result.lines, lines.size());
        // not_found is set exactly when no line was a hit.
        QCOMPARE(result.not_found, expected.isEmpty());
    }
}

void TstFoldedSearch::options_off_is_the_exact_search()
{
    QVERIFY(m_fixture.write("e.txt", sjis(u"ＡＢＣ\r\nABC\r\n(\r\n"_s)));
    for (const QString &phrase : {u"ABC"_s, u"("_s}) {
        // With no options, make gives a matcher that reports itself exact, and "(" stays a
        // literal.
        const std::optional<PhraseMatcher> m = PhraseMatcher::make(phrase, {});
        QVERIFY(m && m->exact());
        Lines got;
        search_file(m_fixture.drives(), u"C:\\"_s, u"e.txt"_s, *m, [&](qint64 line) { got.append(line); });
        QCOMPARE(got, Lines{phrase == u"ABC" ? 2 : 3});
    }
}

void TstFoldedSearch::giant_line_with_every_option_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<bool>("hit");
    QTest::addColumn<bool>("gave_up");
    QTest::addColumn<qint64>("too_long");

    QTest::newRow("phrase") << u"Aガ"_s << u"cwk"_s << true << false << 0LL;
    QTest::newRow("nested stars: too long for an expression") << u"(a*)*[bc]"_s << u"cwkr"_s << false << false << 1LL;
}

// One line of just over 64 MiB, the voiced kana in its middle: found, or told too long
// for an expression, in bounded time.
void TstFoldedSearch::giant_line_with_every_option()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(bool, hit);
    QFETCH(bool, gave_up);
    QFETCH(qint64, too_long);
    // static makes the 64 MiB file be written on the first row only, and the second row reads the
    // same file.
    static const bool written = [this] {
        const QByteArray half(32 * 1024 * 1024, 'a');
        return m_fixture.write("giant.txt", half + "\xB6\xDE" + half);   // ｶﾞ
    }();
    QVERIFY(written);
    Lines got;
    const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, u"giant.txt"_s,
                                                matcher(phrase, opts), [&](qint64 line) { got.append(line); });
    // Whether or not the expression tests the line, the search reads it through to the end and
    // counts one line.
    QCOMPARE(got, hit ? Lines{1} : Lines{});
    QCOMPARE(result.gave_up, gave_up);
    QCOMPARE(result.too_long_line, too_long);
    QCOMPARE(result.lines, 1);
}

void TstFoldedSearch::a_file_that_gives_up_is_reported_and_not_a_success()
{
    QVERIFY(m_fixture.write("g.txt", QByteArray("ab\r\n") + QByteArray(1000, 'a') + "\r\nb\r\n"));
    Lines got;
    const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, u"g.txt"_s,
                                                matcher(u"(?:a|aa){1,22}[bc]"_s, u"r"_s),
                                                [&](qint64 line) { got.append(line); });
    QVERIFY(result.gave_up);
    QCOMPARE(result.lines, 2);   // stopped at the line that gave up
    QCOMPARE(got, Lines{1});
    // A search that gave up is not reported as not found.
    QVERIFY(!result.not_found);
}

void TstFoldedSearch::jump_selects_the_original_characters()
{
    const QString view = u"ガイドなし\r\nxｶﾞｲﾄﾞ ｶﾞｲﾄﾞ\r\n"_s;
    const std::optional<Selection> width = find_phrase(view, matcher(u"ガイド"_s, u"w"_s));
    QVERIFY(width);
    QCOMPARE(std::pair(width->start, width->length), std::pair(qsizetype(0), qsizetype(3)));
    // x is at 7 and ｶﾞ takes 8 and 9, so the selection covers three original units.
    const std::optional<Selection> half = find_phrase(view, matcher(u"xガ"_s, u"w"_s));
    QVERIFY(half);
    QCOMPARE(std::pair(half->start, half->length), std::pair(qsizetype(7), qsizetype(3)));
    const std::optional<Selection> regex = find_phrase(view, matcher(u"ガイド$"_s, u"rw"_s));
    QVERIFY(regex);
    QCOMPARE(std::pair(regex->start, regex->length), std::pair(qsizetype(14), qsizetype(5)));
    // No line holds either kana form of りんご, so find_phrase gives no selection.
    QVERIFY(!find_phrase(view, matcher(u"りんご"_s, u"k"_s)));
}

// A line is matched in one walk over it unless the pattern holds a verb; a verb that
// changes nothing, (*MARK), makes the same pattern match as typed. Both give the first
// match, for patterns that look around, anchor, refer back or match empty.
void TstFoldedSearch::the_walk_agrees_with_matching_as_typed()
{
    const QStringList patterns{u"a+b"_s, u"(?<=x)y"_s, u"\\bfoo\\b"_s, u"^a|b$"_s, u"(a)\\1"_s, u"x*"_s,
                               u"(?=ab)a"_s, u"[^a]"_s, u"東京都(庁|内)"_s, u"(?i)A"_s, u"\\Qa.b"_s, u"."_s,
                               u"b\\K\\w"_s, u"\\p{Han}+"_s, u"(?:a|aa){1,3}b"_s, u"(?<n>o)\\k<n>"_s};
    const QStringList lines{QString(), u"aab"_s, u"xyab"_s, u"foo bar"_s, u"baab"_s, u"a.bxab"_s, u"都の東京都内"_s,
                            u"fooo"_s, QString(5000, u'a') + u"xyab"_s};
    for (const QString &pattern : patterns) {
        const PhraseMatcher walked = matcher(pattern, u"r"_s);
        // \E closes a \Q the pattern left open, as in \Qa.b, so the added parenthesis is not
        // quoted.
        const PhraseMatcher typed = matcher(u"(?:"_s + pattern + u"\\E)(*MARK:z)"_s, u"r"_s);
        for (const QString &line : lines) {
            const PhraseMatcher::Found a = walked.find(line);
            const PhraseMatcher::Found b = typed.find(line);
            // No pair may give up, so any difference is a real difference in spans.
            QVERIFY2(!a.gave_up && !b.gave_up, qPrintable(pattern));
            QVERIFY2(std::pair(a.begin, a.end) == std::pair(b.begin, b.end),
                     qPrintable(pattern + u" on "_s + line.left(20)));
        }
    }
}

void TstFoldedSearch::a_stop_ends_one_long_match_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qsizetype>("length");

    QTest::newRow("a short line") << u"(?:a|aa){1,22}[bc]"_s << qsizetype(2000);
    QTest::newRow("a long line") << u"(?:a|aa){1,22}[bc]"_s << qsizetype(1'100'000);
    // (*THEN) is a verb, so this row takes the match-as-typed path on the long line.
    QTest::newRow("matched as typed") << u"(?:a|aa){1,22}(*THEN)[bc]"_s << qsizetype(1'100'000);
}

// The stop is asked inside one match: the first "no" ends it, and no answer is given.
void TstFoldedSearch::a_stop_ends_one_long_match()
{
    QFETCH(QString, pattern);
    QFETCH(qsizetype, length);
    int asked = 0;
    // Returns true for the first two questions and false for the third.
    const KeepGoing keep_going = [&] { return ++asked < 3; };
    StopCheck stop(&keep_going, std::chrono::milliseconds(0));
    // The stop check goes into find, which consults it while one match is running.
    const PhraseMatcher::Found found = matcher(pattern, u"r"_s).find(QString(length, u'a'), &stop);
    // A short line's budget runs out before its first question comes.
    if (length <= 4096) {
        QVERIFY(found.gave_up || found.stopped);
        return;
    }
    QVERIFY(found.stopped);
    QVERIFY(!found.gave_up && !found.found());
    // Exactly three questions: the search asked nothing more after the "no".
    QCOMPARE(asked, 3);
}

// 1,200 lines of 200 a's and a line "ab" (one read): the search asks between lines and
// inside them, and ends at the first "no" without handing out a hit.
void TstFoldedSearch::a_stop_ends_a_file_of_slow_lines_that_one_read_takes()
{
    QByteArray bytes;
    // 1,200 lines of 202 bytes plus "ab\r\n" make 242,404 bytes.
    for (int i = 0; i < 1200; ++i)
        bytes += QByteArray(200, 'a') + "\r\n";
    bytes += "ab\r\n";
    // This keeps the whole file under the 256 KiB read, so any stop has to come between or inside
    // lines of one read.
    QVERIFY(bytes.size() < 256 * 1024);
    QVERIFY(m_fixture.write("slow.txt", bytes));
    // No line of only a's can match, but each one makes the engine try many splits. The last line,
    // "ab", would hit.
    const PhraseMatcher m = matcher(u"(?:a|aa){1,14}[bc]"_s, u"r"_s);
    // Each line takes some milliseconds, the whole file many seconds.
    int asked = 0;
    Lines got;
    const PacedFoldedResult stopped = search_file_paced(m_fixture.drives(), u"C:\\"_s, u"slow.txt"_s, m,
                                                        [&](qint64 line) { got.append(line); },
                                                        [&] { return ++asked < 2; });
    QVERIFY(stopped.stopped);
    QVERIFY(!stopped.gave_up);
    QCOMPARE(asked, 2);
    // Fewer than 1,201 lines counted means the search ended before "ab". The empty hit list
    // confirms no hit was handed out.
    QVERIFY(stopped.file.lines < 1201);
    QCOMPARE(got, Lines{});
}

// One compiled expression, a copy of the matcher on each thread: every thread gets the
// answers one thread alone gets.
void TstFoldedSearch::copies_match_on_several_threads_at_once()
{
    const PhraseMatcher shared = matcher(u"(?:a|aa){1,14}[bc]|東京都(庁|内)"_s, u"rwk"_s);
    const QStringList lines{u"ｱ東京都内"_s, QString(200, u'a') + u"c"_s, QString(3000, u'a'), u"東京都"_s,
                            QString(5000, u'x') + u"東京都庁"_s};
    // Answers from one thread serve as the reference, each a begin and a give-up flag.
    QList<std::pair<qsizetype, bool>> expected;
    for (const QString &line : lines) {
        const PhraseMatcher::Found f = shared.find(line);
        expected.append({f.begin, f.gave_up});
    }
    // Threads add to this at the same time, so it is atomic.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of the matcher by value and runs every line twenty
        // times.
        threads.emplace_back([&, own = shared] {
            for (int round = 0; round < 20; ++round) {
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const PhraseMatcher::Found f = own.find(lines[i]);
                    if (std::pair(f.begin, f.gave_up) != expected[i])
                        ++wrong;
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

void TstFoldedSearch::a_long_line_is_searched_in_pieces_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("hit");

    // Code page 932; the read buffer is 256 KiB, so each of these lines comes in pieces.
    const QByteArray a(300'000, 'a');
    // One byte short of the read, so X is the first piece's last byte and YZ begin the next.
    const QByteArray b(256 * 1024 - 1, 'b');
    QTest::newRow("across the first piece's end") << b + "XYZ" + a << u"bxyz"_s << true;
    // 600,000 a's put xyz in the third piece, which starts at byte 524,288. Case folding finds
    // AXYZ there.
    QTest::newRow("in the last piece") << a + a + "xyz" << u"AXYZ"_s << true;
    QTest::newRow("nowhere") << a + a << u"ab"_s << false;
    // ｶ ends a piece and ﾞ begins the next: together they read ガ, not カ.
    QTest::newRow("a voiced mark across the pieces, composed") << b + "\xB6\xDE" + a << u"bガa"_s << true;
    // Composed across the cut, the bytes read ガ, so カ alone must not match.
    QTest::newRow("a voiced mark across the pieces, no base alone") << b + "\xB6\xDE" + a << u"カ"_s << false;
    QTest::newRow("a phrase the whole overlap long") << a + a + "\xB6\xDE\xB6\xDE" << u"aガガ"_s << true;
    // Kanji are the phrase's anchor: a piece without them is not tested, so an occurrence
    // whose anchor ends a piece, or straddles two, must still be found.
    for (int shift = -4; shift <= 3; ++shift) {
        const QByteArray front(256 * 1024 + shift, 'x');
        QTest::addRow("the anchor at the piece's end %+d", shift) << front + sjis(u"東京"_s) + a << u"x東京a"_s << true;
        QTest::addRow("the anchor at the piece's end %+d, line ends", shift) << front + sjis(u"東京"_s) << u"x東京"_s
                                                                            << true;
    }
}

// With an option on, a line longer than the read buffer is folded and tested piece by
// piece: found wherever it is, and held in memory a piece at a time.
void TstFoldedSearch::a_long_line_is_searched_in_pieces()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, phrase);
    QFETCH(bool, hit);
    QVERIFY(m_fixture.write("pieces.txt", "first\r\n" + line + "\r\nlast\r\n"));
    Lines got;
    // Case and width are on, so the line is folded piece by piece rather than searched exactly.
    const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, u"pieces.txt"_s,
                                                matcher(phrase, u"cw"_s), [&](qint64 n) { got.append(n); });
    QCOMPARE(got, hit ? Lines{2} : Lines{});
    QCOMPARE(result.lines, 3);
}

// A line over 64 MiB is not tested by an expression: told once, as the first such line,
// and the lines after it are searched.
void TstFoldedSearch::an_expression_skips_a_line_too_long_and_goes_on()
{
    QByteArray bytes = "x1\r\n";
    bytes += QByteArray(regex_line_bytes + 1, 'x') + "\r\n";
    bytes += "x2\r\n" + QByteArray(regex_line_bytes, 'x');
    QVERIFY(m_fixture.write("long.txt", bytes));
    Lines got;
    const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, u"long.txt"_s,
                                                matcher(u"x\\d|^x+$"_s, u"r"_s), [&](qint64 n) { got.append(n); });
    QCOMPARE(result.too_long_line, 2);
    QCOMPARE(got, (Lines{1, 3, 4}));
    QCOMPARE(result.lines, 4);
    QVERIFY(!result.gave_up && !result.not_found);
}

void TstFoldedSearch::jump_into_a_long_line_data()
{
    QTest::addColumn<QByteArray>("content");   // code page 932
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QString>("selected");
    // 0 means the occurrence sits on the view's first line; -1 means it sits on a later line.
    QTest::addColumn<qsizetype>("line_start");   // where in the view the selected line starts

    const QByteArray x(40000, 'x');
    const QByteArray y(300'000, 'y');   // longer than a read: the line comes in pieces
    // With no option letters the search is exact; 40,000 x's come before the first 猫.
    QTest::newRow("exact") << x + sjis(u"猫\r\n猫\r\n"_s) << u"猫"_s << QString() << u"猫"_s << 0LL;
    QTest::newRow("width: the original units") << x + sjis(u"ｶﾞｲﾄﾞ\r\n"_s) << u"ガイド"_s << u"w"_s
                                               << u"ｶﾞｲﾄﾞ"_s << 0LL;
    QTest::newRow("case, pieces on both sides") << y + "ABC" + y + "\r\n" << u"abc"_s << u"c"_s << u"ABC"_s << 0LL;
    QTest::newRow("expression") << x + sjis(u"猫猫犬\r\n"_s) << u"猫+"_s << u"r"_s << u"猫猫"_s << 0LL;
    // Only the first match, a1 in the middle of the line, is selected, not b2 at its end.
    QTest::newRow("expression, the first match") << y + "a1" + y + "b2\r\n" << u"[a-z]\\d"_s << u"r"_s << u"a1"_s
                                                 << 0LL;
    // The file changed since the search: the hit line lacks it, a later line is looked in.
    QTest::newRow("not on the hit line") << x + "\r\nzz\r\n" << u"zz"_s << u"c"_s << u"zz"_s << -1LL;
}

// The jump into a line longer than the view's limit: the part of the line around the
// occurrence, marked where the line goes on, the occurrence selected.
void TstFoldedSearch::jump_into_a_long_line()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(QString, selected);
    QFETCH(qsizetype, line_start);
    QVERIFY(m_fixture.write("jump.txt", content));
    const PhraseMatcher m = matcher(phrase, opts);
    const JumpWindow jump = read_jump_window(m_fixture.drives(), u"C:\\jump.txt"_s, 1, &m);
    QVERIFY(jump.selection);
    const QString &view = jump.window.text;
    QCOMPARE(view.sliced(jump.selection->start, jump.selection->length), selected);
    // Where the first view line ends, used both for where the selection falls and for the marks.
    const qsizetype first_end = view.indexOf(u"\r\n"_s);
    if (line_start < 0) {
        QVERIFY(jump.selection->start > first_end);
        // The first line is cut, so it ends with the trailing mark.
        QVERIFY(view.first(first_end).endsWith(u" …"_s));
        return;
    }
    // The first line: at most the view's limit and its two marks, the lead mark before
    // the occurrence, and every cut recorded.
    QVERIFY(first_end <= view_line_limit + 4);
    QVERIFY(jump.selection->start + jump.selection->length <= first_end);
    QVERIFY(view.startsWith(u"… "_s));
    // The selection starts after the two units of the lead mark.
    QVERIFY(jump.selection->start >= 2);
    const bool trailing = view.first(first_end).endsWith(u" …"_s);
    // A cut is recorded at the position where the trailing mark begins, exactly when that mark is
    // there.
    QCOMPARE(jump.window.cuts.contains(first_end - 2), trailing);
}

// The tests need no window system. The moc include supplies the Q_OBJECT code for the class
// declared here.
QTEST_GUILESS_MAIN(TstFoldedSearch)
#include "tst_folded_search.moc"
