// The counter window Form1, driven offscreen through its menu, buttons and boxes.
#include "app_setup.h"
#include "event_pump.h"
#include "form1.h"
#include "status_line.h"
#include "window_driver.h"

#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::Form1;

namespace {

// Drives the Form1 counter window offscreen and checks what the count button Command1 and the
// clear button Command2 leave in the result box Text2, the unit label Label1 and the text box
// Text1 under each mode item of the menu. Each test makes a fresh window with show_new, fills
// Text1 through set_box and the chosen string through Text4, triggers a mode item and clicks.
// cleanup closes every window, so no test sees another's. The last three tests use a zero-delay
// timer that fires inside the count's own event round, to watch the status text, the input held
// back and a close asked for while the pass runs.
const QString counting = u"計算中です・・・"_s;
const QString characters = u"個の文字列です"_s;
const QString bytes = u"バイトです"_s;

// The nine mode items in the order of the menu; checked_items and mode_item_changes_no_result walk
// all of them.
const char *const mode_items[] = {"mnutrim", "mnuspace", "mnunospace", "mnubite", "mnumojic",
                                  "mnumojid", "mnusdel", "mnudel", "mnuedel"};

// Collects the names of the mode items whose actions are checked, in mode_items order; the tests
// expect exactly one name.
QStringList checked_items(const QWidget *window)
{
    QStringList checked;
    for (const char *name : mode_items) {
        if (item(window, name)->isChecked())
            checked.append(QString::fromLatin1(name));
    }
    return checked;
}

// Label1 holds the unit of the last count, or the counting text while a pass runs.
QString label1(const QWidget *window) { return control<QLabel>(window, "Label1")->text(); }
QString text2(const QWidget *window) { return control<QLineEdit>(window, "Text2")->text(); }

}  // namespace

class TstCounterWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { close_all(); }

    void count_per_mode_data();
    void count_per_mode();
    void typed_text_counts();
    void clear_keeps_label_chosen_and_mode();
    void mode_item_changes_no_result();
    void one_item_checked_after_any_selections_data();
    void one_item_checked_after_any_selections();
    void status_text_during_pass();
    void input_held_during_pass();
    void close_during_pass();
};

void TstCounterWindow::initTestCase()
{
    counter::install_designed_fonts();
}

void TstCounterWindow::count_per_mode_data()
{
    QTest::addColumn<QString>("mode_item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text_after");   // Text1 after the count

    const QString sample = u"ab\r\nc d"_s;
    // In sample "ab\r\nc d" the counted characters are a, b, c, the blank and d, 5 in all; the CR
    // LF adds nothing.
    QTest::newRow("space: a line break is no character")
        << "mnuspace" << sample << "" << "5" << characters << sample;
    // Trimming drops the two leading and two trailing blanks but keeps the one after the line
    // break, leaving a, the blank and b: 3; Text1 is not rewritten.
    QTest::newRow("trim: half-width blanks at the whole text's ends only")
        << "mnutrim" << u"  a\r\n b  "_s << "" << "3" << characters << u"  a\r\n b  "_s;
    // U+3000 is the full-width blank, so only a, b and c remain: 3.
    QTest::newRow("no space: both blanks left out")
        << "mnunospace" << u"a\u3000b c"_s << "" << "3" << characters << u"a\u3000b c"_s;
    // The 5 characters of sample at two bytes each give 10, and the CR LF adds 2 more: 12.
    QTest::newRow("bytes: two per unit, two per line break")
        << "mnubite" << sample << "" << "12" << bytes << sample;
    // "aa" is found at 0 and 2 in "aaaa", giving 2; an overlapping count would give 3.
    QTest::newRow("count chosen: no overlap")
        << "mnumojic" << u"aaaa"_s << "aa" << "2" << characters << u"aaaa"_s;
    // "banana" has 6 characters and "an" occurs twice, taking 4 off: 2.
    QTest::newRow("not chosen: occurrences left out")
        << "mnumojid" << u"banana"_s << "an" << "2" << characters << u"banana"_s;
    // Both the half-width and the full-width blank go, including the one opening the second line,
    // and Text1 becomes "abc\r\nd": 4 characters.
    QTest::newRow("delete space: written back, line break kept")
        << "mnusdel" << u"a b\u3000c\r\n d"_s << "" << "4" << characters << u"abc\r\nd"_s;
    // Five a's go, leaving b, n, n and n: 4; the trailing CR LF stays, so Text1 ends with an empty
    // paragraph.
    QTest::newRow("delete chosen: written back, line breaks kept")
        << "mnudel" << u"banana\r\nana\r\n"_s << "a" << "4" << characters << u"bnn\r\nn\r\n"_s;
    QTest::newRow("delete chosen: empty chosen string leaves the text")
        << "mnudel" << u"ab\r\nc"_s << "" << "3" << characters << u"ab\r\nc"_s;
    // Only the a's are kept, joined with no line break as "aa": 2.
    QTest::newRow("keep chosen: line breaks dropped")
        << "mnuedel" << u"a\r\nba"_s << "a" << "2" << characters << u"aa"_s;
    // With no occurrence the written-back text is empty and the count is 0.
    QTest::newRow("keep chosen: nothing found empties the text")
        << "mnuedel" << u"banana"_s << "x" << "0" << characters << u""_s;
    // A CR LF is never counted as a character, so removing its two occurrences takes nothing off
    // 犬, 猫 and 鳥: 3.
    QTest::newRow("not chosen: a CR LF chosen takes each line break off once")
        << "mnumojid" << u"犬\r\n猫\r\n鳥"_s << "\r\n" << "3" << characters << u"犬\r\n猫\r\n鳥"_s;
    // The chosen string covers the whole text, so nothing remains: 0.
    QTest::newRow("not chosen: chosen across a line break, nothing left")
        << "mnumojid" << u"a\r\nb"_s << "a\r\nb" << "0" << characters << u"a\r\nb"_s;
    // Deleting both CR LFs joins the three characters into one line: 3.
    QTest::newRow("delete chosen: CR LF joins the lines")
        << "mnudel" << u"犬\r\n猫\r\n鳥"_s << "\r\n" << "3" << characters << u"犬猫鳥"_s;
    QTest::newRow("delete chosen: across a line break, nothing left")
        << "mnudel" << u"a\r\nb"_s << "a\r\nb" << "0" << characters << u""_s;
    // A lone LF does not match the LF inside a CR LF, so nothing is counted.
    QTest::newRow("count chosen: a lone LF is no line break")
        << "mnumojic" << u"犬\r\n猫"_s << "\n" << "0" << characters << u"犬\r\n猫"_s;
    // "\n猫" would split a CR LF, so it matches nothing; Text1 stays and 2 characters remain.
    QTest::newRow("delete chosen: LF and text delete nothing")
        << "mnudel" << u"犬\r\n猫"_s << "\n猫" << "2" << characters << u"犬\r\n猫"_s;
    QTest::newRow("delete chosen: text and CR delete nothing")
        << "mnudel" << u"a\r\nb"_s << "a\r" << "2" << characters << u"a\r\nb"_s;
    // Keeping only lone LFs keeps nothing, so Text1 is emptied.
    QTest::newRow("keep chosen: a lone LF keeps nothing")
        << "mnuedel" << u"犬\r\n猫"_s << "\n" << "0" << characters << u""_s;
    // Unlike the two blanks above, the no-break space U+00A0 and the line separator U+2028 are
    // counted: a, U+00A0, b, U+2028 and c make 5.
    QTest::newRow("no-break space and line separator are characters")
        << "mnunospace" << u"a\u00A0b\u2028c"_s << "" << "5" << characters << u"a\u00A0b\u2028c"_s;
    // An empty text gives 0 under mnubite, still with the bytes unit.
    QTest::newRow("empty text gives 0")
        << "mnubite" << u""_s << "" << "0" << bytes << u""_s;
}

void TstCounterWindow::count_per_mode()
{
    QFETCH(QString, mode_item);
    QFETCH(QString, text);
    QFETCH(QString, chosen);
    QFETCH(QString, result);
    QFETCH(QString, unit);
    QFETCH(QString, text_after);

    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", text);
    control<QLineEdit>(window, "Text4")->setText(chosen);
    item(window, mode_item.toLatin1().constData())->trigger();
    click(window, "Command1");

    QCOMPARE(text2(window), result);
    QCOMPARE(label1(window), unit);
    QCOMPARE(box(window, "Text1"), text_after);
    // A written-back line break is a paragraph of the box, not a character in a line.
    QCOMPARE(control<QPlainTextEdit>(window, "Text1")->blockCount(),
             int(text_after.count(u"\r\n"_s)) + 1);
    // A deleting mode shows the characters of what it left, as the status line counts it.
    if (mode_item == u"mnudel"_s || mode_item == u"mnusdel"_s)
        QCOMPARE(text2(window), QString::number(window->status_line()->figures().characters));
}

void TstCounterWindow::typed_text_counts()
{
    Form1 *window = show_new<Form1>();
    auto *text1 = control<QPlainTextEdit>(window, "Text1");
    QTest::keyClicks(text1, u"ab"_s);
    QTest::keyClick(text1, Qt::Key_Return);
    QTest::keyClicks(text1, u"c d"_s);

    // Typing "ab", Return and "c d" counts like sample in count_per_mode: Return stores a line
    // break that adds no character and 2 bytes, giving 5, then 4 without the blank, then 12.
    const std::pair<const char *, const char *> counts[] = {
        {"mnuspace", "5"}, {"mnunospace", "4"}, {"mnubite", "12"}};
    // Modes change on one window without clearing; each click recounts the whole text.
    for (const auto &[mode_item, result] : counts) {
        item(window, mode_item)->trigger();
        click(window, "Command1");
        QCOMPARE(text2(window), QString::fromLatin1(result));
    }
}

void TstCounterWindow::clear_keeps_label_chosen_and_mode()
{
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", u"abc"_s);
    control<QLineEdit>(window, "Text4")->setText(u"b"_s);
    item(window, "mnubite")->trigger();
    click(window, "Command1");
    // "abc" at two bytes a character.
    QCOMPARE(text2(window), u"6"_s);

    // Clear empties Text1 and sets Text2 to 0 but leaves the unit label, the chosen string in
    // Text4, the mode and its checked item as they were.
    click(window, "Command2");
    QCOMPARE(box(window, "Text1"), QString());
    QCOMPARE(text2(window), u"0"_s);
    QCOMPARE(label1(window), bytes);
    QCOMPARE(control<QLineEdit>(window, "Text4")->text(), u"b"_s);
    QCOMPARE(window->flagt(), counter::Mode::Bytes);
    QCOMPARE(checked_items(window), QStringList{u"mnubite"_s});

    // The cleared text can be taken back.
    control<QPlainTextEdit>(window, "Text1")->undo();
    // Undo restores "abc" only because the clear was made as an edit of the box's document.
    QCOMPARE(box(window, "Text1"), u"abc"_s);
}

void TstCounterWindow::mode_item_changes_no_result()
{
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", u"ab"_s);
    click(window, "Command1");
    // After one count of "ab" gives 2, triggering any mode item changes neither Text2 nor Label1
    // until the next click, even under mnubite or mnuedel, where a recount would give another
    // number.
    for (const char *name : mode_items) {
        item(window, name)->trigger();
        QCOMPARE(text2(window), u"2"_s);
        QCOMPARE(label1(window), characters);
    }
}

void TstCounterWindow::one_item_checked_after_any_selections_data()
{
    QTest::addColumn<QStringList>("selections");
    QTest::newRow("at load: スペース有り") << QStringList{};
    QTest::newRow("each item once, in menu order")
        << QStringList{u"mnutrim"_s, u"mnuspace"_s, u"mnunospace"_s, u"mnubite"_s,
                       u"mnumojic"_s, u"mnumojid"_s, u"mnusdel"_s, u"mnudel"_s, u"mnuedel"_s};
    // Triggering the checked item again must not uncheck it.
    QTest::newRow("the checked item chosen again stays checked")
        << QStringList{u"mnuspace"_s, u"mnuspace"_s};
    QTest::newRow("back and forth") << QStringList{u"mnubite"_s, u"mnutrim"_s, u"mnubite"_s};
}

void TstCounterWindow::one_item_checked_after_any_selections()
{
    QFETCH(QStringList, selections);
    Form1 *window = show_new<Form1>();
    for (const QString &name : selections)
        item(window, name.toLatin1().constData())->trigger();
    const QString last = selections.isEmpty() ? u"mnuspace"_s : selections.last();
    QCOMPARE(checked_items(window), QStringList{last});

    // What the menu shows is what counts.
    set_box(window, "Text1", u"a b"_s);
    click(window, "Command1");
    // "a b" counts 3 with and without trimming and 6 in bytes, and 0 under mnuedel because Text4
    // is empty and nothing is kept; these four cover the last item of every row.
    const QMap<QString, QString> expected{
        {u"mnuspace"_s, u"3"_s}, {u"mnutrim"_s, u"3"_s}, {u"mnubite"_s, u"6"_s},
        {u"mnuedel"_s, u"0"_s}};
    QCOMPARE(text2(window), expected.value(last));
}

void TstCounterWindow::status_text_during_pass()
{
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", u"abc"_s);
    item(window, "mnubite")->trigger();

    // Runs in the event round the count lets happen before its pass.
    QString seen;
    // A zero-delay timer fires only when events are processed, which the count does before its
    // pass, so seen holds what Label1 showed while the pass was under way.
    QTimer::singleShot(0, window, [&] { seen = label1(window); });
    click(window, "Command1");

    QCOMPARE(seen, counting);
    // After the pass the label shows the unit again, with the byte count of "abc".
    QCOMPARE(label1(window), bytes);
    QCOMPARE(text2(window), u"6"_s);
}

void TstCounterWindow::input_held_during_pass()
{
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", u"ab"_s);
    control<QLineEdit>(window, "Text4")->setText(u"a"_s);
    item(window, "mnumojic")->trigger();

    // rounds shows that the timer body ran, so the checks below test input given during the pass.
    int rounds = 0;
    QTimer::singleShot(0, window, [&] {
        ++rounds;
        auto *text1 = control<QPlainTextEdit>(window, "Text1");
        QTest::keyClicks(text1, u"aaaa"_s);
        QTest::keyClicks(control<QLineEdit>(window, "Text4"), u"b"_s);
        click(window, "Command2");                  // クリア
        click(window, "Command1");                  // a second 測定 inside the first
        control<QPushButton>(window, "Command1")->click();
        item(window, "mnubite")->trigger();         // a mode change asked for by code
        item(window, "mnucomp")->trigger();         // a switch asked for by code
    });
    click(window, "Command1");

    // Nothing done inside the pass took effect: Text1 and Text4 keep their text, Text2 is the
    // single count of "a" in "ab", the mode stays mnumojic, and mnucomp opened no second window.
    QCOMPARE(rounds, 1);
    QCOMPARE(box(window, "Text1"), u"ab"_s);
    QCOMPARE(control<QLineEdit>(window, "Text4")->text(), u"a"_s);
    QCOMPARE(text2(window), u"1"_s);
    QCOMPARE(window->flagt(), counter::Mode::CountChosen);
    QCOMPARE(checked_items(window), QStringList{u"mnumojic"_s});
    QCOMPARE(shown_windows(), QList<counter::QuellattoWindow *>{window});

    // After the pass the window takes input again.
    QTest::keyClicks(control<QLineEdit>(window, "Text4"), u"b"_s);
    // Text4 now takes the key, so "b" follows its "a".
    QCOMPARE(control<QLineEdit>(window, "Text4")->text(), u"ab"_s);
}

void TstCounterWindow::close_during_pass()
{
    // The pass goes on to poll many times after the close was asked for.
    QPointer<Form1> window = show_new<Form1>();
    // A text of long_text(10'000) under mnuedel with "a" chosen makes a pass long enough to poll
    // more than once.
    set_box(window, "Text1", long_text(10'000));
    control<QLineEdit>(window, "Text4")->setText(u"a"_s);
    item(window, "mnuedel")->trigger();

    // Closed in the pass's first event round; the wait makes sure the pass runs another.
    QTimer::singleShot(0, window, [&] {
        window->close();
        QThread::msleep(counter::EventPump::interval_ms + 2);
    });
    click(window, "Command1");
    // When click returns, the window is hidden but not yet deleted, so the pass ended without its
    // object vanishing under it.
    QVERIFY(!window.isNull() && !window->isVisible());
    // The pass cut short by the close wrote no result into Text2.
    QCOMPARE(control<QLineEdit>(window, "Text2")->text(), QString());
    // Deletion comes later; QTRY_VERIFY processes events until the QPointer turns null.
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TstCounterWindow)
#include "tst_counter_window.moc"
