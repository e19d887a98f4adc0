#pragma once
// Walking the folders below a folder, for the folder search with subfolders.
//
// Depth first, each folder before the folders in it, siblings in the order of the lists
// (listed_before: shown names without regard to case, ties exact, as the file list sorts). Hidden folders (a name starting
// with ".") and links to folders are not entered; a folder that cannot be read is passed
// over; no folder is entered twice (it is known by its device and inode). The walk keeps
// its own stack, so a tree of any depth costs no call depth, and reads one folder at a
// time, when it enters it: the first folder is given before the rest of the tree is read.
#include "drive_map.h"

#include <QString>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace search {

class FolderWalk {
public:
    // Walks the folders below `root` (drive-letter model, as Dir1 gives it). `drives`
    // must outlive the walk.
    FolderWalk(const DriveMap &drives, QString root);

    // The next folder, as its path of held names relative to the root in the backslash
    // form ("sub\deeper"); nothing once the walk is over.
    std::optional<QString> next();

    // The folder `relative` (from next()) in the drive-letter model.
    QString folder_path(const QString &relative) const;

private:
    using Identity = std::pair<dev_t, ino_t>;
    struct Child {
        ListedName name;
        Identity id;   // as listed: entering checks that the name still names this folder
    };
    struct Level {
        QString relative;             // this folder's path below the root, "" for the root
        std::vector<Child> children;  // its subfolders, in walk order
        size_t next = 0;              // index of the next child to enter
    };

    // Reads the subfolders of the open folder `fd` into a new level (and closes `fd`).
    void push_level(int fd, QString relative);

    const DriveMap *m_drives;
    QString m_root;
    bool m_started = false;
    std::vector<Level> m_stack;     // the folders being walked, the root at the bottom
    std::set<Identity> m_entered;   // every folder entered so far, the root included
};

}  // namespace search
