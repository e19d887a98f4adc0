#include "app_setup.h"
#include "style_icons.h"

#include <QApplication>

namespace counter {

void prepare_application(QApplication &app)
{
    load_japanese_translations(app);
    install_designed_fonts();
    desktop_look::install_style();
    QApplication::setQuitOnLastWindowClosed(true);
    // Lets a desktop match the windows to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.quellatto"));
}

}  // namespace counter
