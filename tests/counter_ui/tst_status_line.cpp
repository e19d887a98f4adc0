// The counter window's status line, driven offscreen: typed text shows its figures with
// no click, and the figures kept line by line always equal those of the whole text.
#include "form1.h"
#include "live_figures.h"
#include "measure.h"
#include "status_line.h"
#include "window_driver.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::Form1;

namespace {

QString status(const Form1 *window) { return window->status_line()->text(); }

QPlainTextEdit *text1(const Form1 *window) { return control<QPlainTextEdit>(window, "Text1"); }

// Types `lines` into Text1 as a user does, Return between them: Japanese comes from the
// input method, one committed character at a time.
void type_lines(Form1 *window, const QStringList &lines)
{
    QPlainTextEdit *box = text1(window);
    box->setFocus();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        for (char32_t c : lines[i].toUcs4()) {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUcs4(&c, 1));
            QApplication::sendEvent(box, &commit);
        }
    }
}

}  // namespace

class TstStatusLine : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { close_all(); }

    void typing_shows_figures_data();
    void typing_shows_figures();
    void empty_window_shows_zeros();
    void written_back_and_cleared_text_counts();
    void figures_follow_any_edits();
    void large_pastes_count_as_small_edits();
    void measure_takes_kept_counts();
    void chosen_counts_agree_with_engine_data();
    void chosen_counts_agree_with_engine();
    void status_line_lies_below_client_area();
    void line_takes_the_rows_its_figures_need();
    void rows_match_words_measured_whole();
    void patched_line_looks_drawn_afresh();
};

void TstStatusLine::typing_shows_figures_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two sentences")
        << QStringList{u"吾輩は猫である。"_s, u"名前はまだ無い。"_s}
        << u"文字 16　空白除く 16　見た目 16　行 2　原稿用紙 1 枚　Shift_JIS 34 バイト　UTF-8 50 バイト"_s;
    QTest::newRow("401 characters take two pages")
        << QStringList{QString(401, u'あ')}
        << u"文字 401　空白除く 401　見た目 401　行 1　原稿用紙 2 枚　Shift_JIS 802 バイト　UTF-8 1,203 バイト"_s;
    QTest::newRow("21 lines take two pages")
        << QList<QString>(21, u"a"_s)
        << u"文字 21　空白除く 21　見た目 21　行 21　原稿用紙 2 枚　Shift_JIS 61 バイト　UTF-8 61 バイト"_s;
    QTest::newRow("blank, emoji and sound mark")
        << QStringList{u"か\u3099 👍🏽"_s}
        << u"文字 7　空白除く 6　見た目 3　行 1　原稿用紙 1 枚　Shift_JIS 6 バイト　UTF-8 15 バイト"_s;
}

void TstStatusLine::typing_shows_figures()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, expected);
    Form1 *window = show_new<Form1>();
    type_lines(window, lines);
    QCOMPARE(status(window), expected);
}

void TstStatusLine::empty_window_shows_zeros()
{
    Form1 *window = show_new<Form1>();
    QCOMPARE(status(window),
             u"文字 0　空白除く 0　見た目 0　行 0　原稿用紙 0 枚　Shift_JIS 0 バイト　UTF-8 0 バイト"_s);
    // A line break alone makes two empty lines.
    type_lines(window, {u""_s, u""_s});
    QCOMPARE(window->status_line()->figures().lines, 2);
}

void TstStatusLine::written_back_and_cleared_text_counts()
{
    Form1 *window = show_new<Form1>();
    type_lines(window, {u"a b"_s, u"\u3000c"_s});
    item(window, "mnusdel")->trigger();   // スペース削除 writes the text back without blanks
    click(window, "Command1");
    QCOMPARE(box(window, "Text1"), u"ab\r\nc"_s);
    QCOMPARE(window->status_line()->figures(), counter::text_figures(u"ab\r\nc"_s));

    QTest::keyClick(text1(window), Qt::Key_Z, Qt::ControlModifier);   // undone
    QCOMPARE(window->status_line()->figures(), counter::text_figures(u"a b\r\n\u3000c"_s));

    click(window, "Command2");
    QCOMPARE(window->status_line()->figures(), counter::TextFigures{});
}

void TstStatusLine::figures_follow_any_edits()
{
    // Random insertions (line breaks among them), deletions across lines, undo and redo:
    // after each, the figures kept paragraph by paragraph are those of the whole text.
    Form1 *window = show_new<Form1>();
    QTextDocument *document = text1(window)->document();
    QRandomGenerator random(14);
    const QString pieces[] = {u"あ"_s, u"a "_s, u"\r\n"_s, u"漢字\r\n\r\n"_s, u"👍🏽"_s,
                              u"か\u3099"_s, u"\u3000"_s, u"ｶﾞ"_s, u"xyz\r\nw"_s};
    for (int round = 0; round < 400; ++round) {
        QTextCursor cursor(document);
        const int size = document->characterCount() - 1;
        cursor.setPosition(random.bounded(size + 1));
        switch (random.bounded(6)) {
        case 0:
        case 1:
        case 2:
            cursor.insertText(pieces[random.bounded(int(std::size(pieces)))]);
            break;
        case 3:
            cursor.setPosition(std::min(size, cursor.position() + random.bounded(12)),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 4:
            document->undo();
            break;
        case 5:
            document->redo();
            break;
        }
        const QString text = box(window, "Text1");
        QCOMPARE(window->status_line()->figures(), counter::text_figures(text));
    }
    set_box(window, "Text1", u"end"_s);
    QCOMPARE(window->status_line()->figures(), counter::text_figures(u"end"_s));
}

void TstStatusLine::large_pastes_count_as_small_edits()
{
    // A paste of most of the text is read in one piece: into an empty box, into the middle
    // of a text, and over a selection that ends inside a line.
    QString lines;
    for (int i = 0; i < 6000; ++i)
        lines += QString(i % 23, QChar(u'あ' + i % 50)) + (i % 7 ? u" 👍🏽\r\n"_s : u"\r\n"_s);
    Form1 *window = show_new<Form1>();
    QPlainTextEdit *edit = text1(window);
    edit->insertPlainText(lines);
    QCOMPARE(window->status_line()->figures(), counter::text_figures(box(window, "Text1")));

    QTextCursor cursor(edit->document());
    cursor.setPosition(1000);
    cursor.setPosition(1500, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    edit->insertPlainText(lines + u"tail"_s);
    QCOMPARE(window->status_line()->figures(), counter::text_figures(box(window, "Text1")));

    QTextCursor::MoveOperation moves[] = {QTextCursor::End, QTextCursor::Start};
    for (QTextCursor::MoveOperation move : moves) {
        edit->moveCursor(move);
        edit->insertPlainText(lines + lines);
        QCOMPARE(window->status_line()->figures(), counter::text_figures(box(window, "Text1")));
    }
}

void TstStatusLine::measure_takes_kept_counts()
{
    // スペース有り and スペース無し take their counts from the status line: the same as
    // the engine gives for the text read out of the box, after edits of every kind.
    Form1 *window = show_new<Form1>();
    type_lines(window, {u"a b\u3000c"_s, u""_s, u"吾輩 は"_s});
    QTextCursor cursor(text1(window)->document());
    cursor.setPosition(2);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    cursor.insertText(u"\u3000x\r\ny "_s);
    const QString text = box(window, "Text1");
    for (const char *mode_item : {"mnuspace", "mnunospace"}) {
        item(window, mode_item)->trigger();
        QString seen;
        QTimer::singleShot(0, window, [&] { seen = control<QLabel>(window, "Label1")->text(); });
        click(window, "Command1");
        QCOMPARE(seen, u"計算中です・・・"_s);
        const counter::Mode mode = window->flagt();
        QCOMPARE(control<QLineEdit>(window, "Text2")->text(),
                 QString::number(counter::measure_text(text, mode, {}).result));
        QCOMPARE(control<QLabel>(window, "Label1")->text(), u"個の文字列です"_s);
    }
}

void TstStatusLine::chosen_counts_agree_with_engine_data()
{
    QTest::addColumn<QString>("mode_item");
    QTest::addColumn<QString>("chosen");

    // Typed, then edited in place: "ab\u3000an\r\nanana\r\n\r\nb、a\u2028n、".
    for (const char *mode_item : {"mnumojid", "mnumojic"}) {
        const auto row = [&](const char *name, const QString &chosen) {
            QTest::addRow("%s, %s", mode_item, name) << QString::fromLatin1(mode_item) << chosen;
        };
        row("one unit", u"、"_s);
        row("no overlap, on several lines", u"ana"_s);
        row("a line separator is a character", u"a\u2028n"_s);
        row("not found", u"x"_s);
        row("empty chosen string", u""_s);
        row("CR LF, the line break itself", u"\r\n"_s);
        row("across a line end", u"n\r\na"_s);
        row("a lone LF", u"\n"_s);
        row("the box's paragraph separator", u"\u2029"_s);
    }
}

void TstStatusLine::chosen_counts_agree_with_engine()
{
    // 指定文字以外 and 指定文字計数 count the text as the box holds it when the chosen
    // string holds no line break: the same answers as the engine gives for the text read
    // out of the box with CR LF, whatever the chosen string and the edits before.
    QFETCH(QString, mode_item);
    QFETCH(QString, chosen);
    Form1 *window = show_new<Form1>();
    type_lines(window, {u"ab\u3000an"_s, u"anana"_s, u""_s, u"b、an、"_s});
    QTextCursor cursor(text1(window)->document());
    cursor.setPosition(text1(window)->document()->characterCount() - 3);
    cursor.insertText(QString(QChar::LineSeparator));
    control<QLineEdit>(window, "Text4")->setText(chosen);
    item(window, mode_item.toLatin1().constData())->trigger();
    click(window, "Command1");

    const QString text = box(window, "Text1");
    const QString used = control<QLineEdit>(window, "Text4")->text();
    QCOMPARE(control<QLineEdit>(window, "Text2")->text(),
             QString::number(counter::measure_text(text, window->flagt(), used).result));
    QCOMPARE(control<QLabel>(window, "Label1")->text(), u"個の文字列です"_s);
    QCOMPARE(box(window, "Text1"), text);
}

void TstStatusLine::status_line_lies_below_client_area()
{
    Form1 *window = show_new<Form1>();
    const QRect client(window->centralWidget()->mapTo(window, QPoint()),
                       window->centralWidget()->size());
    const QRect line(window->status_line()->mapTo(window, QPoint()),
                     window->status_line()->size());
    QVERIFY(line.top() >= client.bottom());
    QVERIFY(window->rect().contains(line));
    QCOMPARE(window->minimumSize(), window->maximumSize());
}

QTEST_MAIN(TstStatusLine)
// The line is as high as the rows its figures take: every figure is drawn inside it, and
// no empty band shows beneath. As the counts grow it takes more rows and the window grows
// with it, the client area where it was; as they shrink, both take their size back.
void TstStatusLine::line_takes_the_rows_its_figures_need()
{
    Form1 *window = show_new<Form1>();
    const counter::StatusLine *line = window->status_line();
    const QPoint client = window->centralWidget()->mapTo(window, QPoint());
    // The rows the line takes now, checked as above.
    const auto fits = [&](const char *what, int &rows) {
        QApplication::processEvents();   // the layouts' round after the line's new height
        QTRY_COMPARE(window->size(), window->sizeHint().expandedTo(window->minimumSize()));
        rows = line->rows_for(line->text());
        const int spacing = line->fontMetrics().lineSpacing();
        QVERIFY2(rows * spacing <= line->contentsRect().height(), what);
        QVERIFY2(line->contentsRect().height() < (rows + 1) * spacing, what);
        QVERIFY2(window->rect().contains(QRect(line->mapTo(window, QPoint()), line->size())), what);
        QCOMPARE(window->centralWidget()->mapTo(window, QPoint()), client);
        QCOMPARE(window->minimumSize(), window->maximumSize());
    };
    int empty_rows = 0, long_rows = 0, cleared_rows = 0;
    fits("empty text", empty_rows);
    const QSize empty_size = window->size();
    set_box(window, "Text1", QString(1'234'567, u'あ') + u"\r\n"_s);
    fits("a long text", long_rows);
    QVERIFY(long_rows > empty_rows);
    QVERIFY(window->height() > empty_size.height());
    click(window, "Command2");
    fits("cleared", cleared_rows);
    QCOMPARE(cleared_rows, empty_rows);
    QTRY_COMPARE(window->size(), empty_size);
}

// The line counts a number's width from its characters' advances, measured once a face:
// its rows must be those of every word measured whole, at any width, as numbers of every
// length and separator come and go.
void TstStatusLine::rows_match_words_measured_whole()
{
    QTextDocument document;
    counter::StatusLine line(&document, nullptr);
    const auto measured_whole = [&](QStringView text) {
        const QRect area = line.contentsRect();
        const QFontMetricsF metrics(line.font());
        const int space = line.fontMetrics().horizontalAdvance(u' ');
        const int gap = line.fontMetrics().horizontalAdvance(u'\u3000');
        int rows = 1;
        int x = area.left();
        for (QStringView figure : text.split(u'\u3000')) {
            int width = -space;
            for (QStringView word : figure.split(u' '))
                width += qCeil(metrics.horizontalAdvance(word.toString())) + space;
            if (x > area.left() && x + width > area.right()) {
                x = area.left();
                ++rows;
            }
            x += width + gap;
        }
        return rows;
    };
    QRandomGenerator random(22);
    for (int i = 0; i < 60; ++i) {
        // Numbers of up to i % 40 + 1 binary digits: from 0 to twelve decimal digits.
        const auto any = [&] { return qint64(random.generate64() % (quint64(1) << (i % 40 + 1))); };
        counter::TextFigures f;
        f.characters = any();
        f.non_blanks = any();
        f.clusters = any();
        f.lines = any();
        f.pages = any();
        f.sjis_bytes = any();
        f.utf8_bytes = any();
        const QString text = counter::status_line(f);
        for (int width = 40; width <= 700; width += 23) {
            line.setFixedWidth(width);
            QCOMPARE(line.rows_for(text), measured_whole(text));
        }
    }
}

// The line's picture is patched between frames where its digits change: after each edit
// it is the picture that a line drawn afresh for the same text shows, as numbers move on,
// carry, gain a separator and a digit, and lose them again.
void TstStatusLine::patched_line_looks_drawn_afresh()
{
    Form1 *window = show_new<Form1>();
    auto *line = control<counter::StatusLine>(window, "StatusLine");
    QPlainTextEdit *edit = text1(window);
    set_box(window, "Text1", QString(995, u'あ') + u"\r\n"_s + QString(8, u'a'));
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    // A paragraph carries the figures of one line only: the fresh one counts a copy.
    const auto step = [&](const char *what) {
        const std::unique_ptr<QTextDocument> copy(edit->document()->clone());
        counter::StatusLine afresh(copy.get(), line->parentWidget());
        afresh.setFixedSize(line->size());
        QCOMPARE(afresh.text(), line->text());
        QVERIFY2(line->grab().toImage() == afresh.grab().toImage(), what);
    };
    step("first drawn");
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(edit, Qt::Key_B);
        step("a digit moves on");
    }
    QTest::keyClick(edit, Qt::Key_Return);
    step("a line more");
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(edit, Qt::Key_Backspace);
        step("digits taken back, a separator dropped");
    }
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    step("undone");
    click(window, "Command2");
    step("cleared");
}

#include "tst_status_line.moc"
