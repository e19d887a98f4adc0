#include "fixture.h"
#include "folded_search.h"
#include "text_decoder.h"

#include <cstring>
#include <QStringEncoder>

using namespace search;
using namespace Qt::StringLiterals;
using fold::Folding;
using Lines = QList<qint64>;

namespace {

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

PhraseMatcher matcher(const QString &phrase, const QString &letters)
{
    QString error;
    std::optional<PhraseMatcher> m = PhraseMatcher::make(phrase, options(letters), &error);
    if (!m)
        qFatal("pattern %s does not compile: %s", qPrintable(phrase), qPrintable(error));
    return *m;
}

QByteArray sjis(const QString &text)
{
    return QStringEncoder("Shift_JIS").encode(text);
}

}  // namespace

class TstFoldedSearch : public QObject {
    Q_OBJECT
private slots:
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

private:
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
    QTest::newRow("width: voiced marks span both units") << u"ガイド"_s << u"w"_s << u"「ｶﾞｲﾄﾞ」"_s << 1LL << 6LL;
    QTest::newRow("width: a base does not match its voiced form") << u"カ"_s << u"w"_s << u"ｶﾞ"_s << -1LL << -1LL;
    QTest::newRow("width: ideographic space is a space") << u"a b"_s << u"w"_s << u"a\u3000b"_s << 0LL << 3LL;
    QTest::newRow("kana: hiragana finds katakana") << u"りんご"_s << u"k"_s << u"青いリンゴ"_s << 2LL << 5LL;
    QTest::newRow("kana alone keeps width") << u"りんご"_s << u"k"_s << u"ﾘﾝｺﾞ"_s << -1LL << -1LL;
    QTest::newRow("kana and width find half width") << u"りんご"_s << u"kw"_s << u"ﾘﾝｺﾞ"_s << 0LL << 4LL;
    QTest::newRow("case: lower finds upper") << u"abc"_s << u"c"_s << u"xxABC"_s << 2LL << 5LL;
    QTest::newRow("case: Greek") << u"σ"_s << u"c"_s << u"Σ"_s << 0LL << 1LL;
    QTest::newRow("case and width: full width upper") << u"abc"_s << u"cw"_s << u"ＡＢＣ"_s << 0LL << 3LL;
    QTest::newRow("wave dash folds under any option") << u"1〜2"_s << u"c"_s << u"1～2"_s << 0LL << 3LL;
    QTest::newRow("lone mark stays a mark") << u"ﾞ"_s << u"w"_s << u"aﾞ"_s << 1LL << 2LL;
    QTest::newRow("regex: alternation") << u"東京都(庁|内)"_s << u"r"_s << u"都の東京都内で"_s << 2LL << 6LL;
    QTest::newRow("regex: other words miss") << u"東京都(庁|内)"_s << u"r"_s << u"東京都民"_s << -1LL << -1LL;
    QTest::newRow("regex: folded with the line") << u"ｶﾞ+ｲ"_s << u"rw"_s << u"ガガｲ"_s << 0LL << 3LL;
    QTest::newRow("regex: case keeps \\D a non-digit") << u"^\\D+$"_s << u"rc"_s << u"ABC"_s << 0LL << 3LL;
    QTest::newRow("regex: \\D still refuses digits") << u"\\D"_s << u"rc"_s << u"123"_s << -1LL << -1LL;
    QTest::newRow("regex: escaped full-width letter is the letter") << u"\\Ｄ"_s << u"rw"_s << u"xd D"_s << 3LL << 4LL;
    QTest::newRow("regex: escaped full-width paren is a paren") << u"\\（"_s << u"rw"_s << u"a(b"_s << 1LL << 2LL;
    QTest::newRow("regex: option letters stay") << u"(?i)x"_s << u"rc"_s << u"X"_s << 0LL << 1LL;
    QTest::newRow("regex: lookbehind sees the line") << u"(?<=東)京"_s << u"r"_s << u"京東京"_s << 2LL << 3LL;
    QTest::newRow("regex: start anchor") << u"^京"_s << u"r"_s << u"東京"_s << -1LL << -1LL;
    QTest::newRow("regex: unclosed \\Q") << u"\\Qa("_s << u"r"_s << u"xa("_s << 1LL << 3LL;
    QTest::newRow("regex: \\w is Unicode") << u"\\w+"_s << u"r"_s << u"、漢字"_s << 1LL << 3LL;
}

void TstFoldedSearch::first_occurrence()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(QString, line);
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, end);
    const PhraseMatcher::Found found = matcher(phrase, opts).find(line);
    QVERIFY(!found.gave_up);
    QCOMPARE(std::pair(found.begin, found.end), std::pair(begin, end));
}

void TstFoldedSearch::invalid_pattern_is_refused_with_the_engines_reason()
{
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
    QTest::newRow("nested stars, no b anywhere") << u"(a*)*b"_s << a100k << false;
    QTest::newRow("nested stars, a class at the end") << u"(a*)*[bc]"_s << a100k << true;
    // Each start position alone stays under the engine's limit; all of them would not.
    QTest::newRow("moderate at every position") << u"(?:a|aa){1,22}[bc]"_s << QString(1000, u'a') << true;
    QTest::newRow("a line beyond the whole-line budget")
        << u"(a*)*[bc]"_s << QString(1'500'000, u'a') << true;
    QTest::newRow("an ordinary pattern on a long line")
        << u"a{3}b"_s << QString(1'500'000, u'a') + u"b"_s << false;
}

void TstFoldedSearch::backtracking_stops_within_a_bounded_effort()
{
    QFETCH(QString, pattern);
    QFETCH(QString, line);
    QFETCH(bool, gave_up);
    const PhraseMatcher m = matcher(pattern, u"rcwk"_s);
    // The point is that it ends at all (unbounded, these take hours): the test's time
    // limit catches a hang, and the benchmarks measure speed.
    const PhraseMatcher::Found found = m.find(line);
    QCOMPARE(found.gave_up, gave_up);
    QVERIFY(!found.found() || !gave_up);
}

void TstFoldedSearch::anchor_bytes_data()
{
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("opts");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("kanji survive every folding") << u"東京都"_s << u"cwk"_s << u"東京都"_s;
    QTest::newRow("letters fold from their other case") << u"ABC"_s << u"c"_s << QString();
    QTest::newRow("the longest fixed run") << u"aの東京都b"_s << u"ck"_s << u"東京都"_s;
    QTest::newRow("katakana compose under width") << u"ガイド本"_s << u"w"_s << u"本"_s;
    QTest::newRow("hiragana fold under kana") << u"りんご"_s << u"k"_s << QString();
    QTest::newRow("hiragana stay under case") << u"りんご"_s << u"c"_s << u"りんご"_s;
    QTest::newRow("wave dash has two forms") << u"〜"_s << u"c"_s << QString();
    QTest::newRow("regex: leading literal") << u"東京都(庁|内)"_s << u"r"_s << u"東京都"_s;
    QTest::newRow("regex: top-level alternative") << u"東京|大阪"_s << u"r"_s << QString();
    QTest::newRow("regex: quantified last character") << u"東京?"_s << u"r"_s << u"東"_s;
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
    for (const auto &[name, encoding] : {std::pair("f.txt", "Shift_JIS"), std::pair("u.txt", "UTF-8"),
                                         std::pair("w.txt", "UTF-16LE")}) {
        const bool wide = std::strcmp(encoding, "UTF-16LE") == 0;
        QByteArray bytes = wide ? QByteArray("\xFF\xFE") : QByteArray();
        for (const QString &line : lines)
            bytes += QStringEncoder(encoding).encode(line + (wide ? u"\r\n"_s : QString()))
                + (wide ? "" : "\r\n");
        QVERIFY(m_fixture.write(name, bytes));
        Lines got;
        const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, QString::fromLatin1(name), m,
                                                    [&](qint64 line) { got.append(line); });
        QCOMPARE(got, expected);
        QCOMPARE(result.lines, lines.size());
        QCOMPARE(result.not_found, expected.isEmpty());
    }
}

void TstFoldedSearch::options_off_is_the_exact_search()
{
    QVERIFY(m_fixture.write("e.txt", sjis(u"ＡＢＣ\r\nABC\r\n(\r\n"_s)));
    for (const QString &phrase : {u"ABC"_s, u"("_s}) {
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

    QTest::newRow("phrase") << u"Aガ"_s << u"cwk"_s << true << false;
    QTest::newRow("nested stars") << u"(a*)*[bc]"_s << u"cwkr"_s << false << true;
}

// One line of 64 MiB, the voiced kana in its middle: found, or given up, in bounded time.
void TstFoldedSearch::giant_line_with_every_option()
{
    QFETCH(QString, phrase);
    QFETCH(QString, opts);
    QFETCH(bool, hit);
    QFETCH(bool, gave_up);
    static const bool written = [this] {
        const QByteArray half(32 * 1024 * 1024, 'a');
        return m_fixture.write("giant.txt", half + "\xB6\xDE" + half);   // ｶﾞ
    }();
    QVERIFY(written);
    Lines got;
    const FoldedFileResult result = search_file(m_fixture.drives(), u"C:\\"_s, u"giant.txt"_s,
                                                matcher(phrase, opts), [&](qint64 line) { got.append(line); });
    QCOMPARE(got, hit ? Lines{1} : Lines{});
    QCOMPARE(result.gave_up, gave_up);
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
    QVERIFY(!result.not_found);
}

void TstFoldedSearch::jump_selects_the_original_characters()
{
    const QString view = u"ガイドなし\r\nxｶﾞｲﾄﾞ ｶﾞｲﾄﾞ\r\n"_s;
    const std::optional<Selection> width = find_phrase(view, matcher(u"ガイド"_s, u"w"_s));
    QVERIFY(width);
    QCOMPARE(std::pair(width->start, width->length), std::pair(qsizetype(0), qsizetype(3)));
    const std::optional<Selection> half = find_phrase(view, matcher(u"xガ"_s, u"w"_s));
    QVERIFY(half);
    QCOMPARE(std::pair(half->start, half->length), std::pair(qsizetype(7), qsizetype(3)));
    const std::optional<Selection> regex = find_phrase(view, matcher(u"ガイド$"_s, u"rw"_s));
    QVERIFY(regex);
    QCOMPARE(std::pair(regex->start, regex->length), std::pair(qsizetype(14), qsizetype(5)));
    QVERIFY(!find_phrase(view, matcher(u"りんご"_s, u"k"_s)));
}

QTEST_GUILESS_MAIN(TstFoldedSearch)
#include "tst_folded_search.moc"
