// The page view (File1's first page, ▲, ▼, Enter in Text3) and the jump from List1.
#include "form1_fixture.h"
#include "window_frame.h"

using namespace fixture;
using namespace Qt::StringLiterals;

namespace {

// Builds the entry text List1 shows for a hit: entry("a.txt", 4) gives a.txt 4 行目に見つかりました.
QString entry(const QString &name, int line)
{
    return name + u' ' + QString::number(line) + u" 行目に見つかりました"_s;
}

// Selects List1's row with the mouse, as a user does.
void click_row(Window &w, int row)
{
    QCoreApplication::processEvents();   // the entries reach the view
    QAbstractItemView *list = w.list1();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

class TstForm1Page : public QObject {
    Q_OBJECT
private slots:
    void first_page_data();
    void first_page();
    void file_list_arrow_key_shows_page();
    void file_list_space_shows_current_file();
    void tab_leaves_view_box();
    void moves_data();
    void moves();
    void enter_in_text3_data();
    void enter_in_text3();
    void other_keys_type();
    void label2_shows_every_digit_data();
    void label2_shows_every_digit();
    void full_width_digits_in_text3();
    void a_paste_is_cut_at_its_first_line_break_data();
    void a_paste_is_cut_at_its_first_line_break();
    void nested_move_leaves_one_window();
    void closed_during_move();

    void jump_data();
    void jump();
    void jump_by_arrow_key();
    void jump_then_moves_and_back_to_file_list();
    void jump_keeps_folder_found_in();
};

void TstForm1Page::first_page_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("view");

    QTest::newRow("12 lines: all of them") << numbered_lines(12) << shown_range(1, 12);
    QTest::newRow("40 lines: the first 30") << numbered_lines(40) << shown_range(1, 30);
    QTest::newRow("empty file: nothing") << QByteArray() << QString();
    // The bad byte becomes one U+FFFD between a and z.
    QTest::newRow("bad byte shows a replacement character")
        << QByteArray("a\x80z\r\n") << shown({u"a\uFFFDz"_s});
}

void TstForm1Page::first_page()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, view);
    Window w;
    w.write(u"work/f.txt"_s, content);
    w.open();
    // Label2 is set to 7 first, so the check below proves the click resets it to 1.
    w.label2()->setText(u"7"_s);
    // A real mouse click on the row rather than set_selected, the path a user takes.
    QTest::mouseClick(w.file1()->viewport(), Qt::LeftButton, {},
                      w.file1()->visualItemRect(w.file1()->item(0)).center());
    QCOMPARE(w.text2()->toPlainText(), view);
    QCOMPARE(w.label2()->text(), u"1"_s);
    // flglist 0 marks File1 as the source of the view; the jump tests below see it at 1 after a
    // click in List1.
    QCOMPARE(w.form->flglist(), qint16(0));
}

void TstForm1Page::file_list_arrow_key_shows_page()
{
    Window w;
    w.write(u"work/a.txt"_s, "first a\r\n");
    w.write(u"work/b.txt"_s, "first b\r\n");
    w.open();
    w.file1()->set_selected(0);
    w.text1()->setText(u"first"_s);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    // The jump makes List1 the source: flglist 1.
    click_row(w, 0);
    QCOMPARE(w.form->flglist(), qint16(1));
    // Down in File1 moves to b.txt, shows its page and hands the source back to File1.
    QTest::keyClick(w.file1(), Qt::Key_Down);
    QCOMPARE(w.file1()->selected_name(), u"b.txt"_s);
    QCOMPARE(w.text2()->toPlainText(), shown({u"first b"_s}));
    QCOMPARE(w.form->flglist(), qint16(0));
}

void TstForm1Page::file_list_space_shows_current_file()
{
    // Tab makes the first file current without selecting it; Space must show it, or a
    // folder's only file could never be shown from the keyboard.
    Window w;
    w.write(u"work/only.txt"_s, "only line\r\n");
    w.open();
    // The row is made current with NoUpdate, so nothing is selected, and the view is cleared, so
    // only Space can put only line into it.
    w.file1()->clearSelection();
    w.file1()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    w.text2()->clear();
    QTest::keyClick(w.file1(), Qt::Key_Space);
    QCOMPARE(w.file1()->selected_name(), u"only.txt"_s);
    QCOMPARE(w.text2()->toPlainText(), shown({u"only line"_s}));
}

void TstForm1Page::tab_leaves_view_box()
{
    Window w;
    w.open();
    // Focus moves only in a shown window, so the test waits until the window is exposed.
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    w.text2()->setFocus();
    QTest::keyClick(w.text2(), Qt::Key_Tab);
    QVERIFY(!w.text2()->hasFocus());
    // Either the view stays empty or, if it holds text, Tab was not typed into it.
    QVERIFY(w.text2()->toPlainText().isEmpty() || !w.text2()->toPlainText().contains(u'\t'));
}

void TstForm1Page::moves_data()
{
    QTest::addColumn<QString>("caption");   // Label2 before
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("first");         // lines shown, none when first > last
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("after");     // Label2 after

    // The file has N = 12 lines.
    QTest::newRow("▲ from 2 shows 1..10, top 1") << u"2"_s << u"Command5"_s << 1 << 10 << u"1"_s;
    QTest::newRow("▲ from 1 shows 1..9, top stays") << u"1"_s << u"Command5"_s << 1 << 9 << u"1"_s;
    QTest::newRow("▲ from N+5 shows nothing, top N+4") << u"17"_s << u"Command5"_s << 1 << 0 << u"16"_s;
    QTest::newRow("▼ from 1 shows 2..11") << u"1"_s << u"Command6"_s << 2 << 11 << u"2"_s;
    QTest::newRow("▼ from N-1 shows line N alone") << u"11"_s << u"Command6"_s << 12 << 12 << u"12"_s;
    // At N the caption does not move and nothing is shown.
    QTest::newRow("▼ from N shows nothing, top stays") << u"12"_s << u"Command6"_s << 1 << 0 << u"12"_s;
    QTest::newRow("▼ with empty Label2 shows 1..10, Label2 stays empty")
        << QString() << u"Command6"_s << 1 << 10 << QString();
    QTest::newRow("▲ with empty Label2 shows 1..8, Label2 stays empty")
        << QString() << u"Command5"_s << 1 << 8 << QString();
    QTest::newRow("▼ from a fraction moves the caption by one") << u"5.5"_s << u"Command6"_s << 6 << 12
        << u"6.5"_s;
    QTest::newRow("▼ from a negative top") << u"-3"_s << u"Command6"_s << 1 << 7 << u"-2"_s;
}

void TstForm1Page::moves()
{
    QFETCH(QString, caption);
    QFETCH(QString, button);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, after);

    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(12));
    w.open();
    w.file1()->set_selected(0);
    w.label2()->setText(caption);
    // The button's object name comes from the data row as a QString and is looked up in Latin-1.
    QTest::mouseClick(w.button(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(w.text2()->toPlainText(), first <= last ? shown_range(first, last) : QString());
    QCOMPARE(w.label2()->text(), after);
}

void TstForm1Page::enter_in_text3_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("label2");

    // The file has 100 lines.
    QTest::newRow("7 shows 7..16") << u"7"_s << int(Qt::Key_Return) << 7 << 16 << u"7"_s;
    QTest::newRow("keypad Enter works as Enter") << u"7"_s << int(Qt::Key_Enter) << 7 << 16 << u"7"_s;
    // The view runs ten lines from the number read: 12 gives 12..21.
    QTest::newRow("12abc reads as 12") << u"12abc"_s << int(Qt::Key_Return) << 12 << 21 << u"12"_s;
    QTest::newRow("blanks in front are skipped") << u"  3"_s << int(Qt::Key_Return) << 3 << 12 << u"3"_s;
    QTest::newRow("empty is 0: lines 1..9") << QString() << int(Qt::Key_Return) << 1 << 9 << u"0"_s;
    QTest::newRow("-3 shows 1..6") << u"-3"_s << int(Qt::Key_Return) << 1 << 6 << u"-3"_s;
    QTest::newRow("5.5 shows 6..15") << u"5.5"_s << int(Qt::Key_Return) << 6 << 15 << u"5.5"_s;
    // The number is read with its exponent, so 1e1 is 10 and the view runs 10..19.
    QTest::newRow("1e1 is 10") << u"1e1"_s << int(Qt::Key_Return) << 10 << 19 << u"10"_s;
    QTest::newRow("past the end shows nothing") << u"200"_s << int(Qt::Key_Return) << 1 << 0 << u"200"_s;
    // Twenty nines do not fit a double exactly; the nearest double is 1e20, which Label2 writes in
    // its 21 digits.
    QTest::newRow("too large for a line shows nothing")
        << u"99999999999999999999"_s << int(Qt::Key_Return) << 1 << 0 << u"100000000000000000000"_s;
    // Label2 then writes the largest double out in its 309 digits.
    QTest::newRow("beyond any number shows nothing")
        << u"1e400"_s << int(Qt::Key_Return) << 1 << 0 << u"17976931348623157…"_s;
}

void TstForm1Page::enter_in_text3()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, label2);

    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(100));
    w.open();
    w.file1()->set_selected(0);
    w.text3()->setText(typed);
    // Keypad Enter arrives with KeypadModifier, so the row with Key_Enter sends it that way.
    QTest::keyClick(w.text3(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(w.text2()->toPlainText(), first <= last ? shown_range(first, last) : QString());
    // A caption ending in … is checked by its prefix only, the rest of its digits being too many
    // to spell here.
    if (label2.endsWith(u'…'))
        QVERIFY2(w.label2()->text().startsWith(label2.chopped(1)), qPrintable(w.label2()->text()));
    else
        QCOMPARE(w.label2()->text(), label2);
    // Enter reads Text3 but leaves what was typed in it.
    QCOMPARE(w.text3()->text(), typed);
}

void TstForm1Page::other_keys_type()
{
    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(20));
    w.open();
    w.file1()->set_selected(0);
    // Typing alone moves nothing: the first page of this 20-line file stays, and Label2 stays 1.
    QTest::keyClicks(w.text3(), u"5.5"_s);
    QCOMPARE(w.text3()->text(), u"5.5"_s);
    QCOMPARE(w.text2()->toPlainText(), shown_range(1, 20));
    QCOMPARE(w.label2()->text(), u"1"_s);

    // Enter, then ▼: the whole file was read for 5.5, and ▼ goes on from the caption.
    QTest::keyClick(w.text3(), Qt::Key_Return);
    QCOMPARE(w.text2()->toPlainText(), shown_range(6, 15));
    QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
    QCOMPARE(w.text2()->toPlainText(), shown_range(6, 15));
    QCOMPARE(w.label2()->text(), u"6.5"_s);
}

void TstForm1Page::label2_shows_every_digit_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("one digit") << u"1"_s;
    QTest::newRow("a million") << u"1000000"_s;
    QTest::newRow("ten digits") << u"1234567890"_s;
    // 1e20 gives the 21-digit caption 100000000000000000000.
    QTest::newRow("twenty-one digits") << u"1e20"_s;
    QTest::newRow("a fraction") << u"-12345.5"_s;
}

// Label2's box runs under Text3: a long number takes room to the left, up to ▼, and then
// a smaller font, so that no digit is hidden.
void TstForm1Page::label2_shows_every_digit()
{
    QFETCH(QString, typed);
    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(3));
    w.open();
    w.file1()->set_selected(0);
    w.text3()->setText(typed);
    QTest::keyClick(w.text3(), Qt::Key_Return);
    QLabel *label = w.label2();
    const QString caption = label->text();
    // The caption equals search::format_number of search::leading_number, so every digit of the
    // parsed number is on the label.
    QCOMPARE(caption, search::format_number(search::leading_number(typed)));
    const QRect box = label->geometry();
    const int advance = QFontMetrics(label->font()).horizontalAdvance(caption);
    // The text's right end, after the margin, stays left of Text3, and the box starts right of ▼.
    QVERIFY2(box.left() + label->margin() + advance < w.text3()->geometry().left(), qPrintable(caption));
    QVERIFY(box.left() > w.button("Command6")->geometry().right());
    // The whole caption fits the label's contents rectangle, whatever font size it took.
    QVERIFY2(advance <= label->contentsRect().width(), qPrintable(caption));
    // A short number keeps the designed look.
    if (caption.size() <= 2)
        QCOMPARE(label->font().pointSizeF(), 11.25);
}

// Typed with the input method on, the line number comes full width.
void TstForm1Page::full_width_digits_in_text3()
{
    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(30));
    w.open();
    w.file1()->set_selected(0);
    // Full-width digits read as 12, as their half-width forms would.
    w.text3()->setText(u"１２"_s);
    QTest::keyClick(w.text3(), Qt::Key_Return);
    QCOMPARE(w.text2()->toPlainText(), shown_range(12, 21));
    QCOMPARE(w.label2()->text(), u"12"_s);
}

void TstForm1Page::a_paste_is_cut_at_its_first_line_break_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");     // | marks the cursor
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");

    // A triple-click copy ends in a line feed; the paste keeps only the text before it.
    QTest::newRow("a triple-click copy") << u"Text1"_s << u"|"_s << u"猫\n"_s << u"猫"_s;
    QTest::newRow("CR LF and more lines") << u"Text1"_s << u"|"_s << u"猫\r\nです\r\n"_s << u"猫"_s;
    // Only x is inserted at the cursor; y after the break is dropped and CD is kept after the
    // cursor.
    QTest::newRow("into the middle, the rest kept") << u"Text1"_s << u"AB|CD"_s << u"x\ny"_s << u"ABxCD"_s;
    QTest::newRow("a break first: nothing pasted") << u"Text1"_s << u"ab|"_s << u"\nx"_s << u"ab"_s;
    // U+2029, the paragraph separator, counts as a line break too.
    QTest::newRow("a paragraph separator") << u"Text1"_s << u"|"_s << u"猫\u2029犬"_s << u"猫"_s;
    QTest::newRow("no break: pasted whole") << u"Text1"_s << u"|"_s << u"猫 犬"_s << u"猫 犬"_s;
    QTest::newRow("the line box") << u"Text3"_s << u"|"_s << u"12\n34"_s << u"12"_s;
}

// A single-line box holds one line: a paste that brings line breaks is cut at the first.
void TstForm1Page::a_paste_is_cut_at_its_first_line_break()
{
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    Window w;
    w.write(u"work/f.txt"_s, fixture::cp932(u"猫です\r\n\n\r\n"_s));
    w.open();
    QLineEdit *edit = box == u"Text1" ? w.text1() : w.text3();
    // The index of | in before is the cursor position once | is removed: AB|CD gives 2.
    const qsizetype cursor = before.indexOf(u'|');
    edit->setText(QString(before).remove(u'|'));
    edit->setCursorPosition(int(cursor));
    QGuiApplication::clipboard()->setText(clipboard);
    edit->setFocus();
    // Ctrl+V pastes through the box's own key handling, as a user's paste does.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
    if (box == u"Text1" && after == u"猫") {
        // The phrase is the line's 猫, not a line break no line of the file holds.
        w.file1()->set_selected(0);
        QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
        QCOMPARE(w.entries(), QStringList{entry(u"f.txt"_s, 1)});
    }
}

void TstForm1Page::nested_move_leaves_one_window()
{
    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(30));
    w.open();
    w.file1()->set_selected(0);
    w.label2()->setText(u"5"_s);
    // A ▼ that waits in the queue runs inside ▲'s event round and completes first.
    Window::at_pump(0, [&] { w.button("Command6")->click(); });
    w.button("Command5")->click();
    // ▼ took the top to 6; ▲ then read the caption afresh and moved it to 5.
    QCOMPARE(w.label2()->text(), u"5"_s);
    QCOMPARE(w.text2()->toPlainText(), shown_range(5, 14));
}

void TstForm1Page::closed_during_move()
{
    Window w;
    w.write(u"work/f.txt"_s, numbered_lines(30));
    w.open();
    w.file1()->set_selected(0);
    // The close runs at the first event pump inside ▼'s handling.
    Window::at_pump(0, [&] { w.form->close(); });
    w.button("Command6")->click();
    QVERIFY(!w.form->isVisible());
    QCOMPARE(w.text2()->toPlainText(), QString());
    // Label2 stays at the first page's 1, not 2: ▼ leaves no page and no new caption after the
    // close.
    QCOMPARE(w.label2()->text(), u"1"_s);
}

void TstForm1Page::jump_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("phrase");     // searched for
    QTest::addColumn<QString>("selecting");  // in Text1 at the click
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label2");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("selected");

    QByteArray long_file = "hit first\r\n" + numbered_lines(40);
    QTest::newRow("hit on line 1 of a long file: lines 1..10")
        << u"f.txt"_s << long_file << u"hit"_s << u"hit"_s << 0 << u"1"_s
        << u"hit first\n"_s + shown_range(1, 9)
        << u"hit"_s;
    QTest::newRow("hit on line 5 of 7: lines 5, 6, 7")
        << u"f.txt"_s << QByteArray("1\r\n2\r\n3\r\n4\r\nfive hit\r\n6\r\n7\r\n") << u"hit"_s << u"hit"_s
        << 0 << u"5"_s << shown({u"five hit"_s, u"6"_s, u"7"_s}) << u"hit"_s;
    QTest::newRow("a name with a blank and a number")
        << u"report 2.txt"_s << QByteArray("a\r\nb\r\nc hit\r\nd\r\n") << u"hit"_s << u"hit"_s << 0
        << u"3"_s << shown({u"c hit"_s, u"d"_s}) << u"hit"_s;
    QTest::newRow("the phrase is selected on the hit's line, not a later one")
        << u"f.txt"_s << QByteArray("x\r\nab hit\r\nhit\r\nhit hit\r\n") << u"hit"_s << u"hit"_s << 1
        << u"3"_s << shown({u"hit"_s, u"hit hit"_s}) << u"hit"_s;
    QTest::newRow("an edited phrase selects across the CR LF of earlier lines")
        << u"f.txt"_s << QByteArray("hit\r\nsecond\r\nthird word\r\n") << u"hit"_s << u"word"_s << 0
        << u"1"_s << shown({u"hit"_s, u"second"_s, u"third word"_s}) << u"word"_s;
    QTest::newRow("a phrase no longer in the window selects nothing")
        << u"f.txt"_s << QByteArray("hit\r\n") << u"hit"_s << u"zzz"_s << 0 << u"1"_s
        << shown({u"hit"_s}) << QString();
    // A hit line too long for the view shows the part around the hit, marked where the
    // line goes on, and selects the hit; the later lines follow as usual.
    const QString x16k(16384, u'x');
    // 40,000 x's precede 猫: the view keeps the 16,384 just before the hit, marks the cut with …
    // and a blank, and stops at the line's end; the later lines follow whole.
    QTest::newRow("a hit past the view's cut")
        << u"f.txt"_s << QByteArray(40000, 'x') + fixture::cp932(u"猫\r\na\r\n猫も\r\n"_s) << u"猫"_s << u"猫"_s << 0
        << u"1"_s << shown({u"… "_s + x16k + u"猫"_s, u"a"_s, u"猫も"_s}) << u"猫"_s;
    // 20,000 x's, 猫, 40,000 y's: 16,384 characters before the hit and 16,383 after, 32,768 in all
    // with the hit, and … marks the cut on each side.
    QTest::newRow("a hit in the middle of a long line")
        << u"f.txt"_s << QByteArray(20000, 'x') + fixture::cp932(u"猫"_s) + QByteArray(40000, 'y') + "\r\n" << u"猫"_s
        << u"猫"_s << 0 << u"1"_s << shown({u"… "_s + x16k + u"猫"_s + QString(16383, u'y') + u" …"_s})
        << u"猫"_s;
    // At the line's start nothing is cut before: 猫 and 32,767 y's make the same 32,768 characters,
    // cut only at the end.
    QTest::newRow("a hit at a long line's start")
        << u"f.txt"_s << fixture::cp932(u"猫"_s) + QByteArray(40000, 'y') + "\r\n" << u"猫"_s << u"猫"_s << 0 << u"1"_s
        << shown({u"猫"_s + QString(32767, u'y') + u" …"_s}) << u"猫"_s;
    // The phrase … is the view's own mark too: the line's own … is selected.
    QTest::newRow("a hit that looks like the cut mark")
        << u"f.txt"_s << QByteArray(40000, 'x') + fixture::cp932(u"…\r\n"_s) << u"…"_s << u"…"_s << 0 << u"1"_s
        << shown({u"… "_s + x16k + u"…"_s}) << u"…"_s;
    // The view holds decoded characters, so the selection found in it counts characters: 都庁 starts
    // at 2 in 東京都庁へ.
    QTest::newRow("Japanese text selected by characters")
        << u"f.txt"_s << fixture::cp932(u"前置き\r\n東京都庁へ\r\n"_s) << u"都庁"_s << u"都庁"_s << 0
        << u"2"_s << shown({u"東京都庁へ"_s}) << u"都庁"_s;
}

void TstForm1Page::jump()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, phrase);
    QFETCH(QString, selecting);
    QFETCH(int, row);
    QFETCH(QString, label2);
    QFETCH(QString, view);
    QFETCH(QString, selected);

    Window w;
    w.write(u"work/"_s + name, content);
    w.open();
    w.file1()->set_selected(0);
    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    // No message is shown by a search of one file that finds its hits.
    QVERIFY(w.asked.isEmpty());
    // Text1 is set to the text to select only after the search, as the edited-phrase rows need.
    w.text1()->setText(selecting);
    click_row(w, row);
    QCOMPARE(w.form->flglist(), qint16(1));
    QCOMPARE(w.label2()->text(), label2);
    QCOMPARE(w.text2()->toPlainText(), view);
    QCOMPARE(w.text2()->textCursor().selectedText(), selected);
    // The selection is the hit on its line, not a look-alike elsewhere in the view.
    if (!selected.isEmpty() && selecting == phrase) {
        // Only when the phrase was not edited: the hit is the last occurrence on the view's first
        // line, e.g. in the cut-mark row the final …, not the view's own mark at 0.
        const QString first_line = view.left(view.indexOf(u'\n'));
        QCOMPARE(w.text2()->textCursor().selectionStart(), first_line.lastIndexOf(selected));
    }
    // The clicked row stays selected in List1.
    QCOMPARE(w.list1()->selected_row(), row);
    // The selection stays visible while the focus is in List1.
    const QPalette palette = w.text2()->palette();
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
             palette.color(QPalette::Active, QPalette::Highlight));

    // The file deleted since: nothing shown, the entry's number on the label.
    QVERIFY(QFile::remove(w.host(u"work/"_s + name)));
    // Stale text is put in first, so an empty view proves the jump cleared it.
    w.text2()->setPlainText(u"stale"_s);
    click_row(w, row);
    QCOMPARE(w.text2()->toPlainText(), QString());
    QCOMPARE(w.label2()->text(), label2);
    QCOMPARE(w.form->flglist(), qint16(1));
}

void TstForm1Page::jump_by_arrow_key()
{
    Window w;
    w.write(u"work/f.txt"_s, "hit 1\r\nhit 2\r\nhit 3\r\n");
    w.open();
    w.file1()->set_selected(0);
    w.text1()->setText(u"hit"_s);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);
    click_row(w, 0);
    QTest::keyClick(w.list1(), Qt::Key_Down);
    QCOMPARE(w.label2()->text(), u"2"_s);
    QCOMPARE(w.text2()->toPlainText(), shown({u"hit 2"_s, u"hit 3"_s}));
    QCOMPARE(w.text2()->textCursor().selectedText(), u"hit"_s);
}

void TstForm1Page::jump_then_moves_and_back_to_file_list()
{
    Window w;
    w.write(u"work/a.txt"_s, numbered_lines(30));
    w.write(u"work/b.txt"_s, "line 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n");
    w.open();
    w.file1()->set_selected(0);
    w.file1()->set_selected(1);   // the folder search still names a.txt first
    w.text1()->setText(u"line 4"_s);
    // A folder search; the entries come in file order, a.txt before b.txt.
    w.button("Command3")->click();
    QCOMPARE(w.entries(), (QStringList{entry(u"a.txt"_s, 4), entry(u"b.txt"_s, 4)}));
    click_row(w, 0);
    QCOMPARE(w.text2()->toPlainText(), shown_range(4, 13));

    // ▼ after a jump goes on in the hit's file.
    QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
    QCOMPARE(w.text2()->toPlainText(), shown_range(5, 14));
    QCOMPARE(w.label2()->text(), u"5"_s);

    // A click in the file list makes it the source again.
    w.file1()->set_selected(1);
    QCOMPARE(w.form->flglist(), qint16(0));
    QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
    QCOMPARE(w.text2()->toPlainText(), shown_range(2, 5));

    // A new search leaves flglist and Label2; with no entry selected the view is empty.
    click_row(w, 1);
    w.button("Command3")->click();
    QTest::mouseClick(w.button("Command6"), Qt::LeftButton);
    QCOMPARE(w.form->flglist(), qint16(1));
    // With flglist still 1 and no entry selected, ▼ has no file to read, and the view is empty.
    QCOMPARE(w.text2()->toPlainText(), QString());
}

// An entry keeps the folder it was found in: a later folder change, even to a folder with
// a file of the same name, leaves the jump, ▲ ▼ and the line box in the file that was
// searched. A file gone since shows nothing, as the jump shows a deleted file.
void TstForm1Page::jump_keeps_folder_found_in()
{
    Window w;
    w.write(u"work/f.txt"_s, "one\r\nhit\r\nthree\r\n");
    w.write(u"work/other/f.txt"_s, "other one\r\nother two\r\nother three\r\n");
    w.write(u"work/else/g.txt"_s, "g\r\n");
    w.open();
    w.file1()->set_selected(0);
    w.text1()->setText(u"hit"_s);
    QTest::mouseClick(w.button("Command1"), Qt::LeftButton);

    // The folder changes to other, which holds a different f.txt.
    QVERIFY(w.dir1()->set_path(u"C:\\work\\other"_s));
    click_row(w, 0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"hit"_s, u"three"_s}));
    QCOMPARE(w.text2()->textCursor().selectedText(), u"hit"_s);
    QVERIFY(w.form->frame()->status_text().startsWith(u"f.txt · "_s));
    QTest::mouseClick(w.button("Command5"), Qt::LeftButton);
    QCOMPARE(w.text2()->toPlainText(), shown({u"one"_s, u"hit"_s, u"three"_s}));
    // ▲ from 2 gives 1: all three lines of the searched file.
    QCOMPARE(w.label2()->text(), u"1"_s);
    w.text3()->setText(u"3"_s);
    QTest::keyClick(w.text3(), Qt::Key_Return);
    QCOMPARE(w.text2()->toPlainText(), shown({u"three"_s}));

    QVERIFY(w.dir1()->set_path(u"C:\\work\\else"_s));
    QVERIFY(QFile::remove(w.host(u"work/f.txt"_s)));
    click_row(w, 0);
    QCOMPARE(w.text2()->toPlainText(), QString());
    QCOMPARE(w.label2()->text(), u"2"_s);
    QCOMPARE(w.form->flglist(), qint16(1));
}

QTEST_MAIN(TstForm1Page)
#include "tst_form1_page.moc"
