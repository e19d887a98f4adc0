// The comparison options of the menu 検索: what the searches find with them, what the jump
// selects, a pattern that does not compile, an expression that gives up, and the items
// remembered across runs.
#include "form1_fixture.h"
#include "window_frame.h"

#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

QString entry(const QString &name, int line)
{
    return name + u' ' + QString::number(line) + u" 行目に見つかりました"_s;
}

QAction *item(Window &w, const char *name)
{
    return w.get<QAction>(name);
}

// Turns on the items named by letters: c case, w width, k kana, r regular expression.
void choose(Window &w, const QString &letters)
{
    item(w, "mnucase")->setChecked(letters.contains(u'c'));
    item(w, "mnuwidth")->setChecked(letters.contains(u'w'));
    item(w, "mnukana")->setChecked(letters.contains(u'k'));
    item(w, "mnuregex")->setChecked(letters.contains(u'r'));
}

void click_row(Window &w, int row)
{
    QCoreApplication::processEvents();
    QAbstractItemView *list = w.list1();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class TstForm1Options : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Settings go to XDG_CONFIG_HOME, a folder of this test's own; Qt's test mode
        // would share one folder among the tests running at the same time.
        install_designed_fonts();
    }
    void init() { QSettings(u"vornilex"_s, u"vornilex"_s).clear(); }

    void items_start_off_and_are_remembered();
    void folder_search_finds_every_form_data();
    void folder_search_finds_every_form();
    void jump_selects_the_original_units();
    void invalid_pattern_searches_nothing();
    void giving_up_goes_on_with_the_next_file();
    void pattern_broken_during_a_run_is_told_once();
    void backtracking_verbs_find_as_in_perl();
    void esc_stops_an_expression_inside_a_file_of_one_read();
    void a_line_too_long_for_an_expression_is_told_once();
    void status_bar_shows_the_options();
};

void TstForm1Options::items_start_off_and_are_remembered()
{
    {
        Window w;
        w.open();
        for (const char *name : {"mnucase", "mnuwidth", "mnukana", "mnuregex"}) {
            QVERIFY(item(w, name)->isCheckable());
            QVERIFY2(!item(w, name)->isChecked(), name);
        }
        QCOMPARE(item(w, "mnuwidth")->text(), u"全角と半角を区別しない"_s);
        item(w, "mnuwidth")->trigger();
        item(w, "mnuregex")->trigger();
    }
    Window again;
    again.open();
    QVERIFY(!item(again, "mnucase")->isChecked());
    QVERIFY(item(again, "mnuwidth")->isChecked());
    QVERIFY(!item(again, "mnukana")->isChecked());
    QVERIFY(item(again, "mnuregex")->isChecked());

    // A stored value that makes no sense is the designed "off".
    QSettings(u"vornilex"_s, u"vornilex"_s).setValue(u"search/mnuwidth"_s, u"maybe"_s);
    Window third;
    third.open();
    QVERIFY(!item(third, "mnuwidth")->isChecked());
}

void TstForm1Options::folder_search_finds_every_form_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QStringList>("entries");

    // a.txt: ＡＢＣ, ABC, abc, ｶﾞｲﾄﾞ; b.txt: リンゴ, 東京都庁, 東京都内.
    QTest::newRow("exact: one form only") << u""_s << u"ABC"_s << QStringList{entry(u"a.txt"_s, 2)};
    QTest::newRow("width: ABC") << u"w"_s << u"ABC"_s
        << QStringList{entry(u"a.txt"_s, 1), entry(u"a.txt"_s, 2)};
    QTest::newRow("width: ガイド") << u"w"_s << u"ガイド"_s << QStringList{entry(u"a.txt"_s, 4)};
    QTest::newRow("kana: りんご") << u"k"_s << u"りんご"_s << QStringList{entry(u"b.txt"_s, 1)};
    QTest::newRow("case: abc") << u"c"_s << u"abc"_s << QStringList{entry(u"a.txt"_s, 2), entry(u"a.txt"_s, 3)};
    QTest::newRow("regex: both words") << u"r"_s << u"東京都(庁|内)"_s
        << QStringList{entry(u"b.txt"_s, 2), entry(u"b.txt"_s, 3)};
}

void TstForm1Options::folder_search_finds_every_form()
{
    QFETCH(QString, options);
    QFETCH(QString, phrase);
    QFETCH(QStringList, entries);
    Window w;
    w.write(u"work/a.txt"_s, fixture::cp932(u"ＡＢＣ\r\nABC\r\nabc\r\nｶﾞｲﾄﾞ\r\n"_s));
    w.write(u"work/b.txt"_s, fixture::cp932(u"リンゴ\r\n東京都庁\r\n東京都内\r\n"_s));
    w.open();
    choose(w, options);
    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), entries);
    QCOMPARE(w.messages(), QStringList{u"検索を終了しました"_s});
}

void TstForm1Options::jump_selects_the_original_units()
{
    Window w;
    w.write(u"work/a.txt"_s, fixture::cp932(u"前の行\r\n案内ｶﾞｲﾄﾞです\r\n"_s));
    w.open();
    choose(w, u"w"_s);
    w.file1()->set_selected(0);
    w.text1()->setText(u"ガイド"_s);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    QCOMPARE(w.entries(), QStringList{entry(u"a.txt"_s, 2)});
    click_row(w, 0);
    QCOMPARE(w.text2()->textCursor().selectedText(), u"ｶﾞｲﾄﾞ"_s);
    QCOMPARE(w.text2()->textCursor().selectionStart(), 2);
}

void TstForm1Options::invalid_pattern_searches_nothing()
{
    Window w;
    w.write(u"work/a.txt"_s, "(\r\n");
    w.open();
    choose(w, u"r"_s);
    w.file1()->set_selected(0);
    w.text1()->setText(u"("_s);
    for (const char *button : {"Command1", "Command3"}) {
        w.asked.clear();
        w.form->hit_list()->append(u"old.txt"_s, 9);
        QTest::mouseClick(w.button(button), Qt::LeftButton);
        QCOMPARE(w.messages().size(), 1);
        QVERIFY2(w.messages()[0].startsWith(u"正規表現が正しくありません: "_s), qPrintable(w.messages()[0]));
        QVERIFY(w.messages()[0].size() > u"正規表現が正しくありません: "_s.size());
        QCOMPARE(w.entries(), QStringList());
        QVERIFY(w.button("Command1")->isEnabled());
        QVERIFY(w.button("Command3")->isEnabled());
        QVERIFY(w.button("Command4")->isEnabled());
    }
}

void TstForm1Options::giving_up_goes_on_with_the_next_file()
{
    Window w;
    w.write(u"work/a.txt"_s, QByteArray(2000, 'a') + "\r\naab\r\n");
    w.write(u"work/b.txt"_s, "xx\r\naab\r\n");
    w.open();
    choose(w, u"r"_s);
    w.text1()->setText(u"(?:a|aa){1,22}[bc]"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), QStringList{entry(u"b.txt"_s, 2)});
    QCOMPARE(w.messages().size(), 2);
    QVERIFY2(w.messages()[0].contains(u"a.txt の 1 行目"_s), qPrintable(w.messages()[0]));
    QCOMPARE(w.messages()[1], u"検索を終了しました"_s);
}

void TstForm1Options::pattern_broken_during_a_run_is_told_once()
{
    Window w;
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        w.write(u"work/"_s + QLatin1String(name), "x\r\n\r\nfoo\r\n");
    w.open();
    choose(w, u"r"_s);
    Window::at_pump(1, [&] { w.text1()->setText(u"fo("_s); });
    w.text1()->setText(u"fo+"_s);
    w.button("Command3")->click();
    // The last pattern that compiled goes on over the later files.
    QCOMPARE(w.entries(), (QStringList{entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 3), entry(u"c.txt"_s, 3)}));
    QCOMPARE(w.messages().size(), 2);
    QVERIFY(w.messages()[0].startsWith(u"正規表現が正しくありません: "_s));
    QCOMPARE(w.messages()[1], u"検索を終了しました"_s);
}

// (*PRUNE), (*SKIP) and (*THEN) fail one start position and let the search go on to the
// next: each finds the ab of acab, and the jump selects it.
void TstForm1Options::backtracking_verbs_find_as_in_perl()
{
    Window w;
    w.write(u"work/a.txt"_s, "x\r\nacab\r\n");
    w.open();
    choose(w, u"r"_s);
    w.file1()->set_selected(0);
    for (const QString &pattern : {u"a(*PRUNE)b"_s, u"a+(*SKIP)b"_s, u"a(*THEN)b"_s}) {
        w.text1()->setText(pattern);
        QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
        QCOMPARE(w.entries(), QStringList{entry(u"a.txt"_s, 2)});
        click_row(w, 0);
        QCOMPARE(w.text2()->textCursor().selectedText(), u"ab"_s);
        QCOMPARE(w.text2()->textCursor().selectionStart(), 2);
    }
    QVERIFY(w.asked.isEmpty());
}

// 1,200 lines of 200 a's and a line ab, one read: each line takes the expression some
// milliseconds, the whole file many seconds. Esc is taken between lines and ends the run
// there, before the file's hit.
void TstForm1Options::esc_stops_an_expression_inside_a_file_of_one_read()
{
    QByteArray slow;
    for (int i = 0; i < 1200; ++i)
        slow += QByteArray(200, 'a') + "\r\n";
    slow += "ab\r\n";
    for (const char *button : {"Command1", "Command3"}) {
        Window w;
        w.write(u"work/slow.txt"_s, slow);
        w.open();
        choose(w, u"r"_s);
        w.file1()->set_selected(0);
        w.text1()->setText(u"(?:a|aa){1,14}[bc]"_s);
        // The first pumps come before the file; a later one inside it.
        Window::at_pump(3, [&] { QTest::keyClick(w.text1(), Qt::Key_Escape); });
        QTest::mouseClick(w.button(button), Qt::LeftButton);
        QCOMPARE(w.messages(), QStringList{u"検索を中止しました"_s});
        QCOMPARE(w.entries(), QStringList());
        QVERIFY(!w.form->search_running());
    }
}

// A line over 64 MiB is not matched: said once a run, and the lines after it, and the
// files after it, are searched.
void TstForm1Options::a_line_too_long_for_an_expression_is_told_once()
{
    const QByteArray content = "x1\r\n" + QByteArray(64 * 1024 * 1024 + 1, 'x') + "\r\nx2\r\n";
    Window w;
    w.write(u"work/a.txt"_s, content);
    w.write(u"work/b.txt"_s, content);
    w.open();
    choose(w, u"rc"_s);
    w.text1()->setText(u"x\\d"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), (QStringList{entry(u"a.txt"_s, 1), entry(u"a.txt"_s, 3), entry(u"b.txt"_s, 1),
                                       entry(u"b.txt"_s, 3)}));
    QCOMPARE(w.messages(), (QStringList{u"行が長すぎるため正規表現で検索できません: a.txt の 2 行目"_s,
                                        u"検索を終了しました"_s}));

    // The search of one file says it too, and then what it found.
    w.asked.clear();
    w.file1()->set_selected(1);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    QCOMPARE(w.messages(), QStringList{u"行が長すぎるため正規表現で検索できません: b.txt の 2 行目"_s});
    QCOMPARE(w.entries(), (QStringList{entry(u"b.txt"_s, 1), entry(u"b.txt"_s, 3)}));
}

void TstForm1Options::status_bar_shows_the_options()
{
    Window w;
    w.open();
    QLabel *status2 = w.form->frame()->findChild<QLabel *>(u"Status2"_s);
    QVERIFY(status2);
    QCOMPARE(status2->text(), QString());
    choose(w, u"wr"_s);
    QCOMPARE(status2->text(), u"全角半角無視・正規表現"_s);
    choose(w, u"ck"_s);
    QCOMPARE(status2->text(), u"大小文字無視・かなカナ無視"_s);
    // Look at it: the status bar, and the menu with its items.
    QCoreApplication::processEvents();
    QVERIFY(status2->isVisible());
    QVERIFY(status2->width() >= status2->sizeHint().width());
    if (qEnvironmentVariableIsSet("VORNILEX_SHOTS")) {
        w.form->frame()->grab().save(QDir::temp().filePath(u"vornilex-options.png"_s));
        QMenu *menu = w.get<QAction>("mnucase")->associatedObjects().isEmpty()
            ? nullptr : qobject_cast<QMenu *>(w.get<QAction>("mnucase")->associatedObjects().first());
        if (menu) {
            menu->popup(w.form->frame()->mapToGlobal(QPoint(0, 20)));
            QCoreApplication::processEvents();
            menu->grab().save(QDir::temp().filePath(u"vornilex-options-menu.png"_s));
            menu->hide();
        }
    }
}

QTEST_MAIN(TstForm1Options)
#include "tst_form1_options.moc"
