#pragma once
// The toolkit's style, as it would be chosen, with its standard icons given without
// opening every image format plugin at start.
class QStyle;

namespace desktop_look {

// The style both programs' windows are drawn in: the one the toolkit would choose, with
// the same standard icons. Reading any image through the toolkit's reader, even one of
// its own built-in PNGs, loads and asks every image format plugin installed (GIF, ICO,
// JPEG with its library) before the first frame: 2.4 million instructions and its
// libraries' pages.
// So the folder icons the lists draw are read as the PNGs they are, and the icon of a
// menu bar's overflow button, which shows only in a window too narrow for its menus, is
// asked of the style at its first use. With an icon theme set, the folder icons come
// from the style as before. The caller owns the
// style; the application must exist.
QStyle *make_style();

// Makes make_style() the application's style. Call once, after the application exists
// and before any window.
void install_style();

}  // namespace desktop_look
