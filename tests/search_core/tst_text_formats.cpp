// Files in every format Vornilex reads: UTF-8, UTF-16, EUC-JP, LF line ends, found per
// file; the wave dash family in the hit test and the jump's selection.
#include "fixture.h"
#include "hit_entry.h"
#include "hit_test.h"
#include "line_reader.h"
#include "page_view.h"
#include "search.h"

#include <QStringEncoder>
#include <random>
#include <sys/resource.h>

using namespace search;
using namespace Qt::StringLiterals;

using Lines = QList<qint64>;

// All slots share one fixture; most of them write f.txt over again and reopen it through the
// fixture's drive map before reading.
class TstTextFormats : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before any other slot, so no test runs when the fixture could not be
    // set up.
    void initTestCase() { QVERIFY(m_fixture.valid()); }
    void read_format_looks_at_the_detection_window_data();
    void read_format_looks_at_the_detection_window();
    void lines_data();
    void lines();
    void wave_dash_family_data();
    void wave_dash_family();
    void shortcut_agrees_with_decoding_every_line_data();
    void shortcut_agrees_with_decoding_every_line();
    void read_format_looks_past_an_ascii_window_data();
    void read_format_looks_past_an_ascii_window();
    void one_folder_six_formats();
    void giant_utf16_line_in_bounded_memory();

private:
    Fixture m_fixture;
};

// Converts text to bytes with the named codec; the tests add byte-order marks themselves where a
// row needs one.
static QByteArray encoded(const char *codec, const QString &text)
{
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

// Always opens C:\f.txt, the file last written by write("f.txt").
static std::optional<TextFile> open_file(const Fixture &fixture)
{
    return TextFile::open(fixture.drives(), u"C:\\f.txt"_s);
}

// ru_maxrss is the peak resident size so far, in KiB on Linux; it never falls, so the later value
// minus the earlier one bounds growth in between.
static long peak_rss_kib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void TstTextFormats::read_format_looks_at_the_detection_window_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each line is 11 kana of 3 bytes plus LF, 34 bytes, so the 400 lines make 13,600 bytes.
    const QByteArray prose = encoded("UTF-8", u"ひらがなとカタカナの行\n"_s).repeated(400);
    // 100 bytes is shorter than the window, so detect_format is told below that it sees the whole
    // file.
    QTest::newRow("short file") << prose.left(100);
    QTest::newRow("UTF-8, LF near the start") << prose;
    QTest::newRow("first non-ASCII byte past the first part") << QByteArray(9000, 'a') + prose;
    QTest::newRow("first LF past the first part") << QByteArray(9000, 'a') + "\n" + prose;
    // The first LF follows 3 bytes of "あ" and 70,000 ASCII bytes.
    QTest::newRow("no LF in the window") << encoded("UTF-8", u"あ"_s) + QByteArray(70000, 'a') + prose;
    QTest::newRow("bad bytes past the judged bytes") << prose + "\x82\xa0";
    // The bad pair sits 3,000 bytes in, among the bytes that the detection judges.
    QTest::newRow("bad bytes among the judged bytes") << prose.left(3000) + "\x82\xa0" + prose;
    QTest::newRow("UTF-16 mark, LF past the first part")
        << "\xff\xfe" + encoded("UTF-16LE", QString(5000, u'x') + u"\n"_s);
}

void TstTextFormats::read_format_looks_at_the_detection_window()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(m_fixture.write("f.txt", bytes));
    std::optional<TextFile> file = open_file(m_fixture);
    QVERIFY(file);
    const QByteArray window = bytes.left(detection_window);
    // The rule under test: read_format on the open file equals detect_format over the first
    // detection_window bytes, flagged as complete when the file is shorter.
    QCOMPARE(read_format(*file), detect_format(window, bytes.size() < detection_window));
}

void TstTextFormats::read_format_looks_past_an_ascii_window_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");

    // "p { margin: 0; }\n" is 17 bytes; 72 * 1024 / 17 = 4337 copies, or 73,729 bytes of ASCII
    // before any Japanese.
    const QByteArray css = "p { margin: 0; }\n"_ba.repeated(72 * 1024 / 17);   // 72 KB of ASCII
    const QString japanese = u"<p>猫がいます。東京都の猫です。</p>\n"_s;
    QTest::newRow("UTF-8 past the window") << css + encoded("UTF-8", japanese) << Encoding::Utf8;
    QTest::newRow("EUC-JP past the window") << css + encoded("EUC-JP", japanese) << Encoding::EucJp;
    QTest::newRow("code page 932 past the window") << css + encoded("Shift_JIS", japanese) << Encoding::Cp932;
    // Dropping the last byte leaves an incomplete UTF-8 sequence at the end, which gives no UTF-8
    // verdict, so the default code page 932 holds, as it does for all-ASCII text.
    QTest::newRow("UTF-8 cut by the file's end") << css + encoded("UTF-8", u"猫"_s).chopped(1) << Encoding::Cp932;
    QTest::newRow("all ASCII") << css << Encoding::Cp932;
    // Here the first non-ASCII byte sits at offset ascii_scan_window, one past the scanned range,
    // so it is ignored.
    QTest::newRow("UTF-8 beyond 16 MiB is not looked for")
        << QByteArray(ascii_scan_window, 'a') + encoded("UTF-8", japanese) << Encoding::Cp932;
    // sliced(3) drops "<p>", so the first non-ASCII byte lands at offset ascii_scan_window - 1,
    // the last byte still scanned.
    QTest::newRow("UTF-8 just inside 16 MiB")
        << QByteArray(ascii_scan_window - 1, 'a') + encoded("UTF-8", japanese.sliced(3)) << Encoding::Utf8;
    // A saved page: its charset decides, whatever its prose would tell.
    QTest::newRow("a page that declares UTF-8")
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<style>\n"_ba + css
               + encoded("UTF-8", japanese) << Encoding::Utf8;
    // The declared charset, found after 20,000 spaces, wins over the UTF-8 bytes that follow it.
    QTest::newRow("a page that declares Shift_JIS past the first part")
        << "<html><head>\n"_ba + QByteArray(20000, ' ')
               + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
               + encoded("UTF-8", u"猫"_s) << Encoding::Cp932;
}

// A file whose first 64 KiB are ASCII reads in the encoding its first non-ASCII byte, up
// to 16 MiB in, tells; the view and the search then agree on its lines.
void TstTextFormats::read_format_looks_past_an_ascii_window()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    QVERIFY(m_fixture.write("f.txt", bytes));
    std::optional<TextFile> file = open_file(m_fixture);
    QVERIFY(file);
    QCOMPARE(read_format(*file).encoding, encoding);
    // Code page 932 rows end here; for the others, search_file, which reads through its own path,
    // must use the same encoding to find the phrase on its single line.
    if (encoding == Encoding::Cp932)
        return;
    const std::optional<TextFile> again = open_file(m_fixture);
    QVERIFY(again);
    Lines hits;
    search_file(m_fixture.drives(), u"C:\\"_s, u"f.txt"_s, u"東京都の猫"_s, [&](qint64 line) { hits.append(line); });
    QCOMPARE(hits.size(), 1);
}

void TstTextFormats::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QString kana = u"ひらがなとカタカナの行"_s;
    // The first line end decides the style: in LF mode a CR just before an LF is dropped, but a CR
    // at the file's end stays, as in "c\r".
    QTest::newRow("LF first: every LF ends a line, the CR before one too")
        << "a\nb\r\nc\r"_ba << QStringList({u"a"_s, u"b"_s, u"c\r"_s});
    QTest::newRow("LF first: a lone CR is a character") << "a\rb\n\nc"_ba << QStringList({u"a\rb"_s, u""_s, u"c"_s});
    // In CR LF mode a later lone LF stays inside the line, so "b\nc" is one line.
    QTest::newRow("CR LF first: a later lone LF is a character") << "a\r\nb\nc"_ba << QStringList({u"a"_s, u"b\nc"_s});
    QTest::newRow("code page 932 with LF") << encoded("Shift_JIS", kana + u"\n東京\n"_s) << QStringList({kana, u"東京"_s});
    QTest::newRow("UTF-8 with LF") << encoded("UTF-8", kana + u"\n東京"_s) << QStringList({kana, u"東京"_s});
    QTest::newRow("UTF-8 mark is no part of line 1") << "\xef\xbb\xbf"_ba + encoded("UTF-8", u"東\r\nx"_s)
                                                     << QStringList({u"東"_s, u"x"_s});
    // A file holding only a byte-order mark has no lines at all, not one empty line.
    QTest::newRow("a mark alone: no line") << "\xef\xbb\xbf"_ba << QStringList();
    // Bad bytes past the detection window: the file is UTF-8, the bytes read as U+FFFD.
    QStringList valid_first(3000, kana);
    QTest::newRow("UTF-8 valid at first, bad later")
        << encoded("UTF-8", (kana + u"\n"_s).repeated(3000)) + "\x82\xa0\n"_ba
        << valid_first + QStringList({u"\uFFFD\uFFFD"_s});
    // In UTF-16 the line ends are checked per unit: CR LF comes first, so the lone LF stays in the
    // second line "\nx".
    QTest::newRow("UTF-16LE, CR LF units") << "\xff\xfe"_ba + encoded("UTF-16LE", u"上\r\n\nx\r\n"_s)
                                           << QStringList({u"上"_s, u"\nx"_s});
    QTest::newRow("UTF-16LE mark alone: no line") << "\xff\xfe"_ba << QStringList();
    // After "a", LF, only the single byte 'b' is left, half a unit, which reads as U+FFFD.
    QTest::newRow("UTF-16LE odd length: the last byte is U+FFFD") << "\xff\xfe" "a\0\n\0b"_ba
                                                                  << QStringList({u"a"_s, u"\uFFFD"_s});
    // The two bytes form a high surrogate with no low one after it, read as U+FFFD before the LF.
    QTest::newRow("UTF-16LE lone surrogate") << "\xff\xfe" "\x3d\xd8\n\0"_ba << QStringList({u"\uFFFD"_s});
    QTest::newRow("UTF-16BE, LF units") << "\xfe\xff"_ba + encoded("UTF-16BE", kana + u"\n"_s) << QStringList({kana});
    QTest::newRow("EUC-JP with LF") << encoded("EUC-JP", kana + u"\n"_s + kana) << QStringList({kana, kana});
    // The first LF, at byte 70,000, sets LF mode, so "b\r\n" yields "b" and the last line "c"
    // needs no line end.
    QTest::newRow("first LF past the detection window decides")
        << QByteArray(70000, 'a') + "\nb\r\nc" << QStringList({QString(70000, u'a'), u"b"_s, u"c"_s});
    // With no LF at all, no CR ends a line: the whole file is one line.
    QTest::newRow("no LF: one line, CR kept") << "a\rb\r"_ba << QStringList({u"a\rb\r"_s});
}

void TstTextFormats::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QVERIFY(m_fixture.write("f.txt", bytes));
    // Small buffers put line ends, marks and characters across every buffer edge.
    for (const qsizetype capacity : {qsizetype(16), qsizetype(17), qsizetype(18), qsizetype(19), qsizetype(23), qsizetype(64), qsizetype(4096), default_read_buffer}) {
        std::optional<TextFile> file = open_file(m_fixture);
        QVERIFY(file);
        const TextFormat format = read_format(*file);
        LineReader reader(*file, capacity, format);
        QStringList got;
        while (reader.next_line())
            got.append(reader.line().toString());
        QCOMPARE(got, lines);

        // The file is opened again for a second reader; asking to skip 1 << 20 lines returns how
        // many were actually there.
        file = open_file(m_fixture);
        LineReader skipper(*file, capacity, format);
        QCOMPARE(skipper.skip_lines(1 << 20), qint64(lines.size()));
    }
    // The page view reads the same lines; the search counts them.
    QString page;
    for (const QString &line : lines)
        page += line + u"\r\n"_s;
    // The view check runs only for rows under 1,000 characters in all; every row's lines come back
    // joined with CR LF, whatever the file used.
    if (lines.join(QString()).size() < 1000)
        QCOMPARE(read_window(m_fixture.drives(), u"C:\\f.txt"_s, 1, 31, 30).text, page);
    // "zzqq" occurs in no row, so only the line count matters, and it must match the reader's.
    QCOMPARE(search_file(m_fixture.drives(), u"C:"_s, u"f.txt"_s, u"zzqq"_s, [](qint64) {}).lines, qint64(lines.size()));
}

void TstTextFormats::wave_dash_family_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<qsizetype>("start");   // -1: no selection

    // 〜 typed matches the file's ～ as the same character: the selection starts at index 2 of
    // "10時～12時".
    QTest::newRow("typed wave dash selects the file's tilde") << u"10時～12時"_s << u"時〜1"_s << qsizetype(2);
    QTest::newRow("file's tilde typed finds the wave dash") << u"a〜b"_s << u"～"_s << qsizetype(1);
    QTest::newRow("minus and full-width hyphen-minus") << u"x－1"_s << u"−1"_s << qsizetype(1);
    QTest::newRow("double vertical line and parallel") << u"a∥b"_s << u"‖"_s << qsizetype(1);
    QTest::newRow("cent, pound, not") << u"￠￡￢"_s << u"¢£¬"_s << qsizetype(0);
    QTest::newRow("em dash and horizontal bar") << u"a―b"_s << u"a—b"_s << qsizetype(0);
    // ～ and − belong to different pairs, so neither matches the other.
    QTest::newRow("the pairs do not mix") << u"～"_s << u"−"_s << qsizetype(-1);
    QTest::newRow("ASCII tilde is no wave dash") << u"a~b"_s << u"〜"_s << qsizetype(-1);
    QTest::newRow("width still differs") << u"ＡＢ"_s << u"AB"_s << qsizetype(-1);
    QTest::newRow("kana still differ") << u"カ"_s << u"か"_s << qsizetype(-1);
}

void TstTextFormats::wave_dash_family()
{
    QFETCH(QString, view);
    QFETCH(QString, phrase);
    QFETCH(qsizetype, start);
    const std::optional<Selection> found = find_phrase(view, phrase);
    // Each fold maps one character to one, so the length equals the phrase's; PhraseTest must
    // agree with find_phrase on whether there is a hit.
    QCOMPARE(found ? found->start : -1, start);
    if (found)
        QCOMPARE(found->length, phrase.size());
    QCOMPARE(PhraseTest(phrase).holds(view), start >= 0);
}

void TstTextFormats::shortcut_agrees_with_decoding_every_line_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QByteArray>("mark");
    QTest::newRow("code page 932") << "Shift_JIS"_ba << ""_ba;
    QTest::newRow("UTF-8") << "UTF-8"_ba << ""_ba;
    QTest::newRow("UTF-16LE") << "UTF-16LE"_ba << "\xff\xfe"_ba;
    QTest::newRow("UTF-16BE") << "UTF-16BE"_ba << "\xfe\xff"_ba;
    QTest::newRow("EUC-JP") << "EUC-JP"_ba << ""_ba;
}

void TstTextFormats::shortcut_agrees_with_decoding_every_line()
{
    QFETCH(QByteArray, codec);
    QFETCH(QByteArray, mark);
    // A fixed seed repeats the same 150 rounds on every run.
    std::mt19937 rng(20261212);
    // Text pieces, line ends of both kinds, and stray bytes that are no character.
    const QStringList pieces = {u"あ"_s, u"い"_s, u"東京"_s, u"カナ"_s, u"ｶﾅ"_s, u"a"_s, u"b"_s, u" "_s, u"～"_s,
                                u"〜"_s, u"－"_s, u"―"_s, u"上"_s, u"\r\n"_s, u"\n"_s, u"\r"_s, u"😀"_s};
    // Strays are raw bytes between whole encoded chunks, so each codec meets bytes it may find
    // invalid or incomplete.
    const QList<QByteArray> strays = {"\x80"_ba, "\xa4"_ba, "\x8f\xb0"_ba, "\xe3\x81"_ba, "\x0a"_ba, "\x00\xd8"_ba,
                                      "\x82"_ba, "\xff"_ba};
    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        QString text;
        QByteArray bytes = mark;
        // Up to 79 steps per round; one in twelve writes the text so far and then a stray.
        const int count = int(rng() % 80);
        for (int i = 0; i < count; ++i) {
            if (rng() % 12 == 0) {
                bytes += encoded(codec, text) + strays.at(int(rng() % strays.size()));
                text.clear();
            } else {
                text += pieces.at(int(rng() % pieces.size()));
            }
        }
        bytes += encoded(codec, text);
        QVERIFY(m_fixture.write("f.txt", bytes));

        // The reference: the reader's lines, each tested whole.
        std::optional<TextFile> file = open_file(m_fixture);
        const TextFormat format = read_format(*file);
        QStringList lines;
        {
            LineReader reader(*file, default_read_buffer, format);
            while (reader.next_line())
                lines.append(reader.line().toString());
        }
        QStringList phrases = {u"あ"_s, u"東京"_s, u"〜"_s, u"～あ"_s, u"−"_s, u"—"_s, u"ｶﾅ"_s, u"a b"_s, u"上"_s,
                               u"\uFFFD"_s, u"\r"_s, u"😀"_s};
        // Up to three more phrases, 1 to 4 characters, cut from random lines of this very file.
        for (int i = 0; i < 3 && !lines.isEmpty(); ++i) {
            const QString &line = lines.at(int(rng() % lines.size()));
            if (!line.isEmpty())
                phrases.append(line.mid(qsizetype(rng() % line.size()), qsizetype(1 + rng() % 4)));
        }
        for (const QString &phrase : phrases) {
            Lines expected;
            // Expected hits are the 1-based numbers of the lines on which PhraseTest holds for the
            // whole line.
            for (qsizetype i = 0; i < lines.size(); ++i)
                if (PhraseTest(phrase).holds(lines.at(i)))
                    expected.append(i + 1);
            // Both line tests and every buffer size must give the same hits and the same line
            // count as the reference.
            for (const LineTest test : {LineTest::Shortcut, LineTest::DecodeEveryLine}) {
                for (const qsizetype size : {16, 23, 64, 0}) {
                    file = open_file(m_fixture);
                    Lines got;
                    const FileSearchResult result = search_text_file(
                        *file, phrase, [&](qint64 line) { got.append(line); }, {test, size, format});
                    // Prints the bytes in hex and the settings before the comparison fails, so the
                    // case can be rebuilt.
                    if (got != expected)
                        qWarning() << "bytes" << bytes.toHex() << "phrase" << phrase << "buffer" << size;
                    QCOMPARE(got, expected);
                    QCOMPARE(result.lines, qint64(lines.size()));
                    ++compared;
                }
            }
        }
    }
    // At least 150 rounds × 12 phrases × 2 tests × 4 sizes = 14,400 comparisons run, so this only
    // fails if the loops were skipped.
    QVERIFY(compared > 1000);
}

// The same twelve lines in six files, one per format: the searches, the view and the
// jump agree on every file.
void TstTextFormats::one_folder_six_formats()
{
    const QStringList twelve = {
        u"一行目はひらがなです。"_s, u"二行目もかなで書きます。"_s, u"三行目は東京都庁へ行く。"_s,
        u"四行目、カタカナとｶﾀｶﾅ。"_s, u"五行目は十時～十二時。"_s, u"六行目"_s, u""_s,
        u"八行目は空行の次。"_s, u"九行目も東京都庁の話。"_s, u"十行目－終わり近く"_s, u"十一行目"_s, u"十二行目"_s};
    // The end is added after the last line too, so each file holds exactly twelve lines.
    auto joined = [&](const QString &end) { return twelve.join(end) + end; };
    const QList<std::pair<QByteArray, QByteArray>> files = {
        {"a_sjis_crlf.txt", encoded("Shift_JIS", joined(u"\r\n"_s))},
        {"b_sjis_lf.txt", encoded("Shift_JIS", joined(u"\n"_s))},
        {"c_utf8_lf.txt", encoded("UTF-8", joined(u"\n"_s))},
        {"d_utf8_mark_crlf.txt", "\xef\xbb\xbf" + encoded("UTF-8", joined(u"\r\n"_s))},
        {"e_utf16_mark_crlf.txt", "\xff\xfe" + encoded("UTF-16LE", joined(u"\r\n"_s))},
        {"f_euc_lf.txt", encoded("EUC-JP", joined(u"\n"_s))},
    };
    QStringList names;
    for (const auto &[name, bytes] : files) {
        QVERIFY(m_fixture.write(name, bytes));
        names.append(QString::fromLatin1(name));
    }

    QString page;
    for (const QString &line : twelve)
        page += line + u"\r\n"_s;
    for (const QString &name : names)
        QCOMPARE(read_window(m_fixture.drives(), u"C:\\"_s + name, 1, 31, 30).text, page);

    for (const QString &phrase : {u"東京都庁"_s, u"〜"_s}) {
        QList<std::pair<qsizetype, qint64>> hits, expected;
        // The position reported is an index into names; the expected list assumes hits in the
        // order of names and then of lines.
        search_folder(m_fixture.drives(), u"C:"_s, names, phrase,
                      [&](qsizetype position, qint64 line) { hits.append({position, line}); });
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (phrase == u"〜"_s) {
                expected.append({i, 5});
            } else {
                expected.append({i, 3});
                expected.append({i, 9});
            }
        }
        QCOMPARE(hits, expected);
        for (const auto &[position, line] : hits) {
            const std::optional<Jump> jump = jump_to_hit(m_fixture.drives(), u"C:"_s,
                                                         make_hit_entry(names.at(position), line), phrase);
            QVERIFY(jump && jump->selection);
            // The view text starts with the hit line.
            QCOMPARE(jump->view_text.left(twelve.at(line - 1).size()), twelve.at(line - 1));
            const QString selected = jump->view_text.mid(jump->selection->start, jump->selection->length);
            // The selection shows the file's own ～, not the typed 〜.
            QCOMPARE(selected, phrase == u"〜"_s ? u"～"_s : phrase);   // the file's own character
        }
    }
}

void TstTextFormats::giant_utf16_line_in_bounded_memory()
{
    // 64 MiB of UTF-16LE without a line end, the phrase near its end, then a second line.
    const QByteArray block = encoded("UTF-16LE", u"あいう abc 上東京 "_s).repeated(4096);
    // The loop stops once 64 MiB is reached: 683 blocks, 67,141,632 bytes.
    const qint64 target = 64LL << 20;
    {
        const int fd = ::open(m_fixture.host("giant.txt").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "\xff\xfe", 2), ssize_t(2));
        for (qint64 written = 0; written < target; written += block.size())
            QCOMPARE(::write(fd, block.constData(), size_t(block.size())), ssize_t(block.size()));
        const QByteArray tail = encoded("UTF-16LE", u"東京都庁\r\nlast"_s);
        QCOMPARE(::write(fd, tail.constData(), size_t(tail.size())), ssize_t(tail.size()));
        ::close(fd);
    }
    const long before = peak_rss_kib();
    // "京 あ" only occurs where one block meets the next; "zzqq" and U+FFFD do not occur in this
    // valid file.
    for (const QString &phrase : {u"東京都庁"_s, u"zzqq"_s, u"\uFFFD"_s, u"京 あ"_s}) {
        Lines got;
        const FileSearchResult result = search_file(m_fixture.drives(), u"C:"_s, u"giant.txt"_s, phrase,
                                                    [&](qint64 line) { got.append(line); });
        QCOMPARE(got, phrase == u"東京都庁"_s || phrase == u"京 あ"_s ? Lines{1} : Lines{});
        QCOMPARE(result.lines, 2LL);
    }
    const PageWindow window = read_window(m_fixture.drives(), u"C:\\giant.txt"_s, 1, 31, 30);
    QCOMPARE(window.count, 2LL);
    // The view shows the long first line cut short, ending in a space and U+2026.
    QVERIFY(window.text.endsWith(u" \u2026\r\nlast\r\n"_s));
    // The peak may grow by less than 32 MiB, half the line's 64 MiB of bytes, so neither search
    // nor view can hold the line whole.
    QVERIFY2(peak_rss_kib() - before < 32 * 1024, qPrintable(QString::number(peak_rss_kib() - before)));
    // Removes the 64 MiB file so that it does not stay in the fixture's folder.
    QVERIFY(::unlink(m_fixture.host("giant.txt").constData()) == 0);
}

QTEST_GUILESS_MAIN(TstTextFormats)
#include "tst_text_formats.moc"
