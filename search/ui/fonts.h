#pragma once

#include <QStringList>

namespace search {

// The window is designed in "ＭＳ Ｐゴシック" and "System", faces this platform does not
// have: they are drawn in IPAPGothic, else in any face that writes Japanese. The window's
// default font, which every control without a designed font uses (menus, buttons, lists,
// the page view, the status bar and the messages), is "ＭＳ Ｐゴシック" too, at the size
// the desktop gives. Call once, after the application exists and before any window.
void install_designed_fonts();

// The faces that draw "ＭＳ Ｐゴシック", in order of preference (the name itself before the
// substitutions are installed). A font that asks for them by their own names spares the
// toolkit a search for the missing designed name, in fontconfig, for every script drawn.
QStringList gothic_families();

}  // namespace search
