#pragma once
// The window is designed in "ＭＳ Ｐゴシック" and "System", faces this platform does not
// have (desktop_look sets up what draws them).
#include "designed_fonts.h"

namespace search {

using desktop_look::install_designed_fonts;

// The face that draws "ＭＳ Ｐゴシック".
inline QStringList gothic_families()
{
    return desktop_look::designed_families(QString::fromUtf16(desktop_look::designed_gothic));
}

}  // namespace search
