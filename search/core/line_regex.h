#pragma once
// A regular expression (Perl syntax, Unicode classes) compiled once and matched against
// one line at a time, with an effort budget for the whole line whatever its length, and a
// stop that the run asks for between pieces of work.
//
// The budget of a line is a match limit of 10,000,000 steps plus two a character, a
// depth limit and a heap limit; a pattern's own (*LIMIT_MATCH=n), (*LIMIT_DEPTH=n) and
// (*LIMIT_HEAP=n) may lower them, never raise them. Positions are UTF-16 offsets in the
// line given, [begin, end). A lone surrogate in a line reads as U+FFFD, one character, as
// the view shows it.
//
// One compiled pattern may be matched by several threads at once: each call takes its own
// match data and stack (kept per thread, and re-entrant: a stop question that runs the
// window's events may match another pattern meanwhile).
#include "stop_check.h"

#include <QString>
#include <QStringView>
#include <memory>

namespace search {

class LineRegex {
public:
    // Compiles `pattern`; nothing, with the engine's reason in `error`, when it does not.
    static std::shared_ptr<const LineRegex> compile(const QString &pattern, QString *error = nullptr);

    ~LineRegex();
    LineRegex(const LineRegex &) = delete;
    LineRegex &operator=(const LineRegex &) = delete;

    enum class Outcome {
        NoMatch,
        Match,
        GaveUp,    // a limit of the line's budget was reached: no answer
        Stopped,   // `stop` said so: no answer
    };
    struct Result {
        Outcome outcome = Outcome::NoMatch;
        qsizetype begin = -1;   // the first match, when outcome is Match
        qsizetype end = -1;
    };
    // The first (leftmost) match in `line`. `stop`, when given, is asked by time, also
    // inside one long match.
    Result match(QStringView line, StopCheck *stop = nullptr) const;

private:
    struct Code;
    LineRegex() = default;
    // The pattern as typed, after `\G(?s:.*?)\K`: one engine call walks the whole line
    // and so has one budget. Without and with a callout that notes each start position.
    std::unique_ptr<Code> m_walk;
    std::unique_ptr<Code> m_walk_paced;
    // The pattern as typed, with a callout at every item that counts the line's steps:
    // for what the walk would change (backtracking verbs, \G, recursion into the whole).
    std::unique_ptr<Code> m_counted;
    unsigned m_own_match_limit = 0;   // the pattern's (*LIMIT_MATCH=n), 0 when none
};

}  // namespace search
