// The yardstick of the start-up rows: a Qt Widgets window that shows one Japanese label,
// ended when it is first shown (first_shown.h). Drawing Japanese text starts fontconfig
// and finds a Japanese face, as any Japanese window's first frame must.
#include "first_shown.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bench::FirstShown::install();
    QLabel window(QStringLiteral("吾輩は猫である。名前はまだ無い。"));
    window.show();
    return QApplication::exec();
}
