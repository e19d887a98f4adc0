#pragma once
// What the parts of Form1's implementation share: form1.cpp wires the lists, the page view
// and the menus, form1_layout.cpp places the controls and follows the window's size, and
// form1_search.cpp runs the searches.
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <cmath>

namespace search::form1_parts {

inline const QString program_title = QStringLiteral("Vornilex");

// The status bar's progress changes at most ten times a second, and List1 takes the
// entries out of its sight as often: a person reads no more, and each repaint shapes its
// text anew, which a search of small files feels.
inline constexpr qint64 progress_ms = 100;

// The design is in twips: 15 of them are one logical pixel.
inline constexpr double twips_per_pixel = 15.0;

inline int pixels(double twips)
{
    return int(std::lround(twips / twips_per_pixel));
}

inline QRect twips_rect(int left, int top, int width, int height)
{
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

}  // namespace search::form1_parts
