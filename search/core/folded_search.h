#pragma once
// The search with the options of the menu 検索: case, width and kana ignored (text_fold.h),
// and regular expressions. With every option off, nothing here runs: the designed exact
// search (search.h) and its byte shortcut do the work, unchanged.
//
// With an option on, a line is a hit when the folded phrase occurs in the folded line, or
// when the regular expression, folded the same way, matches the folded line. Positions
// given back are 0-based UTF-16 offsets in the original line, [begin, end).
#include "drive_map.h"
#include "paced_search.h"
#include "page_view.h"
#include "search.h"
#include "text_file.h"
#include "text_fold.h"
#include "text_format.h"

#include <QByteArray>
#include <QRegularExpression>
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
// Not thread-safe: it keeps the buffers of the last folded line.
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
        bool found() const { return begin >= 0; }
    };
    // The first occurrence in `line` (the phrase's compared form as the options say).
    Found find(QStringView line) const;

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
    // The expression as typed (folded), and the same wrapped so that one match call over a
    // whole line has one effort budget (see folded_search.cpp).
    std::shared_ptr<const QRegularExpression> m_plain;
    std::shared_ptr<const QRegularExpression> m_bounded;
    std::shared_ptr<fold::FoldedText> m_line;   // the last folded line; buffers reused
};

// The folded pattern of `pattern`: every character folded as text is, except that a
// backslash and the ASCII character after it stay as typed (so \D, \S, \W, \B, \P keep
// their meaning under case folding), and an escaped character that folds to an ASCII
// letter or digit is written as that character unescaped (\Ｄ under width folding is the
// letter D, not the class \D).
QString fold_pattern(QStringView pattern, fold::Foldings foldings);

struct FoldedFileResult : FileSearchResult {
    bool gave_up = false;     // the effort limit was reached on line `lines`: the file was
                              // searched no further
};

// search_file under `matcher`: the designed exact search when matcher.exact(); otherwise
// each line decoded (in the file's format), folded and tested.
FoldedFileResult search_file(const DriveMap &drives, const QString &folder, const QString &name,
                             const PhraseMatcher &matcher, const LineSink &on_hit);

struct PacedFoldedResult : PacedSearchResult {
    bool gave_up = false;     // as FoldedFileResult::gave_up
};

// search_file_paced under `matcher`: the window's search, which may pause between two
// reads and be stopped there.
PacedFoldedResult search_file_paced(const DriveMap &drives, const QString &folder, const QString &name,
                                    const PhraseMatcher &matcher, const LineSink &on_hit,
                                    const KeepGoing &keep_going);

// The same on a file that is already open, read from where it stands.
FoldedFileResult search_text_file(TextFile &file, const PhraseMatcher &matcher, const LineSink &on_hit,
                                  const TextFormat &format = designed_format);

// The jump's selection under `matcher`: the original characters of the first occurrence in
// the CR LF view text, line by line; find_phrase when matcher.exact().
std::optional<Selection> find_phrase(const QString &view_text, const PhraseMatcher &matcher);

}  // namespace search
