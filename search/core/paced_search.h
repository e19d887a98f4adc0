#pragma once
// The search of one file as a window runs it: it may pause between two reads of the file
// (every 256 KiB) to let the window take input, and be stopped there. A stop is not a
// failure: the file is closed, nothing more is handed out, and the caller is told.
#include "search.h"

#include <functional>

namespace search {

struct PacedSearchResult {
    FileSearchResult file;   // as search_file gives it, for the lines read before a stop
    bool stopped = false;    // keep_going answered false: the file was not read to its end
};

// search_file, asking `keep_going` before each read after the file's first buffer (a file
// that one read takes whole is searched without a question), through SearchTuning. After a stop `on_hit` is not called
// again, so a sink that belongs to a window that went away meanwhile is never touched.
PacedSearchResult search_file_paced(const DriveMap &drives, const QString &folder, const QString &name,
                                    const QString &phrase, const LineSink &on_hit,
                                    const KeepGoing &keep_going);

}  // namespace search
