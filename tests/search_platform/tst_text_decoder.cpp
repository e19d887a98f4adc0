/*
 * Tests decode and TextDecoder for the five Encoding values against Qt's own codecs and against
 * written rows of bad bytes. codec_of names the Qt codec for each Encoding, so valid text can be
 * encoded by QStringEncoder and decoded by both sides for comparison. The bad_bytes rows fix how
 * many U+FFFD each malformed input gives and where decoding resumes, and
 * stream_decoder_splits_anywhere reuses those rows to show that feeding the bytes in three pieces,
 * cut at every pair of points, gives the same text. every_encoding_decodes_back checks
 * encodings_of and encode_char over the code units of the BMP.
 */
#include "text_decoder.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace search;
using namespace Qt::StringLiterals;

class TstTextDecoder : public QObject {
    Q_OBJECT
private slots:
    void valid_text_decodes_as_the_codec_does_data();
    void valid_text_decodes_as_the_codec_does();
    void bad_bytes_data();
    void bad_bytes();
    // Reuses bad_bytes_data so each row is checked both whole and split.
    void stream_decoder_splits_anywhere_data() { bad_bytes_data(); }
    void stream_decoder_splits_anywhere();
    void every_encoding_decodes_back_data();
    void every_encoding_decodes_back();
};

// Gives the Qt codec name for an Encoding; the empty string after the switch is reached only for a
// value outside the enum.
static const char *codec_of(Encoding e)
{
    switch (e) {
    case Encoding::Cp932: return "Shift_JIS";
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf16LE: return "UTF-16LE";
    case Encoding::Utf16BE: return "UTF-16BE";
    case Encoding::EucJp: return "EUC-JP";
    }
    return "";
}

// Text of every kind a Japanese file holds, a character beyond the BMP included.
static const QString sample = u"abc 東京都庁へ行く、カタカナ ｶﾀｶﾅ ～－∥￠― 〜−‖¢— ①Ⅲ㈱ 😀 \\~\r\n"_s;

void TstTextDecoder::valid_text_decodes_as_the_codec_does_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::newRow("UTF-8") << Encoding::Utf8;
    QTest::newRow("UTF-16LE") << Encoding::Utf16LE;
    QTest::newRow("UTF-16BE") << Encoding::Utf16BE;
    // Code page 932 has no row here; it is added only in every_encoding_decodes_back_data.
    QTest::newRow("EUC-JP") << Encoding::EucJp;
}

void TstTextDecoder::valid_text_decodes_as_the_codec_does()
{
    QFETCH(Encoding, encoding);
    QStringEncoder encoder(codec_of(encoding));
    QStringDecoder codec(codec_of(encoding));
    QVERIFY(encoder.isValid() && codec.isValid());
    QString text = sample;
    // Removed before encoding so that the hasError check can pass.
    if (encoding == Encoding::EucJp)
        text.remove(u"😀"_s).remove(u"〜−‖¢—"_s);   // no EUC-JP code for these
    const QByteArray bytes = encoder.encode(text);
    QVERIFY(!encoder.hasError());
    // decode must agree with Qt's codec and also give back the first text, so agreeing on a wrong
    // result still fails.
    QCOMPARE(decode(encoding, bytes), codec.decode(bytes));
    QCOMPARE(decode(encoding, bytes), text);
}

void TstTextDecoder::bad_bytes_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    using E = Encoding;
    QTest::newRow("UTF-8 valid, then a stray continuation byte") << E::Utf8 << "\xe6\x9d\xb1x\x80y"_ba << u"東x\uFFFDy"_s;
    QTest::newRow("UTF-8 cut sequence is one U+FFFD, the next byte starts anew")
        << E::Utf8 << "\xe6\x9d" "a\xe6"_ba << u"\uFFFDa\uFFFD"_s;
    // Each byte of an overlong or surrogate form is its own U+FFFD: two for C0 AF and three for ED
    // A0 80, five in all.
    QTest::newRow("UTF-8 overlong and surrogate forms") << E::Utf8 << "\xc0\xaf\xed\xa0\x80"_ba
                                                        << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("UTF-8 beyond U+10FFFF") << E::Utf8 << "\xf4\x90\x80\x80"_ba << u"\uFFFD\uFFFD\uFFFD\uFFFD"_s;
    QTest::newRow("UTF-8 four bytes are a surrogate pair") << E::Utf8 << "\xf0\x9f\x98\x80"_ba << u"😀"_s;
    // An odd last byte of UTF-16 becomes one U+FFFD.
    QTest::newRow("UTF-16LE odd length: the last byte is U+FFFD") << E::Utf16LE << "a\0b"_ba << u"a\uFFFD"_s;
    // A lone surrogate becomes one U+FFFD and the next unit decodes normally.
    QTest::newRow("UTF-16LE lone high surrogate") << E::Utf16LE << "\x3d\xd8" "a\0"_ba << u"\uFFFDa"_s;
    QTest::newRow("UTF-16LE lone low surrogate") << E::Utf16LE << "\x00\xdc" "a\0"_ba << u"\uFFFDa"_s;
    QTest::newRow("UTF-16LE high surrogate at the end") << E::Utf16LE << "a\0\x3d\xd8"_ba << u"a\uFFFD"_s;
    QTest::newRow("UTF-16BE pair") << E::Utf16BE << "\xd8\x3d\xde\x00"_ba << u"😀"_s;
    QTest::newRow("EUC-JP three-byte code") << E::EucJp << "\x8f\xb0\xa1x"_ba << u"丂x"_s;
    // A cut three-byte code gives one U+FFFD per byte read, and the x that broke it decodes anew.
    QTest::newRow("EUC-JP three-byte code cut short") << E::EucJp << "\x8f\xb0x"_ba << u"\uFFFD\uFFFDx"_s;
    // With 41 after 8E no half-width kana is formed: 8E alone becomes U+FFFD and 41 reads as A.
    QTest::newRow("EUC-JP half-width kana") << E::EucJp << "\x8e\xb1\x8e\x41"_ba << u"ｱ\uFFFDA"_s;
    QTest::newRow("EUC-JP lead without trail") << E::EucJp << "\xa4x\xa4"_ba << u"\uFFFDx\uFFFD"_s;
    // A lead and trail that form a code with no mapping give a single U+FFFD for both bytes.
    QTest::newRow("EUC-JP unmapped code is one U+FFFD") << E::EucJp << "\xf5\xa1x"_ba << u"\uFFFDx"_s;
    QTest::newRow("EUC-JP bytes that start nothing") << E::EucJp << "\x80\xa0\xff"_ba << u"\uFFFD\uFFFD\uFFFD"_s;
}

void TstTextDecoder::bad_bytes()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decode(encoding, bytes), text);
}

void TstTextDecoder::stream_decoder_splits_anywhere()
{
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // Every way of cutting the bytes into three pieces decodes as the whole.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        for (qsizetype j = i; j <= bytes.size(); ++j) {
            TextDecoder decoder(encoding);
            std::u16string out;
            decoder.feed(bytes.constData(), i, out);
            decoder.feed(bytes.constData() + i, j - i, out);
            decoder.feed(bytes.constData() + j, bytes.size() - j, out);
            // finish must give out whatever a piece left open at the end, such as a cut lead byte.
            decoder.finish(out);
            // out holds UTF-16 code units, read as QChars to build the QString.
            QCOMPARE(QString(reinterpret_cast<const QChar *>(out.data()), qsizetype(out.size())), text);
        }
    }
}

void TstTextDecoder::every_encoding_decodes_back_data()
{
    valid_text_decodes_as_the_codec_does_data();
    // Adds code page 932 to the four rows of the other test.
    QTest::newRow("code page 932") << Encoding::Cp932;
}

void TstTextDecoder::every_encoding_decodes_back()
{
    QFETCH(Encoding, encoding);
    int unique = 0;
    // Every BMP code unit but zero, lone surrogates included.
    for (int c = 1; c < 0x10000; ++c) {
        const auto ch = char16_t(c);
        // n is taken as a count: 0 skips ch, 1 counts it as having one encoding.
        const int n = encodings_of(encoding, ch);
        if (n == 0)
            continue;
        const QByteArray bytes = encode_char(encoding, ch);
        // On failure the message is the code unit in hex.
        QVERIFY2(!bytes.isEmpty(), qPrintable(QString::number(c, 16)));
        QCOMPARE(decode(encoding, bytes), QString(QChar(ch)));
        unique += n == 1;
    }
    // More than 7000 characters must have exactly one encoding, a floor on each table's coverage.
    QVERIFY(unique > 7000);
    // U+FFFD must have no encoding of its own.
    QCOMPARE(encodings_of(encoding, u'\uFFFD'), 0);
}

QTEST_GUILESS_MAIN(TstTextDecoder)
#include "tst_text_decoder.moc"
