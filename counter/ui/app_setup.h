#pragma once
// What Quellatto sets up once per run, before its first window: Qt's own texts in
// Japanese whatever the locale, and the designed faces (their substitutes, and the
// default font).
#include "designed_fonts.h"

class QApplication;

namespace counter {

// From desktop_look, which both programs share: qtbase_ja, the standard buttons' and the boxes'
// context-menu texts; the designed faces' substitutes and the default font.
using desktop_look::designed_families;
using desktop_look::install_designed_fonts;
using desktop_look::load_japanese_translations;

// Both of the above, and how the windows end the run.
void prepare_application(QApplication &app);

}  // namespace counter
