// Vornilex's start-up as the program runs it (search/ui/main.cpp), ended when its window
// is first shown (first_shown.h). Run from the folder whose files the lists should show.
#include "program_start.h"
#include "designed_fonts.h"
#include "first_shown.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const desktop_look::FontConfigurationReading fonts;
    QApplication app(argc, argv);
    bench::FirstShown::install();
    const search::DriveMap drives = search::DriveMap::system();
    search::prepare_application(app);
    const std::unique_ptr<search::Form1> form = search::start_program(drives);
    fonts.finish();
    form->show();
    return QApplication::exec();
}
