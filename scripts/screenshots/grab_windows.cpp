// Shows each window in a state worth a picture, the way a user gets there
// (typing, clicking, choosing a hit), and saves what it draws.
//
//   grab_windows OUT_DIR SAMPLE_ROOT [SUFFIX]
//
// SAMPLE_ROOT becomes drive C: of Vornilex; its desktop folder WINDOWS/ﾃﾞｽｸﾄｯﾌﾟ holds the
// Shift_JIS files that the folder search runs over. The pictures are OUT_DIR/<name>SUFFIX.png;
// without a suffix, the manuscript view also writes its PDF as
// SAMPLE_ROOT/quellatto-manuscript.pdf.
#include "app_setup.h"
#include "drive_map.h"
#include "fonts.h"
#include "form1.h"
#include "hit_list_model.h"
#include "manuscript_view.h"
#include "paragraph_text.h"
#include "quellatto_window.h"
#include "switching.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QString out_dir;
QString scratch_dir;   // SAMPLE_ROOT: the manuscript's PDF is written there
QString suffix;
bool failed = false;

template <class T>
T *control(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1StringView(name));
    if (!found) {
        std::fprintf(stderr, "no control %s in %s\n", name, qPrintable(window->objectName()));
        std::exit(1);
    }
    return found;
}

void settle(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "window %s not exposed\n", qPrintable(window->objectName()));
    QTest::qWait(50);
}

void save(QWidget *window, const QString &name)
{
    settle(window);
    const QString path = QDir(out_dir).filePath(name + suffix + u".png"_s);
    const QPixmap picture = window->grab();
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
        return;
    }
    std::printf("%s  %dx%d pixels, device pixel ratio %g\n", qPrintable(path),
                picture.width(), picture.height(), picture.devicePixelRatio());
}

// `window` with its menu `menu` drawn open below the menu's title, as it pops up.
void save_with_menu(QMainWindow *window, const char *menu_name, const QString &name)
{
    settle(window);
    auto *menu = control<QMenu>(window, menu_name);
    const QRect title = window->menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = window->menuBar()->mapTo(window, title.bottomLeft());
    menu->popup(window->mapToGlobal(at));
    settle(menu);
    const QPixmap shown = window->grab();
    const QPixmap opened = menu->grab();
    // Wide enough for the menu where it reaches past the window's edge.
    const qreal ratio = shown.devicePixelRatio();
    QPixmap picture(std::max(shown.width(), qRound((at.x() + opened.deviceIndependentSize().width()) * ratio)),
                    shown.height());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, shown);
        painter.drawPixmap(at, opened);
    }
    menu->hide();
    const QString path = QDir(out_dir).filePath(name + suffix + u".png"_s);
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
        return;
    }
    std::printf("%s  %dx%d pixels, device pixel ratio %g\n", qPrintable(path),
                picture.width(), picture.height(), picture.devicePixelRatio());
}

void click(QWidget *window, const char *name)
{
    QTest::mouseClick(control<QWidget>(window, name), Qt::LeftButton);
}

// Vornilex after a folder search for `phrase`, with hit entry `row` clicked: the view
// box shows the ten lines from the hit on, the phrase selected.
void vornilex(const QString &sample_root, const QString &phrase, int row)
{
    QDir::setCurrent(sample_root);
    search::Form1 form(search::DriveMap::with_root(QFile::encodeName(sample_root)),
                       u"C:\\Tools"_s);
    // The search ends with a notice; the picture is of the window after it was closed.
    form.set_message_handler([](QWidget *, const search::MessageRequest &) {
        return search::MessageAnswer::Ok;
    });
    form.start_up();
    form.show();
    settle(&form);

    // Japanese is typed through an input method, which commits the composed text.
    auto *text1 = control<QLineEdit>(&form, "Text1");
    text1->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(phrase);
    QCoreApplication::sendEvent(text1, &commit);
    click(&form, "Command3");
    QCoreApplication::processEvents();
    auto *list = control<QAbstractItemView>(&form, "List1");
    if (list->model()->rowCount() <= row) {
        std::fprintf(stderr, "the folder search found %d hits, too few\n", list->model()->rowCount());
        std::exit(1);
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    // The whole window: the menu bar, the designed client area and the status bar.
    save(form.window(), u"vornilex"_s);
}

void type_box(QWidget *window, const char *name, const QString &text)
{
    counter::set_box_text(control<QPlainTextEdit>(window, name), text);
}

// A short manuscript: dialogue, an indent, small kana, ー, …, ―― and dates.
const QString manuscript_sample = u"　吾輩は猫である。名前はまだ無い。\r\n"
                                  u"「そうだ、吾輩は猫である。名前はまだ無い。」\r\n"
                                  u"　その時、書生は言った。黒猫に向かって「お前は誰だ。」\r\n"
                                  u"「……ニャーッ。」\r\n"
                                  u"　12月の朝、書生はスーッと振り返った――。\r\n"
                                  u"\r\n"
                                  u"　どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"_s;

void quellatto()
{
    // The counter: スペース無し on a text with a full-width blank and a line break.
    counter::QuellattoWindow *form1 = counter::create_window(counter::WindowKind::Counter);
    form1->show();
    settle(form1);
    type_box(form1, "Text1", u"吾輩は猫である。　名前はまだ無い。\r\nどこで生れたかとんと見当がつかぬ。"_s);
    control<QAction>(form1, "mnunospace")->trigger();
    click(form1, "Command1");
    save(form1, u"quellatto-counter"_s);
    form1->close();

    // The counter after it took in a Shift_JIS file of the sample, its menu ファイル open.
    counter::QuellattoWindow *reader = counter::create_window(counter::WindowKind::Counter);
    reader->show();
    settle(reader);
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(QDir(scratch_dir).filePath(u"WINDOWS/ﾃﾞｽｸﾄｯﾌﾟ/neko.txt"_s))});
    QWidget *target = control<QPlainTextEdit>(reader, "Text1")->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    save_with_menu(reader, "mnufile", u"quellatto-counter-file"_s);
    reader->close();

    // The comparison: two lines that differ in two places.
    counter::QuellattoWindow *form2 = counter::create_window(counter::WindowKind::Comparison);
    form2->show();
    settle(form2);
    type_box(form2, "Text1", u"今日は晴れ、明日は雨。"_s);
    type_box(form2, "Text2", u"今日は曇り、明日も雨。"_s);
    click(form2, "Command1");
    save(form2, u"quellatto-compare"_s);
    form2->close();

    // The aligned comparison: two characters inserted, one replaced.
    counter::QuellattoWindow *aligned = counter::create_window(counter::WindowKind::Comparison);
    aligned->show();
    settle(aligned);
    control<QAction>(aligned, "mnualign")->trigger();
    type_box(aligned, "Text1", u"今日は晴れ、明日は雨。"_s);
    type_box(aligned, "Text2", u"今日は良く晴れ、明日も雨。"_s);
    click(aligned, "Command1");
    save(aligned, u"quellatto-compare-aligned"_s);
    aligned->close();

    // The conversion, 全角・半角 chosen, after its first click (half width to full).
    counter::QuellattoWindow *form3 = counter::create_window(counter::WindowKind::CaseConversion);
    form3->show();
    settle(form3);
    control<QAction>(form3, "mnukindwidth")->trigger();
    type_box(form3, "Text1", u"ABC ｶﾞｲﾄﾞ ﾊﾟﾝﾌﾚｯﾄ No.123"_s);
    click(form3, "Command1");
    save(form3, u"quellatto-convert"_s);
    form3->close();

    // The manuscript view, vertical and horizontal, of a text where each line rule shows:
    // 。」 hanging after a full row, 「 moved off a row's last cell, 12 in one cell.
    counter::QuellattoWindow *counter_window = counter::create_window(counter::WindowKind::Counter);
    counter_window->show();
    settle(counter_window);
    type_box(counter_window, "Text1", manuscript_sample);
    control<QAction>(counter_window, "mnumanuscriptview")->trigger();
    auto *view = counter_window->findChild<counter::ManuscriptView *>();
    if (!view) {
        std::fprintf(stderr, "no manuscript view\n");
        std::exit(1);
    }
    control<QAction>(view, "mnuvertical")->trigger();
    save(view, u"quellatto-manuscript-vertical"_s);
    control<QAction>(view, "mnuhorizontal")->trigger();
    control<QAction>(view, "mnugreen")->trigger();
    view->resize(620, 780);
    save(view, u"quellatto-manuscript-horizontal"_s);
    if (suffix.isEmpty()) {
        // The PDF, vertical on A4 in red, for the picture of its first page.
        control<QAction>(view, "mnuvertical")->trigger();
        control<QAction>(view, "mnured")->trigger();
        const QString pdf = QDir(scratch_dir).filePath(u"quellatto-manuscript.pdf"_s);
        view->set_file_chooser([pdf] { return pdf; });
        view->save_pdf();
        std::printf("%s\n", qPrintable(pdf));
    }
    counter_window->close();
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: grab_windows OUT_DIR SAMPLE_ROOT [SUFFIX]\n");
        return 2;
    }
    out_dir = QDir(args[1]).absolutePath();
    scratch_dir = QDir(args[2]).absolutePath();
    suffix = args.value(3);

    // What both programs set up before their first window.
    counter::prepare_application(app);
    search::install_designed_fonts();

    vornilex(QDir(args[2]).absolutePath(), u"猫"_s, 1);
    quellatto();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed ? 1 : 0;
}
