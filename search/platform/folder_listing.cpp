#include "folder_listing.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

enum class Kind { File, Folder };

// What the entry `raw` of `dir_fd` leads to, links followed: DT_REG, DT_DIR, or another
// type. The folder tells most entries' type itself; only a link, or a file system that
// does not say, needs a look at what the name leads to.
unsigned char entry_type(int dir_fd, const char *raw, unsigned char type)
{
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dir_fd, raw, &st, 0) != 0)
            return DT_UNKNOWN;   // a dangling link or a name gone meanwhile
        type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    return type;
}

// The names of `path`'s entries of one kind, links followed, hidden ones and names that
// no path of the drive model can hold left out, in the order of the lists (listed_before).
// The pattern is matched against the name a user reads.
QList<ListedName> list_entries(const DriveMap &drives, const QString &path, Kind kind,
                               const QString *pattern)
{
    QList<ListedName> names;
    const std::optional<QByteArray> host = drives.to_host(path);
    if (!host)
        return names;
    const int dir_fd = ::open(host->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return names;
    DIR *dir = ::fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (kind == Kind::File) {
            bool plain = false;
            if (std::optional<ListedName> name = listed_file(dir_fd, entry->d_name, entry->d_type, *pattern, plain))
                names.append(std::move(*name));
            continue;
        }
        const char *raw = entry->d_name;
        if (raw[0] == '.')
            continue;
        if (entry_type(dir_fd, raw, entry->d_type) != DT_DIR)
            continue;
        ListedName name = listed_name(QByteArray::fromRawData(raw, qsizetype(std::strlen(raw))));
        // A backslash the held name still holds is one (fits_drive_path).
        if (name.name.contains(u'\\'))
            continue;
        names.append(std::move(name));
    }
    ::closedir(dir);   // closes dir_fd too
    std::sort(names.begin(), names.end(), listed_before);
    return names;
}

QStringList held_names(const QList<ListedName> &listed)
{
    QStringList names;
    names.reserve(listed.size());
    for (const ListedName &name : listed)
        names.append(name.name);
    return names;
}

// Whether two characters are alike without regard to case: ASCII ones compared here.
bool same_folded(QChar a, QChar b)
{
    const char16_t x = a.unicode(), y = b.unicode();
    if ((x | y) < 0x80) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
        return lower(x) == lower(y);
    }
    return a.toCaseFolded() == b.toCaseFolded();
}

// Whole-name glob match: '*' any run, '?' any one character, letters folded for case.
// Backtracks only to the last '*', so it takes time linear in the pattern times the name.
bool glob_match(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size()
                   && (pattern[p] == u'?' || same_folded(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::optional<ListedName> listed_file(int dir_fd, const char *raw, unsigned char type, const QString &pattern,
                                      bool &plain)
{
    if (raw[0] == '.')
        return std::nullopt;
    plain = type == DT_REG;
    if (entry_type(dir_fd, raw, type) != DT_REG)
        return std::nullopt;
    ListedName name = listed_name(QByteArray::fromRawData(raw, qsizetype(std::strlen(raw))));
    // A backslash the held name still holds is one (fits_drive_path).
    if (name.name.contains(u'\\') || !matches_pattern(name.shown, pattern))
        return std::nullopt;
    return name;
}

bool folder_exists(const DriveMap &drives, const QString &path)
{
    const std::optional<QByteArray> host = drives.to_host(path);
    struct stat st;
    return host && ::stat(host->constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QStringList list_subfolders(const DriveMap &drives, const QString &path)
{
    return held_names(list_entries(drives, path, Kind::Folder, nullptr));
}

QStringList list_files(const DriveMap &drives, const QString &path, const QString &pattern)
{
    return held_names(list_entries(drives, path, Kind::File, &pattern));
}

QList<ListedName> listed_files(const DriveMap &drives, const QString &path, const QString &pattern)
{
    return list_entries(drives, path, Kind::File, &pattern);
}

bool matches_pattern(const QString &name, const QString &pattern)
{
    const QStringView all(pattern);
    for (qsizetype at = 0;;) {
        qsizetype end = all.indexOf(u';', at);
        if (end < 0)
            end = all.size();
        if (glob_match(name, all.sliced(at, end - at)))
            return true;
        if (end == all.size())
            return false;
        at = end + 1;
    }
}

}  // namespace search
