#include "manuscript_layout.h"

#include "grapheme_units.h"

#include <QTextBoundaryFinder>

#include <array>
#include <cstdint>
#include <string_view>

namespace counter {

namespace {

// What the line rules see in a cluster, by its first unit.
enum class Kind : std::uint8_t {
    Plain,
    Stop,      // 、。: hangs, and shares its cell with a closing bracket after it
    Comma,     // ，．: hangs
    Close,     // a closing bracket: hangs
    Open,      // an opening bracket: never takes a row's last cell
    Digit,     // a half-width digit: two alone side by side take one cell
};

bool hangs(Kind k) { return k == Kind::Stop || k == Kind::Comma || k == Kind::Close; }

// One byte a unit, so that the rules cost one look-up a cluster.
class KindTable {
public:
    KindTable()
    {
        const auto set = [this](std::u16string_view units, Kind kind) {
            for (char16_t u : units)
                m_kind[u] = kind;
        };
        set(u"、。", Kind::Stop);
        set(u"，．", Kind::Comma);
        set(u"」』）〕］｝〉》】〙〗”’", Kind::Close);
        set(u"「『（〔［｛〈《【〘〖“‘", Kind::Open);
        set(u"0123456789", Kind::Digit);
    }

    static const KindTable &get()
    {
        static const KindTable table;
        return table;
    }

    Kind operator[](char16_t u) const { return m_kind[u]; }

private:
    std::array<Kind, 65536> m_kind{};
};

// A paragraph whose every unit is a cluster of its own: nearly all Japanese text.
class UnitClusters {
public:
    explicit UnitClusters(QStringView text) : m_text(text), m_kinds(KindTable::get()) {}
    qsizetype size() const { return m_text.size(); }
    qsizetype start(qsizetype i) const { return i; }
    qsizetype length(qsizetype) const { return 1; }
    Kind kind(qsizetype i) const { return m_kinds[m_text[i].unicode()]; }

private:
    QStringView m_text;
    const KindTable &m_kinds;
};

// Any other paragraph: its clusters found by the full rules.
class FoundClusters {
public:
    explicit FoundClusters(QStringView text) : m_text(text), m_kinds(KindTable::get())
    {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        m_bounds.push_back(0);
        for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
            m_bounds.push_back(at);
    }
    qsizetype size() const { return qsizetype(m_bounds.size()) - 1; }
    qsizetype start(qsizetype i) const { return m_bounds[i]; }
    qsizetype length(qsizetype i) const { return m_bounds[i + 1] - m_bounds[i]; }
    Kind kind(qsizetype i) const { return m_kinds[m_text[m_bounds[i]].unicode()]; }

private:
    QStringView m_text;
    const KindTable &m_kinds;
    std::vector<qsizetype> m_bounds;
};

// Places the clusters of one paragraph, handing each to `sink(cluster, row, cell,
// shared)` in order, rows counted from the paragraph's first; gives the rows it takes.
template <class Clusters, class Sink>
qint64 place(const Clusters &clusters, bool line_rules, Sink &&sink)
{
    constexpr int columns = manuscript_columns;
    const qsizetype n = clusters.size();
    qint64 row = 0;
    int cell = 0;   // the next free cell of the row
    qsizetype i = 0;
    // Cluster `at` and what shares its cell: the closing bracket after 。 or 、, or the
    // second of exactly two half-width digits.
    const auto piece_at = [&](qsizetype at) -> qsizetype {
        if (!line_rules || at + 1 >= n)
            return 1;
        const Kind k = clusters.kind(at);
        if (k == Kind::Stop)
            return clusters.kind(at + 1) == Kind::Close ? 2 : 1;
        if (k == Kind::Digit)
            return clusters.kind(at + 1) == Kind::Digit && (at == 0 || clusters.kind(at - 1) != Kind::Digit)
                    && (at + 2 >= n || clusters.kind(at + 2) != Kind::Digit)
                ? 2
                : 1;
        return 1;
    };
    while (i < n) {
        if (cell == columns) {
            if (line_rules && hangs(clusters.kind(i))) {
                // Up to two characters hang in the margin; a shared cell hangs whole.
                int hung = 0;
                int margin = columns;
                while (i < n && hangs(clusters.kind(i))) {
                    const qsizetype piece = piece_at(i);
                    if (hung + piece > 2)
                        break;
                    sink(i, row, margin, false);
                    if (piece == 2)
                        sink(i + 1, row, margin, true);
                    hung += int(piece);
                    i += piece;
                    ++margin;
                }
                ++row;
                cell = 0;
                if (i == n)
                    return row;
                continue;
            }
            ++row;
            cell = 0;
        }
        if (line_rules && cell > 0 && clusters.kind(i) == Kind::Open) {
            // The run of opening brackets from here: if one of them would take the row's
            // last cell, the run begins the next row instead.
            qsizetype run = 1;
            while (i + run < n && clusters.kind(i + run) == Kind::Open)
                ++run;
            if (cell + run >= columns) {
                ++row;
                cell = 0;
            }
            for (const qsizetype end = i + run; i < end; ++i) {
                if (cell == columns) {
                    ++row;
                    cell = 0;
                }
                sink(i, row, cell++, false);
            }
            continue;
        }
        const qsizetype piece = piece_at(i);
        sink(i, row, cell, false);
        if (piece == 2)
            sink(i + 1, row, cell, true);
        ++cell;
        i += piece;
    }
    return row + 1;
}

struct NoSink {
    void operator()(qsizetype, qint64, int, bool) const {}
};

bool all_stand_alone(QStringView text)
{
    for (QChar c : text) {
        if (!detail::stands_alone(c.unicode()))
            return false;
    }
    return true;
}

template <class Clusters>
qint64 lay_out_clusters(const Clusters &clusters, qsizetype offset, qint64 first_row,
                        const ManuscriptRules &rules, std::vector<ManuscriptCell> &cells)
{
    const int page_rows = rows_per_page(rules.paper);
    // Each cluster takes one entry, in order: written in place.
    const std::size_t base = cells.size();
    cells.resize(base + std::size_t(clusters.size()));
    ManuscriptCell *out = cells.data() + base;
    // The page and row of the paragraph's row `row`, found again only when it moves on.
    qint64 known = -1;
    qint32 page = 0;
    qint16 page_row = 0;
    return place(clusters, rules.line_rules, [&](qsizetype i, qint64 row, int cell, bool shared) {
        if (row != known) {
            known = row;
            const qint64 at = first_row + row;
            page = qint32(at / page_rows);
            page_row = qint16(at % page_rows);
        }
        out[i] = {offset + clusters.start(i), qint32(clusters.length(i)), page, page_row, qint16(cell), shared};
    });
}

}  // namespace

int rows_per_page(ManuscriptPaper paper) { return paper == ManuscriptPaper::Rows10 ? 10 : 20; }

qint64 manuscript_pages(qint64 rows, ManuscriptPaper paper)
{
    const qint64 per_page = rows_per_page(paper);
    return (rows + per_page - 1) / per_page;
}

qint64 rows_on_last_page(qint64 rows, ManuscriptPaper paper)
{
    if (rows <= 0)
        return 0;
    return rows - (manuscript_pages(rows, paper) - 1) * rows_per_page(paper);
}

namespace detail {

bool rules_look_at(char16_t unit) { return KindTable::get()[unit] != Kind::Plain; }

ParagraphCount count_paragraph(QStringView paragraph, bool line_rules, bool units_are_clusters)
{
    if (paragraph.isEmpty())
        return {};
    if (units_are_clusters)
        return {paragraph.size(), place(UnitClusters(paragraph), line_rules, NoSink())};
    const FoundClusters clusters(paragraph);
    return {clusters.size(), place(clusters, line_rules, NoSink())};
}

}  // namespace detail

qint64 paragraph_rows(QStringView paragraph, bool line_rules)
{
    return detail::count_paragraph(paragraph, line_rules, all_stand_alone(paragraph)).rows;
}

qint64 lay_out_paragraph(QStringView paragraph, qsizetype offset, qint64 first_row,
                         const ManuscriptRules &rules, std::vector<ManuscriptCell> &cells)
{
    if (paragraph.isEmpty())
        return 1;
    if (all_stand_alone(paragraph))
        return lay_out_clusters(UnitClusters(paragraph), offset, first_row, rules, cells);
    return lay_out_clusters(FoundClusters(paragraph), offset, first_row, rules, cells);
}

ManuscriptLayout lay_out_manuscript(QStringView text, const ManuscriptRules &rules)
{
    ManuscriptLayout layout;
    if (text.isEmpty())
        return layout;
    layout.cells.reserve(std::size_t(text.size()));
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r') {
            layout.rows += lay_out_paragraph(text.sliced(start, i - 1 - start), start,
                                             layout.rows, rules, layout.cells);
            start = i + 1;
        }
    }
    layout.rows += lay_out_paragraph(text.sliced(start), start, layout.rows, rules, layout.cells);
    layout.pages = manuscript_pages(layout.rows, rules.paper);
    return layout;
}

}  // namespace counter
