// The search's byte shortcut in every format (encoding, line end rule, byte order mark)
// against the plain path that decodes every line: on any bytes, with any phrase and any
// buffer size, both give the same hits and count the same lines as the line reader.
#include "fuzz_file.h"
#include "fuzz_input.h"
#include "hit_test.h"
#include "line_reader.h"
#include "search.h"
#include "text_decoder.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using search::Encoding;
    static fuzz::ScratchFile scratch;
    fuzz::Input in(data, size);
    const qsizetype buffer = 1 + in.byte() % 64;
    // The format: encoding (low three bits), line end rule (next two), a mark (next one).
    const uint8_t how = in.byte();
    static constexpr Encoding encodings[] = {Encoding::Cp932, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE,
                                             Encoding::EucJp};
    search::TextFormat format;
    format.encoding = encodings[(how & 7) % 5];
    format.line_ends = search::LineEndRule((how >> 3) % 3);
    format.mark = how & 0x20 ? (search::unit_size(format.encoding) == 2 ? 2 : 3) : 0;
    // The phrase: bytes of the file's encoding decoded (so it is usually text the file can
    // hold), or raw code units (U+FFFD, the wave dash family, surrogates, anything).
    const uint8_t form = in.byte();
    const qsizetype length = 1 + form % 8;
    const QString phrase = form & 0x80 ? in.raw_text(size_t(length))
                                       : search::decode(format.encoding, in.bytes(size_t(length * 2)));
    if (phrase.isEmpty())
        return 0;
    const QByteArray bytes = in.rest();

    // The reference: the reader's lines, each tested whole.
    QList<qint64> expected;
    qint64 lines = 0;
    {
        search::TextFile file = scratch.write_and_open(bytes);
        search::LineReader reader(file, buffer, format);
        const search::PhraseTest test(phrase);
        while (reader.next_line()) {
            ++lines;
            if (test.holds(reader.line()))
                expected.append(lines);
        }
    }
    auto run = [&](search::LineTest test, qsizetype buffer_size) {
        search::TextFile file = scratch.write_and_open(bytes);
        QList<qint64> hits;
        const auto result = search::search_text_file(file, phrase, [&](qint64 line) { hits.append(line); },
                                                     {test, buffer_size, format});
        return std::pair{hits, result};
    };
    const auto [plain_hits, plain] = run(search::LineTest::DecodeEveryLine, 0);
    const auto [short_hits, shortcut] = run(search::LineTest::Shortcut, buffer);
    const auto [usual_hits, usual] = run(search::LineTest::Shortcut, 0);

    fuzz::check(plain_hits == expected, "decoding every line finds the lines that hold the phrase");
    fuzz::check(short_hits == expected, "the shortcut with a small buffer finds them too");
    fuzz::check(usual_hits == expected, "the shortcut finds them too");
    fuzz::check(plain.lines == lines && shortcut.lines == lines && usual.lines == lines,
                "all count the reader's lines");
    return 0;
}
