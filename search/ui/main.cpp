// Vornilex: finds a phrase in the text files of a folder and shows where it occurs.
//   vornilex [FOLDER | FILE]
#include "designed_fonts.h"
#include "program_start.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const desktop_look::FontConfigurationReading fonts;
    QApplication app(argc, argv);
    const search::DriveMap drives = search::DriveMap::system();
    search::prepare_application(app);
    // "vornilex FOLDER" or "vornilex FILE" (a file manager's "Open With"): the argument's
    // own bytes, so a name that is not UTF-8 still names its file. The toolkit has taken
    // its own options out of argv already.
    const QByteArray start_path = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const std::unique_ptr<search::Form1> form = search::start_program(drives, start_path);
    fonts.finish();
    form->show();
    return QApplication::exec();
}
