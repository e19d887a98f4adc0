#pragma once
// The search with the options of the menu 検索: case, width and kana ignored (text_fold.h),
// and regular expressions. With every option off, nothing here runs: the designed exact
// search (search.h) and its byte shortcut do the work, unchanged.
//
// With an option on, a line is a hit when the folded phrase occurs in the folded line, or
// when the regular expression, folded the same way, matches the folded line. Positions
// given back are 0-based UTF-16 offsets in the original line, [begin, end).
#include "drive_map.h"
#include "line_regex.h"
#include "paced_search.h"
#include "page_view.h"
#include "search.h"
#include "text_file.h"
#include "text_fold.h"
#include "text_format.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace search {

struct SearchOptions {
    fold::Foldings foldings;   // what a comparison ignores
    bool regex = false;        // the phrase is a regular expression

    bool any() const { return regex || foldings.toInt() != 0; }
    friend bool operator==(const SearchOptions &, const SearchOptions &) = default;
};

// The phrase of one search, prepared for its options once and then tested on each line.
// One object is for one thread at a time (it keeps the buffers of the last folded line);
// a copy has buffers of its own and shares the compiled expression, so each thread of a
// run may search with its own copy.
class PhraseMatcher {
public:
    // Prepares `phrase`. Nothing, with the engine's reason in `error`, when the options
    // ask for a regular expression and `phrase` is none.
    static std::optional<PhraseMatcher> make(const QString &phrase, const SearchOptions &options,
                                             QString *error = nullptr);

    const QString &phrase() const { return m_phrase; }
    const SearchOptions &options() const { return m_options; }
    // Every option off, or an empty phrase: the designed exact search runs.
    bool exact() const { return !m_options.any() || m_phrase.isEmpty(); }

    struct Found {
        qsizetype begin = -1;        // the first occurrence's original characters,
        qsizetype end = -1;          // or -1 when there is none
        bool gave_up = false;        // the expression's effort limit was reached: no answer
        bool stopped = false;        // `stop` said so during the match: no answer
        bool found() const { return begin >= 0; }
    };
    // The first occurrence in `line` (the phrase's compared form as the options say).
    // `stop`, when given, is asked by time inside one long match.
    Found find(QStringView line, StopCheck *stop = nullptr) const;

    // Bytes, in `encoding`, that every line with an occurrence holds: the longest run of
    // characters in the folded phrase (or the expression's leading literal) that no other
    // character folds to and that have one encoding only. Empty when there is none.
    QByteArray anchor_bytes(Encoding encoding) const;

    // The folded pattern the engine compiles (for tests and the README's examples).
    QString folded_pattern() const { return m_folded; }

private:
    PhraseMatcher() = default;

    QString m_phrase;
    SearchOptions m_options;
    QString m_folded;     // the folded phrase, or the folded pattern
    QString m_literal;    // what every occurrence holds, folded (anchor_bytes picks from it)
    std::shared_ptr<const LineRegex> m_regex;   // the folded expression, compiled

    // The last folded line, its buffers reused line after line. A copy starts empty.
    struct LineBuffer {
        fold::FoldedText text;
        LineBuffer() = default;
        LineBuffer(const LineBuffer &) {}
        LineBuffer &operator=(const LineBuffer &) { return *this; }
    };
    mutable LineBuffer m_line;
};

// The folded pattern of `pattern`: every character folded as text is, except that a
// backslash and the ASCII character after it stay as typed (so \D, \S, \W, \B, \P keep
// their meaning under case folding), and an escaped character that folds to an ASCII
// letter or digit is written as that character unescaped (\Ｄ under width folding is the
// letter D, not the class \D).
QString fold_pattern(QStringView pattern, fold::Foldings foldings);

// A regular expression is matched on a line of at most this many bytes in the file: a
// longer one is counted and not tested (with an option on, a line is held decoded and
// folded, some four times its bytes).
inline constexpr qint64 regex_line_bytes = 64 * 1024 * 1024;

struct FoldedFileResult : FileSearchResult {
    bool gave_up = false;     // the effort limit was reached on line `lines`: the file was
                              // searched no further
    qint64 too_long_line = 0; // the first line longer than regex_line_bytes, which the
                              // expression was not tested on; 0 when none. The search went on.
};

// search_file under `matcher`: the designed exact search when matcher.exact(); otherwise
// each line decoded (in the file's format), folded and tested.
FoldedFileResult search_file(const DriveMap &drives, const QString &folder, const QString &name,
                             const PhraseMatcher &matcher, const LineSink &on_hit);

struct PacedFoldedResult : PacedSearchResult {
    bool gave_up = false;     // as FoldedFileResult::gave_up
    qint64 too_long_line = 0; // as FoldedFileResult::too_long_line
};

// search_file_paced under `matcher`: the window's search, which may pause between two
// reads, between two lines and inside one long match, and be stopped there. `plain`: the
// folder listed `name` as a regular file, no link (TextFile::open_in).
PacedFoldedResult search_file_paced(const DriveMap &drives, const QString &folder, const QString &name,
                                    const PhraseMatcher &matcher, const LineSink &on_hit,
                                    const KeepGoing &keep_going, bool plain = false);
// The same for a file opened by the caller (nothing: one that could not be opened).
PacedFoldedResult search_file_paced(std::optional<TextFile> file, const PhraseMatcher &matcher,
                                    const LineSink &on_hit, const KeepGoing &keep_going);

// The same on a file that is already open, read from where it stands in the format
// `tuning` gives. With options on, the tuning's keep_going is asked before each read after
// the first, and by time between lines and inside one long match.
FoldedFileResult search_text_file(TextFile &file, const PhraseMatcher &matcher, const LineSink &on_hit,
                                  const SearchTuning &tuning = {});
// The same, read in `format`, with no question.
inline FoldedFileResult search_text_file(TextFile &file, const PhraseMatcher &matcher, const LineSink &on_hit,
                                         const TextFormat &format)
{
    return search_text_file(file, matcher, on_hit, SearchTuning{LineTest::Shortcut, 0, format, {}});
}

// The jump's selection under `matcher`: the original characters of the first occurrence in
// the CR LF view text, line by line; find_phrase when matcher.exact().
std::optional<Selection> find_phrase(const QString &view_text, const PhraseMatcher &matcher);

// The jump's page: lines `line` to `line` + 9 of the file, and the first occurrence of
// `matcher`'s phrase selected, on line `line` when it holds one. A line `line` longer than
// the view's limit is shown around that occurrence (from half the limit before it, marked
// where the line goes on at each end), read in pieces. No selection without a matcher, an
// occurrence, or a phrase; never a cut mark.
struct JumpWindow {
    PageWindow window;
    std::optional<Selection> selection;
};
JumpWindow read_jump_window(const DriveMap &drives, const QString &path, qint64 line, const PhraseMatcher *matcher);

}  // namespace search
