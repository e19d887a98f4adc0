#include "aligned_compare.h"

#include "compare.h"
#include "entry_text.h"
#include "text_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace counter {

namespace {

using detail::Poll;

// An element as one number: its code point, with the variation selector that follows it
// (1 to 256) in the bits above every code point. A line break is one past the last code
// point.
constexpr char32_t line_break = 0x110000;
constexpr int selector_shift = 21;

struct ElementAt {
    char32_t value;
    qsizetype length;   // in code units
};

// The variation selector at p[i] as 1 to 256 (U+FE00 to U+FE0F, then U+E0100 to
// U+E01EF), with its length; 0 when there is none.
int variation_selector_at(const char16_t *p, qsizetype i, qsizetype n, qsizetype &length)
{
    if (i >= n)
        return 0;
    const char16_t c = p[i];
    if (c >= 0xFE00 && c <= 0xFE0F) {
        length = 1;
        return c - 0xFE00 + 1;
    }
    if (c == 0xDB40 && i + 1 < n && p[i + 1] >= 0xDD00 && p[i + 1] <= 0xDDEF) {
        length = 2;
        return p[i + 1] - 0xDD00 + 17;
    }
    return 0;
}

ElementAt element_at(const char16_t *p, qsizetype i, qsizetype n)
{
    const char16_t c = p[i];
    if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
        return {line_break, 2};
    ElementAt e{c, 1};
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
        e = {QChar::surrogateToUcs4(c, p[i + 1]), 2};
    qsizetype selector_length = 0;
    if (const int selector = variation_selector_at(p, i + e.length, n, selector_length)) {
        e.value |= char32_t(selector) << selector_shift;
        e.length += selector_length;
    }
    return e;
}

std::vector<char32_t> elements_of(QStringView text)
{
    std::vector<char32_t> elements;
    elements.reserve(std::size_t(text.size()));
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const ElementAt e = element_at(p, i, n);
        elements.push_back(e.value);
        i += e.length;
    }
    return elements;
}

// Runs in element indexes.
struct Region {
    qsizetype a0, a1, b0, b1;
};

// Finds a minimal edit from a to b by halving: the middle of an optimal path splits
// each region in two, and the halves are solved in turn (an explicit stack, not
// recursion, since a region may be split thousands of times over).
class Aligner {
public:
    Aligner(const std::vector<char32_t> &a, const std::vector<char32_t> &b, const Poll &poll,
            qint64 work_limit)
        : m_a(a.data()), m_b(b.data()), m_poll(poll), m_work_limit(work_limit)
    {
        // A search of c rounds looks at c * c diagonals at least, so no search within the
        // limit goes further than its square root from the middle diagonals.
        const double reach = std::sqrt(double(std::max<qint64>(work_limit, 0))) + 2;
        const qsizetype longest = qsizetype(a.size() + b.size()) / 2 + 2;
        m_reach = std::min<qsizetype>(qsizetype(reach), longest);
        m_forward.resize(std::size_t(2 * m_reach + 3));
        m_backward.resize(std::size_t(2 * m_reach + 3));
        m_regions.push_back({0, qsizetype(a.size()), 0, qsizetype(b.size())});
    }

    Alignment::Outcome run(std::vector<Region> &runs)
    {
        while (!m_regions.empty()) {
            Region r = m_regions.back();
            m_regions.pop_back();
            const qsizetype before = r.a0;
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[r.a0] == m_b[r.b0])
                ++r.a0, ++r.b0;
            const qsizetype after = r.a1;
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[r.a1 - 1] == m_b[r.b1 - 1])
                --r.a1, --r.b1;
            if (!charge((r.a0 - before) + (after - r.a1) + 1))
                return m_outcome;
            if (r.a0 == r.a1 || r.b0 == r.b1) {
                if (r.a0 != r.a1 || r.b0 != r.b1)
                    add_run(runs, r);
                continue;
            }
            qsizetype x = 0, y = 0;
            if (!find_split(r, x, y))
                return m_outcome;
            m_regions.push_back({x, r.a1, y, r.b1});
            m_regions.push_back({r.a0, x, r.b0, y});
        }
        return Alignment::Outcome::Aligned;
    }

private:
    // Adds `steps` to the work done; false once the limit is passed or the poll stops.
    bool charge(qint64 steps)
    {
        m_work += steps;
        if (m_work > m_work_limit) {
            m_outcome = Alignment::Outcome::GaveUp;
            return false;
        }
        if (m_work >= m_next_poll) {
            m_next_poll = m_work + poll_every;
            if (!m_poll()) {
                m_outcome = Alignment::Outcome::Stopped;
                return false;
            }
        }
        return true;
    }

    static void add_run(std::vector<Region> &runs, const Region &r)
    {
        // A deletion and an insertion that meet are one run.
        if (!runs.empty() && runs.back().a1 == r.a0 && runs.back().b1 == r.b0) {
            runs.back().a1 = r.a1;
            runs.back().b1 = r.b1;
        } else {
            runs.push_back(r);
        }
    }

    // The furthest reaching paths on diagonal d (x - y), from the region's start going
    // forward and from its end going backward. The arrays hold every diagonal of a narrow
    // region, and of a wide one those within m_reach of its middle diagonals.
    qsizetype &forward(qsizetype d) { return m_forward[std::size_t(d - m_fbase)]; }
    qsizetype &backward(qsizetype d) { return m_backward[std::size_t(d - m_bbase)]; }

    // A point (x, y) on an optimal path through the region, which starts and ends with a
    // difference; it lies strictly inside the region's edit, so both halves are smaller.
    bool find_split(const Region &r, qsizetype &xmid, qsizetype &ymid)
    {
        const qsizetype dmin = r.a0 - r.b1, dmax = r.a1 - r.b0;
        const qsizetype fmid = r.a0 - r.b0, bmid = r.a1 - r.b1;
        const bool narrow = dmax - dmin + 3 <= qsizetype(m_forward.size());
        m_fbase = narrow ? dmin - 1 : fmid - m_reach - 1;
        m_bbase = narrow ? dmin - 1 : bmid - m_reach - 1;
        qsizetype fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        forward(fmid) = r.a0;
        backward(bmid) = r.a1;
        constexpr qsizetype none_forward = -1;
        constexpr qsizetype none_backward = std::numeric_limits<qsizetype>::max();

        for (qsizetype c = 1;; ++c) {
            if (!narrow && c > m_reach) {
                m_outcome = Alignment::Outcome::GaveUp;
                return false;
            }
            qint64 steps = 0;
            if (fmin > dmin)
                forward(--fmin - 1) = none_forward;
            else
                ++fmin;
            if (fmax < dmax)
                forward(++fmax + 1) = none_forward;
            else
                --fmax;
            for (qsizetype d = fmax; d >= fmin; d -= 2) {
                const qsizetype low = forward(d - 1), high = forward(d + 1);
                const qsizetype x0 = low >= high ? low + 1 : high;
                qsizetype x = x0, y = x0 - d;
                while (x < r.a1 && y < r.b1 && m_a[x] == m_b[y])
                    ++x, ++y;
                steps += x - x0 + 1;
                forward(d) = x;
                if (odd && bmin <= d && d <= bmax && backward(d) <= x) {
                    xmid = x;
                    ymid = y;
                    return charge(steps);
                }
            }

            if (bmin > dmin)
                backward(--bmin - 1) = none_backward;
            else
                ++bmin;
            if (bmax < dmax)
                backward(++bmax + 1) = none_backward;
            else
                --bmax;
            for (qsizetype d = bmax; d >= bmin; d -= 2) {
                const qsizetype low = backward(d - 1), high = backward(d + 1);
                const qsizetype x0 = low < high ? low : high - 1;
                qsizetype x = x0, y = x0 - d;
                while (r.a0 < x && r.b0 < y && m_a[x - 1] == m_b[y - 1])
                    --x, --y;
                steps += x0 - x + 1;
                backward(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= forward(d)) {
                    xmid = x;
                    ymid = y;
                    return charge(steps);
                }
            }
            if (!charge(steps))
                return false;
        }
    }

    static constexpr qint64 poll_every = 1 << 16;

    const char32_t *m_a;
    const char32_t *m_b;
    const Poll &m_poll;
    const qint64 m_work_limit;
    qint64 m_work = 0;                  // elements and diagonals looked at so far
    qint64 m_next_poll = poll_every;
    Alignment::Outcome m_outcome = Alignment::Outcome::Aligned;
    qsizetype m_reach = 0;              // how far a search may go from the middle diagonal
    qsizetype m_fbase = 0, m_bbase = 0; // the diagonals at index 0 of the current search
    std::vector<qsizetype> m_forward, m_backward;
    std::vector<Region> m_regions;      // regions still to solve, the next one last
};

// Walks a text element by element, knowing where each element starts and its position
// number. Only moves forward.
class ElementCursor {
public:
    explicit ElementCursor(QStringView text) : m_text(text) {}

    void move_to(qsizetype element)
    {
        for (; m_element < element; ++m_element) {
            const ElementAt e = here();
            m_unit += e.length;
            if (e.value != line_break)
                m_ordinary += e.length;
        }
    }
    qsizetype unit() const { return m_unit; }
    qint64 position() const { return m_ordinary + 1; }
    QStringView element() const { return m_text.sliced(m_unit, here().length); }

private:
    ElementAt here() const { return element_at(m_text.utf16(), m_unit, m_text.size()); }

    QStringView m_text;
    qsizetype m_element = 0;
    qsizetype m_unit = 0;
    qint64 m_ordinary = 0;   // code units before m_unit that are not in a line break
};

// The entries of the runs, in element indexes; asks the poll between runs.
bool tell_runs(QStringView first, QStringView second, const std::vector<Region> &runs,
               const std::function<void(const QString &)> &on_entry, const Poll &poll)
{
    ElementCursor a(first), b(second);
    qsizetype told = 0;
    for (const Region &r : runs) {
        const qsizetype deleted = r.a1 - r.a0, inserted = r.b1 - r.b0;
        const qsizetype paired = std::min(deleted, inserted);
        for (qsizetype i = 0; i < paired; ++i) {
            a.move_to(r.a0 + i);
            b.move_to(r.b0 + i);
            on_entry(make_difference_entry(a.position(), a.element(), b.element()));
        }
        for (qsizetype i = paired; i < deleted; ++i) {
            a.move_to(r.a0 + i);
            on_entry(make_missing_entry(a.position(), a.element()));
        }
        if (paired < inserted) {
            a.move_to(r.a1);
            const qint64 before = a.position();
            for (qsizetype i = paired; i < inserted; ++i) {
                b.move_to(r.b0 + i);
                on_entry(make_inserted_entry(before, b.element()));
            }
        }
        told += deleted + inserted;
        if (told >= detail::pass_chunk) {
            told = 0;
            if (!poll())
                return false;
        }
    }
    return true;
}

Alignment::Outcome align(QStringView first, QStringView second, const Poll &poll,
                         qint64 work_limit, std::vector<Region> &runs)
{
    const std::vector<char32_t> a = elements_of(first);
    const std::vector<char32_t> b = elements_of(second);
    if (!poll())
        return Alignment::Outcome::Stopped;
    Aligner aligner(a, b, poll, work_limit);
    return aligner.run(runs);
}

}  // namespace

QString make_missing_entry(qint64 position, QStringView first_element)
{
    const QString number = QString::number(position);
    return join_pieces({number, u" 文字目の ", first_element, u" がありません。"});
}

QString make_inserted_entry(qint64 position, QStringView second_element)
{
    const QString number = QString::number(position);
    return join_pieces({number, u" 文字目の前に ", second_element, u" があります。"});
}

qsizetype element_length(QStringView text, qsizetype at)
{
    return element_at(text.utf16(), at, text.size()).length;
}

Alignment align_texts(QStringView first, QStringView second,
                      const std::function<bool()> &keep_going, qint64 work_limit)
{
    const Poll poll(&keep_going);
    std::vector<Region> runs;
    Alignment alignment;
    alignment.outcome = align(first, second, poll, work_limit, runs);
    if (alignment.outcome != Alignment::Outcome::Aligned)
        return alignment;
    // From element indexes to code units.
    ElementCursor a(first), b(second);
    alignment.runs.reserve(runs.size());
    for (const Region &r : runs) {
        ChangedRun unit_run{};
        a.move_to(r.a0);
        b.move_to(r.b0);
        unit_run.first_from = a.unit();
        unit_run.second_from = b.unit();
        a.move_to(r.a1);
        b.move_to(r.b1);
        unit_run.first_to = a.unit();
        unit_run.second_to = b.unit();
        alignment.runs.push_back(unit_run);
    }
    return alignment;
}

bool compare_texts_aligned(QStringView first, QStringView second,
                           const std::function<void(const QString &entry)> &on_entry,
                           const std::function<bool()> &keep_going, qint64 work_limit)
{
    const Poll poll(&keep_going);
    std::vector<Region> runs;
    switch (align(first, second, poll, work_limit, runs)) {
    case Alignment::Outcome::Stopped:
        return false;
    case Alignment::Outcome::GaveUp:
        if (!compare_texts(first, second, on_entry, [&poll] { return poll(); }))
            return false;
        on_entry(QString::fromUtf16(alignment_gave_up_entry));
        return true;
    case Alignment::Outcome::Aligned:
        break;
    }
    if (runs.empty()) {
        on_entry(QString::fromUtf16(same_text_entry));
        return true;
    }
    return tell_runs(first, second, runs, on_entry, poll);
}

QStringList compare_texts_aligned(QStringView first, QStringView second)
{
    QStringList entries;
    compare_texts_aligned(first, second, [&](const QString &entry) { entries.append(entry); });
    return entries;
}

}  // namespace counter
