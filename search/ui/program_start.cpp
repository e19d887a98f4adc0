#include "program_start.h"
#include "fonts.h"
#include "remembered_options.h"
#include "style_icons.h"

#include <QApplication>
#include <QFile>

namespace search {

void prepare_application(QApplication &app)
{
    // Every caption is Japanese, the toolkit's own buttons and menus too, whatever the
    // locale of the session.
    desktop_look::load_japanese_translations(app);
    desktop_look::install_style();
    // Lets a desktop match the window to the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.vornilex"));
    // Last, and ahead of the font configuration read since the start of main: the
    // window's first controls draw no text, and are built while it is read.
    desktop_look::install_designed_fonts_ahead();
}

std::unique_ptr<Form1> start_program(const DriveMap &drives, const QByteArray &start_path)
{
    const QString program_folder =
        drives.to_drive_path(QFile::encodeName(QCoreApplication::applicationDirPath())).value_or(QString());
    auto form = [&] {
        // The menus and lists read their remembered options through one opening.
        const desktop_look::RememberedOptions::Held held(remembered_options());
        auto built = std::make_unique<Form1>(drives, program_folder);
        built->start_up();
        return built;
    }();
    if (start_path.isEmpty())
        return form;
    const std::optional<StartPath> start =
        resolve_start_path(drives, start_path, host_working_folder());
    if (start) {
        form->open_start_path(*start);
    } else {
        // Told over the shown window, once the event loop runs.
        Form1 *shown = form.get();
        QMetaObject::invokeMethod(shown, [shown, start_path] { shown->tell_cannot_open(start_path); },
                                  Qt::QueuedConnection);
    }
    return form;
}

}  // namespace search
