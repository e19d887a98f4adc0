// The folding under every combination of foldings, and the way back from folded
// positions to the original, checked against what they mean worked out plainly: each
// folded unit comes from one original unit, or from a half-width base and its mark; a
// folded span folds back to the very text it maps to; folding twice changes nothing.
#include "fuzz_input.h"
#include "text_fold.h"

using fold::Folding;
using fold::Foldings;

namespace {

// Mostly what folding treats apart: half-width bases and marks, full-width and cased
// letters, kana, the decoders' pairs, surrogates paired and lone, combining marks.
QString fold_text_input(fuzz::Input &in, size_t count)
{
    static constexpr char16_t alphabet[] = {
        u'a', u'A', u'\uFF21', u'\uFF41', u' ', u'\u3000', u'\uFF76', u'\uFF8A',
        u'\uFF9E', u'\uFF9F', u'\uFF71', u'か', u'カ', u'ガ', u'\u309B', u'\u3099',
        u'\u301C', u'\uFF5E', u'~', u'\xD801', u'\xDC00', u'\xD83D', u'\xDE00', u'ß',
        u'Σ', u'ς', u'ゝ', u'\u3096', u'\uFF73', u'\uFF9C', u'\r', u'\n',
    };
    if (in.byte() % 4 == 0)
        return in.raw_text(count);
    QString out;
    while (count-- > 0 && in.left() > 0)
        out.append(QChar(alphabet[in.byte() % std::size(alphabet)]));
    return out;
}

bool is_half_width_kana(QChar c) { return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F; }
bool is_mark(QChar c) { return c == u'\uFF9E' || c == u'\uFF9F'; }

// True when folded position `at` splits a surrogate pair of the folded text.
bool splits_pair(const QString &folded, qsizetype at)
{
    return at > 0 && at < folded.size() && folded[at - 1].isHighSurrogate()
        && folded[at].isLowSurrogate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint64_t picks = in.u64();
    const QString t = fold_text_input(in, 4096);

    for (unsigned bits = 0; bits < 8; ++bits) {
        const Foldings foldings = Foldings::fromInt(int(bits));
        const fold::FoldedText folded(t, foldings);
        const QString &f = folded.text();

        fuzz::check(f == fold::fold_text(t, foldings), "fold_text is FoldedText's text");
        fuzz::check(fold::fold_text(f, foldings) == f, "folding twice changes nothing");
        fuzz::check(f.size() <= t.size(), "folding never lengthens");
        fuzz::check(folded.original_index(0) == 0, "the start maps to the start");
        fuzz::check(folded.original_index(f.size()) == t.size(), "the end maps to the end");

        for (qsizetype i = 0; i < f.size(); ++i) {
            const qsizetype from = folded.original_index(i);
            const qsizetype to = folded.original_index(i + 1);
            const QStringView source = QStringView(t).sliced(from, to - from);
            if (source.size() == 2) {
                fuzz::check(bool(foldings & Folding::Width) && is_half_width_kana(source[0])
                                && is_mark(source[1]),
                            "only a half-width base and its mark make one unit");
                fuzz::check(fold::fold_text(source, foldings) == QString(f[i]),
                            "a composed unit is its two original units folded");
            } else {
                fuzz::check(source.size() == 1, "each folded unit comes from one or two");
                // A surrogate of a pair folds with its partner, not alone.
                if (!source[0].isSurrogate()) {
                    fuzz::check(fold::fold_text(source, foldings) == QString(f[i]),
                                "a unit folds alone as in its text");
                }
            }
        }

        // A few spans of the folded text, as matches: each maps to original characters
        // that fold to exactly the matched text.
        for (int k = 0; k < 4 && !f.isEmpty(); ++k) {
            const qsizetype a = qsizetype((picks >> (16 * k)) % uint64_t(f.size() + 1));
            const qsizetype b = qsizetype((picks >> (16 * k + 8)) % uint64_t(f.size() + 1));
            const qsizetype begin = std::min(a, b), end = std::max(a, b);
            const fold::Span span = folded.original_span(begin, end);
            fuzz::check(0 <= span.begin && span.begin <= span.end && span.end <= t.size(),
                        "a span lies in the original");
            if (splits_pair(f, begin) || splits_pair(f, end))
                continue;
            const QString again = fold::fold_text(
                QStringView(t).sliced(span.begin, span.end - span.begin), foldings);
            fuzz::check(again == f.sliced(begin, end - begin),
                        "a span's original folds to the matched text");
        }
    }
    return 0;
}
