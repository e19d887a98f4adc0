#include "start_path.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

// The canonical form of an existing host path: absolute, links and "." ".." resolved.
std::optional<QByteArray> canonical(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.constData(), resolved))
        return std::nullopt;
    return QByteArray(resolved);
}

// Opens and closes at once, never waiting: whether the process can read it.
bool can_open(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

std::optional<StartPath> resolve_start_path(const DriveMap &drives, const QByteArray &host_path,
                                            const QByteArray &working_folder)
{
    if (host_path.isEmpty() || host_path.contains('\0'))
        return std::nullopt;
    QByteArray absolute = host_path.startsWith('/') ? host_path : working_folder + '/' + host_path;
    while (absolute.size() > 1 && absolute.endsWith('/'))
        absolute.chop(1);

    // stat() follows links: a dangling one fails here. Nothing is opened before the type
    // is known, so a FIFO or a device never blocks and never sees an open.
    struct stat st;
    if (::stat(absolute.constData(), &st) != 0)
        return std::nullopt;

    if (S_ISDIR(st.st_mode)) {
        const std::optional<QByteArray> folder = canonical(absolute);
        if (!folder || !can_open(*folder, O_DIRECTORY))
            return std::nullopt;
        const std::optional<QString> path = drives.to_drive_path(*folder);
        if (!path)
            return std::nullopt;
        return StartPath{*path, QString()};
    }
    if (!S_ISREG(st.st_mode) || !can_open(absolute, 0))
        return std::nullopt;
    // The file keeps the name it was given (a link to a file is listed by its own name);
    // its folder is resolved.
    const qsizetype slash = absolute.lastIndexOf('/');
    const QByteArray name = absolute.mid(slash + 1);
    const std::optional<QByteArray> folder = canonical(slash == 0 ? QByteArray("/") : absolute.left(slash));
    if (!folder || name.isEmpty() || name == "." || name == "..")
        return std::nullopt;
    const std::optional<QString> path = drives.to_drive_path(*folder);
    if (!path || !fits_drive_path(name))
        return std::nullopt;
    return StartPath{*path, name_from_host(name)};
}

}  // namespace search
