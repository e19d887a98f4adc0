#pragma once
// What the status bar says of the file shown in the view box: its name and how it reads.
#include "drive_map.h"

#include <QString>

namespace search {

// "memo.txt · Shift_JIS · CR LF"; empty when the file cannot be opened. `name` is the
// held name (or path below Dir1's folder) the lists give, shown here; `path` the file's
// path in the drive-letter model.
QString shown_file_status(const DriveMap &drives, const QString &path, const QString &name);

}  // namespace search
