// The status line's figures: a table of texts, and the byte counts checked against the
// encoders themselves.
#include "live_figures.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;
using counter::TextFigures;

// Lets whole TextFigures values sit in a data column.
Q_DECLARE_METATYPE(TextFigures)

namespace {

// characters, without blanks, clusters, lines, pages, Shift_JIS bytes, UTF-8 bytes
TextFigures figures(qint64 c, qint64 nb, qint64 g, qint64 l, qint64 p, qint64 sjis, qint64 utf8)
{
    return {c, nb, g, l, p, sjis, utf8};
}

// Joins count copies with CR LF, giving count lines and count - 1 line breaks. A count of 0 gives
// an empty text.
QString lines_of(const QString &line, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(line);
    return lines.join(u"\r\n"_s);
}

}  // namespace

class TstLiveFigures : public QObject {
    Q_OBJECT
private slots:
    void figures_of_text_data();
    void figures_of_text();
    void status_line_reads_all_figures();
    void line_sums_follow_edits();
    void cp932_bytes_agree_with_encoder();
    void utf8_bytes_agree_with_encoder();
};

void TstLiveFigures::figures_of_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFigures>("expected");

    // Empty text is the only case with zero lines. Any other text has one more line than it has CR
    // LF pairs.
    QTest::newRow("empty text has no lines and no pages") << u""_s << figures(0, 0, 0, 0, 0, 0, 0);
    // Two lines of 8 characters each. The CR LF is no character, so Shift_JIS takes 16 × 2 + 2 =
    // 34 bytes and UTF-8 takes 16 × 3 + 2 = 50.
    QTest::newRow("two sentences on two lines")
        << u"吾輩は猫である。\r\n名前はまだ無い。"_s << figures(16, 16, 16, 2, 1, 34, 50);
    // A page holds 400 cells, so the 401st character opens a second page. Each あ takes 3 UTF-8
    // bytes and 2 Shift_JIS bytes.
    QTest::newRow("400 characters fill one page")
        << QString(400, u'あ') << figures(400, 400, 400, 1, 1, 800, 1200);
    QTest::newRow("401 characters start a second page")
        << QString(401, u'あ') << figures(401, 401, 401, 1, 2, 802, 1203);
    // Each line takes a row of its own, so 21 one-letter lines need 21 rows and run past one
    // 20-row page. Shift_JIS counts 21 + 20 × 2 = 61 bytes.
    QTest::newRow("21 short lines take 21 rows")
        << lines_of(u"a"_s, 21) << figures(21, 21, 21, 21, 2, 61, 61);
    // One CR LF makes two empty lines. It counts 2 bytes in each encoding but no character.
    QTest::newRow("a line break alone is two empty lines")
        << u"\r\n"_s << figures(0, 0, 0, 2, 1, 2, 2);
    // Nineteen joining breaks plus one more make 20 breaks and 21 lines, so 1 + 40 = 41 bytes.
    QTest::newRow("empty lines take a row each")
        << lines_of(u""_s, 20) + u"\r\nx"_s << figures(1, 1, 1, 21, 2, 41, 41);
    // The ASCII space and U+3000 both drop out of the second figure. U+3000 takes 2 Shift_JIS
    // bytes and 3 UTF-8 bytes.
    QTest::newRow("both blanks are left out")
        << u"a b\u3000c"_s << figures(5, 3, 5, 1, 1, 6, 7);
    // Only a CR LF pair ends a line. A lone CR or LF counts as a character on the same line.
    QTest::newRow("lone CR and LF are characters")
        << u"a\rb\nc"_s << figures(5, 5, 5, 1, 1, 5, 5);
    // Two surrogate pairs make 4 units and 4 characters but one cluster. Each code point that code
    // page 932 cannot hold counts as one Shift_JIS byte, hence 2.
    QTest::newRow("emoji with skin tone is one cluster")
        << u"👍🏽"_s << figures(4, 4, 1, 1, 1, 2, 8);
    // The combining mark has no code page 932 form, so Shift_JIS takes 2 + 1 = 3 bytes.
    QTest::newRow("kana with combining sound mark is one cluster")
        << u"か\u3099"_s << figures(2, 2, 1, 1, 1, 3, 6);
    QTest::newRow("half-width kana and its sound mark")
        << u"ｶﾞ"_s << figures(2, 2, 1, 1, 1, 2, 6);
    // Three pairs and two joiners give 8 units. The 5 code points take a byte each in Shift_JIS,
    // and UTF-8 takes 3 × 4 + 2 × 3 = 18 bytes.
    QTest::newRow("family joined by ZWJ is one cluster")
        << u"👨\u200D👩\u200D👧"_s << figures(8, 8, 1, 1, 1, 5, 18);
    // All 20 marks attach to the 20th か, so the first line is 20 clusters in one row and the
    // second is 21 clusters in two rows. That gives 41 clusters and 61 units, and Shift_JIS takes
    // 20 × 2 + 20 + 2 + 21 × 2 = 104 bytes.
    QTest::newRow("clusters, not units, fill the rows")
        << QString(20, u'か') + QString(20, QChar(0x3099)) + u"\r\n"_s + QString(21, u'か')
        << figures(61, 61, 41, 2, 1, 104, 185);
    QTest::newRow("extension rows of code page 932 take two bytes")
        << u"①ⅰ髙∑"_s << figures(4, 4, 4, 1, 1, 8, 12);
    // These six code points, which code page 932 reads in other forms, still count 2 Shift_JIS
    // bytes each. In UTF-8, three take 3 bytes and three take 2, for 15.
    QTest::newRow("the six forms a Linux input method types take two bytes")
        << u"〜−‖¢£¬"_s << figures(6, 6, 6, 1, 1, 12, 15);
    QTest::newRow("as the forms code page 932 reads them as")
        << u"～－∥￠￡￢"_s << figures(6, 6, 6, 1, 1, 12, 18);
    // The five digits take one byte each: 5 + 12 × 2 = 29 Shift_JIS bytes and 5 + 12 × 3 = 41
    // UTF-8 bytes.
    QTest::newRow("a sentence typed on Linux")
        << u"午前10時〜12時、気温は−3℃。"_s << figures(17, 17, 17, 1, 1, 29, 41);
    // ö, ẞ and € take 2, 3 and 3 UTF-8 bytes, but only 1 Shift_JIS byte each.
    QTest::newRow("what code page 932 cannot hold is one byte")
        << u"öẞ€"_s << figures(3, 3, 3, 1, 1, 3, 8);
    // UTF-8 writes the lone surrogate as the 3-byte replacement character, so 1 + 3 + 1 = 5.
    QTest::newRow("lone surrogate is one unit and one replacement")
        << u"a"_s + QChar(0xD800) + u"b"_s << figures(3, 3, 3, 1, 1, 3, 5);
}

void TstLiveFigures::figures_of_text()
{
    QFETCH(QString, text);
    QFETCH(TextFigures, expected);
    const TextFigures got = counter::text_figures(text);
    // Comparing the rendered lines checks every figure the line shows, and a mismatch prints both
    // lines.
    QCOMPARE(counter::status_line(got), counter::status_line(expected));
}

void TstLiveFigures::status_line_reads_all_figures()
{
    QCOMPARE(counter::status_line(counter::text_figures(u"吾輩は猫である。\r\n名前はまだ無い。"_s)),
             u"文字 16　空白除く 16　見た目 16　行 2　原稿用紙 1 枚　Shift_JIS 34 バイト　UTF-8 50 バイト"_s);
    // Figures are grouped in threes with commas, and each is printed as given, even when the set
    // could not come from a real text.
    QCOMPARE(counter::status_line(figures(10'000'000, 9'000'000, 1, 1, 1, 1234, 0)),
             u"文字 10,000,000　空白除く 9,000,000　見た目 1　行 1　原稿用紙 1 枚　Shift_JIS 1,234 バイト　UTF-8 0 バイト"_s);
}

void TstLiveFigures::line_sums_follow_edits()
{
    // The window keeps sums of its lines' figures, taking out a line's old figures and
    // adding its new ones; the result must be that of counting the new text afresh.
    QStringList lines{u"吾輩は猫"_s, u""_s, u"👍🏽 x"_s, u"ｶﾞ"_s};
    // Starts from zero sums, and each line adds its own figures.
    counter::LineFigures sums;
    for (const QString &line : lines)
        sums += counter::line_figures(line);
    // An edited line is replaced by first taking out its old figures, then adding the new ones.
    sums -= counter::line_figures(lines[2]);
    lines[2] = u"名前は\u3000まだ"_s;
    sums += counter::line_figures(lines[2]);
    // A removed line is only taken out. The number of lines is passed beside the sums and drops
    // from 4 to 3.
    sums -= counter::line_figures(lines[1]);
    lines.removeAt(1);
    QCOMPARE(counter::text_figures(sums, lines.size()), counter::text_figures(lines.join(u"\r\n"_s)));
}

void TstLiveFigures::cp932_bytes_agree_with_encoder()
{
    // Every unit that code page 932 writes and reads back as itself takes as many bytes
    // as the codec writes for it.
    QStringEncoder encoder("Shift_JIS", QStringEncoder::Flag::Stateless);
    QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
    // Without this codec the coders are invalid, and the test stops here instead of checking
    // nothing.
    QVERIFY(encoder.isValid() && decoder.isValid());
    int checked = 0;
    // Every BMP unit above ASCII.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // A surrogate on its own is no character to encode.
        if (QChar::isSurrogate(c) || c == QChar::ReplacementCharacter)
            continue;   // the replacement character is what the codec writes for no character
        const QString text = QChar(char16_t(c));
        const QByteArray bytes = encoder.encode(text);
        if (QString(decoder.decode(bytes)) != text)
            continue;   // written as a substitute, or as another character
        ++checked;
        // line_figures must give the same byte count that the encoder wrote for this one unit.
        if (counter::line_figures(text).sjis_bytes != bytes.size())
            QFAIL(qPrintable(u"U+%1: %2 bytes"_s.arg(c, 4, 16, QChar(u'0')).arg(bytes.size())));
    }
    // More than 7000 checked units show that the double-byte rows were really tried, not all
    // skipped.
    QVERIFY2(checked > 7000, "the codec holds the JIS rows");
}

void TstLiveFigures::utf8_bytes_agree_with_encoder()
{
    // A fixed seed makes the same 200 texts on every run.
    QRandomGenerator random(14);
    const char16_t pool[] = {u'a', u' ', u'\u3000', u'あ', u'漢', u'é', u'ｱ', u'\r', u'\n'};
    for (int round = 0; round < 200; ++round) {
        QString text;
        // Each text gets 0 to 39 additions, and one addition in eight is a surrogate pair.
        for (int i = random.bounded(40); i > 0; --i) {
            if (random.bounded(8) == 0)
                text += u"😀"_s;
            else
                text += QChar(pool[random.bounded(int(std::size(pool)))]);
        }
        const TextFigures f = counter::text_figures(text);
        // QString::toUtf8 is the reference, and it also counts a CR LF as two bytes.
        const qint64 expected = text.isEmpty() ? 0 : text.toUtf8().size();
        QCOMPARE(f.utf8_bytes, expected);
    }
}

QTEST_MAIN(TstLiveFigures)
#include "tst_live_figures.moc"
