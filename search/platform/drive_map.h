#pragma once
// Drive-letter paths over a host without drives. The programs keep the Windows model
// of a path ("C:\home\ann\memo.txt"); this map translates it to host bytes and back.
#include "host_name.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace search {

class DriveMap {
public:
    DriveMap() = default;

    // C: is the host root "/"; mounted volumes under /media, /run/media and /mnt
    // follow as D:, E:, ... in name order.
    static DriveMap system();

    // A map whose only drive C: is the host folder `host_root` (tests build one on a
    // temporary folder, so the window runs on real files).
    static DriveMap with_root(const QByteArray &host_root);

    // Adds or replaces a drive. `host_root` is an absolute host folder.
    void add(QChar letter, const QByteArray &host_root);

    QList<QChar> letters() const;                      // in letter order
    std::optional<QByteArray> root_of(QChar letter) const;

    // "C:\a\\b\" -> "<root>/a/b". Letters are upper- or lower-case alike ("c:" is "C:");
    // a run of backslashes reads as one; "." and ".." are names like any other and are
    // passed through (the host resolves them). Gives nothing when the path does not
    // start with a known drive letter and a colon.
    std::optional<QByteArray> to_host(const QString &path) const;

    // The host path (absolute) written in this model, on the drive whose root is its
    // longest prefix: "<root>/a/b" -> "C:\a\b", the root itself -> "C:\". Gives nothing
    // when no drive holds it or a name in it holds a backslash (fits_drive_path).
    std::optional<QString> to_drive_path(const QByteArray &host_path) const;

private:
    QMap<QChar, QByteArray> m_roots;   // upper-case letter -> absolute host folder, no trailing '/' but for "/"
};

}  // namespace search
