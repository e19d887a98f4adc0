// The manuscript layout on texts thick with what its rules look at: every cluster placed
// once and in order, rows and pages agreeing with the paragraph counts and the status
// line's, and each rule's promise kept in every row.
#include "fuzz_input.h"
#include "live_figures.h"
#include "manuscript_layout.h"

#include <QTextBoundaryFinder>

#include <map>
#include <vector>

namespace {

bool hangs(QChar c) { return QStringView(u"、。，．」』）〕］｝〉》】〙〗”’").contains(c); }
bool opens(QChar c) { return QStringView(u"「『（〔［｛〈《【〘〖“‘").contains(c); }

QString rule_text(fuzz::Input &in, size_t count)
{
    static constexpr char16_t alphabet[] = {
        u'あ', u'あ', u'あ', u'ア', u'。', u'、', u'，', u'．', u'」', u'』', u'）', u'「', u'『', u'（',
        u'1', u'2', u'ー', u'…', u'\u3000', u'\r', u'\n', u'\u3099', u'\xD83D', u'\xDE00', u'“', u'”'};
    QString out;
    while (count-- > 0 && in.left() > 0)
        out.append(QChar(alphabet[in.byte() % std::size(alphabet)]));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    const counter::ManuscriptRules rules{choice & 1 ? counter::ManuscriptPaper::Rows10 : counter::ManuscriptPaper::Rows20,
                                         (choice & 2) != 0};
    const QString text = choice & 4 ? in.raw_text(4096) : rule_text(in, 4096);
    const counter::ManuscriptLayout layout = counter::lay_out_manuscript(text, rules);
    const int page_rows = counter::rows_per_page(rules.paper);

    // The paragraphs, their clusters, and their rows counted alone and by the status line.
    std::vector<qsizetype> starts;     // each paragraph's first unit
    std::vector<qsizetype> ends;
    qsizetype from = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r') {
            starts.push_back(from);
            ends.push_back(i - 1);
            from = i + 1;
        }
    }
    starts.push_back(from);
    ends.push_back(text.size());
    qint64 rows = 0;
    std::vector<qsizetype> expected_positions;
    std::vector<qint64> first_rows;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const QStringView paragraph = QStringView(text).sliced(starts[p], ends[p] - starts[p]);
        first_rows.push_back(rows);
        const qint64 alone = counter::paragraph_rows(paragraph, rules.line_rules);
        const counter::LineFigures figures = counter::line_figures(paragraph);
        fuzz::check(alone == (rules.line_rules ? figures.ruled_rows : figures.rows), "the status line's rows");
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, paragraph);
        qsizetype clusters = 0;
        for (qsizetype at = 0; at < paragraph.size(); at = finder.toNextBoundary(), ++clusters)
            expected_positions.push_back(starts[p] + at);
        if (!rules.line_rules)
            fuzz::check(alone == std::max<qint64>(1, (clusters + 19) / 20), "rows without the rules");
        rows += alone;
    }
    if (text.isEmpty())
        rows = 0;
    fuzz::check(layout.rows == rows, "rows are the paragraphs' rows");
    fuzz::check(layout.pages == (rows + page_rows - 1) / page_rows, "pages");
    fuzz::check(layout.cells.size() == expected_positions.size(), "a cell a cluster");

    // Each row's cells: what it holds in the grid and in the margin.
    struct Row {
        int used = 0;        // cells of the grid taken
        int hung = 0;        // clusters in the margin
        int first = -1;      // the cluster in the row's first cell
        int last_open = -1;  // a cluster in the last cell, if an opening bracket
    };
    std::map<qint64, Row> row_of;
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const counter::ManuscriptCell &c = layout.cells[i];
        fuzz::check(c.position == expected_positions[i], "clusters in order, each once");
        fuzz::check(c.row >= 0 && c.row < page_rows && c.page >= 0 && c.page < layout.pages, "a place on a page");
        fuzz::check(c.cell >= 0 && c.cell < counter::manuscript_columns + 2, "a cell of the row or its margin");
        const qint64 at = qint64(c.page) * page_rows + c.row;
        Row &row = row_of[at];
        const QChar first = text[c.position];
        if (!rules.line_rules) {
            fuzz::check(!c.shared && c.cell < counter::manuscript_columns, "no rule without the rules");
            continue;
        }
        if (c.cell >= counter::manuscript_columns) {
            fuzz::check(hangs(first), "only 、。，． and closing brackets hang");
            ++row.hung;
        } else if (!c.shared) {
            ++row.used;
            if (c.cell == 0)
                row.first = int(i);
            if (c.cell == counter::manuscript_columns - 1 && opens(first))
                row.last_open = int(i);
        }
        if (c.shared) {
            fuzz::check(i > 0 && layout.cells[i - 1].cell == c.cell && layout.cells[i - 1].row == c.row,
                        "a shared cell is the cell before");
            const QChar before = text[layout.cells[i - 1].position];
            fuzz::check((hangs(first) && (before == u'。' || before == u'、'))
                            || (first.isDigit() && before.isDigit()),
                        "what shares a cell");
        }
    }
    if (rules.line_rules) {
        for (const auto &[at, row] : row_of) {
            fuzz::check(row.hung <= 2, "two hang at most");
            fuzz::check(row.hung == 0 || row.used == counter::manuscript_columns, "only a full row hangs");
            // An opening bracket ends a row only when a run of them fills it from its start.
            if (row.last_open >= 0) {
                for (int k = row.first; k < row.last_open; ++k)
                    fuzz::check(opens(text[layout.cells[std::size_t(k)].position]), "no opening bracket ends a row");
            }
            // A row begins with what hangs only when the row before it in the paragraph
            // hung what its margin could take already.
            if (row.first >= 0 && hangs(text[layout.cells[std::size_t(row.first)].position])) {
                const auto before = row_of.find(at - 1);
                const qsizetype position = layout.cells[std::size_t(row.first)].position;
                const auto p = std::upper_bound(starts.begin(), starts.end(), position) - starts.begin() - 1;
                if (at > first_rows[std::size_t(p)] && position > starts[std::size_t(p)])
                    fuzz::check(before != row_of.end() && before->second.hung >= 1, "what hangs begins no row");
            }
        }
    }
    return 0;
}
