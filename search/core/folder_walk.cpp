#include "folder_walk.h"

#include "folder_listing.h"
#include "host_name.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace search {

namespace {

// A link is never followed at the last step, and nothing of the walk waits on a device.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

constexpr size_t entries_buffer = 32 * 1024;

std::atomic<int> held_folders{0};

// The local file systems whose renames, removals and new links mark the change time and
// link count of the file itself. A network or user-space file system may not.
bool marks_renames(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53UL:       // ext2, ext3, ext4
    case 0x58465342UL:   // xfs
    case 0x9123683EUL:   // btrfs
    case 0x01021994UL:   // tmpfs
    case 0xF2F52010UL:   // f2fs
        return true;
    default:
        return false;
    }
}

}  // namespace

int held_descriptors_limit()
{
    static const int limit = [] {
        struct rlimit r {};
        if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY)
            return 256;
        return int(std::min<rlim_t>(r.rlim_cur / 4, 1024));
    }();
    return limit;
}

std::shared_ptr<const OpenFolder> OpenFolder::hold(int fd, dev_t device, ino_t inode, bool marks_renames)
{
    if (held_folders.fetch_add(1, std::memory_order_relaxed) >= held_descriptors_limit()) {
        held_folders.fetch_sub(1, std::memory_order_relaxed);
        ::close(fd);
        return nullptr;
    }
    return std::shared_ptr<const OpenFolder>(new OpenFolder(fd, device, inode, marks_renames));
}

OpenFolder::~OpenFolder()
{
    ::close(m_fd);
    held_folders.fetch_sub(1, std::memory_order_relaxed);
}

FolderWalk::FolderWalk(const DriveMap &drives, QString root, std::optional<QString> pattern)
    : m_drives(&drives), m_root(std::move(root)), m_pattern(std::move(pattern))
{
}

QString FolderWalk::folder_path(const QString &relative) const
{
    if (relative.isEmpty())
        return m_root;
    return m_root.endsWith(u'\\') ? m_root + relative : m_root + u'\\' + relative;
}

std::optional<QString> FolderWalk::next()
{
    if (!m_started) {
        m_started = true;
        // The root itself may be reached through a link: it is where the user stands.
        const std::optional<QByteArray> host = m_drives->to_host(m_root);
        const int fd = host ? ::open(host->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK) : -1;
        if (fd < 0)
            return std::nullopt;
        struct stat st;
        Identity root{};
        if (::fstat(fd, &st) == 0) {
            root = {st.st_dev, st.st_ino};
            m_entered.insert(root);
        }
        push_level(fd, root, QString());
    }
    while (!m_stack.empty()) {
        Level &top = m_stack.back();
        if (top.next == top.children.size()) {
            m_stack.pop_back();
            continue;
        }
        const Child &child = top.children[top.next++];
        QString relative = top.relative.isEmpty() ? child.name.name : top.relative + u'\\' + child.name.name;
        if (m_entered.count(child.id))
            continue;
        // By its name in its folder, held open since that was listed (a folder above it
        // renamed or replaced meanwhile is then no matter: the run checks each folder's
        // path as it reaches it); by its path when none is held.
        int fd = -1;
        if (top.folder) {
            fd = ::openat(top.folder->fd(), child.host.constData(), folder_flags);
        } else {
            const std::optional<QByteArray> host = m_drives->to_host(folder_path(relative));
            fd = host ? ::open(host->constData(), folder_flags) : -1;
        }
        if (fd < 0)
            continue;   // gone, renamed, replaced by a link or a file, or unreadable
        struct stat st;
        // The name must still name the folder that was listed: one renamed away and
        // another put in its place (or, opened by its path, a folder above replaced by a
        // link) is passed over.
        if (::fstat(fd, &st) != 0 || Identity{st.st_dev, st.st_ino} != child.id) {
            ::close(fd);
            continue;
        }
        m_entered.insert(child.id);
        push_level(fd, child.id, relative);   // may reallocate the stack: `top` and `child` are gone
        return relative;
    }
    return std::nullopt;
}

void FolderWalk::push_level(int fd, Identity id, QString relative)
{
    Level level;
    level.relative = std::move(relative);
    m_files.clear();
    m_folder.reset();
    struct Listed {
        ListedName name;
        bool plain;
        QByteArray host;   // the entry's own bytes, which the held name stands for exactly
    };
    std::vector<Listed> files;
    if (!m_entries)
        m_entries.reset(new char[entries_buffer]);
    // The entries as the folder gives them, a bufferful at a time; a folder that fails to
    // be read further gives what it gave so far.
    for (;;) {
        const ssize_t n = ::getdents64(fd, m_entries.get(), entries_buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(m_entries.get() + at);
            at += entry->d_reclen;
            const char *raw = entry->d_name;
            if (m_pattern) {
                bool plain = false;
                if (std::optional<ListedName> file = listed_file(fd, raw, entry->d_type, *m_pattern, plain)) {
                    files.push_back({std::move(*file), plain, QByteArray(raw, qsizetype(std::strlen(raw)))});
                    continue;
                }
            }
            // Hidden folders are not entered; a name holding a backslash has no path here.
            if (raw[0] == '.' || !fits_drive_path(QByteArrayView(raw)))
                continue;
            // The entry's type saves a look at every file; links and files are never entered.
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
                continue;
            struct stat st;
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
                continue;
            const QByteArray host(raw, qsizetype(std::strlen(raw)));
            level.children.push_back({listed_name(host), {st.st_dev, st.st_ino}, host});
        }
    }
    std::sort(level.children.begin(), level.children.end(),
              [](const Child &a, const Child &b) { return listed_before(a.name, b.name); });
    // Held open for its files, and while its subfolders are entered.
    std::shared_ptr<const OpenFolder> held;
    if (files.empty() && level.children.empty()) {
        ::close(fd);
    } else {
        if (!m_marks_renames || m_marks_renames->first != id.first)
            m_marks_renames.emplace(id.first, marks_renames(fd));
        held = OpenFolder::hold(fd, id.first, id.second, m_marks_renames->second);
    }
    if (!level.children.empty())
        level.folder = held;
    m_stack.push_back(std::move(level));
    if (files.empty())
        return;
    std::sort(files.begin(), files.end(), [](const Listed &a, const Listed &b) { return listed_before(a.name, b.name); });
    m_files.reserve(files.size());
    for (Listed &file : files)
        m_files.push_back({std::move(file.name.name), file.plain, std::move(file.host)});
    m_folder = std::move(held);
}

}  // namespace search
