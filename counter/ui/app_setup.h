#pragma once
// What Quellatto sets up once per run, before its first window: Qt's own texts in
// Japanese whatever the locale, and the designed faces (their substitutes, and the
// default font).
#include <QStringList>

class QApplication;

namespace counter {

// Loads qtbase_ja (the standard buttons' and the boxes' context-menu texts).
// Returns false when the translation is not installed.
bool load_japanese_translations(QApplication &app);

// "ＭＳ Ｐゴシック" and "System" are Windows faces: IPAPGothic stands in for both, then
// whatever Japanese faces the system has. The windows' default font, which every control
// without a designed font uses, is "ＭＳ Ｐゴシック" too, at the size the desktop gives.
void install_designed_fonts();

// The faces that draw a designed face, in order of preference (the name itself before
// the substitutions are installed). A font that asks for them by their own names spares
// the toolkit a search for the missing designed name, in fontconfig, for every script.
QStringList designed_families(const QString &designed);

// Both of the above.
void prepare_application(QApplication &app);

}  // namespace counter
