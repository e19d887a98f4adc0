// The searches of the window: Command1 over the selected file, Command3 over every
// position of the file list, with events let run between files.
#include "form1_fixture.h"
#include "window_frame.h"

#include <QAbstractItemView>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// The tail of every hit entry; entry() appends it after the name and number, so each expected list
// is built in the same form that w.entries() is compared against.
const QString suffix = u" 行目に見つかりました"_s;

// Builds one expected hit as name, a blank, the 1-based line number, then suffix; for example,
// entry("memo.txt", 2) yields "memo.txt 2" followed by suffix.
QString entry(const QString &name, int line)
{
    return name + u' ' + QString::number(line) + suffix;
}

// Files as "name|content", written to C:\work; "<fifo>" makes the name a FIFO once
// the window has listed it as a file, so the search meets a file it cannot open.
void write_files(Window &w, const QStringList &files)
{
    // Each item is split at its first '|'. Section 0 is the name, and section(u'|', 1) takes
    // everything after that bar, so content may itself contain further bars.
    for (const QString &file : files) {
        const QString name = file.section(u'|', 0, 0);
        const QString content = file.section(u'|', 1);
        // A "<fifo>" item gets placeholder bytes, so the name exists as a regular file when the
        // folder is listed. All other content is stored in code page 932 through fixture::cp932.
        w.write(u"work/"_s + name, content == u"<fifo>"_s ? QByteArray("listed\r\n") : fixture::cp932(content));
    }
}

// This must be called after w.open(), once the names are in the file list. Only items whose
// content is exactly "<fifo>" are replaced by a FIFO; the others are left as written.
void make_fifos(Window &w, const QStringList &files)
{
    for (const QString &file : files)
        if (file.section(u'|', 1) == u"<fifo>"_s)
            w.fifo(u"work/"_s + file.section(u'|', 0, 0));
}

// Records the order in which the three search buttons change their enabled state.
class EnabledLog : public QObject {
public:
    QStringList log;
    // Always returns false, so the event still reaches the button. Each EnabledChange is logged as
    // the object name plus "+" or "-", read from isEnabled() when the event arrives.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *widget = static_cast<QWidget *>(watched);
            log << watched->objectName() + (widget->isEnabled() ? u"+"_s : u"-"_s);
        }
        return false;
    }
};

}  // namespace

// Each slot with a matching _data slot runs once per row added there. QFETCH reads that row's
// columns by name.
class TstForm1Search : public QObject {
    Q_OBJECT
private slots:
    void single_file_data();
    void single_file();
    void single_file_fifo_does_not_hang();
    void folder_data();
    void folder();
    void folder_buttons_and_page_view();
    void during_run_data();
    void during_run();
    void window_destroyed_during_run();
    void delete_during_run_data();
    void delete_during_run();
};

void TstForm1Search::single_file_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("messages");

    const QString seven = u"one\r\nabc here\r\nthree\r\nfour\r\nand abc\r\nsix\r\nseven\r\n"_s;
    const QStringList none;
    const QStringList not_found{u"見つかりません"_s};
    QTest::newRow("hits on lines 2 and 5, in order") << u"memo.txt"_s << seven << u"abc"_s
        << QStringList{entry(u"memo.txt"_s, 2), entry(u"memo.txt"_s, 5)} << none;
    QTest::newRow("a line with the phrase twice is one hit") << u"memo.txt"_s << u"abc abc\r\n"_s
        << u"abc"_s << QStringList{entry(u"memo.txt"_s, 1)} << none;
    QTest::newRow("case and width are exact") << u"memo.txt"_s << u"ABC\r\nａｂｃ\r\nｱｲｳ\r\n"_s
        << u"abc"_s << none << not_found;
    QTest::newRow("half-width katakana does not find full-width") << u"memo.txt"_s
        << u"アイウ\r\n"_s << u"ｱｲｳ"_s << none << not_found;
    QTest::newRow("one line without the phrase: one message") << u"memo.txt"_s << u"other\r\n"_s
        << u"abc"_s << none << not_found;
    // An empty phrase expects neither entries nor a message, even though the file holds hits.
    QTest::newRow("empty phrase searches nothing") << u"memo.txt"_s << seven << QString() << none << none;
    QTest::newRow("zero-byte file: no entry, no message") << u"memo.txt"_s << QString() << u"abc"_s
        << none << none;
    QTest::newRow("leading blank of the phrase is kept") << u"memo.txt"_s << u"abc\r\n  abc\r\n"_s
        << u" abc"_s << QStringList{entry(u"memo.txt"_s, 2)} << none;
    QTest::newRow("blank lines at the top count") << u"memo.txt"_s << u"\r\n\r\nabc\r\n"_s << u"abc"_s
        << QStringList{entry(u"memo.txt"_s, 3)} << none;
    QTest::newRow("last line without CR LF") << u"memo.txt"_s << u"x\r\nabc"_s << u"abc"_s
        << QStringList{entry(u"memo.txt"_s, 2)} << none;
    QTest::newRow("name with a blank goes into the entry") << u"my memo 2.txt"_s << u"abc\r\n"_s
        << u"abc"_s << QStringList{entry(u"my memo 2.txt"_s, 1)} << none;
    QTest::newRow("Japanese phrase in code page 932") << u"memo.txt"_s
        << u"東京\r\n東京都庁前\r\n"_s << u"東京都庁"_s << QStringList{entry(u"memo.txt"_s, 2)} << none;
    // An empty name means that neither memo.txt is written nor any file selected, yet the
    // not-found message is still expected.
    QTest::newRow("no file selected: cannot be opened") << QString() << u"abc\r\n"_s << u"abc"_s
        << none << not_found;
}

void TstForm1Search::single_file()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, phrase);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, messages);

    Window w;
    // A second file in the folder shows that Command1 searches the selected file, not whatever is
    // listed. It also keeps the list non-empty in the row with no name.
    w.write(u"work/other.txt"_s, "abc\r\n");
    if (!name.isEmpty())
        w.write(u"work/"_s + name, fixture::cp932(content));
    w.open();
    if (!name.isEmpty()) {
        // indexOf returns a qsizetype, so it is narrowed to int for set_selected; the QCOMPARE
        // confirms that the position really selects the named file.
        w.file1()->set_selected(int(w.file_names().indexOf(name)));
        QCOMPARE(w.file1()->selected_name(), name);
    }
    // A previous search's entries and a page on show.
    w.form->hit_list()->append(u"old.txt"_s, 9);
    w.label2()->setText(u"4"_s);
    w.text2()->setPlainText(u"page\r\n"_s);

    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.messages(), messages);
    // Every message recorded by the fixture must carry this title and must not be an OK/Cancel
    // prompt.
    for (const MessageRequest &request : w.asked) {
        QCOMPARE(request.title, u"Vornilex"_s);
        QVERIFY(!request.ok_cancel);
    }
    QCOMPARE(w.text2()->toPlainText(), QString());
    QCOMPARE(w.label2()->text(), u"4"_s);
    QVERIFY(w.button("Command1")->isEnabled());
    QVERIFY(w.button("Command3")->isEnabled());
    QVERIFY(w.button("Command4")->isEnabled());
    // The view shows what the list holds.
    QCoreApplication::processEvents();
    QCOMPARE(w.list1()->model()->rowCount(), entries.size());
}

void TstForm1Search::single_file_fifo_does_not_hang()
{
    Window w;
    w.write(u"work/x.txt"_s, "abc\r\n");
    w.open();
    w.file1()->set_selected(0);
    // The FIFO replaces x.txt only after it has been listed and selected. The click must then
    // return with the not-found message rather than block on the open.
    w.fifo(u"work/x.txt"_s);
    w.text1()->setText(u"abc"_s);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    QCOMPARE(w.entries(), QStringList());
    QCOMPARE(w.messages(), QStringList{u"見つかりません"_s});
    // Nor does reading it for the page view.
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), QString());
}

void TstForm1Search::folder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    const QStringList finished{u"検索を終了しました"_s};
    const QStringList not_found{u"見つかりません"_s};
    const QStringList three{u"a.txt|x\r\nfoo\r\n"_s, u"b.txt|foo\r\n"_s, u"c.txt|none\r\n"_s};
    QTest::newRow("empty phrase: list emptied, no message") << three << QString() << none << none;
    QTest::newRow("empty folder: finished") << none << u"foo"_s << none << finished;
    // c.txt ends without CR LF. A single not-found message is expected, not one per file.
    QTest::newRow("no hit anywhere: one not-found, after the last file")
        << QStringList{u"a.txt|x\r\n"_s, u"b.txt|y\r\n"_s, u"c.txt|z"_s} << u"foo"_s << none << not_found;
    QTest::newRow("hits in file-list order, by position")
        << three << u"foo"_s << QStringList{entry(u"a.txt"_s, 2), entry(u"b.txt"_s, 1)} << finished;
    QTest::newRow("hits in the first file only: finished")
        << QStringList{u"a.txt|foo\r\n"_s, u"b.txt|x\r\n"_s} << u"foo"_s
        << QStringList{entry(u"a.txt"_s, 1)} << finished;
    QTest::newRow("line numbers restart in every file")
        << QStringList{u"a.txt|1\r\n2\r\nfoo foo\r\n"_s, u"b.txt|1\r\n2\r\nfoo\r\n"_s} << u"foo"_s
        << QStringList{entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 3)} << finished;
    // b.txt is turned into a FIFO after listing; the hits of a.txt and c.txt still appear,
    // followed by the finished message.
    QTest::newRow("a file that cannot be opened in the middle is passed over")
        << QStringList{u"a.txt|foo\r\n"_s, u"b.txt|<fifo>"_s, u"c.txt|foo\r\n"_s} << u"foo"_s
        << QStringList{entry(u"a.txt"_s, 1), entry(u"c.txt"_s, 1)} << finished;
    QTest::newRow("last file cannot be opened, nothing found: one not-found")
        << QStringList{u"a.txt|x\r\n"_s, u"b.txt|<fifo>"_s} << u"foo"_s << none << not_found;
    // a.txt has empty content, and b.txt's only line, which ends without CR LF, is still hit 1.
    QTest::newRow("zero-byte file gives nothing of its own")
        << QStringList{u"a.txt|"_s, u"b.txt|foo"_s} << u"foo"_s
        << QStringList{entry(u"b.txt"_s, 1)} << finished;
    QTest::newRow("the comparison is exact")
        << QStringList{u"a.txt|abc\r\nＡＢＣ\r\n"_s} << u"ABC"_s << none << not_found;
}

void TstForm1Search::folder()
{
    QFETCH(QStringList, files);
    QFETCH(QString, phrase);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, messages);

    Window w;
    write_files(w, files);
    w.open();
    // Written, then opened so all names are listed as regular files, then FIFOs made.
    make_fifos(w, files);
    // The selection names no entry: positions do.
    if (w.file1()->count() > 0)
        w.file1()->set_selected(w.file1()->count() - 1);
    // A stale entry that the run must clear before listing its own hits.
    w.form->hit_list()->append(u"old.txt"_s, 9);
    w.text1()->setText(phrase);
    w.button("Command3")->click();
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.messages(), messages);
    for (const MessageRequest &request : w.asked)
        QCOMPARE(request.title, u"Vornilex"_s);
    // All three search buttons must be enabled again after the run, whatever the outcome.
    for (const char *name : {"Command1", "Command3", "Command4"})
        QVERIFY(w.button(name)->isEnabled());
}

void TstForm1Search::folder_buttons_and_page_view()
{
    Window w;
    w.write(u"work/a.txt"_s, "foo\r\nbar\r\n");
    w.write(u"work/b.txt"_s, "foo\r\n");
    w.open();
    w.file1()->set_selected(0);
    // The page shown for a.txt before the run; the run must leave text2 identical to this.
    const QString view = w.text2()->toPlainText();
    QCOMPARE(view, shown({u"foo"_s, u"bar"_s}));

    EnabledLog log;
    for (const char *name : {"Command1", "Command3", "Command4"})
        w.button(name)->installEventFilter(&log);
    QStringList during_pump;
    // When the run yields before file 1, the button states are recorded. Command1, Command3 and
    // Command4 are expected disabled, while Command2 stays enabled.
    Window::at_pump(1, [&] {
        for (const char *name : {"Command1", "Command3", "Command4", "Command2"})
            during_pump << QString::fromLatin1(name) + (w.button(name)->isEnabled() ? u"+"_s : u"-"_s);
    });
    bool disabled_at_message = false;
    // Called when a message is requested; the flag proves that the closing message comes while all
    // three buttons are still disabled.
    w.on_ask = [&](const MessageRequest &) {
        disabled_at_message = !w.button("Command1")->isEnabled() && !w.button("Command3")->isEnabled()
                              && !w.button("Command4")->isEnabled();
    };
    w.text1()->setText(u"foo"_s);
    w.button("Command3")->click();

    QCOMPARE(during_pump, (QStringList{u"Command1-"_s, u"Command3-"_s, u"Command4-"_s, u"Command2+"_s}));
    QVERIFY(disabled_at_message);
    // Exactly one disable each, in the order 1, 3, 4, then one enable each in the same order;
    // there is no flicker between files.
    QCOMPARE(log.log, (QStringList{u"Command1-"_s, u"Command3-"_s, u"Command4-"_s, u"Command1+"_s,
                                   u"Command3+"_s, u"Command4+"_s}));
    // The page view is not touched.
    QCOMPARE(w.text2()->toPlainText(), view);
    // label2 and flglist keep the values they had after selecting a.txt.
    QCOMPARE(w.label2()->text(), u"1"_s);
    QCOMPARE(w.form->flglist(), qint16(0));
}

void TstForm1Search::during_run_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("pump");   // before which file (0 the first)
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("messages");

    const QString finished = u"検索を終了しました"_s;
    QTest::newRow("Text1 emptied: every non-empty line of the later files is a hit")
        << u"empty phrase"_s << 1
        << QStringList{entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 1), entry(u"b.txt"_s, 3),
                       entry(u"c.txt"_s, 1), entry(u"c.txt"_s, 3)}
        << QStringList{finished};
    QTest::newRow("Text1 edited: the new phrase for the later files")
        << u"phrase x"_s << 2
        << QStringList{entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 3), entry(u"c.txt"_s, 1)}
        << QStringList{finished};
    QTest::newRow("folder change: later positions name the new folder's files")
        << u"folder"_s << 1
        << QStringList{entry(u"a.txt"_s, 3), entry(u"q.txt"_s, 1), entry(u"r.txt"_s, 1)}
        << QStringList{finished};
    QTest::newRow("Command2 deletes: the refreshed list skips a file")
        << u"delete b"_s << 1
        << QStringList{entry(u"a.txt"_s, 3), entry(u"c.txt"_s, 3)}
        << QStringList{u"削除しますか？"_s, finished};
    // Before file 2 the list holds a.txt 3 and b.txt 3, so row 1 is the b.txt entry; after the
    // run, label2 is "3" and flglist is 1.
    QTest::newRow("a jump runs between files and the search goes on")
        << u"jump"_s << 2
        << QStringList{entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 3), entry(u"c.txt"_s, 3)}
        << QStringList{finished};
    // Closing before file 1 leaves only a.txt's hit and no closing message.
    QTest::newRow("window closed: the run is abandoned") << u"close"_s << 1
        << QStringList{entry(u"a.txt"_s, 3)} << QStringList();
}

void TstForm1Search::during_run()
{
    QFETCH(QString, action);
    QFETCH(int, pump);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, messages);

    Window w;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), "x\r\n\r\nfoo\r\n");
    w.write(u"work/other/p.txt"_s, "none\r\n");
    w.write(u"work/other/q.txt"_s, "foo\r\n");
    w.write(u"work/other/r.txt"_s, "foo\r\n");
    w.open();

    // Registered for the yield before file number pump; action is read through the capture when
    // the callback fires.
    Window::at_pump(pump, [&] {
        if (action == u"empty phrase")
            w.text1()->clear();
        else if (action == u"phrase x")
            w.text1()->setText(u"x"_s);
        else if (action == u"folder")
            QVERIFY(w.dir1()->set_path(u"C:\\work\\other"_s));
        else if (action == u"delete b") {
            w.file1()->set_selected(1);
            w.button("Command2")->click();
        } else if (action == u"jump") {
            QAbstractItemView *list = w.list1();
            // Clicks the centre of row 1's rectangle in the viewport, as a user would.
            const QRect row = list->visualRect(list->model()->index(1, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        } else if (action == u"close") {
            w.form->close();
        }
    });
    w.text1()->setText(u"foo"_s);
    w.button("Command3")->click();
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.messages(), messages);
    // The view was told of the entries in batches; by the end it lists them all.
    QCOMPARE(w.list1()->model()->rowCount(), entries.size());
    if (action == u"jump") {
        QCOMPARE(w.form->flglist(), qint16(1));
        QCOMPARE(w.label2()->text(), u"3"_s);
        QCOMPARE(w.text2()->toPlainText(), shown({u"foo"_s}));
        QCOMPARE(w.text2()->textCursor().selectedText(), u"foo"_s);
    }
    if (action == u"close")
        QVERIFY(!w.form->isVisible());
    if (action == u"delete b")
        QVERIFY(!QFile::exists(w.host(u"work/b.txt"_s)));
}

// The window may even be destroyed while a run waits for events: the run stops without
// touching it.
void TstForm1Search::window_destroyed_during_run()
{
    Window w;
    for (const char *name : {"a.txt", "b.txt"})
        w.write(u"work/"_s + QLatin1String(name), "foo\r\n");
    w.open();
    // The window object itself is destroyed at the yield before file 1; the test then needs w.form
    // to be null and no message recorded.
    Window::at_pump(1, [&] { w.form.reset(); });
    w.text1()->setText(u"foo"_s);
    w.button("Command3")->click();
    QVERIFY(!w.form);
    QCOMPARE(w.messages(), QStringList());
}

void TstForm1Search::delete_during_run_data()
{
    QTest::addColumn<QString>("searched");   // the file being searched at the deletion
    QTest::addColumn<int>("row");            // the row of File1 deleted
    QTest::addColumn<QStringList>("names");  // the files whose entries are listed
    QTest::addColumn<int>("files");          // the files the status bar counts

    // Row 0 is a.txt, the file being searched. Its last hit is still listed because it is read
    // from the already open file, and b.txt and c.txt follow.
    QTest::newRow("the file being searched: the next one is still searched")
        << u"a.txt"_s << 0 << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s} << 3;
    // a.txt is already done; removing it shifts positions, yet b.txt and c.txt are both searched.
    QTest::newRow("one before: the run keeps its place")
        << u"b.txt"_s << 0 << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s} << 3;
    // Row 2, c.txt, is removed while a.txt runs, so only two files are counted.
    QTest::newRow("one after: it is never searched")
        << u"a.txt"_s << 2 << QStringList{u"a.txt"_s, u"b.txt"_s} << 2;
}

// A file deleted with Command2 while a folder search goes on: the run's place follows the
// list, so no file is skipped. The file searched is read to its end from what is open.
void TstForm1Search::delete_during_run()
{
    QFETCH(QString, searched);
    QFETCH(int, row);
    QFETCH(QStringList, names);
    QFETCH(int, files);

    Window w;
    // Long enough for several reads, so that events run inside each file.
    QByteArray bytes = "neko\r\n";
    for (int i = 0; i < 30000; ++i)
        bytes += "line of the middle\r\n";
    bytes += "neko\r\n";
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), bytes);
    w.open();
    // With a zero interval, the yields inside each file do not wait.
    w.form->set_pause_interval_ms(0);

    // Inside `searched`: its first line is listed, its last not yet.
    bool deleted = false;
    std::function<void()> watch = [&] {
        const QStringList listed = w.entries();
        if (listed.size() % 2 == 1 && listed.last() == entry(searched, 1)) {
            deleted = true;
            w.file1()->set_selected(row);
            w.button("Command2")->click();
        } else if (w.form->search_running()) {
            // Posts a copy of watch; it runs only when the search lets events through.
            QMetaObject::invokeMethod(qApp, watch, Qt::QueuedConnection);
        }
    };
    QMetaObject::invokeMethod(qApp, watch, Qt::QueuedConnection);
    w.text1()->setText(u"neko"_s);
    w.button("Command3")->click();

    // Proves that the deletion happened inside the run, not after it.
    QVERIFY(deleted);
    QStringList expected;
    for (const QString &name : names)
        expected << entry(name, 1) << entry(name, 30002);
    QCOMPARE(w.entries(), expected);
    QCOMPARE(w.messages(), (QStringList{u"削除しますか？"_s, u"検索を終了しました"_s}));
    const QString status = w.form->frame()->status_text();
    // For three names: 6 entries and 3 files. QVERIFY2 prints the actual status on failure.
    QVERIFY2(status.startsWith(u"%1 件 · %2 ファイル · "_s.arg(expected.size()).arg(files)), qPrintable(status));
    // One of the three files is gone from File1 after the run.
    QCOMPARE(w.file1()->count(), 2);
}

QTEST_MAIN(TstForm1Search)
#include "tst_form1_search.moc"
