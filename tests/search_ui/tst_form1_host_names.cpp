// Files and folders named in code page 932 bytes, as archives and shares from the
// Japanese desktop leave them: the window shows their names as they read, and every
// open, search, jump and delete still goes to the very file on disk.
#include "form1_fixture.h"
#include "hit_entry.h"
#include "window_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QToolTip>
#include <QUrl>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// The names of the folder a user unpacked, in code page 932 bytes.
const QByteArray cat_diary = "\x94\x4c\x82\xcc\x93\xfa\x8b\x4c.txt";   // 猫の日記.txt
// The trail byte 0x5C is the ASCII backslash, the separator the window puts between folder and
// file in entries such as 日記\メモ.txt; this name and ソフト.txt each hold such a byte inside a
// character.
const QByteArray spreadsheet = "\x95\x5c\x8c\x76\x8e\x5a.txt";         // 表計算.txt, 0x5C inside 表
const QByteArray software = "\x83\x5c\x83\x74\x83\x67.txt";            // ソフト.txt, 0x5C inside ソ
const QByteArray diary = "\x93\xfa\x8b\x4c";                           // 日記
// メモ.txt is written inside the folder 日記, so a subfolder search reports it under the joined name
// 日記\メモ.txt.
const QByteArray memo = "\x83\x81\x83\x82.txt";                        // メモ.txt

// Callback for nftw: removes whatever entry it is handed; a nonzero return from remove() ends the
// walk there.
int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

// The temporary folder's own clean-up names files in UTF-8: these names it cannot reach.
class RawFolder {
public:
    // The root is the host path of the window's top folder, turned into local bytes by
    // QFile::encodeName; every other path is built from it by appending raw bytes.
    explicit RawFolder(const Window &w) : m_root(QFile::encodeName(w.host(QString()))) {}
    // FTW_DEPTH hands a folder to remove_entry after its contents, so remove() finds it empty;
    // FTW_PHYS removes a symbolic link itself instead of following it. The walk ends with the
    // root. Each test declares its RawFolder after its Window, so this runs before the Window is
    // destroyed.
    ~RawFolder() { ::nftw(m_root.constData(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }
    RawFolder(const RawFolder &) = delete;
    RawFolder &operator=(const RawFolder &) = delete;

    // Joins raw bytes with no conversion, so a code page 932 name reaches open, mkdir and access
    // byte for byte.
    QByteArray host(const QByteArray &relative) const { return m_root + '/' + relative; }
    void write(const QByteArray &relative, const QByteArray &bytes) const
    {
        const int fd = ::open(host(relative).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // QVERIFY and QCOMPARE return from this helper only: a failure is recorded, but the
        // calling test goes on.
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    void mkdir(const QByteArray &relative) const { QVERIFY(::mkdir(host(relative).constData(), 0755) == 0); }
    bool exists(const QByteArray &relative) const { return ::access(host(relative).constData(), F_OK) == 0; }

private:
    QByteArray m_root;
};

// The folder of the report: four files and a folder, with a hit in each file.
void write_unpacked(const RawFolder &raw)
{
    raw.write("work/" + cat_diary, "needle cat\r\n");
    raw.write("work/" + spreadsheet, "x\r\nneedle table\r\n");
    raw.write("work/" + software, "needle soft\r\n");
    raw.write("work/ok.txt", "needle ok\r\n");
    raw.mkdir("work/" + diary);
    raw.write("work/" + diary + '/' + memo, "1\r\nneedle memo\r\n");
}

QStringList file1_texts(const Window &w)
{
    QStringList texts;
    for (int i = 0; i < w.file1()->count(); ++i)
        texts << w.file1()->item(i)->text();
    return texts;
}

QStringList list1_texts(const Window &w)
{
    QStringList texts;
    const QAbstractItemModel *model = w.list1()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        texts << model->index(i, 0).data().toString();
    return texts;
}

void click_entry(const Window &w, int row)
{
    QAbstractItemView *list = w.list1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

QString first_line(const Window &w)
{
    return w.text2()->toPlainText().section(u'\n', 0, 0);
}

QString status(const Window &w) { return w.form->frame()->status_text(); }

// Sends File1's viewport the tool-tip request a hovering mouse would send at the row's centre,
// then reads the text the tool tip shows.
QString file1_tip(const Window &w, int row)
{
    QWidget *viewport = w.file1()->viewport();
    const QPoint at = w.file1()->visualItemRect(w.file1()->item(row)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    return QToolTip::text();
}

void search_subfolders(Window &w, const QString &phrase)
{
    w.get<QAction>("mnusub")->setChecked(true);
    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
}

}  // namespace

class TstForm1HostNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unpacked_folder_shows_searches_jumps_and_deletes();
    void tooltip_copy_and_messages_show_names();
    void names_that_show_alike_each_open_their_own();
    void other_names_data();
    void other_names();
    void start_path_and_drop();
};

void TstForm1HostNames::initTestCase()
{
    install_designed_fonts();
}

void TstForm1HostNames::unpacked_folder_shows_searches_jumps_and_deletes()
{
    Window w;
    const RawFolder raw(w);
    write_unpacked(raw);
    w.open();
    QCOMPARE(file1_texts(w), QStringList({u"ok.txt"_s, u"ソフト.txt"_s, u"猫の日記.txt"_s, u"表計算.txt"_s}));
    // The subfolder 日記 is the last item of the folder list, shown from its code page 932 bytes.
    QCOMPARE(w.dir1()->item(w.dir1()->count() - 1)->text(), u"日記"_s);
    w.file1()->set_selected(0);
    QCOMPARE(first_line(w), u"needle ok"_s);

    search_subfolders(w, u"needle"_s);
    // The subfolder's hit comes last and is named relative to the searched folder, joined by a
    // backslash.
    QCOMPARE(list1_texts(w), QStringList({u"ok.txt 1 行目に見つかりました"_s, u"ソフト.txt 1 行目に見つかりました"_s,
                                          u"猫の日記.txt 1 行目に見つかりました"_s,
                                          u"表計算.txt 2 行目に見つかりました"_s,
                                          u"日記\\メモ.txt 2 行目に見つかりました"_s}));
    QCOMPARE(w.messages(), QStringList{u"検索を終了しました"_s});

    const QStringList pages = {u"needle ok"_s, u"needle soft"_s, u"needle cat"_s, u"needle table"_s,
                               u"needle memo"_s};
    const QStringList names = {u"ok.txt"_s, u"ソフト.txt"_s, u"猫の日記.txt"_s, u"表計算.txt"_s,
                               u"日記\\メモ.txt"_s};
    for (int row = 0; row < pages.size(); ++row) {
        click_entry(w, row);
        QCOMPARE(first_line(w), pages[row]);
        QCOMPARE(w.text2()->textCursor().selectedText(), u"needle"_s);
        QCOMPARE(status(w), names[row] + u" · Shift_JIS · CR LF"_s);
    }

    // 削除 takes the file selected, by its bytes, and no other.
    w.file1()->set_selected(3);
    QCOMPARE(status(w), u"表計算.txt · Shift_JIS · CR LF"_s);
    QTest::mouseClick(w.button("Command2"), Qt::LeftButton);
    // Checked on disk by the exact bytes, as are the four files kept below, the subfolder's file
    // included.
    QVERIFY(!raw.exists("work/" + spreadsheet));
    for (const QByteArray &kept : {cat_diary, software, QByteArray("ok.txt"), diary + '/' + memo})
        QVERIFY2(raw.exists("work/" + kept), kept.constData());
    QCOMPARE(file1_texts(w), QStringList({u"ok.txt"_s, u"ソフト.txt"_s, u"猫の日記.txt"_s}));
}

void TstForm1HostNames::tooltip_copy_and_messages_show_names()
{
    Window w;
    const RawFolder raw(w);
    write_unpacked(raw);
    raw.write("work/" + diary + "/\x83\x81\x83\x82.log", "needle log\r\n");   // メモ.log
    w.open();
    // The tip of row 0 (ok.txt) names the content's encoding and line ending; row 2 (猫の日記.txt)
    // adds a line for the name's own encoding, since its name is not UTF-8.
    QCOMPARE(file1_tip(w, 0), u"Shift_JIS · CR LF"_s);
    QCOMPARE(file1_tip(w, 2), u"Shift_JIS · CR LF\nファイル名: Shift_JIS"_s);

    search_subfolders(w, u"needle memo"_s);
    click_entry(w, 0);
    // mnucopy puts the selected entry's text on the clipboard, with the name as shown.
    w.get<QAction>("mnucopy")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"日記\\メモ.txt 2 行目に見つかりました"_s);

    w.asked.clear();
    w.form->open_from_outside(raw.host("work/" + diary + "/\x83\x81\x83\x82.log"));
    w.form->open_from_outside(raw.host("work/" + diary + "/\x96\xb3\x82\xa2.txt"));   // 無い.txt
    QCOMPARE(w.messages().size(), 2);
    QCOMPARE(w.messages()[0], u"メモ.log はファイル一覧に表示されないファイルです"_s);
    // endsWith because the path begins with the test's temporary folder; the message shows it with
    // slashes and the names decoded.
    QVERIFY2(w.messages()[1].endsWith(u"/work/日記/無い.txt を開けません"_s), qPrintable(w.messages()[1]));
}

// One name in UTF-8, one in code page 932: both read 日記.txt, both are listed, and each
// opens, finds and deletes its own file.
void TstForm1HostNames::names_that_show_alike_each_open_their_own()
{
    Window w;
    const RawFolder raw(w);
    raw.write("work/\xe6\x97\xa5\xe8\xa8\x98.txt", "needle utf8\r\n");
    raw.write("work/" + diary + ".txt", "needle sjis\r\n");
    w.open();
    QCOMPARE(file1_texts(w), QStringList({u"日記.txt"_s, u"日記.txt"_s}));
    // Row 0 is the UTF-8 file and row 1 the code page 932 one; the selections, jumps and the
    // delete below rely on this order.
    w.file1()->set_selected(0);
    QCOMPARE(first_line(w), u"needle utf8"_s);
    w.file1()->set_selected(1);
    QCOMPARE(first_line(w), u"needle sjis"_s);

    search_subfolders(w, u"needle"_s);
    QCOMPARE(list1_texts(w), QStringList({u"日記.txt 1 行目に見つかりました"_s, u"日記.txt 1 行目に見つかりました"_s}));
    click_entry(w, 0);
    QCOMPARE(first_line(w), u"needle utf8"_s);
    click_entry(w, 1);
    QCOMPARE(first_line(w), u"needle sjis"_s);

    w.file1()->set_selected(1);
    // With row 1 selected, Command2 removes the code page 932 bytes, and the UTF-8 file stays.
    QTest::mouseClick(w.button("Command2"), Qt::LeftButton);
    QVERIFY(!raw.exists("work/" + diary + ".txt"));
    QVERIFY(raw.exists("work/\xe6\x97\xa5\xe8\xa8\x98.txt"));
    QCOMPARE(file1_texts(w), QStringList{u"日記.txt"_s});
}

void TstForm1HostNames::other_names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");   // empty: not listed

    QTest::newRow("neither UTF-8 nor code page 932: U+FFFD, and it opens")
        << "bad\xff\x93\xfa.txt"_ba << u"bad\uFFFD\uFFFD\uFFFD.txt"_s;
    QTest::newRow("valid in both stays UTF-8") << "\xe6\x97\xa5.txt"_ba << u"日.txt"_s;
    QTest::newRow("half-width katakana") << "\xb6\xc0.txt"_ba << u"ｶﾀ.txt"_s;
    QTest::newRow("十 and 能, 0x5C inside both") << "\x8f\x5c\x94\x5c.txt"_ba << u"十能.txt"_s;
    // The shown name would hold a backslash of its own, the separator of shown paths, so the file
    // is not listed.
    QTest::newRow("a backslash of its own is left out") << "\x93\xfa\\x.txt"_ba << QString();
}

void TstForm1HostNames::other_names()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    Window w;
    const RawFolder raw(w);
    raw.write("work/" + name, "needle\r\n");
    w.open();
    if (shown.isEmpty()) {
        QCOMPARE(w.file1()->count(), 0);
        return;
    }
    QCOMPARE(file1_texts(w), QStringList{shown});
    w.file1()->set_selected(0);
    QCOMPARE(first_line(w), u"needle"_s);
    QCOMPARE(status(w), shown + u" · Shift_JIS · CR LF"_s);
    // name_to_host maps the selected shown name back to exactly the bytes written to disk.
    QCOMPARE(name_to_host(w.file1()->selected_name()), name);
}

// From outside (the command line, a drop): a code page 932 path opens its folder, the
// file selected by its shown name; also relative to a working folder of such a name.
void TstForm1HostNames::start_path_and_drop()
{
    Window w;
    const RawFolder raw(w);
    write_unpacked(raw);
    w.open();
    const auto opened = [&](const QString &file, const QString &page) {
        QCOMPARE(shown_name(w.dir1()->path()), u"C:\\work\\日記"_s);
        QCOMPARE(w.dir1()->currentItem()->text(), u"日記"_s);
        QCOMPARE(w.file1()->currentItem()->text(), file);
        QCOMPARE(first_line(w), page);
    };
    w.form->open_from_outside(raw.host("work/" + diary + '/' + memo));
    opened(u"メモ.txt"_s, u"1"_s);

    w.form->open_from_outside(raw.host("work"));
    const QByteArray saved = host_working_folder();
    QVERIFY(::chdir(raw.host("work/" + diary).constData()) == 0);
    // A bare name resolves against the process working folder, set to 日記 just above.
    w.form->open_from_outside(memo);
    // The working folder is restored before the checks, as a failed QCOMPARE returns from the test
    // and would leave it changed.
    QVERIFY(::chdir(saved.constData()) == 0);
    opened(u"メモ.txt"_s, u"1"_s);

    w.form->open_from_outside(raw.host("work"));
    raw.write("work/" + diary + '/' + spreadsheet, "needle dropped\r\n");
    QMimeData mime;
    // The raw bytes are percent-encoded with '/' kept, so the URL carries the name's bytes
    // unchanged.
    mime.setUrls({QUrl::fromEncoded("file://" + raw.host("work/" + diary + '/' + spreadsheet).toPercentEncoding("/"))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.form.get(), &drop);
    QVERIFY(drop.isAccepted());
    // QTRY_COMPARE waits, since the drop's open may finish after the event is handled; a missing
    // current item compares as an empty string.
    QTRY_COMPARE(w.file1()->currentItem() ? w.file1()->currentItem()->text() : QString(), u"表計算.txt"_s);
    opened(u"表計算.txt"_s, u"needle dropped"_s);
    QVERIFY(w.messages().isEmpty());
}

QTEST_MAIN(TstForm1HostNames)
#include "tst_form1_host_names.moc"
