// The manuscript layout: each line rule at a row's end, on 400- and 200-character paper,
// with the rules on and off, drawn as rows of cells and read back.
#include "live_figures.h"
#include "manuscript_layout.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;
using counter::ManuscriptPaper;
using counter::ManuscriptRules;

namespace {

// `n` characters that no rule looks at.
QString fill(int n) { return QString(n, u'あ'); }

// The layout drawn as one string a row, over all pages: a cell is its text, a cell of
// more than one cluster is bracketed ([。」]), an empty cell before a used one is ・, and
// what hangs in the margin follows a bar.
QStringList picture(QStringView text, const counter::ManuscriptLayout &layout, ManuscriptPaper paper)
{
    // Needed to turn a cell's page and row into a single row index.
    const int page_rows = counter::rows_per_page(paper);
    // One entry per laid-out row, holding the row's cells plus two margin cells. A cell collects
    // every slice placed in it.
    std::vector<std::array<QStringList, counter::manuscript_columns + 2>> rows(std::size_t(layout.rows));
    for (const counter::ManuscriptCell &c : layout.cells) {
        // For example, with 20 rows a page, page 1 row 3 becomes row 23.
        const qint64 row = c.page * page_rows + c.row;
        // A cell outside the layout turns the whole picture into one line, so the comparison fails
        // and shows that line.
        if (row < 0 || row >= layout.rows || c.row >= page_rows || c.cell < 0
            || c.cell >= counter::manuscript_columns + 2)
            return {u"cell out of place"_s};
        // A shared cell receives several slices, in layout order.
        rows[std::size_t(row)][std::size_t(c.cell)].append(text.sliced(c.position, c.length).toString());
    }
    QStringList drawn;
    for (const auto &cells : rows) {
        QString line;
        // Empty cells are held back and drawn only when a used cell follows. A row of 19
        // characters with an empty last cell therefore draws as just the 19.
        QString empty;
        for (int i = 0; i < counter::manuscript_columns; ++i) {
            const QStringList &cell = cells[std::size_t(i)];
            if (cell.isEmpty()) {
                empty += u'・';
                continue;
            }
            // Brackets mark a cell that holds more than one slice. A multi-unit cluster such as か
            // with U+3099 is one slice and draws without brackets.
            line += empty + (cell.size() > 1 ? u'[' + cell.join(QString()) + u']' : cell[0]);
            empty.clear();
        }
        QString margin;
        // The two cells past manuscript_columns form the margin where hanging characters go.
        for (int i = counter::manuscript_columns; i < counter::manuscript_columns + 2; ++i) {
            const QStringList &cell = cells[std::size_t(i)];
            if (!cell.isEmpty())
                margin += cell.size() > 1 ? u'[' + cell.join(QString()) + u']' : cell[0];
        }
        // The bar is drawn only when something hangs.
        drawn.append(margin.isEmpty() ? line : line + u'|' + margin);
    }
    return drawn;
}

}  // namespace

class TstManuscriptLayout : public QObject {
    Q_OBJECT
private slots:
    void rules_at_row_end_data();
    void rules_at_row_end();
    void rule_at_page_end_data();
    void rule_at_page_end();
    void paragraph_rows_sum_to_layout();
    void page_figures_follow_the_rules();
};

void TstManuscriptLayout::rules_at_row_end_data()
{
    // Each row gives a text and its expected pictures with the line rules on and off.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("with_rules");
    QTest::addColumn<QStringList>("without_rules");

    // One full row of 20 characters that no rule looks at.
    const QString row = fill(20);
    QTest::newRow("a cluster a cell, 20 a row")
        << fill(21) << QStringList{row, u"あ"_s} << QStringList{row, u"あ"_s};
    // Empty text lays out no rows, unlike an empty paragraph inside a text.
    QTest::newRow("empty text takes no row") << u""_s << QStringList{} << QStringList{};
    // Each paragraph starts a new row, and an empty paragraph still takes a row.
    QTest::newRow("empty line takes a row; paragraphs begin rows")
        << u"あ\r\n\r\nい"_s << QStringList{u"あ"_s, u""_s, u"い"_s} << QStringList{u"あ"_s, u""_s, u"い"_s};
    // A typed U+3000 takes a cell like any other character, which pushes the 20th あ to the next
    // row.
    QTest::newRow("typed indent takes a cell")
        << u"\u3000"_s + fill(20) << QStringList{u"\u3000"_s + fill(19), u"あ"_s}
        << QStringList{u"\u3000"_s + fill(19), u"あ"_s};
    // か with U+3099 takes one cell, and 👍🏽 (4 units) takes one cell. The 19 + 1 cells fill the
    // row, so the emoji starts the next.
    QTest::newRow("cluster of several units takes one cell")
        << fill(19) + u"か\u3099👍🏽"_s << QStringList{fill(19) + u"か\u3099"_s, u"👍🏽"_s}
        << QStringList{fill(19) + u"か\u3099"_s, u"👍🏽"_s};

    // With rules, 。 hangs in the margin of the full row. Without rules, it begins the second row.
    QTest::newRow("line start: 。 after a full row hangs")
        << row + u"。い"_s << QStringList{row + u"|。"_s, u"い"_s} << QStringList{row, u"。い"_s};
    // When the hung 、 ends the paragraph, no second row is taken.
    QTest::newRow("line start: 、 hangs and the paragraph ends there")
        << row + u"、"_s << QStringList{row + u"|、"_s} << QStringList{row, u"、"_s};
    QTest::newRow("line start: ，and ．hang")
        << row + u"，．い"_s << QStringList{row + u"|，．"_s, u"い"_s} << QStringList{row, u"，．い"_s};
    // 「 and 19 characters fill the row, then 。」 share one margin cell, drawn in brackets.
    QTest::newRow("line start: 「 and 19 characters, then 。」 hang in the margin")
        << u"「"_s + fill(19) + u"。」"_s << QStringList{u"「"_s + fill(19) + u"|[。」]"_s}
        << QStringList{u"「"_s + fill(19), u"。」"_s};
    QTest::newRow("line start: two closing brackets hang")
        << row + u"」』い"_s << QStringList{row + u"|」』"_s, u"い"_s} << QStringList{row, u"」』い"_s};
    // There are only two margin cells, so the third closing bracket opens the next row.
    QTest::newRow("line start: two hang at most, the third begins a row")
        << row + u"」』）"_s << QStringList{row + u"|」』"_s, u"）"_s} << QStringList{row, u"」』）"_s};
    // 」 takes a margin cell, and the shared [。」] moves to the next row whole instead of taking the
    // second margin cell.
    QTest::newRow("line start: a shared cell hangs whole or not at all")
        << row + u"」。」"_s << QStringList{row + u"|」"_s, u"[。」]"_s} << QStringList{row, u"」。」"_s};
    // None of these hang or move, so both settings give the same rows.
    QTest::newRow("line start: small kana, ー, … and ―― may begin a row")
        << row + u"ょー…――"_s << QStringList{row, u"ょー…――"_s} << QStringList{row, u"ょー…――"_s};

    // 。 and 」 share one cell, so 5 characters take 4 cells.
    QTest::newRow("shared cell: 「はい。」 takes four cells")
        << u"「はい。」"_s << QStringList{u"「はい[。」]"_s} << QStringList{u"「はい。」"_s};
    // With rules, the shared cell lands in cell 20. Without rules, 。 takes cell 20 and 」 opens a
    // new row.
    QTest::newRow("shared cell: 19 characters then 。」 end in the last cell")
        << fill(19) + u"。」"_s << QStringList{fill(19) + u"[。」]"_s} << QStringList{fill(19) + u"。"_s, u"」"_s};
    // 、』 share a cell, but 。 before い does not, so 6 characters take 5 cells.
    QTest::newRow("shared cell: 、 with a closing bracket, 。 without")
        << u"あ、』い。い"_s << QStringList{u"あ[、』]い。い"_s} << QStringList{u"あ、』い。い"_s};
    // Only a run of exactly two half-width digits shares a cell. 12 shares, while each digit of
    // 2026 and the lone 3 take their own cells, giving 9 cells against 10.
    QTest::newRow("shared cell: exactly two half-width digits")
        << u"12月2026年3日"_s << QStringList{u"[12]月2026年3日"_s} << QStringList{u"12月2026年3日"_s};

    // With rules, 「 cannot stay in cell 20. It moves to the next row, and cell 20 stays empty and
    // is not drawn.
    QTest::newRow("line end: 「 in the last cell moves on, the cell stays empty")
        << fill(19) + u"「い"_s << QStringList{fill(19), u"「い"_s} << QStringList{fill(19) + u"「"_s, u"い"_s};
    // 「『 in cells 19 and 20 move on together.
    QTest::newRow("line end: a run of opening brackets moves together")
        << fill(18) + u"「『い"_s << QStringList{fill(18), u"「『い"_s} << QStringList{fill(18) + u"「『"_s, u"い"_s};
    // （ sits in cell 19 with い in cell 20, so nothing moves.
    QTest::newRow("line end: an opening bracket before the last cell stays")
        << fill(18) + u"（い"_s << QStringList{fill(18) + u"（い"_s} << QStringList{fill(18) + u"（い"_s};
    // An opening bracket already at the start of a row stays where it is.
    QTest::newRow("line end: an opening bracket in a row's first cell stays")
        << row + u"「い"_s << QStringList{row, u"「い"_s} << QStringList{row, u"「い"_s};
    // “ in cell 20 moves even though it is the paragraph's last cluster, leaving a row that holds
    // only it.
    QTest::newRow("line end: the last cluster of a paragraph moves too")
        << fill(19) + u"“"_s << QStringList{fill(19), u"“"_s} << QStringList{fill(19) + u"“"_s};
}

void TstManuscriptLayout::rules_at_row_end()
{
    QFETCH(QString, text);
    QFETCH(QStringList, with_rules);
    QFETCH(QStringList, without_rules);
    // Four layouts per row. The expected pictures are the same on both papers, while the page
    // count comes from each paper.
    for (ManuscriptPaper paper : {ManuscriptPaper::Rows20, ManuscriptPaper::Rows10}) {
        for (bool line_rules : {true, false}) {
            const counter::ManuscriptLayout layout = counter::lay_out_manuscript(text, {paper, line_rules});
            const QStringList &expected = line_rules ? with_rules : without_rules;
            QCOMPARE(picture(text, layout, paper), expected);
            // The row count must match the picture, and the page count follows from it through
            // manuscript_pages.
            QCOMPARE(layout.rows, expected.size());
            QCOMPARE(layout.pages, counter::manuscript_pages(expected.size(), paper));
        }
    }
}

void TstManuscriptLayout::rule_at_page_end_data()
{
    // A page's last row: what hangs stays on the page; what moves on opens the next.
    QTest::addColumn<int>("full_rows");      // rows of 20 characters before the last
    QTest::addColumn<QString>("last");       // the paragraph's end
    QTest::addColumn<ManuscriptPaper>("paper");
    QTest::addColumn<bool>("line_rules");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<qint64>("last_page_rows");

    // Adds one row of data. full is one less than the rows of a page, so the last paragraph starts
    // in the page's last row. The name reads 400 when 19 × 20 + 20 = 400 > 200, and 200 when 9 ×
    // 20 + 20 = 200.
    const auto rows = [](ManuscriptPaper paper, bool line_rules, const char *what, const QString &last,
                         qint64 pages, qint64 last_rows) {
        const int full = counter::rows_per_page(paper) - 1;
        QTest::addRow("%s, %d字詰め, rules %s", what, full * 20 + 20 > 200 ? 400 : 200,
                      line_rules ? "on" : "off")
            << full << last << paper << line_rules << pages << last_rows;
    };
    for (ManuscriptPaper paper : {ManuscriptPaper::Rows20, ManuscriptPaper::Rows10}) {
        const qint64 page_rows = counter::rows_per_page(paper);
        // With rules, 。」 hang in the margin and the page ends full. Without rules, they open a
        // second page of one row.
        rows(paper, true, "。」 hang at the page's end", fill(20) + u"。」"_s, 1, page_rows);
        rows(paper, false, "。」 hang at the page's end", fill(20) + u"。」"_s, 2, 1);
        // The opposite case: with rules, 「 leaves the last cell for a new page; without rules, it
        // stays.
        rows(paper, true, "「 in the page's last cell opens a page", fill(19) + u"「"_s, 2, 1);
        rows(paper, false, "「 in the page's last cell opens a page", fill(19) + u"「"_s, 1, page_rows);
        // A last row that is filled exactly moves nothing under either setting.
        rows(paper, true, "the page filled to its last cell", fill(20), 1, page_rows);
        rows(paper, false, "the page filled to its last cell", fill(20), 1, page_rows);
    }
}

void TstManuscriptLayout::rule_at_page_end()
{
    QFETCH(int, full_rows);
    QFETCH(QString, last);
    QFETCH(ManuscriptPaper, paper);
    QFETCH(bool, line_rules);
    QFETCH(qint64, pages);
    QFETCH(qint64, last_page_rows);
    // full_rows paragraphs of 20 characters, followed by the paragraph under test, joined with CR
    // LF.
    QStringList paragraphs(full_rows, fill(20));
    paragraphs.append(last);
    const QString text = paragraphs.join(u"\r\n"_s);
    const ManuscriptRules rules{paper, line_rules};
    const counter::ManuscriptLayout layout = counter::lay_out_manuscript(text, rules);
    QCOMPARE(layout.pages, pages);
    QCOMPARE(counter::rows_on_last_page(layout.rows, paper), last_page_rows);
    // The status line counts the same pages, paragraph by paragraph.
    const counter::TextFigures figures = counter::text_figures(text, rules);
    QCOMPARE(figures.pages, pages);
    QCOMPARE(figures.last_page_rows, last_page_rows);
}

void TstManuscriptLayout::paragraph_rows_sum_to_layout()
{
    // Random paragraphs of what the rules look at: the rows counted alone (as the status
    // line counts them, and from its fast table) are the rows laid out, cells in order.
    QRandomGenerator random(21);
    const QString pool[] = {u"あ"_s, u"あ"_s, u"あ"_s, u"。"_s, u"、"_s, u"」"_s, u"『"_s, u"「"_s,
                            u"，"_s, u"1"_s, u"ー"_s, u"か\u3099"_s, u"👍🏽"_s, u"\u3000"_s};
    for (int round = 0; round < 500; ++round) {
        QString paragraph;
        // Up to 69 pool entries, several of them longer than one unit.
        for (int i = random.bounded(70); i > 0; --i)
            paragraph += pool[random.bounded(int(std::size(pool)))];
        for (bool line_rules : {true, false}) {
            std::vector<counter::ManuscriptCell> cells;
            // The cells are appended to cells, and the row count is returned.
            const qint64 rows = counter::lay_out_paragraph(paragraph, 0, 0, {ManuscriptPaper::Rows20, line_rules}, cells);
            // paragraph_rows and the line_figures field for this setting must give the same row
            // count as a full layout.
            QCOMPARE(counter::paragraph_rows(paragraph, line_rules), rows);
            const counter::LineFigures figures = counter::line_figures(paragraph);
            QCOMPARE(line_rules ? figures.ruled_rows : figures.rows, rows);
            // The cells must tile the paragraph: each starts where the one before ended, and
            // together they reach its end, with no unit skipped or laid twice.
            qsizetype next = 0;
            for (const counter::ManuscriptCell &c : cells) {
                QCOMPARE(c.position, next);
                next += c.length;
            }
            QCOMPARE(next, paragraph.size());
        }
    }
}

void TstManuscriptLayout::page_figures_follow_the_rules()
{
    // The sums kept line by line give the pages under any rules, with no line counted again.
    const QStringList lines{u"「"_s + fill(19) + u"。」"_s, fill(19) + u"「あ"_s, u""_s};
    counter::LineFigures sums;
    for (const QString &line : lines)
        sums += counter::line_figures(line);
    for (ManuscriptPaper paper : {ManuscriptPaper::Rows20, ManuscriptPaper::Rows10}) {
        for (bool line_rules : {true, false}) {
            const ManuscriptRules rules{paper, line_rules};
            // The same sums serve every paper and setting; only the rules passed here change.
            const counter::TextFigures kept = counter::text_figures(sums, lines.size(), rules);
            QCOMPARE(kept, counter::text_figures(lines.join(u"\r\n"_s), rules));
            QCOMPARE(kept.last_page_rows, line_rules ? 4 : 5);
        }
    }
    // Eleven full lines on 10-row paper make 11 rows, so 2 pages with 1 row on the last.
    const counter::TextFigures ten = counter::text_figures(QStringList(11, fill(20)).join(u"\r\n"_s),
                                                           {ManuscriptPaper::Rows10, true});
    QCOMPARE(ten.pages, 2);
    // The note gives the last page's rows, 1 of 10, then describes the paper and the rules in
    // force.
    QCOMPARE(counter::manuscript_note(ten),
             u"最後の 1 枚は 10 行のうち 1 行\n200字詰め (20×10)、禁則処理あり: 行頭に来る 、。，． と閉じ括弧は 2 字までぶら下げ、"
             u"。」 と 、」 は 1 マス、開き括弧は行末に置かず次の行へ"_s);
}

QTEST_MAIN(TstManuscriptLayout)
#include "tst_manuscript_layout.moc"
