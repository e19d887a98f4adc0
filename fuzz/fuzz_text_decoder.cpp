// The format detector and the decoders of every encoding, on any bytes: detection never
// fails and follows its rule where the rule is plain (a mark decides; ASCII is code page
// 932; UTF-8 is valid); each decoder gives Qt's codec's characters wherever that codec
// reports nothing wrong, never more characters than bytes, and the same characters
// wherever the bytes are cut into pieces.
#include "fuzz_input.h"
#include "text_decoder.h"
#include "text_format.h"

#include <QStringDecoder>

namespace {

const char *codec_of(search::Encoding e)
{
    switch (e) {
    case search::Encoding::Cp932: return "Shift_JIS";
    case search::Encoding::Utf8: return "UTF-8";
    case search::Encoding::Utf16LE: return "UTF-16LE";
    case search::Encoding::Utf16BE: return "UTF-16BE";
    case search::Encoding::EucJp: return "EUC-JP";
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using search::Encoding;
    fuzz::Input in(data, size);
    const uint8_t cuts = in.byte();
    const bool whole = cuts & 0x80;
    const QByteArray bytes = in.rest();

    // Detection.
    const search::TextFormat format = search::detect_format(bytes, whole);
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (bytes.startsWith("\xef\xbb\xbf"))
        fuzz::check(format.encoding == Encoding::Utf8 && format.mark == 3, "the UTF-8 mark decides");
    else if (bytes.startsWith("\xff\xfe"))
        fuzz::check(format.encoding == Encoding::Utf16LE && format.mark == 2, "the UTF-16LE mark decides");
    else if (bytes.startsWith("\xfe\xff"))
        fuzz::check(format.encoding == Encoding::Utf16BE && format.mark == 2, "the UTF-16BE mark decides");
    else
        fuzz::check(format.mark == 0, "no mark, nothing skipped");
    // ASCII with zero bytes on one side may be UTF-16 without a mark, as ASCII written in
    // UTF-16 is; a zero byte is what tells UTF-16 without a mark at all.
    const bool utf16 = format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE;
    if (std::all_of(b, b + bytes.size(), [](unsigned char c) { return c > 0 && c < 0x80; }))
        fuzz::check(format.encoding == Encoding::Cp932, "ASCII without zero bytes reads as designed");
    if (utf16 && format.mark == 0)
        fuzz::check(bytes.contains('\0'), "UTF-16 without a mark holds a zero byte");
    if (format.mark == 0 && format.encoding == Encoding::Utf8 && whole) {
        QStringDecoder utf8("UTF-8", QStringConverter::Flag::Stateless);
        (void)utf8.decode(bytes);
        fuzz::check(!utf8.hasError(), "a whole file found to be UTF-8 is valid UTF-8");
    }
    if (bytes.contains('\n') && !utf16)
        fuzz::check(format.line_ends != search::LineEndRule::FirstLineEnd, "an LF in sight settles the rule");
    fuzz::check(search::detect_format(bytes, whole) == format, "detection gives one answer");

    // Each decoder.
    for (const Encoding e : {Encoding::Cp932, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::EucJp}) {
        const QString ours = search::decode(e, bytes);
        fuzz::check(ours.size() <= bytes.size() + 1, "at most one character a byte");

        QStringDecoder reference(codec_of(e), QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        fuzz::check(reference.isValid(), "Qt has the codec");
        const QString theirs = reference.decode(bytes);
        // Code page 932 differs from the codec in the control codes it rotates.
        const bool controls = std::any_of(b, b + bytes.size(), [](unsigned char c) { return c == 0x1A || c == 0x1C || c == 0x7F; });
        // Qt's UTF-16 codec passes a lone surrogate on, which is U+FFFD here. An odd last
        // byte of UTF-16 is U+FFFD here, and no error there; so is a lone
        // byte 80..A0 in EUC-JP, which the codec takes as a C1 control code.
        const bool odd = search::unit_size(e) == 2 && bytes.size() % 2;
        const bool c1 = e == Encoding::EucJp && std::any_of(b, b + bytes.size(), [](unsigned char c) {
            return (c >= 0x80 && c <= 0xA0 && c != 0x8E && c != 0x8F) || c == 0xFF;
        });
        // The codec also reads SS2 before E0..E2 as ¢ £ ¬, an extension of a host code page;
        // here SS2 takes a half-width katakana byte (A1..DF) only, and anything else is U+FFFD.
        bool ss2_extension = false;
        for (qsizetype i = 0; e == Encoding::EucJp && i + 1 < bytes.size(); ++i)
            ss2_extension |= b[i] == 0x8E && b[i + 1] > 0xDF;
        if (!reference.hasError() && !theirs.contains(QChar(u'\uFFFD')) && !(e == Encoding::Cp932 && controls) && !odd
            && !c1 && !ss2_extension && theirs.isValidUtf16())
            fuzz::check(ours == theirs, "valid text decodes as Qt's codec does");

        // Three pieces, cut where the input says.
        const qsizetype n = bytes.size();
        const qsizetype i = n ? (cuts & 0x0F) % (n + 1) : 0;
        const qsizetype j = n ? std::max(i, qsizetype((cuts >> 4) & 0x07) * n / 7) : 0;
        search::TextDecoder decoder(e);
        std::u16string out;
        decoder.feed(bytes.constData(), i, out);
        decoder.feed(bytes.constData() + i, j - i, out);
        decoder.feed(bytes.constData() + j, n - j, out);
        decoder.finish(out);
        fuzz::check(QStringView(out.data(), qsizetype(out.size())) == ours, "pieces decode as the whole");
    }
    return 0;
}
