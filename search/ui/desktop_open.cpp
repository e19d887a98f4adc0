/*
 * Passes URLs to QDesktopServices, and turns a host path into a file URL and back, byte for byte.
 */
#include "desktop_open.h"

#include <QDesktopServices>

namespace search {

bool open_with_desktop(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QUrl host_file_url(const QByteArray &host_path)
{
    // Slashes stay literal and unreserved characters stay as they are; every other byte is
    // escaped.
    return QUrl::fromEncoded("file://" + host_path.toPercentEncoding("/"), QUrl::StrictMode);
}

QByteArray host_path_of_url(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

}  // namespace search
