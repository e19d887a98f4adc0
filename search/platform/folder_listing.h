#pragma once
// Listing folders for the directory and file lists.
#include "drive_map.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace search {

// True when `path` (drive-letter model) names an existing folder (links followed).
bool folder_exists(const DriveMap &drives, const QString &path);

// The held names (host_name.h) of the subfolders of `path`, sorted as list_files sorts.
// Hidden ones (a name starting with ".") and names holding a backslash (fits_drive_path)
// are left out. Empty when the folder cannot be read.
QStringList list_subfolders(const DriveMap &drives, const QString &path);

// The held names of the regular files of `path` (a symbolic link counts as what it
// points to) whose shown names match `pattern`, such as "*.txt;*.htm;*.doc;*.rtf".
// Hidden names (starting with ".") and names holding a backslash are left out. Sorted by
// the shown names (listed_before): case-insensitively, ties broken by exact comparison.
// Empty when the folder cannot be read.
QStringList list_files(const DriveMap &drives, const QString &path, const QString &pattern);
// The same, each name with the text the lists show for it.
QList<ListedName> listed_files(const DriveMap &drives, const QString &path, const QString &pattern);

// Whether the entry `raw` of the open folder `dir_fd`, of the type `type` a folder's
// listing gives (a dirent's d_type), is a file list_files lists with `pattern`: its name
// then, and whether it is a regular file itself rather than a link to one (`plain`).
std::optional<ListedName> listed_file(int dir_fd, const char *raw, unsigned char type, const QString &pattern,
                                      bool &plain);

// Whether `name` matches one of the ";"-separated patterns, whole name, "*" any run of
// characters, "?" any one character, letters without regard to case.
bool matches_pattern(const QString &name, const QString &pattern);

}  // namespace search
