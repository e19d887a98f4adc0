#pragma once
// The status bar's texts for a search run, e.g. "検索中… 1,234 / 40,000 ファイル · 56 件".
// Numbers in the status bar are grouped by thousands, as a desktop shows counts; the
// designed captions and entries keep their plain digits.
#include <QString>
#include <optional>

namespace search {

// 1234567 -> "1,234,567"; a minus sign before a negative number.
QString group_digits(qint64 number);

struct RunFigures {
    qint64 files = 0;                // files searched so far
    std::optional<qint64> total;     // files the run will search, when known ahead
    qint64 hits = 0;                 // entries found so far
    QString folder;                  // the subfolder being searched, relative, held names
                                     // (host_name.h), shown as read; "" for Dir1's own
    qint64 text_cut = 0;             // documents searched only as far as their first 256 MiB of text
};

// While a run goes on: "検索中… 12 / 40 ファイル · 3 件", or with subfolders, whose total
// is not known ahead, "検索中… 12 ファイル · 3 件 · sub\deeper".
QString progress_text(const RunFigures &figures);

// After a run: "3 件 · 40 ファイル · 0.25 秒", with "中止 · " before it for a stopped run,
// and " · 1 文書は 256 MiB を超える分を読んでいません" after it when documents were read
// only in part.
QString summary_text(const RunFigures &figures, qint64 milliseconds, bool stopped);

// A file shown in the view box: "memo.txt · Shift_JIS · CR LF" (`name` as shown).
QString file_status_text(const QString &name, const QString &format);

}  // namespace search
