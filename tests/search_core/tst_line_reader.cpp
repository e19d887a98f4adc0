/*
 * Tests the line scanning layer: the CR LF helpers over raw bytes, ByteFinder checked against
 * memmem, and LineReader reading a fixture file as decoded lines. Only CR LF ends a line; a lone
 * CR or LF stays in the text, and a last line without CR LF still counts. Each reader test reopens
 * "C:\f.txt" for every buffer capacity, so results must not depend on where the reads split the
 * bytes. skip_line and skip_lines must count exactly the lines next_line returns.
 * next_line(max_chars) cuts a long line for the view but still moves past all of it.
 */
#include "byte_finder.h"
#include "fixture.h"
#include "line_reader.h"

#include <QRandomGenerator>

using namespace search;
using namespace Qt::StringLiterals;

class TstLineReader : public QObject {
    Q_OBJECT
private slots:
    void crlf_helpers_data();
    void crlf_helpers();
    void byte_finder_finds_the_first_occurrence();
    void lines_data();
    void lines();
    // Reuses the rows of lines_data; only the number of expected lines is used.
    void skip_counts_the_same_lines_data() { lines_data(); }
    void skip_counts_the_same_lines();
    void skip_lines_in_bulk_data() { lines_data(); }
    void skip_lines_in_bulk();
    void long_line_cut_for_the_view_data();
    void long_line_cut_for_the_view();

private:
    // Each test writes "f.txt" again before reading it, so one row never sees another row's bytes.
    Fixture m_fixture;
};

// Columns: the number of CR LF pairs, the offset of the first pair's CR (or -1), and the offset
// just past the last pair's LF (or 0).
void TstLineReader::crlf_helpers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qsizetype>("first");
    QTest::addColumn<qsizetype>("after_last");

    QTest::newRow("none") << "abc"_ba << 0LL << qsizetype(-1) << qsizetype(0);
    QTest::newRow("lone CR and LF") << "a\rb\nc\n\r"_ba << 0LL << qsizetype(-1) << qsizetype(0);
    QTest::newRow("one at the front") << "\r\nab"_ba << 1LL << qsizetype(0) << qsizetype(2);
    // Only the second CR has an LF after it, so the first pair is at 1 and the end is at 3.
    QTest::newRow("CR CR LF") << "\r\r\n"_ba << 1LL << qsizetype(1) << qsizetype(3);
    QTest::newRow("LF CR LF") << "\n\r\n"_ba << 1LL << qsizetype(1) << qsizetype(3);
    // The final CR has no LF after it, so the end stays at 3, just past the first pair.
    QTest::newRow("CR at the end pairs with nothing") << "a\r\nb\r"_ba << 1LL << qsizetype(1) << qsizetype(3);
    // Past sixteen bytes the count runs sixteen lanes at a time; pairs across lanes count.
    QTest::newRow("pairs across the lanes")
        << (QByteArray(15, 'x') + "\r\n" + QByteArray(14, 'y') + "\r\n\r\n" + QByteArray(40, 'z') + "\r\n")
        << 4LL << qsizetype(15) << qsizetype(77);
    // Every other lane holds a pair in every block: the lane counters fill to their limit.
    // Past thirty-two bytes, thirty-two lanes where the processor has them.
    QTest::newRow("pairs across thirty-two lanes")
        << (QByteArray(31, 'x') + "\r\n" + QByteArray(29, 'y') + "\r\n\r" + QByteArray(1, '\n') + QByteArray(33, 'z') + "\r\n")
        << 4LL << qsizetype(31) << qsizetype(101);
    // The 5000 pairs fill 10000 bytes, and the trailing x puts the end of the last pair at 10000,
    // one short of the size.
    QTest::newRow("many pairs in every lane") << QByteArray("\r\n").repeated(5000) + "x"
                                              << 5000LL << qsizetype(0) << qsizetype(10000);
}

void TstLineReader::crlf_helpers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, count);
    QFETCH(qsizetype, first);
    QFETCH(qsizetype, after_last);
    QCOMPARE(count_crlf(bytes.constData(), bytes.size()), count);
    QCOMPARE(find_crlf(bytes.constData(), bytes.size()), first);
    QCOMPARE(end_of_last_crlf(bytes.constData(), bytes.size()), after_last);
}

// Against memmem, from every start, in text where the phrase's bytes and near misses are
// common: candidates in both halves of a 64-byte round, across rounds, and at the end.
void TstLineReader::byte_finder_finds_the_first_occurrence()
{
    // A fixed seed makes every run, and any failure, the same.
    QRandomGenerator random(20261213);
    const QList<QByteArray> phrases = {"ab"_ba, "\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd\xe5\xba\x81"_ba,
                                       "zzqqxxyy"_ba, "a\x81" "b\x81" "c\x81" "d"_ba};
    for (const QByteArray &phrase : phrases) {
        const ByteFinder finder(phrase);
        for (int round = 0; round < 40; ++round) {
            // Lengths run from 0 to 299, and every byte is drawn from the phrase itself, so
            // partial matches are common.
            QByteArray text(int(random.bounded(300)), Qt::Uninitialized);
            for (char &c : text)
                c = phrase.at(random.bounded(int(phrase.size())));   // near misses everywhere
            for (int planted = int(random.bounded(3)); planted > 0; --planted) {
                // qMax(1, ...) keeps bounded's argument positive when the text is shorter than the
                // phrase; the check below then skips planting.
                const int at = int(random.bounded(qMax(1, int(text.size() - phrase.size() + 1))));
                if (at + phrase.size() <= text.size())
                    text.replace(at, phrase.size(), phrase);
            }
            // Start runs to text.size() inclusive, so an empty tail is searched too. find must
            // return null where memmem does and otherwise the same first byte.
            for (qsizetype start = 0; start <= text.size(); ++start) {
                const char *data = text.constData() + start;
                const size_t size = size_t(text.size() - start);
                const void *expected = memmem(data, size, phrase.constData(), size_t(phrase.size()));
                QCOMPARE(static_cast<const void *>(finder.find(data, qsizetype(size))), expected);
            }
        }
    }
}

void TstLineReader::lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("zero bytes: no line") << ""_ba << QStringList();
    QTest::newRow("one CR LF: one empty line") << "\r\n"_ba << QStringList({u""_s});
    QTest::newRow("blank lines are lines") << "abc\r\n\r\n"_ba << QStringList({u"abc"_s, u""_s});
    QTest::newRow("last line without CR LF") << "a\r\nb"_ba << QStringList({u"a"_s, u"b"_s});
    QTest::newRow("lone CR and LF are characters") << "a\rb\nc"_ba << QStringList({u"a\rb\nc"_s});
    // The CR LF at offsets 2 and 3 ends the line. The CR before it stays in the first line, and
    // the LF after it starts the second.
    QTest::newRow("CR before the line end stays") << "a\r\r\n\nb"_ba << QStringList({u"a\r"_s, u"\nb"_s});
    QTest::newRow("nothing trimmed") << " a\t \r\n"_ba << QStringList({u" a\t "_s});
    QTest::newRow("decoded") << "\x93\x8c\x8b\x9e\r\n\xb6\xc0"_ba << QStringList({u"東京"_s, u"ｶﾀ"_s});
    // A lead byte cut off by CR LF decodes to U+FFFD on its own, and the next line starts clean.
    QTest::newRow("lead byte before the line end") << "\x82\r\nx"_ba << QStringList({u"\uFFFD"_s, u"x"_s});
    QTest::newRow("long lines across reads")
        << (QByteArray(40, 'a') + "\r\n" + QByteArray(33, '\x80') + "\r\n\r\n" + QByteArray(50, 'b'))
        << QStringList({QString(40, u'a'), QString(33, QChar(0xFFFD)) , u""_s, QString(50, u'b')});
    // A 90-byte line, several times the largest test buffer, with 30 lone CRs kept in the text. It
    // then ends in a doubled CR before its LF.
    QTest::newRow("line far longer than the buffer, then more")
        << (QByteArray("ab\r").repeated(30) + "\r\n" + QByteArray(70, 'c') + "\r\nd")
        << QStringList({QString::fromLatin1(QByteArray("ab\r").repeated(30)), QString(70, u'c'), u"d"_s});
    // 72 bytes of two-byte pairs with no line end. With the odd capacities a read boundary falls
    // inside a pair, and the reader must still give 36 characters.
    QTest::newRow("pairs split by reads")
        << QByteArray("\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0").repeated(4)
        << QStringList({u"あ"_s.repeated(36)});
}

// The reads in the tests below use buffers of 16 to 23 bytes as well as the usual size,
// so that a CR LF, a lead/trail pair and a line's end meet every buffer edge.
static QList<qsizetype> capacities()
{
    // The usual buffer size comes last, so the normal path is checked too.
    return {16, 17, 18, 19, 20, 21, 22, 23, default_read_buffer};
}

void TstLineReader::lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QVERIFY(m_fixture.write("f.txt", bytes));
    for (const qsizetype capacity : capacities()) {
        std::optional<TextFile> file = TextFile::open(m_fixture.drives(), u"C:\\f.txt"_s);
        QVERIFY(file);
        LineReader reader(*file, capacity);
        QStringList got;
        // After the last line next_line stays false, and reaching the end is not a failure.
        while (reader.next_line())
            got.append(reader.line().toString());
        QCOMPARE(got, lines);
        QVERIFY(!reader.next_line());
        QVERIFY(!reader.failed());
    }
}

void TstLineReader::skip_counts_the_same_lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QVERIFY(m_fixture.write("f.txt", bytes));
    for (const qsizetype capacity : capacities()) {
        std::optional<TextFile> file = TextFile::open(m_fixture.drives(), u"C:\\f.txt"_s);
        QVERIFY(file);
        LineReader reader(*file, capacity);
        qsizetype count = 0;
        while (reader.skip_line())
            ++count;
        QCOMPARE(count, lines.size());
    }
}

void TstLineReader::skip_lines_in_bulk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QVERIFY(m_fixture.write("f.txt", bytes));
    for (const qsizetype capacity : capacities()) {
        // k goes up to one past the line count, so asking to skip too many returns just the lines
        // there are. The file is reopened for each k because the reader only moves forward.
        for (qsizetype k = 0; k <= lines.size() + 1; ++k) {
            std::optional<TextFile> file = TextFile::open(m_fixture.drives(), u"C:\\f.txt"_s);
            QVERIFY(file);
            LineReader reader(*file, capacity);
            QCOMPARE(reader.skip_lines(k), std::min<qint64>(k, lines.size()));
            // Reading goes on at the line after the skipped ones.
            QCOMPARE(reader.next_line(), k < lines.size());
            if (k < lines.size())
                QCOMPARE(reader.line().toString(), lines.at(k));
        }
    }
}

// A line of more than max_chars characters comes back cut to max_chars, and line_cut is true only
// when something followed. A line of exactly max_chars is not cut.
void TstLineReader::long_line_cut_for_the_view_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("max_chars");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("cut");

    QTest::newRow("shorter") << "abc"_ba << qsizetype(5) << u"abc"_s << false;
    QTest::newRow("exactly the limit") << "abcde\r\nz"_ba << qsizetype(5) << u"abcde"_s << false;
    QTest::newRow("one more") << "abcdef\r\nz"_ba << qsizetype(5) << u"abcde"_s << true;
    QTest::newRow("far longer") << (QByteArray(100, 'x') + "\r\nz") << qsizetype(5) << u"xxxxx"_s << true;
    // A lead byte at the end with no trail counts as a sixth character, so the line is cut.
    QTest::newRow("pending lead byte is one more") << "abcde\x82"_ba << qsizetype(5) << u"abcde"_s << true;
}

void TstLineReader::long_line_cut_for_the_view()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, max_chars);
    QFETCH(QString, line);
    QFETCH(bool, cut);
    QVERIFY(m_fixture.write("f.txt", bytes));
    for (const qsizetype capacity : capacities()) {
        std::optional<TextFile> file = TextFile::open(m_fixture.drives(), u"C:\\f.txt"_s);
        QVERIFY(file);
        LineReader reader(*file, capacity);
        QVERIFY(reader.next_line(max_chars));
        QCOMPARE(reader.line().toString(), line);
        QCOMPARE(reader.line_cut(), cut);
        // The next line starts after the cut line's CR LF.
        if (bytes.contains("\r\nz")) {
            QVERIFY(reader.next_line(max_chars));
            QCOMPARE(reader.line().toString(), u"z"_s);
        }
        // The file ends after "z", or after the only line, so one more call finds nothing.
        QVERIFY(!reader.next_line(max_chars));
    }
}

QTEST_GUILESS_MAIN(TstLineReader)
#include "tst_line_reader.moc"
