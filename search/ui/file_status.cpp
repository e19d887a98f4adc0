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
    return file_status_text(shown_name(name), encoding_name(format.encoding) + QStringLiteral(" · ")
                                      + line_end_name(format.line_ends));
}

}  // namespace search
