#include "line_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace search {

namespace {

// The budget of one line: the engine's usual match limit, and two steps a character for
// the walk to each start position. JIT code takes some 3 ns a step, so a line of a
// thousand characters gives up within a few hundredths of a second.
constexpr quint64 base_match_limit = 10'000'000;
constexpr quint64 steps_per_char = 2;
// Backtracking depth, and the interpreter's memory for it, per line.
constexpr uint32_t depth_limit = 1'000'000;
constexpr uint32_t heap_limit_kib = 32 * 1024;
// The JIT code's stack; a pattern that needs more gives up as at any other limit.
constexpr size_t jit_stack_start = 32 * 1024;
constexpr size_t jit_stack_max = 4 * 1024 * 1024;
// A line up to this long is matched in one call without callouts: its budget is spent in
// well under the tenth of a second that Esc may take. A longer line is matched in calls
// of at most `chunk_steps`, each taking a few milliseconds, with a stop question between.
constexpr qsizetype unpaced_chars = 4096;
constexpr uint32_t chunk_steps = 1'000'000;
// Callouts between two looks at the clock.
constexpr unsigned callouts_per_look = 1024;

constexpr uint32_t compile_options = PCRE2_UTF | PCRE2_UCP;

// Whether `line` holds a surrogate without its other half.
bool has_lone_surrogate(QStringView line)
{
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = line[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(line[i + 1].unicode()))
            ++i;
        else
            return true;
    }
    return false;
}

// `line` with each lone surrogate replaced by U+FFFD: the same length, so positions hold.
QString without_lone_surrogates(QStringView line)
{
    QString out = line.toString();
    const qsizetype n = out.size();
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (!QChar::isSurrogate(d[i]))
            continue;
        if (QChar::isHighSurrogate(d[i]) && i + 1 < n && QChar::isLowSurrogate(d[i + 1]))
            ++i;
        else
            d[i] = u'\uFFFD';
    }
    return out;
}

// The settings only allowed at the very start of a pattern that the walk keeps in front
// of itself. (*NOTEMPTY) and (*NOTEMPTY_ATSTART) are not among them: they would judge
// the walk's match, not the pattern's.
bool is_start_setting(QStringView name)
{
    static const QStringList names{
        u"UTF"_s, u"UCP"_s, u"LIMIT_MATCH"_s, u"LIMIT_DEPTH"_s, u"LIMIT_HEAP"_s,
        u"LIMIT_RECURSION"_s, u"CR"_s, u"LF"_s, u"CRLF"_s, u"ANYCRLF"_s, u"ANY"_s,
        u"NUL"_s, u"BSR_ANYCRLF"_s, u"BSR_UNICODE"_s, u"NO_AUTO_POSSESS"_s,
        u"NO_DOTSTAR_ANCHOR"_s, u"NO_JIT"_s, u"NO_START_OPT"_s,
    };
    return names.contains(name);
}

// The length of the start settings at the front of `pattern`: (*UCP)(*LIMIT_MATCH=100).
qsizetype start_settings_length(QStringView pattern)
{
    qsizetype at = 0;
    while (pattern.sliced(at).startsWith(u"(*")) {
        qsizetype j = at + 2;
        while (j < pattern.size() && ((pattern[j] >= u'A' && pattern[j] <= u'Z') || pattern[j] == u'_'))
            ++j;
        const QStringView name = pattern.sliced(at + 2, j - at - 2);
        if (!is_start_setting(name))
            break;
        if (j < pattern.size() && pattern[j] == u'=') {
            ++j;
            while (j < pattern.size() && pattern[j].isDigit() && pattern[j].unicode() < 0x80)
                ++j;
        }
        if (j >= pattern.size() || pattern[j] != u')')
            break;
        at = j + 1;
    }
    return at;
}

// Whether walking to each start position inside one call could change what `body`
// matches: a backtracking verb ((*PRUNE), (*SKIP), (*THEN), (*COMMIT), and the
// (*...) forms of groups) acts on the start positions, \G names the call's start,
// recursion into the whole pattern would recurse into the walk, and a callout of the
// pattern's own would meet the walk's. Read loosely: a false alarm only costs speed.
bool walk_changes_meaning(QStringView body)
{
    return body.contains(u"(*") || body.contains(u"\\G") || body.contains(u"(?R")
        || body.contains(u"(?0") || body.contains(u"(?C") || body.contains(u"\\g<0")
        || body.contains(u"\\g'0") || body.contains(u"\\g0") || body.contains(u"\\g{0");
}

QString error_text(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, std::size(buffer));
    return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), n) : QString();
}

// A match's own memory: its match data (with the interpreter's frames) and JIT stack,
// taken for one call. Kept per thread for the next call; a call made while another on
// the same thread is under way (from a stop question that runs events) takes another.
struct Scratch {
    pcre2_match_data *data = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_jit_stack *stack = nullptr;

    Scratch()
    {
        data = pcre2_match_data_create(1, nullptr);
        context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr);
        pcre2_jit_stack_assign(context, nullptr, stack);
        pcre2_set_depth_limit(context, depth_limit);
        pcre2_set_heap_limit(context, heap_limit_kib);
    }
    ~Scratch()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    bool valid() const { return data && context && stack; }
};

class ScratchLease {
public:
    ScratchLease()
    {
        std::vector<std::unique_ptr<Scratch>> &spare = pool();
        if (!spare.empty()) {
            m_scratch = std::move(spare.back());
            spare.pop_back();
        } else {
            m_scratch = std::make_unique<Scratch>();
        }
    }
    ~ScratchLease()
    {
        if (m_scratch->valid())
            pool().push_back(std::move(m_scratch));
    }
    ScratchLease(const ScratchLease &) = delete;
    ScratchLease &operator=(const ScratchLease &) = delete;
    Scratch *operator->() const { return m_scratch.get(); }
    Scratch &operator*() const { return *m_scratch; }
    bool valid() const { return m_scratch->valid(); }

private:
    static std::vector<std::unique_ptr<Scratch>> &pool()
    {
        thread_local std::vector<std::unique_ptr<Scratch>> spare;
        return spare;
    }
    std::unique_ptr<Scratch> m_scratch;
};

// What the callouts of one call share with it.
struct CalloutState {
    StopCheck *stop = nullptr;
    unsigned calls = 0;
    PCRE2_SIZE position = 0;    // the start position under way (the walk's callout)
    quint64 steps = 0;          // items passed (the counted pattern's callouts)
    quint64 budget = 0;
    bool over_budget = false;
    bool stopped = false;

    // Asks the stop by time, every so many callouts.
    bool should_stop()
    {
        if (++calls % callouts_per_look != 0 || !stop)
            return false;
        stopped = stop->stop_requested();
        return stopped;
    }
};

int note_start_position(pcre2_callout_block *block, void *data)
{
    auto *state = static_cast<CalloutState *>(data);
    state->position = block->current_position;
    return state->should_stop() ? PCRE2_ERROR_CALLOUT : 0;
}

int count_step(pcre2_callout_block *, void *data)
{
    auto *state = static_cast<CalloutState *>(data);
    if (++state->steps > state->budget) {
        state->over_budget = true;
        return PCRE2_ERROR_CALLOUT;
    }
    return state->should_stop() ? PCRE2_ERROR_CALLOUT : 0;
}

}  // namespace

struct LineRegex::Code {
    pcre2_code *code = nullptr;
    bool jit = false;

    ~Code() { pcre2_code_free(code); }

    static std::unique_ptr<Code> compile(const QString &pattern, uint32_t options, int *error)
    {
        PCRE2_SIZE offset = 0;
        pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                         compile_options | options, error, &offset, nullptr);
        if (!code)
            return nullptr;
        auto made = std::make_unique<Code>();
        made->code = code;
        made->jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
        return made;
    }

    int match(QStringView line, PCRE2_SIZE start, Scratch &scratch) const
    {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line.utf16()), PCRE2_SIZE(line.size()), start, 0,
                           scratch.data, scratch.context);
    }
};

LineRegex::~LineRegex() = default;

std::shared_ptr<const LineRegex> LineRegex::compile(const QString &pattern, QString *error)
{
    std::shared_ptr<LineRegex> made(new LineRegex);
    int code = 0;
    // Compiled as typed first: the engine's verdict and reason are the pattern's own.
    made->m_counted = Code::compile(pattern, PCRE2_AUTO_CALLOUT, &code);
    if (!made->m_counted) {
        if (error)
            *error = error_text(code);
        return nullptr;
    }
    uint32_t own = 0;
    if (pcre2_pattern_info(made->m_counted->code, PCRE2_INFO_MATCHLIMIT, &own) == 0)
        made->m_own_match_limit = own;
    const qsizetype settings = start_settings_length(pattern);
    const QStringView body = QStringView(pattern).sliced(settings);
    if (!walk_changes_meaning(body)) {
        // \E ends a \Q the pattern left open. A pattern whose end the wrapping changes
        // (a # comment under (?x) takes the closing parenthesis) fails to compile here
        // and is matched as typed.
        const QString walk = pattern.first(settings) + u"\\G(?s:.*?)\\K(?:"_s + body.toString() + u"\\E)"_s;
        const QString walk_paced = pattern.first(settings) + u"\\G(?s:.*?)(?C1)\\K(?:"_s + body.toString() + u"\\E)"_s;
        made->m_walk = Code::compile(walk, 0, &code);
        made->m_walk_paced = Code::compile(walk_paced, 0, &code);
        if (!made->m_walk || !made->m_walk_paced) {
            made->m_walk.reset();
            made->m_walk_paced.reset();
        }
    }
    return made;
}

LineRegex::Result LineRegex::match(QStringView line, StopCheck *stop) const
{
    // The engine takes valid UTF-16 only, and a lone surrogate is rare: one pass to look.
    QString repaired;
    if (has_lone_surrogate(line)) {
        repaired = without_lone_surrogates(line);
        line = repaired;
    }
    Result result;
    ScratchLease scratch;
    if (!scratch.valid()) {
        result.outcome = Outcome::GaveUp;
        return result;
    }
    quint64 budget = base_match_limit + steps_per_char * quint64(line.size());
    if (m_own_match_limit > 0)
        budget = std::min<quint64>(budget, m_own_match_limit);
    budget = std::min<quint64>(budget, UINT32_MAX);
    CalloutState state;
    state.stop = stop && stop->active() ? stop : nullptr;
    state.budget = budget;
    pcre2_match_context *context = scratch->context;

    auto finish = [&](int rc) {
        if (rc >= 0) {
            const PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(scratch->data);
            result.outcome = Outcome::Match;
            // \K in a lookahead may report a start after the end.
            result.begin = qsizetype(std::min(ovector[0], ovector[1]));
            result.end = qsizetype(ovector[1]);
        } else if (rc == PCRE2_ERROR_NOMATCH) {
            result.outcome = Outcome::NoMatch;
        } else if (rc == PCRE2_ERROR_CALLOUT && state.stopped) {
            result.outcome = Outcome::Stopped;
        } else {
            result.outcome = Outcome::GaveUp;
        }
        return result;
    };

    if (!m_walk) {
        // Matched as typed: the engine advances the start position itself (as a
        // backtracking verb asks it to), and the callout at every item keeps the line's
        // budget and asks the stop.
        pcre2_set_match_limit(context, uint32_t(std::min<quint64>(budget, base_match_limit)));
        pcre2_set_callout(context, count_step, &state);
        const int rc = m_counted->match(line, 0, *scratch);
        pcre2_set_callout(context, nullptr, nullptr);
        return finish(rc);
    }
    if (line.size() <= unpaced_chars && m_walk->jit) {
        pcre2_set_match_limit(context, uint32_t(budget));
        pcre2_set_callout(context, nullptr, nullptr);
        return finish(m_walk->match(line, 0, *scratch));
    }
    // A long line (or code the JIT could not take): calls of a few milliseconds each. A
    // call that reaches its limit is taken up again at the start position it was trying,
    // with twice the limit when it was already trying that position; every call's limit
    // is charged to the line's budget.
    pcre2_set_callout(context, note_start_position, &state);
    const auto no_callout = qScopeGuard([context] { pcre2_set_callout(context, nullptr, nullptr); });
    PCRE2_SIZE start = 0;
    quint64 left = budget;
    quint64 chunk = chunk_steps;
    for (;;) {
        if (state.stop && state.stop->stop_requested()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        const quint64 limit = std::min(chunk, left);
        pcre2_set_match_limit(context, uint32_t(limit));
        state.position = start;
        const int rc = m_walk_paced->match(line, start, *scratch);
        if (rc != PCRE2_ERROR_MATCHLIMIT)
            return finish(rc);
        left -= limit;
        // Out of budget, or the pattern's own limit stops every call alike.
        if (left == 0 || (m_own_match_limit > 0 && limit >= m_own_match_limit)) {
            result.outcome = Outcome::GaveUp;
            return result;
        }
        chunk = state.position == start ? chunk * 2 : chunk_steps;
        start = state.position;
    }
}

}  // namespace search
