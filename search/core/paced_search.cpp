#include "paced_search.h"

#include "file_path.h"
#include "line_reader.h"

namespace search {

PacedSearchResult search_file_paced(const DriveMap &drives, const QString &folder, const QString &name,
                                    const QString &phrase, const LineSink &on_hit,
                                    const KeepGoing &keep_going)
{
    PacedSearchResult result;
    std::optional<TextFile> file = TextFile::open(drives, join_path(folder, name));
    if (!file) {
        result.file.not_found = true;
        return result;
    }
    // Read as search_file reads it, in the format its first bytes (or the user) give; the
    // search asks keep_going itself.
    result.file = search_text_file(*file, phrase, on_hit, {LineTest::Shortcut, 0, read_format(*file), keep_going});
    result.stopped = result.file.stopped;
    return result;
}

}  // namespace search
