// Form1 and the formats of its files: the menu 文字コード, remembered across runs, and the
// tooltip of File1's entries.
#include "form1_fixture.h"
#include "text_format.h"
#include "window_frame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHelpEvent>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QToolTip>

using namespace fixture;
using namespace Qt::StringLiterals;

class TstForm1Formats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void encoding_menu_applies_and_is_remembered();
    void remembered_value_that_names_no_item_is_ignored();
    void choice_shows_the_page_again_data();
    void choice_shows_the_page_again();
    void choice_during_a_folder_search();
    void file1_tells_each_file_format_on_hover();

private:
    QTemporaryDir m_config;
};

static QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

void TstForm1Formats::initTestCase()
{
    // Never the user's own settings: a configuration folder of this test's own.
    QVERIFY(m_config.isValid());
    // XDG_CONFIG_HOME is set before any QSettings object exists, so every later QSettings in this
    // test resolves to the temporary folder; the check below confirms the settings file no longer
    // lies under the home folder's .config.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    const QString real = QDir::homePath() + u"/.config"_s;
    QVERIFY(!QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s)
                 .fileName().startsWith(real));
}

void TstForm1Formats::cleanup()
{
    // Both the stored setting and the in-process choice are reset, since the choice lives in two
    // places and either one left over would make the next slot open with Shift_JIS checked.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s).clear();
    set_chosen_encoding(std::nullopt);
}

void TstForm1Formats::encoding_menu_applies_and_is_remembered()
{
    Window w;
    // Two LF-ended lines of plain UTF-8, which automatic detection reads as written.
    w.write(u"work/a.txt"_s, utf8(u"東京都庁へ行く\n二行目\n"_s));
    Form1 *form = w.open();
    auto item = [&](const char *name) { return w.get<QAction>(name); };
    QVERIFY(form->frame()->menu_bar()->findChild<QMenu *>(u"mnuencoding"_s));
    QVERIFY(item("mnuauto")->isChecked());
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"東京都庁へ行く"_s, u"二行目"_s}));

    // Shift_JIS reads the UTF-8 bytes as code page 932: mojibake, lines still at each LF.
    item("mnusjis")->trigger();
    QVERIFY(item("mnusjis")->isChecked() && !item("mnuauto")->isChecked());
    w.file1()->set_selected(0);
    const QString as_cp932 = w.text2()->toPlainText();
    QVERIFY(!as_cp932.contains(u"東京"_s));
    // Shift_JIS never uses 0x0A as a trail byte, so LF still splits the same two lines even though
    // every character decodes wrongly.
    QCOMPARE(as_cp932.count(u'\n'), 2);

    // The next run starts with the choice.
    w.form.reset();
    // The in-memory choice is cleared before reopening, so a checked Shift_JIS item can only come
    // from what the earlier run wrote to settings.
    set_chosen_encoding(std::nullopt);
    form = w.open();
    QVERIFY(item("mnusjis")->isChecked());
    QCOMPARE(chosen_encoding(), std::optional<Encoding>(Encoding::Cp932));
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), as_cp932);

    // Choosing 自動 stores no encoding at all (nullopt) rather than a named one, and detection then
    // restores the correct text.
    item("mnuauto")->trigger();
    QCOMPARE(chosen_encoding(), std::nullopt);
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"東京都庁へ行く"_s, u"二行目"_s}));
}

void TstForm1Formats::remembered_value_that_names_no_item_is_ignored()
{
    // The stored name matches no item in the menu, so opening must fall back to 自動 and leave the
    // chosen encoding empty.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s)
        .setValue(QLatin1String(encoding_setting), u"KOI8-R"_s);
    Window w;
    w.open();
    QVERIFY(w.get<QAction>("mnuauto")->isChecked());
    QCOMPARE(chosen_encoding(), std::nullopt);
}

// Twelve UTF-8 lines with LF, "line N 東京", which Shift_JIS reads as mojibake.
static QByteArray twelve_utf8_lines(const QString &tag)
{
    QString text;
    for (int i = 1; i <= 12; ++i)
        text += u"line %1 東京%2\n"_s.arg(i).arg(tag);
    return text.toUtf8();
}

static QString twelve_lines_shown(int first, int last, const QString &tag)
{
    QStringList lines;
    for (int i = first; i <= last; ++i)
        lines << u"line %1 東京%2"_s.arg(i).arg(tag);
    return shown(lines);
}

void TstForm1Formats::choice_shows_the_page_again_data()
{
    QTest::addColumn<QString>("source");   // how the page came to be shown
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("status");

    QTest::newRow("File1's first page") << u"first"_s << u"1"_s << twelve_lines_shown(1, 12, u"a"_s)
                                        << u"a.txt · UTF-8 · LF"_s;
    QTest::newRow("File1's file moved down") << u"down"_s << u"2"_s << twelve_lines_shown(2, 11, u"a"_s)
                                             << u"a.txt · UTF-8 · LF"_s;
    QTest::newRow("the hit's file, phrase selected") << u"jump"_s << u"5"_s
                                                     << twelve_lines_shown(5, 12, u"b"_s)
                                                     << u"b.txt · UTF-8 · LF"_s;
    QTest::newRow("the hit's file moved up") << u"jump up"_s << u"4"_s << twelve_lines_shown(4, 12, u"b"_s)
                                             << u"b.txt · UTF-8 · LF"_s;
    // After Command1 clears the form, the view is expected to stay empty; the empty status marks
    // that the status bar is not checked.
    QTest::newRow("cleared by 検索: stays empty") << u"search"_s << u"1"_s << QString() << QString();
}

// A user who sees mojibake picks the right encoding and sees the same page read anew.
void TstForm1Formats::choice_shows_the_page_again()
{
    QFETCH(QString, source);
    QFETCH(QString, label2);
    QFETCH(QString, view);
    QFETCH(QString, status);

    Window w;
    w.write(u"work/a.txt"_s, twelve_utf8_lines(u"a"_s));
    w.write(u"work/b.txt"_s, twelve_utf8_lines(u"b"_s));
    Form1 *form = w.open();
    w.get<QAction>("mnusjis")->trigger();
    w.file1()->set_selected(0);
    w.text1()->setText(u"line 5"_s);
    if (source == u"down") {
        QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
    } else if (source.startsWith(u"jump")) {
        QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
        QCOMPARE(w.entries(), QStringList({u"a.txt 5 行目に見つかりました"_s, u"b.txt 5 行目に見つかりました"_s}));
        QAbstractItemView *list = w.list1();
        // Row 1 of List1 is b.txt's hit, as the entries compared just above show.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        if (source == u"jump up")
            QTest::mouseClick(w.button("Command5"), Qt::LeftButton);
    } else if (source == u"search") {
        w.answer = MessageAnswer::Ok;
        QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    }
    // flglist is taken before the encoding change so the check after it proves that re-reading the
    // page leaves this value as it was.
    const qint16 flglist = form->flglist();
    const QString mojibake = w.text2()->toPlainText();
    // The page must really be in mojibake here; otherwise the later comparison would not show that
    // the page was read again.
    QVERIFY(!mojibake.contains(u"東京"_s));

    w.get<QAction>("mnuutf8")->trigger();
    QCOMPARE(w.text2()->toPlainText(), view);
    QCOMPARE(w.label2()->text(), label2);
    QCOMPARE(form->flglist(), flglist);
    if (!status.isEmpty())
        QCOMPARE(form->frame()->status_text(), status);
    // The selected phrase survives the re-read only right after a jump; moving up a line or any
    // other source leaves nothing selected.
    QCOMPARE(w.text2()->textCursor().selectedText(), source == u"jump" ? u"line 5"_s : QString());

    // Back to Shift_JIS: the same page in mojibake again.
    w.get<QAction>("mnusjis")->trigger();
    QCOMPARE(w.text2()->toPlainText(), mojibake);
}

// A choice while a folder search pauses for events: the page is read anew at once, and
// the run goes on and ends as it would have.
void TstForm1Formats::choice_during_a_folder_search()
{
    Window w;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), twelve_utf8_lines(u"x"_s));
    Form1 *form = w.open();
    // A zero interval makes the search pause for events at once, so the callback given to at_pump
    // runs while the run is still going.
    form->set_pause_interval_ms(0);
    w.get<QAction>("mnusjis")->trigger();
    w.file1()->set_selected(0);
    QString during;
    bool running = false;
    Window::at_pump(1, [&] {
        // Recording search_running inside the callback proves the encoding choice really happened
        // during the search.
        running = form->search_running();
        w.get<QAction>("mnuutf8")->trigger();
        during = w.text2()->toPlainText();
    });
    w.text1()->setText(u"line 7"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY(running);
    // The re-read page is a.txt's first page in UTF-8, taken while the search was still running.
    QCOMPARE(during, twelve_lines_shown(1, 12, u"x"_s));
    QCOMPARE(w.entries(), QStringList({u"a.txt 7 行目に見つかりました"_s, u"b.txt 7 行目に見つかりました"_s,
                                       u"c.txt 7 行目に見つかりました"_s}));
    // A single end-of-search message shows that the choice made during the run raised no prompt
    // and did not stop the run.
    QCOMPARE(w.messages(), QStringList{u"検索を終了しました"_s});
    QVERIFY(!form->search_running());
}

void TstForm1Formats::file1_tells_each_file_format_on_hover()
{
    Window w;
    w.write(u"work/a_utf8.txt"_s, utf8(u"東京\n"_s));
    QStringEncoder sjis("Shift_JIS");
    // Shift_JIS bytes with CR LF and no BOM, which the tooltip must name from the content alone.
    w.write(u"work/b_sjis.txt"_s, sjis.encode(u"東京\r\n"_s));
    QStringEncoder utf16("UTF-16LE");
    // A UTF-16LE BOM (FF FE) is put in front of the encoded text, and the tooltip reports
    // UTF-16LE.
    w.write(u"work/c_utf16.txt"_s, "\xff\xfe" + utf16.encode(u"東京\r\n"_s));
    w.open();
    // Rows follow File1's order, a_, b_ then c_, so each expected format lines up with its file.
    const QStringList expected = {u"UTF-8 · LF"_s, u"Shift_JIS · CR LF"_s, u"UTF-16LE · CR LF"_s};
    QCOMPARE(w.file_names().size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QWidget *viewport = w.file1()->viewport();
        const QPoint at = w.file1()->visualItemRect(w.file1()->item(row)).center();
        // A ToolTip help event at the item's centre, with its mapped global position, is what
        // makes File1 show the tip that QToolTip::text then returns.
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        QCOMPARE(QToolTip::text(), expected.at(row));
    }
}

QTEST_MAIN(TstForm1Formats)
#include "tst_form1_formats.moc"
