#include "file_status.h"

#include "run_status.h"
#include "text_file.h"

namespace search {

QString shown_file_status(const DriveMap &drives, const QString &path, const QString &name)
{
    if (name.isEmpty() || !TextFile::open(drives, path))
        return {};
    // Every file is read as code page 932 with CR LF line ends.
    return file_status_text(name, QStringLiteral("Shift_JIS · CR LF"));
}

}  // namespace search
