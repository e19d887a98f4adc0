/*
 * Tests the detection of a text file's encoding, byte-order mark length and line-end rule from its
 * first bytes, using Qt's data-driven test slots. Each detect_data row gives a head of bytes,
 * whether that head is the whole file or only a window into a longer one, and the TextFormat that
 * detect_format must return. utf8_judged_at_every_offset breaks or cuts one UTF-8 text at each of
 * its first 80 offsets. chosen_encoding checks format_with_encoding, where the caller names the
 * encoding and the head still decides byte order and mark.
 */
#include "text_format.h"

#include <QStringEncoder>
#include <QTest>

using namespace search;
using namespace Qt::StringLiterals;

// QTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without that suffix.
class TstTextFormat : public QObject {
    Q_OBJECT
private slots:
    void detect_data();
    void detect();
    void utf8_judged_at_every_offset();
    void chosen_encoding_data();
    void chosen_encoding();
};

// Rows give their input as text plus a codec name, so the bytes under test come from Qt's encoder
// and not from hand-written byte strings.
static QByteArray encoded(const char *codec, const QString &text)
{
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

// Japanese prose: kana, kanji and punctuation, as a person writes it.
static const QString prose = u"今日は東京都庁へ行きました。とても楽しかったです。カメラも持って行きました。"_s;

void TstTextFormat::detect_data()
{
    QTest::addColumn<QByteArray>("head");
    // When true, the head is the entire file, so a character cut at its end is a fault rather than
    // the edge of the window.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<Encoding>("encoding");
    // The number of mark bytes a reader skips before the text: 3 for the UTF-8 mark, 2 for either
    // UTF-16 mark, 0 when there is none.
    QTest::addColumn<qsizetype>("mark");
    QTest::addColumn<LineEndRule>("line_ends");

    using E = Encoding;
    using L = LineEndRule;
    // With no evidence at all, the result is Cp932, no mark and CrLf; the ASCII row and the
    // whole-file row without LF give the same.
    QTest::newRow("zero bytes read as designed") << ""_ba << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("ASCII reads as designed") << "abc\r\ndef"_ba << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("code page 932 prose") << encoded("Shift_JIS", prose + u"\r\n"_s) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("half-width katakana alone is code page 932, though valid EUC-JP")
        << encoded("Shift_JIS", u"ｶﾀｶﾅ ｱｲｳｴｵ"_s) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("half-width katakana with the half-width comma is still code page 932")
        << encoded("Shift_JIS", u"ｱ､ｲ､ｳ､ｴ･ｵ"_s) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("UTF-8 prose") << encoded("UTF-8", prose + u"\n"_s) << true << E::Utf8 << qsizetype(0) << L::Lf;
    // 40000 ASCII bytes come before the only non-ASCII character, so the decision is not made from
    // a short prefix. With no LF in the whole file, the rule falls back to CrLf.
    QTest::newRow("UTF-8 after a long ASCII start") << QByteArray(40000, 'a') + encoded("UTF-8", u"東"_s) << true
                                                     << E::Utf8 << qsizetype(0) << L::CrLf;
    // These are the same bytes as the next row: in a window, a trailing incomplete character is
    // still read as UTF-8, but in a whole file it is not.
    QTest::newRow("UTF-8 cut inside a character at the window's end")
        << QByteArray("x\r\n") + encoded("UTF-8", u"東"_s).left(2) << false << E::Utf8 << qsizetype(0) << L::CrLf;
    QTest::newRow("UTF-8 cut at the file's end is not UTF-8")
        << QByteArray("x\r\n") + encoded("UTF-8", u"東"_s).left(2) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // Kana and kanji are three-byte forms: each byte of one checked, wherever it stands.
    QTest::newRow("UTF-8 prose, then an encoded surrogate, is not UTF-8")
        << encoded("UTF-8", prose) + "\xed\xa0\x80\n"_ba << true << E::Cp932 << qsizetype(0) << L::Lf;
    QTest::newRow("UTF-8 prose, then an overlong form, is not UTF-8")
        << encoded("UTF-8", prose) + "\xe0\x80\xaf\n"_ba << true << E::Cp932 << qsizetype(0) << L::Lf;
    QTest::newRow("UTF-8 prose, then a kanji missing its last byte, is not UTF-8")
        << encoded("UTF-8", prose) + "\xe6\x9d" "a\n"_ba << true << E::Cp932 << qsizetype(0) << L::Lf;
    QTest::newRow("UTF-8 prose, then a lead as a continuation byte, is not UTF-8")
        << encoded("UTF-8", prose) + "\xe6\xe6\x9d\xb1\n"_ba << true << E::Cp932 << qsizetype(0) << L::Lf;
    // U+FFFD and U+FFFF are well-formed three-byte sequences, so they keep the text UTF-8, unlike
    // the surrogate and overlong forms above.
    QTest::newRow("UTF-8 prose ending in U+FFFD and U+FFFF is UTF-8")
        << encoded("UTF-8", prose) + "\xef\xbf\xbd\xef\xbf\xbf\n"_ba << true << E::Utf8 << qsizetype(0) << L::Lf;
    QTest::newRow("UTF-8 mark, CR LF") << "\xef\xbb\xbf" + encoded("UTF-8", u"東\r\n"_s) << true << E::Utf8 << qsizetype(3) << L::CrLf;
    QTest::newRow("UTF-8 mark alone") << "\xef\xbb\xbf"_ba << true << E::Utf8 << qsizetype(3) << L::CrLf;
    QTest::newRow("UTF-16LE mark, LF in units") << "\xff\xfe"_ba + encoded("UTF-16LE", u"上\n"_s) << true
                                                << E::Utf16LE << qsizetype(2) << L::Lf;
    QTest::newRow("UTF-16BE mark, CR LF in units") << "\xfe\xff"_ba + encoded("UTF-16BE", u"a\r\nb"_s) << true
                                                   << E::Utf16BE << qsizetype(2) << L::CrLf;
    // 上 is 0A 4E in UTF-16LE: an LF byte that is no LF unit.
    QTest::newRow("UTF-16 LF byte inside a character is no line end")
        << "\xff\xfe"_ba + encoded("UTF-16LE", u"上上"_s) << true << E::Utf16LE << qsizetype(2) << L::CrLf;
    // Without a mark, the CR LF units 0D 00 0A 00 put their zero bytes at odd offsets, which marks
    // the text as little-endian.
    QTest::newRow("UTF-16LE without a mark, told by the zero bytes of its line ends")
        << encoded("UTF-16LE", prose + u"\r\n"_s + prose) << true << E::Utf16LE << qsizetype(0) << L::CrLf;
    QTest::newRow("UTF-16BE without a mark, LF") << encoded("UTF-16BE", u"a\n"_s + prose) << true
                                                 << E::Utf16BE << qsizetype(0) << L::Lf;
    // 𠮷 is a surrogate pair, and chopped(2) drops its low half. Because this is a window, it is
    // still UTF-16, and since no line end was seen the rule stays FirstLineEnd.
    QTest::newRow("UTF-16 without a mark, cut inside a pair at the window's end")
        << encoded("UTF-16LE", u"12 𠮷"_s).chopped(2) << false << E::Utf16LE << qsizetype(0) << L::FirstLineEnd;
    // In little-endian order 一 is 00 4E, so it puts a zero byte at an even offset, on the other
    // side from the zero bytes of the line ends. Detection must tolerate this.
    QTest::newRow("UTF-16LE without a mark, 一 (4E00) on the other side")
        << encoded("UTF-16LE", u"一行目\r\n二行目\r\n"_s) << true << E::Utf16LE << qsizetype(0) << L::CrLf;
    // 東京都千代田区一丁目: 一 is U+4E00, whose zero byte falls on the other side of the
    // line end's; 丁 is U+4E01, no zero byte at all.
    QTest::newRow("UTF-16LE without a mark, 一 against one line end")
        << encoded("UTF-16LE", u"東京都千代田区一丁目\r\n"_s) << true << E::Utf16LE << qsizetype(0) << L::CrLf;
    QTest::newRow("UTF-16BE without a mark, 一 against one line end")
        << encoded("UTF-16BE", u"東京都千代田区一丁目\r\n"_s) << true << E::Utf16BE << qsizetype(0) << L::CrLf;
    QTest::newRow("UTF-16LE without a mark, 丁")
        << encoded("UTF-16LE", u"丁目\n丁\n"_s) << true << E::Utf16LE << qsizetype(0) << L::Lf;
    QTest::newRow("UTF-16LE without a mark, lines of 一")
        << encoded("UTF-16LE", u"一\r\n一丁\r\n"_s) << true << E::Utf16LE << qsizetype(0) << L::CrLf;
    QTest::newRow("NUL units are no ASCII") << QByteArray(64, '\0') + "a"_ba << true << E::Cp932
                                             << qsizetype(0) << L::CrLf;
    // Zero bytes at both even and odd offsets fit neither byte order.
    QTest::newRow("zero bytes on both sides are no UTF-16")
        << QByteArray("\0\0x\0\r\n\0y", 8) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("one zero byte is too little") << QByteArray("x\0", 2) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // Five bytes cannot be whole two-byte units.
    QTest::newRow("an odd length is no UTF-16") << QByteArray("a\0b\0c", 5) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // The bytes 01 D8 form the unit D801, a high surrogate, and it is followed by 'b' where its
    // low surrogate should be.
    QTest::newRow("a high surrogate without its low is no UTF-16")
        << QByteArray("a\0\x01\xd8" "b\0", 6) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // Read big-endian, DC 01 is a low surrogate with no high surrogate before it.
    QTest::newRow("a low surrogate alone is no UTF-16")
        << QByteArray("\0a\xdc\x01" "\0b", 6) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("EUC-JP prose") << encoded("EUC-JP", prose + u"\n"_s) << true << E::EucJp << qsizetype(0) << L::Lf;
    // A few EUC-JP kanji on their own do not outweigh the default, while the longer prose row
    // above does.
    QTest::newRow("EUC-JP kanji alone is weak evidence") << encoded("EUC-JP", u"東京都庁\n"_s) << true << E::Cp932
                                                          << qsizetype(0) << L::Lf;
    // Markup names its encoding; one not read here, or a charset outside markup, does not.
    QTest::newRow("HTML meta charset, ASCII window") << "<!DOCTYPE html>\n<meta charset=\"UTF-8\">\n"_ba + QByteArray(70000, 'a')
                                                     << false << E::Utf8 << qsizetype(0) << L::Lf;
    // The declared shift_jis wins over UTF-8 content, so a declaration that is read takes
    // precedence over the bytes.
    QTest::newRow("HTML http-equiv Shift_JIS over UTF-8 prose")
        << "<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\n"_ba
               + encoded("UTF-8", prose) << true << E::Cp932 << qsizetype(0) << L::Lf;
    // The declared EUC-JP wins even though the bytes after it were encoded as Shift_JIS.
    QTest::newRow("XML declaration EUC-JP") << "<?xml version=\"1.0\" encoding='euc-jp'?>\n<a>"_ba
                                                   + encoded("Shift_JIS", u"東京都"_s) + "</a>\n"
                                            << true << E::EucJp << qsizetype(0) << L::Lf;
    // iso-8859-1 is not among the Encoding values, so the declaration is ignored and the UTF-8
    // content decides.
    QTest::newRow("a charset not read here is passed over")
        << "<meta charset=\"iso-8859-1\">\n"_ba + encoded("UTF-8", prose) << true << E::Utf8 << qsizetype(0) << L::Lf;
    QTest::newRow("charset in plain text is no declaration")
        << "charset=utf-8\r\n"_ba + encoded("Shift_JIS", prose) << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // The first line end found sets the rule, as the next row shows with the order reversed.
    QTest::newRow("lone LF first") << "a\nb\r\nc"_ba << true << E::Cp932 << qsizetype(0) << L::Lf;
    QTest::newRow("CR LF first") << "a\r\nb\nc"_ba << true << E::Cp932 << qsizetype(0) << L::CrLf;
    QTest::newRow("no LF in a whole file") << "a\rb"_ba << true << E::Cp932 << qsizetype(0) << L::CrLf;
    // In a window, a lone CR proves nothing about later lines, so the rule is left as FirstLineEnd
    // instead of falling back to CrLf.
    QTest::newRow("no LF in the window of a longer file") << "a\rb"_ba << false << E::Cp932 << qsizetype(0)
                                                         << L::FirstLineEnd;
}

void TstTextFormat::detect()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, whole);
    QFETCH(Encoding, encoding);
    QFETCH(qsizetype, mark);
    QFETCH(LineEndRule, line_ends);
    // TextFormat is built in the order encoding, mark, line-end rule, and QCOMPARE needs its
    // equality operator.
    const TextFormat expected{encoding, mark, line_ends};
    QCOMPARE(detect_format(head, whole), expected);
}

// Detection judges UTF-8 many bytes at a time: a fault or a cut at any offset, inside a
// character or between two, at the start of a run of bytes or at its end, tells alike.
void TstTextFormat::utf8_judged_at_every_offset()
{
    // The é is two bytes and each prose character is three, so offsets 0 to 79 fall on lead and
    // continuation bytes of both lengths.
    const QByteArray text = encoded("UTF-8", u"é"_s + prose + u"😀 a"_s + prose);
    QCOMPARE(detect_format(text, true).encoding, Encoding::Utf8);
    for (qsizetype at = 0; at < 80; ++at) {
        QByteArray broken = text;
        // 0xFF is never a valid byte in UTF-8, wherever it stands.
        broken[at] = '\xFF';
        QVERIFY2(detect_format(broken, true).encoding != Encoding::Utf8, qPrintable(QString::number(at)));
        // The same fault near the end of a shorter start: in its last run of bytes.
        QVERIFY2(detect_format(broken.first(at + 5), false).encoding != Encoding::Utf8,
                 qPrintable(QString::number(at)));
        // A continuation byte where a character starts, or a lead where one goes on.
        broken = text;
        // A continuation byte becomes 'a', which leaves its lead short of bytes, and any other
        // byte becomes 0x80, a continuation byte with no lead before it.
        broken[at] = (uchar(text[at]) & 0xC0) == 0x80 ? 'a' : '\x80';
        QVERIFY2(detect_format(broken, true).encoding != Encoding::Utf8, qPrintable(QString::number(at)));
        // Cut there: UTF-8 when more follows, or when the cut is between two characters.
        const QByteArray cut = text.first(at + 1);
        // The cut falls between characters when nothing follows it or when the next byte is not a
        // continuation byte (10xxxxxx).
        const bool between = at + 1 == text.size() || (uchar(text[at + 1]) & 0xC0) != 0x80;
        // A window ending at any byte is accepted as UTF-8, because the rest of the character may
        // lie beyond the window.
        QCOMPARE(detect_format(cut, false).encoding, Encoding::Utf8);
        QCOMPARE(detect_format(cut, true).encoding == Encoding::Utf8, between);
    }
}

void TstTextFormat::chosen_encoding_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<Encoding>("chosen");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<qsizetype>("mark");

    using E = Encoding;
    // With Cp932 chosen, the UTF-8 mark bytes are kept as text, so mark is 0.
    QTest::newRow("Shift_JIS keeps a UTF-8 mark as text") << "\xef\xbb\xbfx"_ba << E::Cp932 << E::Cp932 << qsizetype(0);
    QTest::newRow("UTF-8 skips its own mark") << "\xef\xbb\xbfx"_ba << E::Utf8 << E::Utf8 << qsizetype(3);
    QTest::newRow("UTF-16 without a mark is little-endian") << "x\0"_ba << E::Utf16LE << E::Utf16LE << qsizetype(0);
    // The big-endian mark overrides the little-endian choice, and its 2 bytes are skipped.
    QTest::newRow("UTF-16 follows a big-endian mark") << "\xfe\xff\0x"_ba << E::Utf16LE << E::Utf16BE << qsizetype(2);
    // A chosen EUC-JP is kept even when the bytes are valid UTF-8.
    QTest::newRow("EUC-JP on UTF-8 bytes") << encoded("UTF-8", prose) << E::EucJp << E::EucJp << qsizetype(0);
}

void TstTextFormat::chosen_encoding()
{
    QFETCH(QByteArray, head);
    QFETCH(Encoding, chosen);
    QFETCH(Encoding, encoding);
    QFETCH(qsizetype, mark);
    // Every row passes true for whole, so each head counts as the entire file.
    const TextFormat format = format_with_encoding(head, true, chosen);
    QCOMPARE(format.encoding, encoding);
    QCOMPARE(format.mark, mark);
}

// The tests use no widgets, so a GUI-less main with QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstTextFormat)
#include "tst_text_format.moc"
