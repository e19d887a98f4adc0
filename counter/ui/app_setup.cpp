#include "app_setup.h"
#include "style_icons.h"

#include <QApplication>

namespace counter {

void prepare_application(QApplication &app)
{
    load_japanese_translations(app);
    desktop_look::install_style();
    QApplication::setQuitOnLastWindowClosed(true);
    // Lets a desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quellatto"));
    // Last, and ahead of the font configuration read since the start of main: the
    // window's frame is built while it is read.
    desktop_look::install_designed_fonts_ahead();
}

}  // namespace counter
