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
    // Last: it waits for the font configuration read since the start of main.
    install_designed_fonts();
}

}  // namespace counter
