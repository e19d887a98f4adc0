// The menu 原稿用紙 and the manuscript view, driven offscreen: the figure follows the
// paper and the rules, which are remembered; the view's pages are the layout's, follow the
// text and turn; the PDF holds every page in the view's direction.
#include "form1.h"
#include "manuscript_pages.h"
#include "manuscript_view.h"
#include "remembered_options.h"
#include "status_line.h"
#include "vertical_glyphs.h"
#include "window_driver.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRawFont>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::Form1;
using counter::ManuscriptPaper;
using counter::ManuscriptView;

namespace {

// Tests the manuscript-paper figure on Form1's status line under the paper items and mnukinsoku,
// the remembering of those choices and of the view's own in QSettings, and the ManuscriptView with
// its page label, buttons and PDF output. initTestCase points XDG_CONFIG_HOME at a temporary
// folder, and init clears the settings there, so every test starts from the defaults. The page
// finders DocumentPages and ParagraphRows are checked on random texts and random edits against
// lay_out_manuscript, the layout of the whole text. The view's page count is checked against the
// status line's figure. The last test reads a face's vertical glyph forms and is skipped when
// IPAGothic is absent.
QString fill(int n) { return QString(n, u'あ'); }

// `count` paragraphs of 20 characters and a 。 that hangs in the margin: a row each with
// the rules, two without.
QString hanging_paragraphs(int count) { return QStringList(count, fill(20) + u"。"_s).join(u"\r\n"_s); }

// Returned as a prvalue, which C++17 builds in place because QSettings cannot be copied;
// nonsense_remembered_values_are_ignored writes into it and expects the window to read the same
// store.
QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"quellatto"_s, u"quellatto"_s);
}

// A helper that returns a pointer cannot use QVERIFY, which returns void, so a view that is not
// exposed only gives a warning; callers get null when the item opened no view.
ManuscriptView *open_view(Form1 *window)
{
    item(window, "mnumanuscriptview")->trigger();
    ManuscriptView *view = window->manuscript_view();
    if (view && !QTest::qWaitForWindowExposed(view))
        qWarning("view not exposed");
    return view;
}

// The label reads "current / count 枚", "0 / 0 枚" for an empty text.
QString page_count(const ManuscriptView *view) { return control<QLabel>(view, "PageCount")->text(); }

}  // namespace

class TstManuscriptView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { settings().clear(); }
    void cleanup() { close_all(); }

    void menu_counts_under_paper_and_rules_data();
    void menu_counts_under_paper_and_rules();
    void choices_are_remembered();
    void nonsense_remembered_values_are_ignored();
    void document_pages_are_the_layout();
    void kept_rows_follow_any_edits();
    void view_follows_text_and_turns();
    void view_follows_menu();
    void pdf_holds_every_page_data();
    void pdf_holds_every_page();
    void pdf_not_written_is_said();
    void face_gives_vertical_forms();

private:
    // The folder XDG_CONFIG_HOME points to for the whole run; it is removed with the test object.
    QTemporaryDir m_config;
};

void TstManuscriptView::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TstManuscriptView::menu_counts_under_paper_and_rules_data()
{
    QTest::addColumn<QStringList>("items");    // triggered in turn
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("tooltip");

    // 20 paragraphs whose 。 hangs: 20 rows with the rules, 40 without.
    QTest::newRow("400, rules: the periods hang") << QStringList{} << u"原稿用紙 1 枚"_s
                                                  << u"最後の 1 枚は 20 行のうち 20 行\n400字詰め (20×20)、禁則処理あり"_s;
    // Without the rules each 。 starts a row of its own: 40 rows, 2 sheets of 20.
    QTest::newRow("400, no rules: the periods begin rows")
        << QStringList{u"mnukinsoku"_s} << u"原稿用紙 2 枚"_s
        << u"最後の 1 枚は 20 行のうち 20 行\n400字詰め (20×20)、禁則処理なし"_s;
    // 200字詰め has 10 rows a sheet, so 20 rows make 2 sheets and 40 make 4.
    QTest::newRow("200, rules") << QStringList{u"mnupaper200"_s} << u"原稿用紙 2 枚"_s
                                << u"最後の 1 枚は 10 行のうち 10 行\n200字詰め (20×10)、禁則処理あり"_s;
    QTest::newRow("200, no rules") << QStringList{u"mnupaper200"_s, u"mnukinsoku"_s} << u"原稿用紙 4 枚"_s
                                   << u"最後の 1 枚は 10 行のうち 10 行\n200字詰め (20×10)、禁則処理なし"_s;
    // mnukinsoku triggered twice brings the rules back, and mnupaper400 brings back the 20-row
    // sheet, so the figure returns to 1 sheet.
    QTest::newRow("back to 400 and the rules")
        << QStringList{u"mnupaper200"_s, u"mnukinsoku"_s, u"mnupaper400"_s, u"mnukinsoku"_s}
        << u"原稿用紙 1 枚"_s << u"最後の 1 枚は 20 行のうち 20 行\n400字詰め (20×20)、禁則処理あり"_s;
}

void TstManuscriptView::menu_counts_under_paper_and_rules()
{
    QFETCH(QStringList, items);
    QFETCH(QString, figure);
    QFETCH(QString, tooltip);
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", hanging_paragraphs(20));
    for (const QString &name : items)
        item(window, name.toLatin1().constData())->trigger();
    const counter::StatusLine *line = window->status_line();
    // The figure stands between full-width blanks inside the status text; QVERIFY2 prints the
    // whole text when it is missing.
    QVERIFY2(line->text().contains(u"　"_s + figure + u"　"_s), qPrintable(line->text()));
    // The tooltip's first line gives the last sheet's used rows out of its rows, the second the
    // paper and the rules; only its start is compared.
    QVERIFY2(line->toolTip().startsWith(tooltip), qPrintable(line->toolTip()));
}

void TstManuscriptView::choices_are_remembered()
{
    // Defaults in a cleared store: 400 and the rules on.
    Form1 *first = show_new<Form1>();
    QVERIFY(item(first, "mnupaper400")->isChecked());
    QVERIFY(item(first, "mnukinsoku")->isChecked());
    item(first, "mnupaper200")->trigger();
    item(first, "mnukinsoku")->trigger();
    first->close();

    // The second window opens with the first one's choices; 20 hanging paragraphs on the 200 paper
    // without rules then make 4 sheets.
    Form1 *second = show_new<Form1>();
    QVERIFY(item(second, "mnupaper200")->isChecked());
    QVERIFY(!item(second, "mnupaper400")->isChecked());
    QVERIFY(!item(second, "mnukinsoku")->isChecked());
    set_box(second, "Text1", hanging_paragraphs(20));
    QCOMPARE(second->status_line()->figures().pages, 4);

    // The view's own choices too.
    ManuscriptView *view = open_view(second);
    item(view, "mnuhorizontal")->trigger();
    item(view, "mnugreen")->trigger();
    item(view, "mnub4")->trigger();
    view->close();
    // Reopening the view reads back its direction, ruling colour and sheet.
    view = open_view(second);
    QCOMPARE(view->look().direction, counter::WritingDirection::Horizontal);
    QCOMPARE(view->look().colour, counter::RulingColour::Green);
    QVERIFY(item(view, "mnub4")->isChecked());
}

void TstManuscriptView::nonsense_remembered_values_are_ignored()
{
    QSettings stored = settings();
    // Values that name no choice; each key falls back to its default, and the window still opens.
    stored.setValue(u"manuscript/paper"_s, u"A3"_s);
    stored.setValue(u"manuscript/line_rules"_s, u"perhaps"_s);
    stored.setValue(u"manuscript/direction"_s, u"diagonal"_s);
    stored.sync();
    Form1 *window = show_new<Form1>();
    QVERIFY(item(window, "mnupaper400")->isChecked());
    QVERIFY(item(window, "mnukinsoku")->isChecked());
    // The unreadable direction gives the default, vertical.
    QCOMPARE(open_view(window)->look().direction, counter::WritingDirection::Vertical);
}

void TstManuscriptView::document_pages_are_the_layout()
{
    // Pages found paragraph by paragraph, from the status line's rows or counted afresh,
    // hold the clusters the whole text's layout gives them, in both directions of reading.
    QRandomGenerator random(21);
    // Runs of あ that cross row ends, punctuation and brackets the rules act on, digits, single and
    // double CR LF for empty paragraphs, and clusters of more than one code unit (か with a
    // combining mark, an emoji with a skin tone), so cluster edges fall at row ends.
    const QString pool[] = {fill(7), fill(13), u"。"_s, u"」"_s, u"「"_s, u"、"_s, u"12"_s, u"\r\n"_s,
                            u"\r\n\r\n"_s, u"か\u3099"_s, u"👍🏽"_s};
    for (int round = 0; round < 40; ++round) {
        QString text;
        // From 0 to 399 pieces; a 0 draw leaves the empty text among the cases.
        for (int i = random.bounded(400); i > 0; --i)
            text += pool[random.bounded(int(std::size(pool)))];
        QTextDocument plain;
        Form1 *window = show_new<Form1>();   // its status line carries each paragraph's rows
        set_box(window, "Text1", text);
        // kept is the window's document, whose paragraphs carry the status line's rows; plain is
        // built separately below, and its rows are counted afresh.
        QTextDocument *kept = control<QPlainTextEdit>(window, "Text1")->document();
        // CR LF becomes LF, so each line is one paragraph of plain, like the lines of the box.
        plain.setPlainText(QString(text).replace(u"\r\n"_s, u"\n"_s));
        for (ManuscriptPaper paper : {ManuscriptPaper::Rows20, ManuscriptPaper::Rows10}) {
            // The rules are off in rounds 0, 3, 6 and so on.
            const counter::ManuscriptRules rules{paper, round % 3 != 0};
            const counter::ManuscriptLayout layout = counter::lay_out_manuscript(text, rules);
            // The layout's clusters page by page, as text.
            std::vector<QStringList> expected(std::size_t(layout.pages));
            for (const counter::ManuscriptCell &c : layout.cells)
                expected[std::size_t(c.page)].append(u"%1/%2/%3:"_s.arg(c.row).arg(c.cell).arg(c.shared)
                                                     + text.sliced(c.position, c.length));
            for (const QTextDocument *document : {static_cast<const QTextDocument *>(kept),
                                                  static_cast<const QTextDocument *>(&plain)}) {
                // DocumentPages sees only the document, not text, and must find the same pages as
                // the layout.
                const counter::DocumentPages pages(document, rules);
                QCOMPARE(pages.page_count(), layout.pages);
                std::vector<QStringList> streamed;
                pages.for_each_page([&](const counter::ManuscriptPage &page) {
                    QStringList cells;
                    for (const auto &c : page.cells)
                        cells.append(u"%1/%2/%3:"_s.arg(c.row).arg(c.cell).arg(c.shared) + c.text);
                    streamed.push_back(cells);
                    // The callback returns true for every page, so the whole document is streamed.
                    return true;
                });
                QCOMPARE(streamed, expected);
                // p steps 0, 1, 2, 4, 7, 11, 17 and so on, each step half again as long, so random
                // access is checked at the start and sampled through long texts.
                for (qint64 p = 0; p < layout.pages; p += 1 + p / 2) {
                    QStringList one;
                    for (const auto &c : pages.page(p).cells)
                        one.append(u"%1/%2/%3:"_s.arg(c.row).arg(c.cell).arg(c.shared) + c.text);
                    QCOMPARE(one, expected[std::size_t(p)]);
                }
            }
        }
        // Each round's window is closed at once so forty do not pile up before cleanup.
        window->close();
    }
}

void TstManuscriptView::kept_rows_follow_any_edits()
{
    // Insertions with line breaks, deletions across paragraphs, undo, redo and a text
    // written over the whole: after each, the rows kept through the edits are those counted afresh, and
    // the pages found with them are those found by walking the paragraphs.
    // A box's document: one with a layout, which tells its edits.
    QPlainTextEdit box;
    QTextDocument &document = *box.document();
    // kept is reset once and then follows the document only through contentsChange, given where
    // each change starts and how many characters it added; fresh below is rebuilt from nothing
    // every round.
    counter::ParagraphRows kept;
    kept.reset(&document);
    QObject::connect(&document, &QTextDocument::contentsChange, &document,
                     [&](int position, int, int added) { kept.update(&document, position, added); });
    // A fixed seed, as above, for 300 repeatable edits.
    QRandomGenerator random(22);
    // A 19-character run one short of a row, an opening bracket, closing punctuation, LFs that
    // split paragraphs, digits, an emoji cluster, and a piece with a break inside.
    const QString pieces[] = {fill(19), u"「"_s, u"。」"_s, u"\n"_s, u"、\n\n"_s, u"12"_s, u"👍🏽"_s, fill(3) + u"\nあ"_s};
    for (int round = 0; round < 300; ++round) {
        QTextCursor cursor(&document);
        // characterCount includes the document's closing paragraph separator, so size is the last
        // position a cursor may take, and bounded(size + 1) draws from 0 to size.
        const int size = document.characterCount() - 1;
        cursor.setPosition(random.bounded(size + 1));
        // Three draws of seven insert; the rest delete, undo, redo, or rarely replace the whole
        // text.
        switch (random.bounded(7)) {
        case 0:
        case 1:
        case 2:
            cursor.insertText(pieces[random.bounded(int(std::size(pieces)))]);
            break;
        case 3:
            // The selection reaches at most 39 characters on and is clamped to size, so it never
            // runs past the end but may cross paragraphs.
            cursor.setPosition(std::min(size, cursor.position() + random.bounded(40)), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 4:
            document.undo();
            break;
        case 5:
            document.redo();
            break;
        case 6:
            if (round % 50 == 0) {   // as the windows write a text back: all selected, replaced
                cursor.select(QTextCursor::Document);
                // From 0 to 29 LF-joined paragraphs of 25 あ and 。, reached only on rounds 0, 50,
                // …, 250 that draw case 6; 0 paragraphs empties the document.
                cursor.insertText(QStringList(random.bounded(30), fill(25) + u"。"_s).join(u"\n"_s));
            }
            break;
        }
        counter::ParagraphRows fresh;
        fresh.reset(&document);
        // The kept rows must match the fresh ones paragraph by paragraph, with and without the
        // rules.
        QCOMPARE(kept.size(), fresh.size());
        for (bool rules : {false, true}) {
            QCOMPARE(kept.total(rules), fresh.total(rules));
            for (qsizetype i = 0; i < fresh.size(); ++i)
                QCOMPARE(kept.rows(i, rules), fresh.rows(i, rules));
        }
        const counter::ManuscriptRules rules{ManuscriptPaper::Rows10, round % 2 == 0};
        // walked counts rows afresh; with_kept takes them from kept.
        const counter::DocumentPages walked(&document, rules), with_kept(&document, rules, &kept);
        // From 0 to characterCount() - 1, the closing separator included.
        const int position = random.bounded(document.characterCount());
        QCOMPARE(with_kept.extent(position).pages, walked.extent(position).pages);
        QCOMPARE(with_kept.extent(position).page_of_position, walked.extent(position).page_of_position);
        // With no pages, max keeps last at 0, so both finders are asked for page 0 alike.
        const qint64 last = std::max<qint64>(0, walked.page_count() - 1);
        QCOMPARE(with_kept.page(last).cells.size(), walked.page(last).cells.size());
    }
}

void TstManuscriptView::view_follows_text_and_turns()
{
    Form1 *window = show_new<Form1>();
    ManuscriptView *view = open_view(window);
    QVERIFY(view);
    // An empty box shows 0 of 0.
    QCOMPARE(page_count(view), u"0 / 0 枚"_s);

    // Typed text shows with no click, and the page of the edit comes into view.
    QPlainTextEdit *box = control<QPlainTextEdit>(window, "Text1");
    box->setFocus();
    // 45 paragraphs of 20 あ fill 45 rows, 3 sheets of 20; the cursor left at the end brings the
    // third into view.
    box->insertPlainText(QStringList(45, fill(20)).join(u"\n"_s));
    // The view follows the text through the event loop, so QTRY_COMPARE processes events until the
    // label changes.
    QTRY_COMPARE(page_count(view), u"3 / 3 枚"_s);
    QCOMPARE(view->page_count(), window->status_line()->figures().pages);
    auto *back = control<QPushButton>(view, "Back");
    auto *next = control<QPushButton>(view, "Next");
    QVERIFY(back->isEnabled());
    // On the last page ◀ is on and ▶ off.
    QVERIFY(!next->isEnabled());

    // ◀ and ▶, PageUp and PageDown turn the pages and stop at the ends.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(page_count(view), u"2 / 3 枚"_s);
    QTest::keyClick(view, Qt::Key_PageUp);
    // The first PageUp reaches page 1; the second stays there.
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(page_count(view), u"1 / 3 枚"_s);
    QVERIFY(!back->isEnabled());
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(page_count(view), u"2 / 3 枚"_s);
    QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(page_count(view), u"3 / 3 枚"_s);

    // An edit on the first page brings it into view; a deletion that takes pages away
    // leaves a page that exists.
    QTextCursor cursor(box->document());
    // A new QTextCursor starts at 0, so 「 goes in at the start of page 1.
    cursor.insertText(u"「"_s);
    QTRY_COMPARE(page_count(view), u"1 / 3 枚"_s);
    // The cursor sits after 「, so selecting to End and removing leaves only 「, one sheet.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTRY_COMPARE(page_count(view), u"1 / 1 枚"_s);
    // Clearing the box takes the view back to 0 of 0.
    click(window, "Command2");
    QTRY_COMPARE(page_count(view), u"0 / 0 枚"_s);

    // The view goes with its window.
    QPointer<ManuscriptView> gone = view;
    window->close();
    // Sending the posted DeferredDelete events carries out the view's deletion now, so the
    // QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
}

void TstManuscriptView::view_follows_menu()
{
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", hanging_paragraphs(20));
    ManuscriptView *view = open_view(window);
    // Menu changes recount the view at once, with no click: 20 hanging paragraphs give 1 sheet, 2
    // without the rules and 4 on the 200 paper.
    QCOMPARE(page_count(view), u"1 / 1 枚"_s);
    item(window, "mnukinsoku")->trigger();
    QCOMPARE(page_count(view), u"1 / 2 枚"_s);
    item(window, "mnupaper200")->trigger();
    QCOMPARE(page_count(view), u"1 / 4 枚"_s);
    QCOMPARE(view->page_count(), window->status_line()->figures().pages);
}

void TstManuscriptView::pdf_holds_every_page_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("paper_item");
    QTest::addColumn<QString>("media_box");   // points: width, height

    // 400字詰め: vertical writing on a landscape sheet, horizontal on a portrait one;
    // 200字詰め the other way round. B4 is the Japanese B4.
    QTest::newRow("vertical, A4") << u"mnuvertical"_s << u"mnua4"_s << u"mnupaper400"_s << u"842 595"_s;
    QTest::newRow("horizontal, A4") << u"mnuhorizontal"_s << u"mnua4"_s << u"mnupaper400"_s << u"595 842"_s;
    QTest::newRow("vertical, B4") << u"mnuvertical"_s << u"mnub4"_s << u"mnupaper400"_s << u"1032 729"_s;
    QTest::newRow("vertical 200, A4") << u"mnuvertical"_s << u"mnua4"_s << u"mnupaper200"_s << u"595 842"_s;
}

void TstManuscriptView::pdf_holds_every_page()
{
    QFETCH(QString, direction);
    QFETCH(QString, sheet);
    QFETCH(QString, paper_item);
    QFETCH(QString, media_box);
    QTemporaryDir folder;
    Form1 *window = show_new<Form1>();
    item(window, paper_item.toLatin1().constData())->trigger();
    // 45 paragraphs and 「はい。」 make 46 rows: 3 sheets of 20 rows, or 5 of 10 on the 200 paper.
    set_box(window, "Text1", QStringList(45, fill(20)).join(u"\r\n"_s) + u"\r\n「はい。」"_s);
    ManuscriptView *view = open_view(window);
    item(view, direction.toLatin1().constData())->trigger();
    item(view, sheet.toLatin1().constData())->trigger();
    const QString path = folder.filePath(u"原稿"_s);   // .pdf is added
    // The chooser function stands in place of the dialog and returns path.
    view->set_file_chooser([path] { return path; });
    item(view, "mnusavepdf")->trigger();

    QFile file(path + u".pdf"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF"));
    const qint64 pages = window->status_line()->figures().pages;
    // The \b after Page keeps /Pages, the page tree node, out of the count, so only page objects
    // are counted, and they must match the status line's figure.
    QCOMPARE(QString::fromLatin1(pdf).count(QRegularExpression(u"/Type\\s*/Page\\b"_s)), pages);
    // The first MediaBox in the file; the bytes are read as Latin-1 so compressed streams do not
    // break the match.
    const QRegularExpressionMatch box = QRegularExpression(u"/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"_s)
                                            .match(QString::fromLatin1(pdf));
    QVERIFY(box.hasMatch());
    QCOMPARE(u"%1 %2"_s.arg(qRound(box.captured(1).toDouble())).arg(qRound(box.captured(2).toDouble())), media_box);
    // Nothing else was written.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{u"原稿.pdf"_s});
}

void TstManuscriptView::pdf_not_written_is_said()
{
    QTemporaryDir folder;
    Form1 *window = show_new<Form1>();
    set_box(window, "Text1", u"吾輩は猫である。"_s);
    ManuscriptView *view = open_view(window);
    // Cancelled: nothing written, nothing said.
    view->set_file_chooser([] { return QString(); });
    // An empty path from the chooser counts as cancelled.
    view->save_pdf();
    // The title stays 原稿用紙 when nothing was chosen.
    QCOMPARE(view->windowTitle(), u"原稿用紙"_s);
    // A folder that does not exist: the title says so, and the view goes on.
    const QString path = folder.filePath(u"no/such/folder/a.pdf"_s);
    view->set_file_chooser([path] { return path; });
    view->save_pdf();
    QVERIFY2(view->windowTitle().contains(u"保存できませんでした"_s), qPrintable(view->windowTitle()));
    QVERIFY(!QFile::exists(path));
    // No part of no/such/folder was made either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TstManuscriptView::face_gives_vertical_forms()
{
    // The face's own vertical forms of 「 、 ー, read from its substitutions; a character
    // that has none (あ), and a face that is no face, give none.
    if (!QFontDatabase::families().contains(u"IPAGothic"_s))
        QSKIP("IPAGothic (fonts-ipafont-gothic) is not installed");
    QFont font(u"IPAGothic"_s);
    // The pixel size only sets the raw font's scale; glyph indexes do not depend on it.
    font.setPixelSize(32);
    const QRawFont face = QRawFont::fromFont(font);
    const counter::VerticalGlyphs vertical(face);
    QVERIFY(!vertical.empty());
    for (QChar c : u"「、ーあ"_s) {
        quint32 glyph = 0;
        int count = 1;
        // glyphIndexesForChars gives the face's glyph for each character, one at a time.
        QVERIFY(face.glyphIndexesForChars(&c, 1, &glyph, &count));
        // 「, 、 and ー have vertical forms in the face; あ has none.
        QCOMPARE(vertical.has_vertical(glyph), c != u'あ');
        // vertical() gives a nonzero glyph for all four, あ included.
        QVERIFY(vertical.vertical(glyph) != 0);
    }
    // A default QRawFont is not a valid face, so its table is empty.
    QVERIFY(counter::VerticalGlyphs(QRawFont()).empty());
}

QTEST_MAIN(TstManuscriptView)
#include "tst_manuscript_view.moc"
