#pragma once
// A folder or file handed to the program from outside (its command line, a file manager's
// "Open With", a drop onto the window), as the lists take it.
#include "drive_map.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace search {

struct StartPath {
    QString folder;   // the folder to open, drive-letter model
    QString file;     // the file to select in it; empty when a folder was given
};

// Where `host_path` points: a folder that can be read opens as itself; a regular file
// that can be read (or a link to one) opens its folder with its own name selected.
// Relative paths are taken from `working_folder` (an absolute host folder). Nothing for
// a path that does not exist, cannot be read, is a dangling link, or is a FIFO, socket
// or device (none of them is ever opened, so nothing waits), or that the drive model
// cannot write.
std::optional<StartPath> resolve_start_path(const DriveMap &drives, const QByteArray &host_path,
                                            const QByteArray &working_folder);

}  // namespace search
