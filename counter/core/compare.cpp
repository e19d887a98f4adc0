#include "compare.h"

#include "entry_text.h"
#include "text_pass.h"

namespace counter {

namespace {

using detail::Poll;

// The position number of each index of the pass (0-based), counted as the first text's
// line breaks are met: p = i - 2*l for the 1-based i. Asked with rising indexes, it
// counts each part of the first text once.
class PositionNumbers {
public:
    explicit PositionNumbers(QStringView first) : m_first(first) {}

    qint64 at(qsizetype index)
    {
        const qsizetype upto = std::min(index + 1, m_first.size());
        if (upto > m_counted_to) {
            m_pairs += detail::count_pairs_ending_in(m_first, m_counted_to, upto);
            m_counted_to = upto;
        }
        return qint64(index) + 1 - 2 * m_pairs;
    }

private:
    QStringView m_first;
    qsizetype m_counted_to = 0;  // the pairs whose LF lies before this index are counted
    qint64 m_pairs = 0;
};

// The whole character that holds text[i]: both halves of a surrogate pair, whichever of
// them i is; the empty text past the end.
QStringView character_at(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return {};
    if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
        return text.sliced(i - 1, 2);
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return text.sliced(i, 2);
    return text.sliced(i, 1);
}

bool same_place(QStringView a, QStringView b)
{
    return a.utf16() == b.utf16() && a.size() == b.size();
}

bool run_compare(QStringView first, QStringView second,
                 const std::function<void(const QString &entry)> &on_entry, const Poll &poll)
{
    const qsizetype common = std::min(first.size(), second.size());
    const qsizetype longer = std::max(first.size(), second.size());
    PositionNumbers positions(first);
    bool same = true;
    QStringView told1, told2;   // the characters of the last entry

    auto report = [&](qsizetype i) {
        // An entry names whole characters, numbered by the code unit that differs first.
        // Where both halves of a pair differ, the second half would repeat the entry.
        const QStringView c1 = character_at(first, i);
        const QStringView c2 = character_at(second, i);
        if (!same && same_place(c1, told1) && same_place(c2, told2))
            return;
        same = false;
        told1 = c1;
        told2 = c2;
        on_entry(make_difference_entry(positions.at(i), c1, c2));
    };

    // The pass runs to the end of the longer text: a position that only one text has
    // differs, so "same" is said only of two equal texts.
    const bool done = detail::in_chunks(longer, poll, [&](qsizetype from, qsizetype to) {
        qsizetype i = from;
        const qsizetype common_to = std::clamp(common, from, to);
        while ((i = detail::find_difference(first, second, i, common_to)) < common_to)
            report(i++);
        for (; i < to; ++i)
            report(i);
    });
    if (!done)
        return false;
    if (same)
        on_entry(QString::fromUtf16(same_text_entry));
    return true;
}

}  // namespace

QString make_difference_entry(qint64 position, QStringView first_char, QStringView second_char)
{
    const QString number = QString::number(position);
    return join_pieces({number, u" 文字目の ", first_char, u" と ", second_char, u" が違います。"});
}

void compare_texts(QStringView first, QStringView second,
                   const std::function<void(const QString &entry)> &on_entry)
{
    run_compare(first, second, on_entry, Poll(nullptr));
}

bool compare_texts(QStringView first, QStringView second,
                   const std::function<void(const QString &entry)> &on_entry,
                   const std::function<bool()> &keep_going)
{
    return run_compare(first, second, on_entry, Poll(&keep_going));
}

QStringList compare_texts(QStringView first, QStringView second)
{
    QStringList entries;
    compare_texts(first, second, [&](const QString &entry) { entries.append(entry); });
    return entries;
}

}  // namespace counter
