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

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace search {

// How many descriptors one kind of thing held open across a run may take in the whole
// program: a quarter of those the process may have, and no more than a thousand.
int held_descriptors_limit();

// A folder held open, so that its files are opened by their names in it rather than by
// their whole paths; closed with its last owner. Only so many are held at once in the
// whole program (a share of the descriptors the process may have): past that a walk
// holds none, and its files are opened by their paths.
class OpenFolder {
public:
    // Takes `fd`, the folder known by `device` and `inode`, when there is room for another
    // held folder; nothing (and `fd` closed) otherwise. `marks_renames`: see below.
    static std::shared_ptr<const OpenFolder> hold(int fd, dev_t device, ino_t inode, bool marks_renames = false);
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    int fd() const { return m_fd; }
    // Whether it is the folder that a look (stat) at a path found.
    bool is(dev_t device, ino_t inode) const { return device == m_device && inode == m_inode; }
    // Whether its file system is one known to mark every change of a file's names on the
    // file itself: a file renamed away or replaced under its name has another change time
    // or link count. A file of it held open then tells by itself, without its name being
    // looked up again, whether the name still names it as it was.
    bool marks_renames() const { return m_marks_renames; }

private:
    OpenFolder(int fd, dev_t device, ino_t inode, bool marks_renames)
        : m_fd(fd), m_device(device), m_inode(inode), m_marks_renames(marks_renames)
    {
    }
    int m_fd;
    dev_t m_device;
    ino_t m_inode;
    bool m_marks_renames;
};

// A file of a folder the walk entered, as list_files lists it.
struct WalkFile {
    QString name;        // its held name
    bool plain = false;  // listed as a regular file itself, no link to one
    QByteArray host_name;   // the held name's host bytes
};

class FolderWalk {
public:
    // Walks the folders below `root` (drive-letter model, as Dir1 gives it). `drives`
    // must outlive the walk. With `pattern`, each folder entered is also listed for its
    // files (files()) in the same reading of it, and held open for them (folder()).
    FolderWalk(const DriveMap &drives, QString root, std::optional<QString> pattern = std::nullopt);

    // The next folder, as its path of held names relative to the root in the backslash
    // form ("sub\deeper"); nothing once the walk is over.
    std::optional<QString> next();

    // The folder `relative` (from next()) in the drive-letter model.
    QString folder_path(const QString &relative) const;

    // The files of the folder next() gave last, as list_files(folder_path(it), pattern)
    // lists them, and that folder held open (nothing when none is held).
    const std::vector<WalkFile> &files() const { return m_files; }
    const std::shared_ptr<const OpenFolder> &folder() const { return m_folder; }

private:
    using Identity = std::pair<dev_t, ino_t>;
    struct Child {
        ListedName name;
        Identity id;       // as listed: entering checks that the name still names this folder
        QByteArray host;   // its name's own bytes
    };
    struct Level {
        QString relative;             // this folder's path below the root, "" for the root
        std::vector<Child> children;  // its subfolders, in walk order
        size_t next = 0;              // index of the next child to enter
        // The folder held open while its subfolders are entered, which are then opened by
        // their names in it; none when no more folders may be held (they are opened by
        // their paths).
        std::shared_ptr<const OpenFolder> folder;
    };

    // Reads the subfolders of the open folder `fd` into a new level, and with a pattern
    // its files; then holds `fd` or closes it.
    void push_level(int fd, Identity id, QString relative);

    const DriveMap *m_drives;
    QString m_root;
    bool m_started = false;
    std::vector<Level> m_stack;     // the folders being walked, the root at the bottom
    std::set<Identity> m_entered;   // every folder entered so far, the root included
    std::optional<QString> m_pattern;
    std::vector<WalkFile> m_files;
    std::shared_ptr<const OpenFolder> m_folder;
    std::unique_ptr<char[]> m_entries;   // a buffer for a folder's entries
    // Whether the device last asked about marks renames (OpenFolder::marks_renames): asked
    // once a device while the walk stays on it.
    std::optional<std::pair<dev_t, bool>> m_marks_renames;
};

}  // namespace search
