#include "folded_search.h"

#include "file_path.h"
#include "kana_width.h"
#include "line_reader.h"
#include "stop_check.h"
#include "text_decoder.h"

#include <QChar>
#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace search {

namespace {

bool is_ascii_alnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_ascii_letter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// For each unit, how many units fold to it under `foldings`, capped at 2: a character
// that only itself folds to (and that is its own folding) can be looked for as bytes.
using Preimages = std::array<unsigned char, 0x10000>;

const Preimages &preimages(fold::Foldings foldings)
{
    static std::array<std::once_flag, 8> built;
    static std::array<std::unique_ptr<Preimages>, 8> tables;
    const unsigned index = unsigned(foldings.toInt()) % 8;
    std::call_once(built[index], [&] {
        // Each unit followed by U+0000, so no two units compose or pair.
        QString all(2 * 0x10000, QChar(0));
        for (unsigned u = 0; u < 0x10000; ++u)
            all[2 * u] = QChar(char16_t(u));
        const QString folded = fold::fold_text(all, foldings);
        auto counts = std::make_unique<Preimages>();
        counts->fill(0);
        for (unsigned u = 0; u < 0x10000; ++u) {
            unsigned char &n = (*counts)[folded[2 * u].unicode()];
            n = std::min<unsigned char>(n + 1, 2);
        }
        tables[index] = std::move(counts);
    });
    return *tables[index];
}

// Whether a line holds `c` wherever its folding holds `c`, under `foldings`.
bool folds_from_itself_only(char16_t c, fold::Foldings foldings)
{
    if (QChar::isSurrogate(c))
        return false;
    // Width folding composes a half-width base and mark into full-width katakana.
    if ((foldings & fold::Folding::Width) && c >= 0x3099 && c <= 0x30FF)
        return false;
    return preimages(foldings)[c] == 1 && fold::fold_text(QStringView(&c, 1), foldings) == QStringView(&c, 1);
}

// The literal characters at the start of a folded pattern that every match begins with;
// empty when the pattern has a top-level alternative, or anything unusual.
QString leading_literal(QStringView pattern)
{
    // A top-level | makes any leading literal optional; \Q..\E and comments are not
    // worth reading here.
    int depth = 0;
    bool in_class = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        if (c == u'\\') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'Q')
                return {};
            ++i;
        } else if (in_class) {
            in_class = c != u']';
        } else if (c == u'[') {
            in_class = true;
            if (i + 1 < pattern.size() && pattern[i + 1] == u']')
                ++i;   // a ] first in a class is a member
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u'|' && depth == 0) {
            return {};
        } else if (c == u'#') {
            return {};
        }
    }
    static const QString meta = QStringLiteral("\\^$.|?*+()[]{}");
    qsizetype n = 0;
    while (n < pattern.size() && !meta.contains(pattern[n]))
        ++n;
    // A quantifier after the run applies to its last character.
    if (n < pattern.size() && n > 0) {
        const char16_t next = pattern[n].unicode();
        if (next == u'?' || next == u'*' || next == u'+' || next == u'{')
            --n;
    }
    // A high surrogate without its low one is no character to look for.
    if (n > 0 && QChar::isHighSurrogate(pattern[n - 1].unicode()))
        --n;
    return pattern.first(n).toString();
}

}  // namespace

QString fold_pattern(QStringView pattern, fold::Foldings foldings)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype run = 0;   // start of the characters not yet folded
    auto flush = [&](qsizetype end) {
        if (end > run)
            out += fold::fold_text(pattern.sliced(run, end - run), foldings);
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const char16_t c = pattern[i].unicode();
        if (c == u'\\' && i + 1 < pattern.size()) {
            flush(i);
            const char16_t next = pattern[i + 1].unicode();
            if (next < 0x80) {
                out += pattern.sliced(i, 2);   // an escape keeps its letter
                i += 2;
            } else {
                // An escaped non-ASCII character is that character: fold it, and write it
                // unescaped when it becomes a letter or digit, which would be an escape.
                const qsizetype len = QChar::isHighSurrogate(next) && i + 2 < pattern.size()
                        && QChar::isLowSurrogate(pattern[i + 2].unicode()) ? 2 : 1;
                const QString folded = fold::fold_text(pattern.sliced(i + 1, len), foldings);
                if (!(folded.size() == 1 && is_ascii_alnum(folded[0].unicode())))
                    out += u'\\';
                out += folded;
                i += 1 + len;
            }
            run = i;
            continue;
        }
        if ((c == u'(') && i + 1 < pattern.size()
            && (pattern[i + 1] == u'?' || pattern[i + 1] == u'*')) {
            // Option letters and verb names, (?i) (?P<name> (*UCP), stay as typed.
            flush(i);
            qsizetype j = i + 2;
            while (j < pattern.size() && (is_ascii_letter(pattern[j].unicode()) || pattern[j] == u'_'))
                ++j;
            out += pattern.sliced(i, j - i);
            i = run = j;
            continue;
        }
        ++i;
    }
    flush(pattern.size());
    return out;
}

std::optional<PhraseMatcher> PhraseMatcher::make(const QString &phrase, const SearchOptions &options,
                                                 QString *error)
{
    PhraseMatcher m;
    m.m_phrase = phrase;
    m.m_options = options;
    if (!options.regex) {
        m.m_folded = fold::fold_text(phrase, options.foldings);
        m.m_literal = m.m_folded;
        return m;
    }
    m.m_folded = fold_pattern(phrase, options.foldings);
    m.m_regex = LineRegex::compile(m.m_folded, error);
    if (!m.m_regex)
        return std::nullopt;
    m.m_literal = leading_literal(m.m_folded);
    return m;
}

PhraseMatcher::Found PhraseMatcher::find(QStringView line, StopCheck *stop) const
{
    Found found;
    fold::FoldedText &folded = m_line.text;
    folded.assign(line, m_options.foldings);
    const QString &text = folded.text();
    qsizetype begin = -1;
    qsizetype end = -1;
    if (!m_options.regex) {
        begin = text.indexOf(m_folded);
        end = begin + m_folded.size();
    } else {
        const LineRegex::Result match = m_regex->match(text, stop);
        switch (match.outcome) {
        case LineRegex::Outcome::GaveUp:
            found.gave_up = true;
            return found;
        case LineRegex::Outcome::Stopped:
            found.stopped = true;
            return found;
        case LineRegex::Outcome::Match:
            begin = match.begin;
            end = match.end;
            break;
        case LineRegex::Outcome::NoMatch:
            break;
        }
    }
    if (begin >= 0) {
        const fold::Span span = folded.original_span(begin, end);
        found.begin = span.begin;
        found.end = span.end;
    }
    return found;
}

QByteArray PhraseMatcher::anchor_bytes(Encoding encoding) const
{
    QByteArray best;
    QByteArray current;
    for (const QChar ch : m_literal) {
        const char16_t c = ch.unicode();
        if (encodings_of(encoding, c) == 1 && folds_from_itself_only(c, m_options.foldings)) {
            current += encode_char(encoding, c);
            if (current.size() > best.size())
                best = current;
        } else {
            current.clear();
        }
    }
    return best;
}

namespace {

// A plain phrase looked for in a line that comes in pieces (a line longer than the read
// buffer): the characters decoded so far are tested, and only those an occurrence not yet
// ruled out may start in are kept for the next piece (and `keep_before` more, for a view
// around it). An occurrence spans at most twice the folded phrase's length of original
// units (a composed voiced mark is two), so that many are kept, with the unit before them
// when they begin inside a character. A piece whose bytes (with the end of the one
// before) lack the phrase's anchor bytes, after one that lacked them too, completes no
// occurrence: it is decoded for what may follow, but not folded and tested.
class PieceSearch {
public:
    PieceSearch(const PhraseMatcher &matcher, Encoding encoding, qsizetype keep_before = 0)
        : m_matcher(matcher), m_keep(2 * matcher.folded_pattern().size() + 1 + keep_before),
          m_anchor(matcher.anchor_bytes(encoding))
    {
    }

    // A new line.
    void start()
    {
        m_base = 0;
        m_tail.clear();
        m_after_anchor = false;
    }
    // The line offset of chars[0].
    qint64 base() const { return m_base; }

    // The bytes of the next piece, before its characters are tested: whether the test
    // may find anything.
    bool note_piece(const char *p, qsizetype n)
    {
        if (m_anchor.isEmpty())
            return true;
        const QByteArrayView piece(p, n);
        const qsizetype reach = std::min<qsizetype>(n, m_anchor.size() - 1);
        const bool here = piece.contains(m_anchor) || (m_tail + piece.first(reach).toByteArray()).contains(m_anchor);
        const bool due = here || m_after_anchor;
        m_after_anchor = here;
        m_tail = (m_tail + piece.last(reach).toByteArray()).right(m_anchor.size() - 1);
        return due;
    }

    // Tests `chars` (the kept units, then a new piece) when `due`; `last` when the line
    // ends with it. Gives the first occurrence as line offsets; otherwise drops what no
    // later occurrence can start in.
    std::optional<std::pair<qint64, qint64>> test(std::u16string &chars, bool last, bool due = true)
    {
        const qsizetype size = qsizetype(chars.size());
        if (due) {
            const PhraseMatcher::Found found = m_matcher.find(QStringView(chars.data(), size));
            // The last unit may yet compose with the next piece's first (ｶ and ﾞ), or be
            // half of a pair: an occurrence that reaches it waits for that piece.
            if (found.found() && (last || found.end < size))
                return std::pair(m_base + found.begin, m_base + found.end);
        }
        if (!last && size > m_keep) {
            qsizetype from = size - m_keep;
            while (from > 0 && starts_inside(chars[size_t(from)]))
                --from;
            chars.erase(0, size_t(from));
            m_base += from;
        }
        return std::nullopt;
    }

private:
    // A unit that belongs to the character before it: a low surrogate, or a voiced mark
    // that width folding composes with its base.
    static bool starts_inside(char16_t c)
    {
        return QChar::isLowSurrogate(c) || c == 0xFF9E || c == 0xFF9F || c == 0x3099 || c == 0x309A;
    }

    const PhraseMatcher &m_matcher;
    qsizetype m_keep;
    QByteArray m_anchor;        // bytes every occurrence holds; empty when none is known
    QByteArray m_tail;          // the last anchor length - 1 bytes of the pieces so far
    bool m_after_anchor = false;   // the last piece held the anchor (or began it)
    qint64 m_base = 0;
};

}  // namespace

FoldedFileResult search_text_file(TextFile &file, const PhraseMatcher &matcher, const LineSink &on_hit,
                                  const SearchTuning &tuning)
{
    FoldedFileResult result;
    result.opened = true;
    if (matcher.exact()) {
        static_cast<FileSearchResult &>(result) = search_text_file(file, matcher.phrase(), on_hit, tuning);
        return result;
    }
    StopCheck stop(&tuning.keep_going);
    const auto forget_question = ask_before_reads(file, stop);
    const TextFormat &format = tuning.format;
    const bool regex = matcher.options().regex;
    LineReader reader(file, tuning.buffer_size > 0 ? tuning.buffer_size : default_read_buffer, format);
    const QByteArray anchor = matcher.anchor_bytes(format.encoding);
    const std::string_view needle(anchor.constData(), size_t(anchor.size()));
    const ReadBuffer &buffer = reader.buffer();
    TextDecoder decoder(format.encoding);
    PieceSearch pieces(matcher, format.encoding);
    std::u16string chars;   // the current line's characters; capacity kept across lines
    bool any_hit = false;
    for (;;) {
        // Between lines, by time: a file of slow lines that one read takes whole still stops.
        if (stop.stop_requested())
            break;
        chars.clear();
        decoder.reset();
        pieces.start();
        bool streamed = false;   // the line came in several pieces
        bool candidate = true;
        bool hit = false;        // found in a piece already: the rest is only read
        bool too_long = false;   // a line too long for the expression: the rest is only read
        qint64 line_bytes = 0;
        const bool more = reader.walk_line([&](const char *p, qsizetype n) {
            // A piece that fills the buffer (less a held CR and an unfinished unit) may be
            // the front of a longer line.
            const bool partial = p == buffer.data() && n >= buffer.capacity() - 4;
            if (!streamed && !partial) {
                // The whole line: decoded only when it holds the anchor's bytes.
                candidate = needle.empty() || std::string_view(p, size_t(n)).find(needle) != std::string_view::npos;
                if (candidate)
                    decode_append(format.encoding, p, n, chars);
                return;
            }
            streamed = true;
            if (hit || too_long)
                return;
            line_bytes += n;
            if (regex && line_bytes > regex_line_bytes) {
                too_long = true;
                std::u16string().swap(chars);   // its memory goes back now
                return;
            }
            const bool due = !regex && pieces.note_piece(p, n);
            decoder.feed(p, n, chars);
            if (!regex)
                hit = pieces.test(chars, false, due).has_value();
        });
        if (!more)
            break;
        ++result.lines;
        if (streamed) {
            if (too_long) {
                if (result.too_long_line == 0)
                    result.too_long_line = result.lines;
                continue;
            }
            if (!hit)
                decoder.finish(chars);
            if (!regex) {
                if (hit || pieces.test(chars, true)) {
                    any_hit = true;
                    if (!stop.stopped())
                        on_hit(result.lines);
                }
                continue;
            }
        }
        if (!candidate)
            continue;
        const PhraseMatcher::Found found = matcher.find(QStringView(chars.data(), qsizetype(chars.size())), &stop);
        if (found.stopped)
            break;
        if (found.gave_up) {
            result.gave_up = true;
            break;
        }
        // After a stop that came with the read of this line, its hit goes nowhere.
        if (found.found() && !stop.stopped()) {
            any_hit = true;
            on_hit(result.lines);
        }
    }
    // A long line's memory goes back with the search.
    if (chars.capacity() > size_t(4 * default_read_buffer))
        std::u16string().swap(chars);
    result.stopped = stop.stopped();
    result.read_error = reader.failed();
    result.not_found = !any_hit && !result.gave_up && (result.lines > 0 || result.read_error);
    return result;
}

FoldedFileResult search_file(const DriveMap &drives, const QString &folder, const QString &name,
                             const PhraseMatcher &matcher, const LineSink &on_hit)
{
    if (matcher.exact()) {
        FoldedFileResult result;
        static_cast<FileSearchResult &>(result) = search_file(drives, folder, name, matcher.phrase(), on_hit);
        return result;
    }
    std::optional<TextFile> file = TextFile::open(drives, join_path(folder, name));
    if (!file) {
        FoldedFileResult result;
        result.not_found = true;
        return result;
    }
    return search_text_file(*file, matcher, on_hit, {LineTest::Shortcut, 0, read_format(*file), {}});
}

PacedFoldedResult search_file_paced(const DriveMap &drives, const QString &folder, const QString &name,
                                    const PhraseMatcher &matcher, const LineSink &on_hit,
                                    const KeepGoing &keep_going, bool plain)
{
    return search_file_paced(TextFile::open(drives, join_path(folder, name), plain), matcher, on_hit, keep_going);
}

PacedFoldedResult search_file_paced(std::optional<TextFile> file, const PhraseMatcher &matcher,
                                    const LineSink &on_hit, const KeepGoing &keep_going)
{
    PacedFoldedResult result;
    if (!file) {
        result.file.not_found = true;
        return result;
    }
    // The search asks keep_going itself; after a stop nothing is handed out.
    const FoldedFileResult searched =
        search_text_file(*file, matcher, on_hit, {LineTest::Shortcut, 0, read_format(*file), keep_going});
    result.file = searched;
    result.file.text_cut = file->document() && file->document()->status == documents::ReadStatus::Truncated;
    result.stopped = searched.stopped;
    result.gave_up = searched.gave_up && !result.stopped;
    result.too_long_line = searched.too_long_line;
    return result;
}

namespace {

// The first occurrence in the lines of `text` (CR LF after each), each tested without
// the cut mark that ends it in the view.
std::optional<Selection> find_in_lines(QStringView text, const QList<qsizetype> &cuts, const PhraseMatcher &matcher,
                                       qsizetype from = 0)
{
    const qsizetype mark = qsizetype(std::size(view_cut_mark)) - 1;
    qsizetype start = from;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u"\r\n", start);
        if (end < 0)
            end = text.size();
        qsizetype content_end = end;
        if (end - start >= mark && cuts.contains(end - mark))
            content_end = end - mark;
        const PhraseMatcher::Found found = matcher.find(text.sliced(start, content_end - start));
        if (found.gave_up)
            return std::nullopt;
        if (found.found())
            return Selection{start + found.begin, found.end - found.begin};
        start = end + 2;
    }
    return std::nullopt;
}

struct AroundOccurrence {
    QString text;          // the part of the line shown, with its marks
    Selection selection;   // the occurrence in `text`
};

// The part of line `line` of the file around the first occurrence of `matcher`'s phrase,
// read in pieces: view_line_limit characters from half of that before the occurrence,
// marked where the line goes on before and after. Nothing when the line does not hold it.
std::optional<AroundOccurrence> around_occurrence(const DriveMap &drives, const QString &path, qint64 line,
                                                  const PhraseMatcher &matcher)
{
    std::optional<TextFile> file = TextFile::open(drives, path);
    if (!file)
        return std::nullopt;
    const TextFormat format = read_format(*file);
    LineReader reader(*file, default_read_buffer, format);
    if (reader.skip_lines(line - 1) < line - 1)
        return std::nullopt;
    const bool regex = matcher.options().regex;
    const qsizetype before = view_line_limit / 2;
    TextDecoder decoder(format.encoding);
    PieceSearch pieces(matcher, format.encoding, before);
    std::u16string chars;
    std::optional<std::pair<qint64, qint64>> found;
    qint64 line_bytes = 0;
    bool gave_up = false;      // an expression on a line too long for it
    bool more_after = false;   // characters follow what `chars` holds
    bool done = false;
    const bool any = reader.walk_line([&](const char *p, qsizetype n) {
        if (done || gave_up) {
            more_after = more_after || (done && n > 0);
            return;
        }
        line_bytes += n;
        if (regex && line_bytes > regex_line_bytes) {
            gave_up = true;
            std::u16string().swap(chars);
            return;
        }
        const bool due = !found && !regex && pieces.note_piece(p, n);
        decoder.feed(p, n, chars);
        if (!found && !regex)
            found = pieces.test(chars, false, due);
        // Enough after the occurrence: the rest of the line is only read past.
        if (found && pieces.base() + qint64(chars.size()) >= found->first - before + view_line_limit + 2)
            done = true;
    });
    if (!any || gave_up)
        return std::nullopt;
    if (!done) {
        decoder.finish(chars);
        if (!found && !regex)
            found = pieces.test(chars, true);
        if (!found && regex) {
            const PhraseMatcher::Found f = matcher.find(QStringView(chars.data(), qsizetype(chars.size())));
            if (f.found())
                found = std::pair(qint64(f.begin), qint64(f.end));
        }
    }
    if (!found)
        return std::nullopt;
    const qint64 base = regex ? 0 : pieces.base();
    const qint64 have_end = base + qint64(chars.size());
    qint64 from = std::max(base, found->first - before);
    qint64 to = std::min(have_end, from + view_line_limit);
    // No pair is split at either end.
    if (from > base && QChar::isLowSurrogate(chars[size_t(from - base)]))
        --from;
    if (to < have_end && to > from && QChar::isHighSurrogate(chars[size_t(to - base - 1)]))
        --to;
    AroundOccurrence around;
    if (from > 0)
        around.text += QStringView(view_lead_mark);
    const qsizetype lead = around.text.size();
    around.text += QStringView(chars.data() + (from - base), qsizetype(to - from));
    if (to < have_end || more_after)
        around.text += QStringView(view_cut_mark);
    const qint64 end = std::min(found->second, to);
    around.selection = Selection{lead + qsizetype(found->first - from), qsizetype(std::max<qint64>(end - found->first, 0))};
    return around;
}

}  // namespace

std::optional<Selection> find_phrase(const QString &view_text, const PhraseMatcher &matcher)
{
    if (matcher.exact())
        return find_phrase(view_text, matcher.phrase());
    // A view of whole lines: no cut mark to leave out.
    return find_in_lines(view_text, {}, matcher);
}

JumpWindow read_jump_window(const DriveMap &drives, const QString &path, qint64 line, const PhraseMatcher *matcher)
{
    JumpWindow jump;
    jump.window = read_window(drives, path, double(line), double(line) + 10, double(line) + 10);
    if (!matcher || matcher->phrase().isEmpty() || jump.window.text.isEmpty())
        return jump;
    QString &text = jump.window.text;
    const qsizetype first_end = text.indexOf(u"\r\n"_s);
    const bool first_cut = !jump.window.cuts.isEmpty() && jump.window.cuts.first() < first_end;
    if (!first_cut) {
        jump.selection = find_in_lines(text, jump.window.cuts, *matcher);
        return jump;
    }
    if (std::optional<AroundOccurrence> around = around_occurrence(drives, path, line, *matcher)) {
        // The line's front gives way to the part around its occurrence.
        const qsizetype shift = around->text.size() - first_end;
        text.replace(0, first_end, around->text);
        jump.window.cuts.removeFirst();
        for (qsizetype &cut : jump.window.cuts)
            cut += shift;
        if (around->text.endsWith(QStringView(view_cut_mark)))
            jump.window.cuts.prepend(around->text.size() - (qsizetype(std::size(view_cut_mark)) - 1));
        jump.selection = around->selection;
        return jump;
    }
    jump.selection = find_in_lines(text, jump.window.cuts, *matcher, first_end + 2);
    return jump;
}

}  // namespace search
