#pragma once
// Both programs are designed in "ＭＳ Ｐゴシック" and "System", faces this platform does not
// have: they are drawn in IPAPGothic, else in any face that writes Japanese.
#include <QStringList>

class QCoreApplication;

namespace desktop_look {

// The designed face of every caption.
inline constexpr char16_t designed_gothic[] = u"ＭＳ Ｐゴシック";

// Installs the substitutions of both designed faces and makes "ＭＳ Ｐゴシック", at the size
// the desktop gives, the default font: the one every control without a designed font uses
// (menus, buttons, lists, boxes, status lines and messages). Call once, after the
// application exists and before any window.
void install_designed_fonts();

// The face that draws a designed face: the first installed of its substitutions (the name
// itself before they are installed). A font that asks for it by its own name spares the
// toolkit a search for the missing designed name, in fontconfig, for every script drawn.
QStringList designed_families(const QString &designed);

// Loads the toolkit's own texts in Japanese (qtbase_ja: the standard buttons, the boxes'
// context menus), whatever the locale. The translator lives as long as app. Returns false
// when the translation is not installed.
bool load_japanese_translations(QCoreApplication &app);

}  // namespace desktop_look
