#include "folder_walk.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

// A link is never followed at the last step, and nothing of the walk waits on a device.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

}  // namespace

FolderWalk::FolderWalk(const DriveMap &drives, QString root)
    : m_drives(&drives), m_root(std::move(root))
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
        if (::fstat(fd, &st) == 0)
            m_entered.insert({st.st_dev, st.st_ino});
        push_level(fd, QString());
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
        const std::optional<QByteArray> host = m_drives->to_host(folder_path(relative));
        const int fd = host ? ::open(host->constData(), folder_flags) : -1;
        if (fd < 0)
            continue;   // gone, renamed, replaced by a link or a file, or unreadable
        struct stat st;
        // The name must still name the folder that was listed: one renamed away and
        // another put in its place (or a folder above replaced by a link) is passed over.
        if (::fstat(fd, &st) != 0 || Identity{st.st_dev, st.st_ino} != child.id) {
            ::close(fd);
            continue;
        }
        m_entered.insert(child.id);
        push_level(fd, relative);   // may reallocate the stack: `top` and `child` are gone
        return relative;
    }
    return std::nullopt;
}

void FolderWalk::push_level(int fd, QString relative)
{
    Level level;
    level.relative = std::move(relative);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const char *raw = entry->d_name;
        // Hidden folders are not entered; a name holding a backslash has no path here.
        if (raw[0] == '.' || !fits_drive_path(QByteArrayView(raw)))
            continue;
        // The entry's type saves a look at every file; links and files are never entered.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat st;
        if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        level.children.push_back({listed_name(QByteArray(raw)), {st.st_dev, st.st_ino}});
    }
    ::closedir(dir);   // closes fd too
    std::sort(level.children.begin(), level.children.end(),
              [](const Child &a, const Child &b) { return listed_before(a.name, b.name); });
    m_stack.push_back(std::move(level));
}

}  // namespace search
