#pragma once
// The comparison that aligns insertions and deletions: a minimal edit from the first text
// to the second, told one character at a time.
//
// The elements aligned are whole characters: a CR LF pair is one element, a line break;
// a surrogate pair is one; and a character with the variation selector after it (葛 and
// U+E0100) is one. Any other code unit is an element of its own. Position numbers count
// the first text's code units as the positional comparison does, line breaks taken out
// (a line break takes the number of the character after it).
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace counter {

// The last entry when the texts differ too much to align within the work limit; the
// entries before it are those of the positional comparison.
inline constexpr char16_t alignment_gave_up_entry[] =
    u"違いが多すぎるため、ずれをそろえずに位置ごとに比較しました。";

// "<p> 文字目の <c> がありません。": the first text's element is missing from the second.
QString make_missing_entry(qint64 position, QStringView first_element);
// "<p> 文字目の前に <c> があります。": the second text's element stands before the first
// text's element p (after the first text's last one, p is its length + 1).
QString make_inserted_entry(qint64 position, QStringView second_element);

// The length in code units of the element that starts at text[at], at < text.size().
qsizetype element_length(QStringView text, qsizetype at);

// One run of a minimal edit: first[first_from, first_to) gives way to
// second[second_from, second_to), in code units; one of the two may be empty. Runs come
// in order and never touch: an equal element lies between any two.
struct ChangedRun {
    qsizetype first_from, first_to, second_from, second_to;
    friend bool operator==(const ChangedRun &, const ChangedRun &) = default;
};

struct Alignment {
    enum class Outcome {
        Aligned,   // `runs` is a minimal edit (no edit has fewer inserted and deleted elements)
        GaveUp,    // the work limit was reached first; `runs` is empty
        Stopped,   // keep_going answered false; `runs` is empty
    };
    Outcome outcome = Outcome::Aligned;
    std::vector<ChangedRun> runs;
};

// Work of a few hundred milliseconds: two texts of a million characters with a thousand
// scattered edits take a tenth of it.
inline constexpr qint64 default_alignment_work = 200'000'000;

// Myers' O(ND) difference algorithm in linear space: memory grows with the texts' length,
// and work with their length times the number of edits. `work_limit` bounds the elements
// looked at; beyond it the alignment gives up. `keep_going`, when given, is asked every so
// often, as by the positional pass.
Alignment align_texts(QStringView first, QStringView second,
                      const std::function<bool()> &keep_going = {},
                      qint64 work_limit = default_alignment_work);

// The entries of the aligned comparison, in order of the first text: where a run of
// deletions meets a run of insertions, they pair up in order as difference entries
// ("<p> 文字目の <c1> と <c2> が違います。"), and the rest are missing or inserted entries.
// Equal texts give the same-text entry. When the alignment gives up, the positional
// entries follow, then alignment_gave_up_entry. Gives false when `keep_going` stopped it.
bool compare_texts_aligned(QStringView first, QStringView second,
                           const std::function<void(const QString &entry)> &on_entry,
                           const std::function<bool()> &keep_going = {},
                           qint64 work_limit = default_alignment_work);

// The same, collected.
QStringList compare_texts_aligned(QStringView first, QStringView second);

}  // namespace counter
