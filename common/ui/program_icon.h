#pragma once
#include <QIcon>

namespace desktop_look {

// A program's window icon, from the images its resources hold as :/icons/NAME-SIZE.png
// (none: a null icon). The images are read at the icon's first use, not when the window
// is built: decoding all eight sizes took a tenth of the start-up, and a desktop that
// draws the icon in one size, or not at all, never needs the others. Any use reads them
// all, so the icon answers exactly as one built from the files at once.
QIcon program_icon(const QString &name);

}  // namespace desktop_look
