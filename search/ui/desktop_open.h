#pragma once
// Opening a file or folder with the desktop's own application. The window opens through
// an UrlOpener, so tests answer without starting any application; the program's opener
// asks the desktop (QDesktopServices).
#include "drive_map.h"

#include <QUrl>
#include <functional>

namespace search {

using UrlOpener = std::function<bool(const QUrl &url)>;

bool open_with_desktop(const QUrl &url);

// The file URL of a host path, byte for byte: a name that is not UTF-8 is percent-encoded
// as its bytes, so the application opens that very file.
QUrl host_file_url(const QByteArray &host_path);

// The host path of a dropped or passed file URL, byte for byte; empty for other URLs.
QByteArray host_path_of_url(const QUrl &url);

}  // namespace search
