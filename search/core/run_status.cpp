/*
 * Builds the status bar's texts from a RunFigures snapshot: a progress line while a run goes on, a
 * summary after it, and a line for a file in the view box. The parts are joined with one " · "
 * separator, and counts pass through group_digits.
 */
#include "run_status.h"

#include "host_name.h"

#include <algorithm>

namespace search {

namespace {

const QString dot = QStringLiteral(" · ");

}  // namespace

QString group_digits(qint64 number)
{
    // Digits of the magnitude; the minimum of qint64 has no positive counterpart.
    QString digits = QString::number(number);
    const qsizetype first = number < 0 ? 1 : 0;
    // Commas go in every three digits from the right; at > first keeps one from following the
    // minus: -1234 gives "-1,234", 123 gets none.
    for (qsizetype at = digits.size() - 3; at > first; at -= 3)
        digits.insert(at, u',');
    return digits;
}

QString progress_text(const RunFigures &figures)
{
    QString text = QStringLiteral("検索中… ") + group_digits(figures.files);
    if (figures.total)
        text += QStringLiteral(" / ") + group_digits(*figures.total);
    text += QStringLiteral(" ファイル") + dot + group_digits(figures.hits) + QStringLiteral(" 件");
    if (!figures.folder.isEmpty())
        text += dot + shown_name(figures.folder);
    return text;
}

QString summary_text(const RunFigures &figures, qint64 milliseconds, bool stopped)
{
    // A negative time counts as 0; 250 ms shows as "0.25".
    const QString seconds = QString::number(double(std::max<qint64>(milliseconds, 0)) / 1000.0, 'f', 2);
    return (stopped ? QStringLiteral("中止") + dot : QString()) + group_digits(figures.hits)
           + QStringLiteral(" 件") + dot + group_digits(figures.files) + QStringLiteral(" ファイル")
           + dot + seconds + QStringLiteral(" 秒")
           + (figures.text_cut > 0 ? dot + group_digits(figures.text_cut)
                                         + QStringLiteral(" 文書は 256 MiB を超える分を読んでいません")
                                   : QString());
}

QString file_status_text(const QString &name, const QString &format)
{
    return format.isEmpty() ? name : name + dot + format;
}

}  // namespace search
