// What the search window offers beyond its design, in the frame around it: the menu bar
// and the status bar, subfolders, the stop, a folder or file from outside, and hits that
// open and copy. With none of it used, the designed window is unchanged (the other
// window tests).
#include "form1_fixture.h"
#include "hit_entry.h"
#include "program_start.h"
#include "window_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

QString entry(const QString &name, qint64 line) { return make_hit_entry(name, line); }

// The tree of the subfolder search: a hit in a.txt (line 2), sub\b.txt (1),
// sub\deeper\c.txt (3) and Zeta\d.txt (1); none to find in a hidden folder, in a file
// the pattern leaves out, or through a link back to the top.
void write_tree(Window &w)
{
    w.write(u"work/a.txt"_s, "x\r\nneedle a\r\n");
    w.write(u"work/sub/b.txt"_s, "needle b\r\n");
    w.write(u"work/sub/deeper/c.txt"_s, "1\r\n2\r\nneedle c\r\n4\r\n");
    w.write(u"work/Zeta/d.txt"_s, "needle d\r\n");
    w.write(u"work/.hidden/e.txt"_s, "needle e\r\n");
    w.write(u"work/sub/notes.log"_s, "needle log\r\n");
    QVERIFY(QFile::link(u".."_s, w.host(u"work/sub/loop"_s)));
}

// 2 MiB and more: several reads, with a hit in the first read and one in the last.
QByteArray long_file()
{
    QByteArray bytes = "needle first\r\n";
    while (bytes.size() < 2 * 1024 * 1024)
        bytes += "a line of the long file in the middle\r\n";
    return bytes + "needle last\r\n";
}

qint64 long_file_last_line()
{
    return long_file().count("\r\n");
}

QAction *action(const Window &w, const char *name) { return w.get<QAction>(name); }

QString status(const Window &w) { return w.form->frame()->status_text(); }

}  // namespace

class TstForm1Desktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void frame_around_designed_client_area();
    void frame_resized_by_user();

    void subfolders_data();
    void subfolders();
    void subfolder_hit_jumps_and_moves();
    void subfolder_option_remembered();

    void stop_data();
    void stop();
    void inside_a_long_file_data();
    void inside_a_long_file();
    void window_destroyed_inside_a_long_file();

    void status_bar();

    void start_path_data();
    void start_path();
    void drop_opens_folder();
    void program_started_on_a_path();

    void context_menu_opens_and_copies();
};

void TstForm1Desktop::initTestCase()
{
    install_designed_fonts();
    // The remembered options of these tests go to the test's own configuration folder
    // (XDG_CONFIG_HOME, set for every test), not the user's. Qt's test mode would put
    // them in one folder shared by every test running at the same time.
}

void TstForm1Desktop::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s).clear();
}

// The bars frame the client area: Form1 keeps its designed size, and nothing in it moves.
void TstForm1Desktop::frame_around_designed_client_area()
{
    Window w;
    Form1 *form = w.open();
    WindowFrame *frame = form->frame();
    QCOMPARE(form->window(), static_cast<QWidget *>(frame));
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->windowTitle(), u"Vornilex"_s);
    QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->size(), QSize(442, 383));
    const int menu_height = frame->menu_bar()->height();
    QVERIFY(menu_height > 0);
    QCOMPARE(form->pos(), QPoint(0, menu_height));
    QCOMPARE(frame->status_bar()->geometry().top(), menu_height + 383);
    QCOMPARE(frame->height(), menu_height + 383 + frame->status_bar()->height());

    // The menu 検索: サブフォルダも検索 off at first, 検索を中止 only while a run goes on.
    // The menus left to right: 検索, 文字コード (how files read), ファイルの種類 (which
    // files are listed).
    const QList<QAction *> menus = frame->menu_bar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), u"検索"_s);
    QCOMPARE(menus[1]->text(), u"文字コード"_s);
    QCOMPARE(menus[2]->text(), u"ファイルの種類"_s);
    QStringList items;
    for (QAction *item : menus[0]->menu()->actions())
        if (!item->isSeparator())
            items << item->text();
    QCOMPARE(items, (QStringList{u"サブフォルダも検索"_s, u"大文字と小文字を区別しない"_s,
                                 u"全角と半角を区別しない"_s, u"ひらがなとカタカナを区別しない"_s,
                                 u"正規表現"_s, u"検索を中止"_s}));
    QVERIFY(action(w, "mnusub")->isCheckable());
    QVERIFY(!action(w, "mnusub")->isChecked());
    QVERIFY(!action(w, "mnustop")->isEnabled());
    QCOMPARE(action(w, "mnustop")->shortcut(), QKeySequence(Qt::Key_Escape));

    // Closing the frame closes the window, as its close control does.
    frame->close();
    QVERIFY(!form->isVisible());
}

// The user sizes the frame: the client area takes what the bars leave, the view box
// follows its rule, and the designed controls stay where they are.
void TstForm1Desktop::frame_resized_by_user()
{
    Window w;
    Form1 *form = w.open();
    WindowFrame *frame = form->frame();
    const QRect list1 = w.list1()->geometry();
    frame->resize(520, 500);
    QCoreApplication::processEvents();
    const int bars = frame->menu_bar()->height() + frame->status_bar()->height();
    QCOMPARE(form->size(), QSize(520, 500 - bars));
    QCOMPARE(w.text2()->size(),
             QSize(qRound((520 * 15 - 500) / 15.0), qRound(((500 - bars) * 15 - 5120) / 15.0)));
    QCOMPARE(w.list1()->geometry(), list1);
    QCOMPARE(w.text2()->pos(), QPoint(16, 288));
}

void TstForm1Desktop::subfolders_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");

    QTest::newRow("on: File1's files, then each subfolder depth first")
        << true << u"needle"_s
        << QStringList{entry(u"a.txt"_s, 2), entry(u"sub\\b.txt"_s, 1), entry(u"sub\\deeper\\c.txt"_s, 3),
                       entry(u"Zeta\\d.txt"_s, 1)}
        << u"検索を終了しました"_s;
    QTest::newRow("off: File1's files only, as designed")
        << false << u"needle"_s << QStringList{entry(u"a.txt"_s, 2)} << u"検索を終了しました"_s;
    QTest::newRow("on, found only below: found") << true << u"needle c"_s
        << QStringList{entry(u"sub\\deeper\\c.txt"_s, 3)} << u"検索を終了しました"_s;
    QTest::newRow("on, found nowhere: not found, once for the whole tree")
        << true << u"nowhere"_s << QStringList{} << u"見つかりません"_s;
}

void TstForm1Desktop::subfolders()
{
    QFETCH(bool, subfolders);
    QFETCH(QString, phrase);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);

    Window w;
    write_tree(w);
    w.open();
    action(w, "mnusub")->setChecked(subfolders);
    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.messages(), QStringList{message});
    QCOMPARE(w.list1()->model()->rowCount(), entries.size());
}

void TstForm1Desktop::subfolder_hit_jumps_and_moves()
{
    Window w;
    write_tree(w);
    w.open();
    action(w, "mnusub")->setChecked(true);
    w.text1()->setText(u"needle"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);

    QAbstractItemView *list = w.list1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QCOMPARE(w.form->flglist(), qint16(1));
    QCOMPARE(w.label2()->text(), u"3"_s);
    QCOMPARE(w.text2()->toPlainText(), shown({u"needle c"_s, u"4"_s}));
    QCOMPARE(w.text2()->textCursor().selectedText(), u"needle"_s);
    QCOMPARE(status(w), u"sub\\deeper\\c.txt · Shift_JIS · CR LF"_s);

    QTest::mouseClick(w.button("Command5"), Qt::LeftButton);   // ▲ goes on in c.txt
    QCOMPARE(w.text2()->toPlainText(), shown({u"2"_s, u"needle c"_s, u"4"_s}));
    w.text3()->setText(u"1"_s);
    QTest::keyClick(w.text3(), Qt::Key_Return);
    QCOMPARE(w.text2()->toPlainText(), shown({u"1"_s, u"2"_s, u"needle c"_s, u"4"_s}));

    // 削除 still deletes File1's selected file, never the hit's.
    w.file1()->set_selected(0);
    QTest::mouseClick(w.button("Command2"), Qt::LeftButton);
    QVERIFY(!QFile::exists(w.host(u"work/a.txt"_s)));
    QVERIFY(QFile::exists(w.host(u"work/sub/deeper/c.txt"_s)));
}

void TstForm1Desktop::subfolder_option_remembered()
{
    {
        Window w;
        w.open();
        QVERIFY(!action(w, "mnusub")->isChecked());
        action(w, "mnusub")->trigger();
    }
    Window again;
    again.open();
    QVERIFY(action(again, "mnusub")->isChecked());

    // A value this program never writes is ignored.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s)
        .setValue(u"search/subfolders"_s, u"maybe"_s);
    Window odd;
    odd.open();
    QVERIFY(!action(odd, "mnusub")->isChecked());
}

void TstForm1Desktop::stop_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("entries");

    // Three files in Dir1, each a hit; the stop comes before the second file.
    const QStringList first{entry(u"a.txt"_s, 1)};
    QTest::newRow("Esc in the window") << u"esc"_s << false << first;
    QTest::newRow("Esc with the focus in List1") << u"esc in List1"_s << false << first;
    QTest::newRow("the menu item 検索を中止") << u"menu"_s << false << first;
    QTest::newRow("with subfolders, the walk stops too") << u"esc"_s << true << first;
}

void TstForm1Desktop::stop()
{
    QFETCH(QString, how);
    QFETCH(bool, subfolders);
    QFETCH(QStringList, entries);

    Window w;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), "needle\r\n");
    w.write(u"work/sub/d.txt"_s, "needle\r\n");
    w.open();
    action(w, "mnusub")->setChecked(subfolders);
    bool stop_enabled = false;
    Window::at_pump(1, [&] {
        stop_enabled = action(w, "mnustop")->isEnabled();
        if (how == u"menu")
            action(w, "mnustop")->trigger();
        else
            QTest::keyClick(how == u"esc" ? w.text1() : static_cast<QWidget *>(w.list1()), Qt::Key_Escape);
    });
    w.text1()->setText(u"needle"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY(stop_enabled);
    QCOMPARE(w.entries(), entries);   // the hits found so far stay
    QCOMPARE(w.messages(), QStringList{u"検索を中止しました"_s});
    QVERIFY(!action(w, "mnustop")->isEnabled());
    QVERIFY(!w.form->search_running());
    for (const char *name : {"Command1", "Command3", "Command4"})
        QVERIFY(w.button(name)->isEnabled());
    QVERIFY(status(w).startsWith(u"中止 · 1 件 · "_s));

    // Esc when nothing runs stops nothing and asks nothing.
    QTest::keyClick(w.text1(), Qt::Key_Escape);
    QCOMPARE(w.messages().size(), 1);
}

void TstForm1Desktop::inside_a_long_file_data()
{
    QTest::addColumn<QString>("search");   // Command1 or Command3
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<qint64>>("hits");   // of long.txt
    QTest::addColumn<QStringList>("messages");

    const QList<qint64> both{1, long_file_last_line()};
    const QString finished = u"検索を終了しました"_s;
    QTest::newRow("検索, Esc: stopped inside the file") << u"Command1"_s << u"esc"_s
        << QList<qint64>{1} << QStringList{u"検索を中止しました"_s};
    QTest::newRow("フォルダ検索, Esc: stopped inside the file") << u"Command3"_s << u"esc"_s
        << QList<qint64>{1} << QStringList{u"検索を中止しました"_s};
    QTest::newRow("a jump to the first hit, and the search goes on") << u"Command3"_s << u"jump"_s
        << both << QStringList{finished};
    QTest::newRow("a page move in the file shown") << u"Command3"_s << u"page"_s << both << QStringList{finished};
    QTest::newRow("a folder change") << u"Command3"_s << u"folder"_s << both << QStringList{finished};
    QTest::newRow("deleting the very file being read: it is read to its end")
        << u"Command3"_s << u"delete"_s << both << QStringList{u"削除しますか？"_s, finished};
    QTest::newRow("window closed: the run ends, nothing more is asked") << u"Command3"_s << u"close"_s
        << QList<qint64>{1} << QStringList{};
    QTest::newRow("検索, window closed") << u"Command1"_s << u"close"_s << QList<qint64>{1} << QStringList{};
}

// Events run inside a long file, and everything that may run between two files is as
// safe there: the search goes on in the file it holds open, or stops.
void TstForm1Desktop::inside_a_long_file()
{
    QFETCH(QString, search);
    QFETCH(QString, action);
    QFETCH(QList<qint64>, hits);
    QFETCH(QStringList, messages);

    Window w;
    w.write(u"work/long.txt"_s, long_file());
    w.write(u"work/other/o.txt"_s, "other\r\n");
    w.open();
    w.file1()->set_selected(0);
    w.form->set_pause_interval_ms(0);   // a pause at every read of the file
    QStringList disabled;
    // Pump 0 is at the first read, when nothing is found yet; pump 2 is inside the file
    // after the first hit.
    Window::at_pump(2, [&] {
        for (const char *name : {"Command1", "Command3", "Command4"})
            if (!w.button(name)->isEnabled())
                disabled << QString::fromLatin1(name);
        if (action == u"esc") {
            QTest::keyClick(w.text1(), Qt::Key_Escape);
        } else if (action == u"jump") {
            QAbstractItemView *list = w.list1();
            w.form->hit_list()->commit();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        } else if (action == u"page") {
            QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
        } else if (action == u"folder") {
            QVERIFY(w.dir1()->set_path(u"C:\\work\\other"_s));
        } else if (action == u"delete") {
            w.button("Command2")->click();
        } else if (action == u"close") {
            w.form->close();
        }
    });
    w.text1()->setText(u"needle"_s);
    w.button(search.toLatin1().constData())->click();

    QStringList expected;
    for (qint64 line : hits)
        expected << entry(u"long.txt"_s, line);
    QCOMPARE(w.entries(), expected);
    QCOMPARE(w.messages(), messages);
    QCOMPARE(disabled, (QStringList{u"Command1"_s, u"Command3"_s, u"Command4"_s}));
    if (action == u"jump") {
        QCOMPARE(w.text2()->textCursor().selectedText(), u"needle"_s);
        QCOMPARE(w.label2()->text(), u"1"_s);
    }
    if (action == u"delete")
        QVERIFY(!QFile::exists(w.host(u"work/long.txt"_s)));
    if (action == u"close")
        QVERIFY(!w.form->isVisible());
    else
        QVERIFY(w.button("Command3")->isEnabled());
}

void TstForm1Desktop::window_destroyed_inside_a_long_file()
{
    Window w;
    w.write(u"work/long.txt"_s, long_file());
    w.open();
    w.form->set_pause_interval_ms(0);
    Window::at_pump(2, [&] { w.form.reset(); });
    w.text1()->setText(u"needle"_s);
    w.button("Command3")->click();
    QVERIFY(!w.form);
    QCOMPARE(w.messages(), QStringList());
}

void TstForm1Desktop::status_bar()
{
    Window w;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), "needle\r\n");
    w.open();
    w.file1()->set_selected(1);
    QCOMPARE(status(w), u"b.txt · Shift_JIS · CR LF"_s);

    QString during;
    Window::at_pump(2, [&] { during = status(w); });
    w.text1()->setText(u"needle"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    // Progress is shown once a frame at most: at the start, and when a frame has passed.
    QVERIFY2(QRegularExpression(u"^検索中… [0-2] / 3 ファイル · [0-2] 件$"_s).match(during).hasMatch(),
             qPrintable(during));
    QVERIFY2(QRegularExpression(u"^3 件 · 3 ファイル · \\d+\\.\\d\\d 秒$"_s).match(status(w)).hasMatch(),
             qPrintable(status(w)));

    // With subfolders the total is not known ahead; the summary counts every file.
    action(w, "mnusub")->setChecked(true);
    w.write(u"work/sub/deeper/d.txt"_s, "needle\r\n");
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY2(status(w).startsWith(u"4 件 · 4 ファイル · "_s), qPrintable(status(w)));

    // A listed file gone since the list was read is visited, but not counted as searched.
    QVERIFY(QFile::remove(w.host(u"work/a.txt"_s)));
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY2(status(w).startsWith(u"3 件 · 3 ファイル · "_s), qPrintable(status(w)));
}

void TstForm1Desktop::start_path_data()
{
    QTest::addColumn<QString>("given");   // relative to the temporary root; "/dev/null" as is
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("a folder: its first file shown") << u"tree/sub"_s << u"C:\\tree\\sub"_s
        << u"b.txt"_s << shown({u"needle b"_s}) << QStringList{};
    QTest::newRow("a file: its folder, the file selected and shown") << u"tree/sub/deeper/c.txt"_s
        << u"C:\\tree\\sub\\deeper"_s << u"c.txt"_s << shown({u"1"_s, u"2"_s, u"needle c"_s, u"4"_s})
        << QStringList{};
    QTest::newRow("a path with a trailing slash") << u"tree/Zeta/"_s << u"C:\\tree\\Zeta"_s << u"d.txt"_s
        << shown({u"needle d"_s}) << QStringList{};
    QTest::newRow("a file the list does not show: its folder, and one message") << u"tree/sub/notes.log"_s
        << u"C:\\tree\\sub"_s << u"b.txt"_s << shown({u"needle b"_s})
        << QStringList{u"notes.log はファイル一覧に表示されないファイルです"_s};
    const QString work = u"C:\\work"_s;
    QTest::newRow("missing: the designed start, one message") << u"tree/missing"_s << work << QString()
        << QString() << QStringList{u"*/tree/missing を開けません"_s};
    QTest::newRow("a FIFO: no hang") << u"tree/pipe.txt"_s << work << QString() << QString()
        << QStringList{u"*/tree/pipe.txt を開けません"_s};
    QTest::newRow("a dangling link") << u"tree/dangling.txt"_s << work << QString() << QString()
        << QStringList{u"*/tree/dangling.txt を開けません"_s};
    QTest::newRow("a device") << u"/dev/null"_s << work << QString() << QString()
        << QStringList{u"/dev/null を開けません"_s};
}

void TstForm1Desktop::start_path()
{
    QFETCH(QString, given);
    QFETCH(QString, folder);
    QFETCH(QString, selected);
    QFETCH(QString, view);
    QFETCH(QStringList, messages);

    Window w;
    w.write(u"tree/a.txt"_s, "x\r\nneedle a\r\n");
    w.write(u"tree/sub/b.txt"_s, "needle b\r\n");
    w.write(u"tree/sub/notes.log"_s, "needle log\r\n");
    w.write(u"tree/sub/deeper/c.txt"_s, "1\r\n2\r\nneedle c\r\n4\r\n");
    w.write(u"tree/Zeta/d.txt"_s, "needle d\r\n");
    w.fifo(u"tree/pipe.txt"_s);
    QVERIFY(QFile::link(w.host(u"tree/gone.txt"_s), w.host(u"tree/dangling.txt"_s)));
    w.open();
    const QString host = given.startsWith(u'/') ? given : w.host(given);
    w.form->open_from_outside(QFile::encodeName(host));

    QCOMPARE(w.dir1()->path(), folder);
    QCOMPARE(w.file1()->selected_name(), selected);
    QCOMPARE(w.text2()->toPlainText(), view);
    QCOMPARE(w.messages().size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QString text = w.messages()[i];
        if (messages[i].startsWith(u'*'))
            QVERIFY2(text.endsWith(messages[i].mid(1)) && text.startsWith(u'/'), qPrintable(text));
        else
            QCOMPARE(text, messages[i]);
    }
    if (!selected.isEmpty())
        QCOMPARE(w.label2()->text(), u"1"_s);
}

void TstForm1Desktop::drop_opens_folder()
{
    Window w;
    w.write(u"tree/sub/b.txt"_s, "needle b\r\n");
    w.open();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(w.host(u"tree/sub"_s))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(w.dir1()->path(), u"C:\\tree\\sub"_s);
    QCOMPARE(w.file1()->selected_name(), u"b.txt"_s);

    // Text, or several files at once, is no drop for the window.
    QMimeData text;
    text.setText(u"C:\\tree"_s);
    QDragEnterEvent refused(QPoint(200, 200), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.form.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

// The program's own start: the path opens before the window is first shown; one that
// cannot be opened is told once the window shows.
void TstForm1Desktop::program_started_on_a_path()
{
    Window w;
    w.write(u"tree/sub/deeper/c.txt"_s, "1\r\n2\r\nneedle c\r\n");
    const DriveMap drives = w.drives();
    {
        const std::unique_ptr<Form1> form =
            start_program(drives, QFile::encodeName(w.host(u"tree/sub/deeper/c.txt"_s)));
        QVERIFY(!form->isVisible());
        QCOMPARE(form->findChild<DirList *>(u"Dir1"_s)->path(), u"C:\\tree\\sub\\deeper"_s);
        QCOMPARE(form->findChild<FileList *>(u"File1"_s)->selected_name(), u"c.txt"_s);
        QCOMPARE(form->findChild<QPlainTextEdit *>(u"Text2"_s)->toPlainText(), shown({u"1"_s, u"2"_s, u"needle c"_s}));
    }
    QStringList told;
    const std::unique_ptr<Form1> form = start_program(drives, "/nonexistent/place");
    form->set_message_handler([&](QWidget *, const MessageRequest &request) {
        told << request.text;
        return MessageAnswer::Ok;
    });
    QCOMPARE(form->findChild<DirList *>(u"Dir1"_s)->path(), u"C:\\work"_s);
    QVERIFY(told.isEmpty());
    form->show();
    QTRY_COMPARE(told, QStringList{u"/nonexistent/place を開けません"_s});
}

void TstForm1Desktop::context_menu_opens_and_copies()
{
    Window w;
    write_tree(w);
    // A folder whose name is not UTF-8: the opened URL still names it byte for byte.
    const QByteArray odd_folder = QFile::encodeName(w.host(u"work"_s)) + "/\xff\xfe";
    QVERIFY(::mkdir(odd_folder.constData(), 0755) == 0);
    // The temporary folder's own clean-up cannot name it: take it away here.
    const auto remove_odd = qScopeGuard([&] {
        ::unlink((odd_folder + "/odd.txt").constData());
        ::rmdir(odd_folder.constData());
    });
    {
        const int fd = ::open((odd_folder + "/odd.txt").constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, "needle odd\r\n", 12) == 12);
        ::close(fd);
    }
    w.open();
    QList<QUrl> opened;
    w.form->set_url_opener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    action(w, "mnusub")->setChecked(true);
    w.text1()->setText(u"needle"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries().size(), 5);

    const auto select = [&](int row) {
        QAbstractItemView *list = w.list1();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    };
    const auto host_of = [](const QUrl &url) {
        return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    };
    select(2);   // sub\deeper\c.txt
    action(w, "mnuopen")->trigger();
    action(w, "mnuopenfolder")->trigger();
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened[0].isLocalFile());
    QCOMPARE(host_of(opened[0]), QFile::encodeName(w.host(u"work/sub/deeper/c.txt"_s)));
    QCOMPARE(host_of(opened[1]), QFile::encodeName(w.host(u"work/sub/deeper"_s)));

    action(w, "mnucopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), entry(u"sub\\deeper\\c.txt"_s, 3));
    select(0);
    w.list1()->setFocus();
    QTest::keyClick(w.list1(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), entry(u"a.txt"_s, 2));

    // The entry of the folder that is not UTF-8 opens that very file.
    const int odd_row = int(w.entries().indexOf(entry(name_from_host("\xff\xfe") + u"\\odd.txt"_s, 1)));
    QVERIFY(odd_row >= 0);
    select(odd_row);
    QCOMPARE(w.text2()->toPlainText(), shown({u"needle odd"_s}));
    action(w, "mnuopen")->trigger();
    QCOMPARE(host_of(opened.last()), odd_folder + "/odd.txt");
    QVERIFY(w.asked.size() == 1);   // the folder search's own message only; no file written

    // Another folder shown since: a subfolder's entry still opens the file it was found in.
    QVERIFY(w.dir1()->set_path(u"C:\\work\\sub"_s));
    select(2);
    action(w, "mnuopen")->trigger();
    action(w, "mnuopenfolder")->trigger();
    QCOMPARE(host_of(opened.at(opened.size() - 2)), QFile::encodeName(w.host(u"work/sub/deeper/c.txt"_s)));
    QCOMPARE(host_of(opened.last()), QFile::encodeName(w.host(u"work/sub/deeper"_s)));
}

QTEST_MAIN(TstForm1Desktop)
#include "tst_form1_desktop.moc"
