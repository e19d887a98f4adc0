// align_texts and compare_texts_aligned: the runs, applied to the first text, give the
// second; on short texts they change no more elements than a longest common subsequence
// leaves (worked out the slow way); the entries tell each changed element once; with a
// small work limit the alignment may give up, and then the positional entries come with
// the closing entry.
#include "aligned_compare.h"
#include "compare.h"
#include "fuzz_input.h"

#include <vector>

namespace {

// The elements: whole characters. CR LF is one, a surrogate pair is one, and so is a
// character with the variation selector after it; each is told by the text it spans.
std::vector<QString> elements(QStringView text)
{
    std::vector<QString> out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            length = 2;
        } else {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                length = 2;
            const qsizetype at = i + length;
            if (at < text.size() && text[at] >= u'\uFE00' && text[at] <= u'\uFE0F')
                length += 1;
            else if (at + 1 < text.size() && text[at] == u'\xDB40' && text[at + 1] >= u'\xDD00'
                     && text[at + 1] <= u'\xDDEF')
                length += 2;
        }
        out.push_back(text.sliced(i, length).toString());
        i += length;
    }
    return out;
}

size_t slow_lcs(const std::vector<QString> &a, const std::vector<QString> &b)
{
    std::vector<size_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;)
            next[j] = a[i] == b[j] ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    // Mostly no limit worth the name; sometimes one small enough to be reached.
    const uint8_t limit_byte = in.byte();
    const qint64 work_limit = limit_byte < 32 ? qint64(limit_byte) * 4 : counter::default_alignment_work;
    const QString first = in.text(in.byte() * 4u + in.byte() % 4u);
    QString second;
    if (in.byte() % 2 == 0) {
        second = first;
        for (int edits = in.byte() % 6; edits > 0 && in.left() > 2; --edits) {
            const qsizetype at = second.isEmpty() ? 0 : in.byte() % second.size();
            second.replace(at, in.byte() % 4, in.text(in.byte() % 4));
        }
    } else {
        second = in.text(1024);
    }

    const counter::Alignment alignment = counter::align_texts(first, second, {}, work_limit);
    QStringList entries;
    const bool finished = counter::compare_texts_aligned(
        first, second, [&](const QString &entry) { entries.append(entry); }, {}, work_limit);
    fuzz::check(finished, "without a poll the comparison always finishes");

    if (alignment.outcome == counter::Alignment::Outcome::GaveUp) {
        fuzz::check(work_limit < counter::default_alignment_work, "only a small limit is reached");
        QStringList expected = counter::compare_texts(first, second);
        expected.append(QString::fromUtf16(counter::alignment_gave_up_entry));
        fuzz::check(entries == expected, "giving up lists the positions, then says so");
        return 0;
    }
    fuzz::check(alignment.outcome == counter::Alignment::Outcome::Aligned, "aligned");

    QString rebuilt;
    qsizetype at = 0;
    size_t changed = 0;
    for (const counter::ChangedRun &run : alignment.runs) {
        fuzz::check(at <= run.first_from && run.first_from <= run.first_to
                        && run.first_to <= first.size() && run.second_from <= run.second_to
                        && run.second_to <= second.size(),
                    "runs lie in order inside the texts");
        fuzz::check(run.first_from < run.first_to || run.second_from < run.second_to,
                    "a run changes something");
        fuzz::check(at == 0 || run.first_from > at, "runs never touch");
        rebuilt += QStringView(first).sliced(at, run.first_from - at);
        rebuilt += QStringView(second).sliced(run.second_from, run.second_to - run.second_from);
        changed += elements(QStringView(first).sliced(run.first_from, run.first_to - run.first_from)).size()
            + elements(QStringView(second).sliced(run.second_from, run.second_to - run.second_from)).size();
        at = run.first_to;
    }
    rebuilt += QStringView(first).sliced(at);
    fuzz::check(rebuilt == second, "the runs turn the first text into the second");

    const std::vector<QString> a = elements(first), b = elements(second);
    if (a.size() * b.size() <= 1 << 18)
        fuzz::check(changed == a.size() + b.size() - 2 * slow_lcs(a, b), "the edit is minimal");

    if (alignment.runs.empty()) {
        fuzz::check(entries == QStringList{QString::fromUtf16(counter::same_text_entry)},
                    "equal texts give exactly the same-text entry");
        return 0;
    }
    size_t told = 0;
    for (const QString &entry : entries)
        told += entry.endsWith(u"が違います。") ? 2 : 1;
    fuzz::check(told == changed, "each changed element is told once");
    return 0;
}
