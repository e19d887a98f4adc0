/*
 * Describes how a file reads. It takes the format read_format detects, and when the line end rule
 * still waits on the first LF, it reads on until the buffer settles it.
 */
#include "format_summary.h"

#include "line_reader.h"
#include "text_file.h"

namespace search {

std::optional<QString> format_summary(const DriveMap &drives, const QString &path, qint64 read_limit)
{
    std::optional<TextFile> file = TextFile::open(drives, path);
    if (!file)
        return std::nullopt;
    TextFormat format = read_format(*file);
    if (format.line_ends == LineEndRule::FirstLineEnd) {
        // The buffer settles the rule as the bytes of the first LF come in.
        ReadBuffer buffer(*file, default_read_buffer, format);
        qint64 read = 0;
        while (!buffer.ends().settled() && !buffer.at_end() && read < read_limit) {
            // Consuming the whole buffer drops it, and read sums what was dropped. The limit is
            // checked only between refills, so up to one buffer past read_limit may be read.
            read += buffer.size();
            buffer.refill(buffer.size());
        }
        format.line_ends = buffer.ends().settled() && buffer.ends().rule() == LineEndRule::Lf ? LineEndRule::Lf
                                                                                               : LineEndRule::CrLf;
    }
    return format_description(*file, format);
}

}  // namespace search
