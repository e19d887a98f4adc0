// The search with options on any phrase or pattern and any line: a pattern either
// compiles or is refused with a reason; a match is a span of original characters; a plain
// phrase's span folds to exactly the folded phrase; the search of a file (where the anchor
// byte test may skip decoding) hits exactly the lines the matcher finds the phrase in;
// an expression that backtracks ends, giving up or not (a hang is the fuzzer's timeout);
// an expression matched in one walk over the line finds what it finds matched as typed.
#include "folded_search.h"
#include "fuzz_file.h"
#include "fuzz_input.h"
#include "text_decoder.h"

#include <QList>
#include <QStringList>

using fold::Folding;

namespace {

// Regular expression syntax among what the foldings treat apart.
QString search_input(fuzz::Input &in, size_t count)
{
    static constexpr char16_t alphabet[] = {
        u'a', u'A', u'\uFF21', u'\uFF41', u' ', u'\u3000', u'\uFF76', u'\uFF9E', u'\uFF9F',
        u'か', u'カ', u'ガ', u'東', u'京', u'\u301C', u'\uFF5E', u'\xD83D', u'\xDE00', u'\xDC00',
        u'(', u')', u'|', u'*', u'+', u'?', u'{', u'}', u'[', u']', u'^', u'$', u'.', u'\\',
        u'd', u'D', u'\uFF24', u'Q', u'E', u'K', u'1', u',', u'#', u'<', u'=', u'\r', u'\n',
    };
    if (in.byte() % 8 == 0)
        return in.raw_text(count);
    QString out;
    while (count-- > 0 && in.left() > 0)
        out.append(QChar(alphabet[in.byte() % std::size(alphabet)]));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzz::ScratchFile scratch;
    fuzz::Input in(data, size);
    const uint8_t chosen = in.byte();
    search::SearchOptions options;
    options.foldings = fold::Foldings::fromInt(chosen & 7);
    options.regex = chosen & 8;
    const QString phrase = search_input(in, 1 + in.byte() % 12);
    const QString text = search_input(in, 400);

    QString reason;
    const std::optional<search::PhraseMatcher> matcher = search::PhraseMatcher::make(phrase, options, &reason);
    if (!matcher) {
        fuzz::check(options.regex && !reason.isEmpty(), "only a pattern is refused, with a reason");
        return 0;
    }
    if (matcher->exact())
        return 0;
    // (*MARK) changes no match but makes the pattern be matched as typed, start position
    // by start position, where the pattern alone is matched in one walk over the line.
    std::optional<search::PhraseMatcher> as_typed;
    if (options.regex && !phrase.contains(QStringLiteral("(*")) && !phrase.contains(u'#'))
        as_typed = search::PhraseMatcher::make(QStringLiteral("(?:") + phrase + QStringLiteral("\\E)(*MARK:z)"),
                                               options);

    // Lines as the file will hold them: split at CR LF.
    // A last line end ends the last line, and a file without bytes has none.
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    QList<qint64> expected;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const search::PhraseMatcher::Found found = matcher->find(line);
        if (found.gave_up)
            return 0;   // bounded and told; nothing more to compare
        if (as_typed) {
            const search::PhraseMatcher::Found typed = as_typed->find(line);
            fuzz::check(typed.gave_up || (typed.begin == found.begin && typed.end == found.end),
                        "the walk finds what matching as typed finds");
        }
        if (!found.found())
            continue;
        fuzz::check(0 <= found.begin && found.begin <= found.end && found.end <= line.size(),
                    "a match is a span of the line");
        if (!options.regex) {
            fuzz::check(fold::fold_text(QStringView(line).sliced(found.begin, found.end - found.begin),
                                        options.foldings) == matcher->folded_pattern(),
                        "the span folds to the folded phrase");
        }
        expected.append(i + 1);
    }
    // The file in UTF-8, so every line reads back as it is (code page 932 would change
    // the characters it has none for); the anchor's byte test sees the same bytes.
    QByteArray bytes = text.toUtf8();
    if (QString::fromUtf8(bytes) != text)
        return 0;   // lone surrogates: the file could not hold them
    search::TextFile file = scratch.write_and_open(bytes);
    if (file.document())
        return 0;   // a text that opens as a document reads as its extracted lines
    search::TextFormat utf8;
    utf8.encoding = search::Encoding::Utf8;
    QList<qint64> hits;
    const search::FoldedFileResult result =
        search::search_text_file(file, *matcher, [&](qint64 line) { hits.append(line); }, utf8);
    if (result.gave_up)
        return 0;
    fuzz::check(hits == expected, "the file search hits the lines the matcher finds the phrase in");

    // The jump's selection lies in the view text.
    const QString view = text + QStringLiteral("\r\n");
    if (const std::optional<search::Selection> selection = search::find_phrase(view, *matcher))
        fuzz::check(selection->start >= 0 && selection->length >= 0
                        && selection->start + selection->length <= view.size(),
                    "the selection lies in the view");
    return 0;
}
