// The pieces the windows are built from: the paragraph boxes' text, List1's entries,
// and the pump of a pass.
#include "app_setup.h"
#include "entry_list_model.h"
#include "event_pump.h"
#include "form1.h"
#include "measure.h"
#include "paragraph_text.h"
#include "window_driver.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;

class TstWindowParts : public QObject {
    Q_OBJECT
private slots:
    // Closes the windows show_new created, so that later tests start with none shown.
    void cleanup() { close_all(); }

    void box_text_round_trip_data();
    void box_text_round_trip();
    void written_line_ends_become_line_breaks_data();
    void written_line_ends_become_line_breaks();
    void write_back_can_be_undone();
    void count_in_box_reads_edited_text();

    void entries_round_trip_data();
    void entries_round_trip();
    void entries_reach_view_on_flush();
    void long_list_fills_in_doubling_batches();

    void pump_runs_events_only_every_few_ms();
    void pump_holds_input_while_it_lives();
    void pump_stops_pass_of_closing_window();

    void toolkit_texts_are_japanese();
};

void TstWindowParts::box_text_round_trip_data()
{
    QTest::addColumn<QString>("text");
    // Every row is written with set_box_text and must read back the same. Line breaks are written
    // as CR LF, because that is the form box_text returns.
    QTest::newRow("empty") << u""_s;
    QTest::newRow("one line") << u"abc"_s;
    QTest::newRow("line break kept") << u"ab\r\ncd"_s;
    QTest::newRow("empty lines and a final line break") << u"\r\n\r\na\r\n"_s;
    QTest::newRow("no-break space is no blank") << u"a\u00A0b"_s;
    QTest::newRow("line separator is one character") << u"a\u2028b"_s;
    QTest::newRow("surrogate pair and full-width blank") << u"\U0001F600\u3000x"_s;
    QTest::newRow("only line breaks") << u"\r\n\r\n\r\n"_s;
    QTest::newRow("line break first, text last") << u"\r\n漢字"_s;
    // Thousands of lines of every short length, empty ones among them: each run between
    // breaks lands in its own place, not shifted by the breaks before or after it.
    QString many;
    // Line lengths cycle from 0 to 6 characters, so every seventh line is empty. The character
    // moves through 40 consecutive code points, so a line that lands in the wrong place reads back
    // differently.
    for (int i = 0; i < 5000; ++i)
        many += QString(i % 7, QChar(u'あ' + i % 40)) + u"\r\n"_s;
    QTest::newRow("thousands of lines") << many + u"end"_s;
}

void TstWindowParts::box_text_round_trip()
{
    QFETCH(QString, text);
    QPlainTextEdit box;
    counter::set_box_text(&box, text);
    // Equal strings show that line breaks, separators and surrogate pairs survive the round trip
    // unchanged.
    QCOMPARE(counter::box_text(&box), text);
}

void TstWindowParts::written_line_ends_become_line_breaks_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    // Each line ending that is not CR LF is written and read back as CR LF. LF followed by CR is
    // not a single break, so it reads back as two.
    QTest::newRow("lone LF") << u"a\nb"_s << u"a\r\nb"_s;
    QTest::newRow("lone CR") << u"a\rb"_s << u"a\r\nb"_s;
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << u"a\r\n\r\nb"_s;
    QTest::newRow("paragraph separator") << u"a\u2029b"_s << u"a\r\nb"_s;
}

void TstWindowParts::written_line_ends_become_line_breaks()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    QPlainTextEdit box;
    counter::set_box_text(&box, written);
    QCOMPARE(counter::box_text(&box), read);
}

void TstWindowParts::write_back_can_be_undone()
{
    QPlainTextEdit box;
    counter::set_box_text(&box, u"ab\r\ncd"_s);
    counter::set_box_text(&box, u"x"_s);
    // The second write must go through the undo stack, so that one undo brings back the first text
    // with its line break.
    box.undo();
    QCOMPARE(counter::box_text(&box), u"ab\r\ncd"_s);
}

void TstWindowParts::count_in_box_reads_edited_text()
{
    // The box's document keeps its text in pieces, in the order they were typed, and the
    // replaced text stays behind them: after edits in the middle of lines, deletions,
    // written-back text and an undo, what is counted is the box's text and only that,
    // occurrences across the places where it was edited included.
    QPlainTextEdit box;
    QString lines;
    // 3000 lines, each made of i % 50 copies of a or b, then "ba、" and CR LF.
    for (int i = 0; i < 3000; ++i)
        lines += QString(i % 50, u"aab"[i % 3]) + u"ba、\r\n"_s;
    // The first text is replaced at once, so it stays behind in the document's storage without
    // being part of the box's text.
    counter::set_box_text(&box, u"aba、 old text that goes"_s);
    counter::set_box_text(&box, lines);
    // A fixed seed makes the same edits happen on every run.
    QRandomGenerator random(20261213);
    const QString inserts[] = {u"a"_s, u"b"_s, u"ab"_s, u"\u2029"_s, u"、a"_s, u"\u2028"_s};
    for (int edit = 0; edit < 400; ++edit) {
        QTextCursor cursor(box.document());
        cursor.setPosition(random.bounded(box.document()->characterCount()));
        if (edit % 5 == 4) {
            // Every fifth edit deletes 1 to 99 characters. The end is capped at characterCount() −
            // 1, because the document's count includes its final paragraph end.
            cursor.setPosition(std::min(cursor.position() + random.bounded(1, 100), box.document()->characterCount() - 1),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText(inserts[random.bounded(int(std::size(inserts)))]);
        }
        // One undo in the middle of the edits leaves more replaced text behind.
        if (edit == 200)
            box.undo();
    }
    // toRawText keeps paragraph and line separators as the box stores them, and it is the
    // reference that measure_text counts.
    const QString raw = box.document()->toRawText();
    // "x" occurs only in the replaced first text, so anything but the current text would count it.
    // The empty string is only required to agree with measure_text.
    for (const QString &chosen : {u"a"_s, u"、"_s, u"ab"_s, u"aba"_s, u"a\u2028"_s, u"x"_s, u""_s}) {
        QCOMPARE(counter::count_in_box(&box, chosen),
                 counter::measure_text(raw, counter::Mode::CountChosen, chosen).result);
    }
    counter::set_box_text(&box, {});
    // The count of an empty box is 0.
    QCOMPARE(counter::count_in_box(&box, u"a"_s), 0);
}

void TstWindowParts::entries_round_trip_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("tooltip");

    // Columns: the stored entry, the text the list displays (control characters shown as pictures)
    // and the tooltip listing the code points of the two sides. なし stands for a missing side. The
    // tooltip is empty when the entry is not of a recognised form, or when a side holds more than
    // one element.
    QTest::newRow("two characters")
        << u"3 文字目の c と d が違います。"_s << u"3 文字目の c と d が違います。"_s
        << u"U+0063 と U+0064"_s;
    QTest::newRow("CR against a blank")
        << u"12 文字目の \r と   が違います。"_s << u"12 文字目の ← と   が違います。"_s
        << u"U+000D と U+0020"_s;
    QTest::newRow("other controls as their pictures")
        << u"4 文字目の \x01 と \x7F が違います。"_s << u"4 文字目の ␁ と ␡ が違います。"_s
        << u"U+0001 と U+007F"_s;
    QTest::newRow("second text shorter")
        << u"3 文字目の \n と  が違います。"_s << u"3 文字目の ↓ と  が違います。"_s
        << u"U+000A と なし"_s;
    QTest::newRow("first text shorter, its blank missing")
        << u"3 文字目の  と   が違います。"_s << u"3 文字目の  と   が違います。"_s
        << u"なし と U+0020"_s;
    QTest::newRow("the character と itself")
        << u"5 文字目の と と と が違います。"_s << u"5 文字目の と と と が違います。"_s
        << u"U+3068 と U+3068"_s;
    QTest::newRow("half of a surrogate pair")
        << u"1 文字目の \xD83D と a が違います。"_s << u"1 文字目の \xD83D と a が違います。"_s
        << u"U+D83D と U+0061"_s;
    QTest::newRow("whole characters outside the basic plane by code point")
        << u"2 文字目の 😀 と 😃 が違います。"_s << u"2 文字目の 😀 と 😃 が違います。"_s
        << u"U+1F600 と U+1F603"_s;
    QTest::newRow("a character with its variation selector")
        << u"1 文字目の 葛\U000E0100 と 葛 が違います。"_s << u"1 文字目の 葛\U000E0100 と 葛 が違います。"_s
        << u"U+845B U+E0100 と U+845B"_s;
    QTest::newRow("a blank against a pair")
        << u"7 文字目の   と 😀 が違います。"_s << u"7 文字目の   と 😀 が違います。"_s
        << u"U+0020 と U+1F600"_s;
    QTest::newRow("missing pair")
        << u"3 文字目の 𠀋 がありません。"_s << u"3 文字目の 𠀋 がありません。"_s << u"U+2000B と なし"_s;
    QTest::newRow("inserted emoji with its selector")
        << u"2 文字目の前に ❤\uFE0F があります。"_s << u"2 文字目の前に ❤\uFE0F があります。"_s
        << u"なし と U+2764 U+FE0F"_s;
    QTest::newRow("two pairs are no one character")
        << u"3 文字目の 😀😀 がありません。"_s << u"3 文字目の 😀😀 がありません。"_s << QString();
    QTest::newRow("large position")
        << u"9876543210 文字目の a と b が違います。"_s << u"9876543210 文字目の a と b が違います。"_s
        << u"U+0061 と U+0062"_s;
    QTest::newRow("missing character")
        << u"3 文字目の c がありません。"_s << u"3 文字目の c がありません。"_s << u"U+0063 と なし"_s;
    QTest::newRow("inserted character")
        << u"4 文字目の前に 良 があります。"_s << u"4 文字目の前に 良 があります。"_s
        << u"なし と U+826F"_s;
    QTest::newRow("inserted full-width blank")
        << u"6 文字目の前に \u3000 があります。"_s << u"6 文字目の前に \u3000 があります。"_s
        << u"なし と U+3000"_s;
    QTest::newRow("missing line break is one element")
        << u"2 文字目の \r\n がありません。"_s << u"2 文字目の ←↓ がありません。"_s
        << u"U+000D U+000A と なし"_s;
    QTest::newRow("line break against a character")
        << u"2 文字目の \r\n と x が違います。"_s << u"2 文字目の ←↓ と x が違います。"_s
        << u"U+000D U+000A と U+0078"_s;
    QTest::newRow("two characters missing kept as text")
        << u"3 文字目の ab がありません。"_s << u"3 文字目の ab がありません。"_s << QString();
    QTest::newRow("same-text entry kept as it is")
        << u"同じ文字列です。"_s << u"同じ文字列です。"_s << QString();
    QTest::newRow("unknown text kept as it is, controls marked")
        << u"x\ty"_s << u"x→y"_s << QString();
}

void TstWindowParts::entries_round_trip()
{
    QFETCH(QString, entry);
    QFETCH(QString, display);
    QFETCH(QString, tooltip);

    counter::EntryListModel model;
    // A first entry is added so the tested one is at row 1, which checks that data() and entry()
    // use the row and not the first entry.
    model.add(u"同じ文字列です。"_s);
    model.add(entry);
    model.flush();
    QCOMPARE(model.entry(1), entry);
    const QModelIndex index = model.index(1, 0);
    QCOMPARE(model.data(index, Qt::DisplayRole).toString(), display);
    // UserRole returns the stored entry unchanged, without the pictures used for display.
    QCOMPARE(model.data(index, Qt::UserRole).toString(), entry);
    QCOMPARE(model.data(index, Qt::ToolTipRole).toString(), tooltip);
    QCOMPARE(model.entry(0), u"同じ文字列です。"_s);
}

void TstWindowParts::entries_reach_view_on_flush()
{
    counter::EntryListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 1; i <= 3; ++i)
        model.add(u"%1 文字目の a と b が違います。"_s.arg(i));
    // add() only queues entries: count() includes them, while rowCount() shows nothing until a
    // flush.
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.rowCount(), 0);
    model.flush();
    model.flush();
    QCOMPARE(model.rowCount(), 3);
    // The second flush finds nothing waiting and inserts nothing, so all three rows arrive in a
    // single rowsInserted.
    QCOMPARE(inserted.size(), 1);   // one batch
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    // A row that does not exist reads as an empty string.
    QCOMPARE(model.entry(0), QString());
}

void TstWindowParts::long_list_fills_in_doubling_batches()
{
    counter::EntryListModel model;
    const QString entry = u"1 文字目の a と b が違います。"_s;
    model.add(entry);
    model.flush_batch();
    QCOMPARE(model.rowCount(), 1);            // a short list shows every entry at once

    // Trace of the rule: a batch is released once the waiting entries are at least as many as the
    // shown rows. With 1 shown and 4999 waiting, all are released, giving 5000. Then 4999 waiting
    // stays below 5000 and nothing moves, and the 5000th waiting entry releases the batch, giving
    // 10000.
    for (int i = 1; i < 5000; ++i)
        model.add(entry);
    model.flush_batch();
    QCOMPARE(model.rowCount(), 5000);
    for (int i = 0; i < 4999; ++i)
        model.add(entry);
    model.flush_batch();
    QCOMPARE(model.rowCount(), 5000);         // fewer waiting than shown
    model.add(entry);
    model.flush_batch();
    QCOMPARE(model.rowCount(), 10000);
}

void TstWindowParts::pump_runs_events_only_every_few_ms()
{
    counter::Form1 *window = show_new<counter::Form1>();
    counter::EventPump pump(window);
    int hooks = 0;
    pump.set_before_events([&] { ++hooks; });

    // run_events runs a round at once, calls the hook and records the time of the round.
    QVERIFY(pump.run_events());
    int fired = 0;
    QTimer::singleShot(0, window, [&] { ++fired; });
    // poll() still reports that the pass goes on, but skips the round because the previous one was
    // too recent.
    QVERIFY(pump.poll());
    QCOMPARE(fired, 0);        // the last round is too recent
    QThread::msleep(counter::EventPump::interval_ms + 2);
    QVERIFY(pump.poll());
    QCOMPARE(fired, 1);
    // The hook ran for the two rounds only, not for the skipped poll.
    QCOMPARE(hooks, 2);
    // The window counts as being in a pass for as long as the pump lives.
    QVERIFY(window->pass_running());
}

void TstWindowParts::pump_holds_input_while_it_lives()
{
    counter::Form1 *window = show_new<counter::Form1>();
    auto *text4 = control<QLineEdit>(window, "Text4");
    {
        counter::EventPump pump(window);
        // Keys typed while the pump lives never reach the box, not even after it ends: the later
        // "ab" below reads back as "ab", not "abab".
        QTest::keyClicks(text4, u"ab"_s);
        QCOMPARE(text4->text(), QString());
    }
    QVERIFY(!window->pass_running());
    QTest::keyClicks(text4, u"ab"_s);
    QCOMPARE(text4->text(), u"ab"_s);
}

void TstWindowParts::pump_stops_pass_of_closing_window()
{
    QPointer<counter::Form1> window = show_new<counter::Form1>();
    {
        counter::EventPump pump(window);
        QTimer::singleShot(0, window, [&] { window->close(); });
        // The close request stops the pass: both run_events and poll report false.
        QVERIFY(!pump.run_events());
        QVERIFY(!pump.poll());
        // The close waits for the pass: the window is still there, and shown.
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
    }
    // When the pump ends, the postponed close goes ahead and hides the window, and its deletion
    // follows from the event loop.
    QVERIFY(!window->isVisible());
    QTRY_VERIFY(window.isNull());
}

void TstWindowParts::toolkit_texts_are_japanese()
{
    // load_japanese_translations installs the toolkit's Japanese catalogue into the application;
    // the lookups below read from it.
    QVERIFY(counter::load_japanese_translations(*qApp));
    // The standard buttons and the boxes' context menu.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"キャンセル"_s);
    // Only checks that the entry is translated, without fixing the translated text.
    QVERIFY(!QCoreApplication::translate("QWidgetTextControl", "&Paste").startsWith(u"&Paste"_s));
}

QTEST_MAIN(TstWindowParts)
#include "tst_window_parts.moc"
