/*
 * Builds and uses the drive-letter map. system() maps C: to "/" and gives D: onward to the volumes
 * it finds under /media, /run/media and /mnt in /proc/self/mounts. with_root makes a map with one
 * drive. to_host joins a drive's root to the path's names one by one. to_drive_path picks the
 * drive whose root is the longest prefix of a host path and writes the rest of it with
 * backslashes. add trims each root, so both directions can join and compare roots without doubled
 * slashes.
 */
#include "drive_map.h"

#include <QFile>
#include <QSet>
#include <algorithm>

namespace search {

namespace {

// The mount points under the folders where removable and extra volumes appear.
QList<QByteArray> mounted_volumes()
{
    QList<QByteArray> found;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return found;
    const QByteArray all = mounts.readAll();
    for (const QByteArray &line : all.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        // /proc/self/mounts writes blanks and the like in octal: "\040".
        QByteArray dir;
        const QByteArray &raw = fields.at(1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            // A backslash needs three more characters to be read as an escape: "/media/my\040disk"
            // becomes "/media/my disk", while a backslash near the end stays literal.
            if (raw.at(i) == '\\' && i + 3 < raw.size()) {
                bool ok = false;
                const int v = raw.mid(i + 1, 3).toInt(&ok, 8);
                if (ok && v < 256) {
                    dir += char(v);
                    i += 3;
                    continue;
                }
            }
            dir += raw.at(i);
        }
        // The size check keeps only paths that name something below the base folder.
        for (const char *base : {"/media/", "/run/media/", "/mnt/"})
            if (dir.startsWith(base) && dir.size() > qsizetype(qstrlen(base)))
                found.append(dir);
    }
    // Sorting gives the letters their name order, and unique drops a mount point listed twice.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace

DriveMap DriveMap::system()
{
    DriveMap map;
    map.add(QLatin1Char('C'), QByteArrayLiteral("/"));
    char16_t letter = u'D';
    for (const QByteArray &dir : mounted_volumes()) {
        // There are only 23 letters from D: to Z:, so later volumes get no drive.
        if (letter > u'Z')
            break;
        map.add(QChar(letter++), dir);
    }
    return map;
}

DriveMap DriveMap::with_root(const QByteArray &host_root)
{
    DriveMap map;
    map.add(QLatin1Char('C'), host_root);
    return map;
}

void DriveMap::add(QChar letter, const QByteArray &host_root)
{
    QByteArray root = host_root;
    // "/mnt/usb//" is stored as "/mnt/usb", and "/" or an empty root as "/".
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    if (root.isEmpty())
        root = "/";
    m_roots.insert(letter.toUpper(), root);
}

QList<QChar> DriveMap::letters() const
{
    return m_roots.keys();
}

std::optional<QByteArray> DriveMap::root_of(QChar letter) const
{
    const auto it = m_roots.constFind(letter.toUpper());
    if (it == m_roots.cend())
        return std::nullopt;
    return *it;
}

std::optional<QByteArray> DriveMap::to_host(const QString &path) const
{
    if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
        return std::nullopt;
    const QChar letter = path.at(0);
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')))
        return std::nullopt;
    if (path.contains(QChar(u'\0')))
        return std::nullopt;   // the host cannot name it
    std::optional<QByteArray> root = root_of(letter);
    if (!root)
        return std::nullopt;

    QByteArray host = *root;
    host.reserve(root->size() + 3 * path.size());
    // Each name between backslashes, empty ones skipped.
    const QStringView all(path);
    // Scanning starts after "X:". Empty names from leading or doubled backslashes are skipped, so
    // "C:\" gives just the root.
    for (qsizetype at = 2; at < all.size();) {
        qsizetype end = all.indexOf(u'\\', at);
        if (end < 0)
            end = all.size();
        if (end > at) {
            // This avoids "//" when the root is "/".
            if (!host.endsWith('/'))
                host += '/';
            append_name_to_host(host, all.sliced(at, end - at));
        }
        at = end + 1;
    }
    return host;
}

std::optional<QString> DriveMap::to_drive_path(const QByteArray &host_path) const
{
    if (!host_path.startsWith('/'))
        return std::nullopt;
    std::optional<QChar> best;
    qsizetype best_length = -1;
    for (auto it = m_roots.cbegin(); it != m_roots.cend(); ++it) {
        const QByteArray &root = it.value();
        // The '/' check stops root "/mnt/usb" from holding "/mnt/usb2". at() is in range because
        // the path is longer than root here.
        const bool holds = root == "/"
            || host_path == root
            || (host_path.startsWith(root) && host_path.at(root.size()) == '/');
        // "/mnt/usb/a" goes to the drive at "/mnt/usb" rather than to C: at "/".
        if (holds && root.size() > best_length) {
            best = it.key();
            best_length = root.size();
        }
    }
    if (!best)
        return std::nullopt;

    QString path = QString(*best) + QStringLiteral(":\\");
    const QByteArray rest = host_path.mid(best_length);
    bool first = true;
    for (const QByteArray &name : rest.split('/')) {
        if (name.isEmpty())
            continue;
        // One name the model cannot hold makes the whole path untranslatable.
        if (!fits_drive_path(name))
            return std::nullopt;   // no path of this model names it
        if (!first)
            path += QLatin1Char('\\');
        path += name_from_host(name);
        first = false;
    }
    return path;
}

}  // namespace search
