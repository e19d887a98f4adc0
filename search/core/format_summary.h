#pragma once
// How a file reads, in words for the user: "UTF-8 · LF", "Shift_JIS · CR LF"; a
// document's kind, "PDF · 12 ページ" (format_description).
#include "drive_map.h"
#include <QString>
#include <optional>

namespace search {

// The format the reads of `path` use (read_format), its line end rule settled: a file
// whose first LF lies past the detection window is read on to it, up to `read_limit`
// bytes; one without an LF so far reads as CR LF, as its lines then do. Nothing when the
// file cannot be opened.
std::optional<QString> format_summary(const DriveMap &drives, const QString &path,
                                      qint64 read_limit = 16 * 1024 * 1024);

}  // namespace search
