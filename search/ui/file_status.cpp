#include "file_status.h"

#include "run_status.h"
#include "text_file.h"

namespace search {

QString shown_file_status(const DriveMap &drives, const QString &path, const QString &name)
{
    if (name.isEmpty())
        return {};
    const std::optional<TextFile> file = TextFile::open(drives, path);
    if (!file)
        return {};
    // Read as the view reads it: its first bytes, or the user's choice, decide.
    const TextFormat format = read_format(*file);
    QString how = format_description(*file, format);
    // A document read only in part, or not at all, says so.
    if (file->document() && file->document()->status != documents::ReadStatus::Complete)
        how += QStringLiteral(" · ") + documents::status_note(file->document()->status);
    return file_status_text(shown_name(name), how);
}

}  // namespace search
