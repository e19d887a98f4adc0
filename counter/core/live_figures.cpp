#include "live_figures.h"

#include "grapheme_units.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

// What each UTF-16 unit adds to a line's figures, one byte a unit, so that counting a
// line is one table look-up a unit: its bytes in code page 932 (0 where it has no
// encoding: it is then written as one "?"), its bytes in UTF-8, whether it is a blank,
// whether it stands alone as a cluster, whether it is a surrogate, and whether the
// manuscript's line rules look at it. The code page 932 widths are read off Qt's
// "Shift_JIS" codec, which is the code page 932 that the rest of Quellatto's world
// decodes with.
class UnitTable {
public:
    static constexpr std::uint8_t sjis_mask = 0x03;
    static constexpr int utf8_shift = 2;              // 2 bits: 1 to 3
    static constexpr std::uint8_t blank = 0x10;
    static constexpr std::uint8_t alone = 0x20;
    static constexpr std::uint8_t surrogate = 0x40;
    static constexpr std::uint8_t line_rule = 0x80;

    UnitTable()
    {
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char16_t u = char16_t(c);
            std::uint8_t e = std::uint8_t((c < 0x80 ? 1 : c < 0x800 ? 2 : 3) << utf8_shift);
            if (c < 0x80)
                e |= 1;   // the lower half of code page 932 is ASCII, control codes included
            if (u == u' ' || u == u'\u3000')
                e |= blank;
            if (detail::stands_alone(u))
                e |= alone;
            if (detail::rules_look_at(u))
                e |= line_rule;
            if (QChar::isSurrogate(c))
                e |= surrogate;
            m_entry[c] = e;
        }
        read_cp932();
        // A Linux input method types six characters of code page 932 as other code
        // points than the code page reads them as: 〜 − ‖ ¢ £ ¬ for ～ － ∥ ￠ ￡ ￢. A file
        // written in code page 932 holds them in the same two bytes.
        constexpr std::pair<char16_t, char16_t> typed_forms[] = {
            {u'\u301C', u'\uFF5E'}, {u'\u2212', u'\uFF0D'}, {u'\u2016', u'\u2225'},
            {u'\u00A2', u'\uFFE0'}, {u'\u00A3', u'\uFFE1'}, {u'\u00AC', u'\uFFE2'},
        };
        for (const auto &[typed, read] : typed_forms)
            set_sjis(typed, m_entry[read] & sjis_mask);
    }

    static const UnitTable &get()
    {
        static const UnitTable table;   // built at the first line counted
        return table;
    }

    std::uint8_t operator[](char16_t c) const { return m_entry[c]; }

private:
    void set_sjis(char16_t c, int width)
    {
        if ((m_entry[c] & sjis_mask) == 0)
            m_entry[c] = std::uint8_t(m_entry[c] | width);
    }

    void read_cp932()
    {
        QStringDecoder codec("Shift_JIS", QStringDecoder::Flag::Stateless);
        if (!codec.isValid())
            return;

        std::array<char16_t, 256> single{};
        for (int b = 0x80; b < 256; ++b) {
            const char byte = char(b);
            const QString s = codec.decode(QByteArrayView(&byte, 1));
            if (is_character(s)) {
                single[b] = s[0].unicode();
                set_sjis(single[b], 1);
            }
        }

        // Every lead and trail byte at once, each pair followed by LF: LF is never a
        // trail byte, so a pair the codec rejects cannot swallow the next one.
        constexpr int first_lead = 0x81, first_trail = 0x40;
        QByteArray pairs;
        pairs.reserve((256 - first_lead) * (256 - first_trail) * 3);
        for (int lead = first_lead; lead < 256; ++lead) {
            for (int trail = first_trail; trail < 256; ++trail) {
                pairs.append(char(lead));
                pairs.append(char(trail));
                pairs.append('\n');
            }
        }
        const QString decoded = codec.decode(pairs);
        const QList<QStringView> pieces = QStringView(decoded).split(u'\n');
        if (pieces.size() != (256 - first_lead) * (256 - first_trail) + 1)
            return;   // not what this reading assumes: two-byte characters count one
        qsizetype at = 0;
        for (int lead = first_lead; lead < 256; ++lead) {
            for (int trail = first_trail; trail < 256; ++trail) {
                const QStringView piece = pieces[at++];
                // One character, and not the lead byte read alone with the trail dropped.
                if (is_character(piece) && piece[0] != single[lead])
                    set_sjis(piece[0].unicode(), 2);
            }
        }
    }

    // The codec writes U+FFFD, or U+001A, for what it cannot decode.
    static bool is_character(QStringView s)
    {
        return s.size() == 1 && s[0] != QChar::ReplacementCharacter && s[0] != u'\x1A';
    }

    std::array<std::uint8_t, 65536> m_entry{};
};

qint64 count_clusters(QStringView line)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qint64 clusters = 0;
    while (finder.toNextBoundary() > 0)
        ++clusters;
    return clusters;
}

qint64 ceil_div(qint64 a, qint64 b) { return (a + b - 1) / b; }

}  // namespace

LineFigures &LineFigures::operator+=(const LineFigures &other)
{
    characters += other.characters;
    non_blanks += other.non_blanks;
    clusters += other.clusters;
    rows += other.rows;
    ruled_rows += other.ruled_rows;
    sjis_bytes += other.sjis_bytes;
    utf8_bytes += other.utf8_bytes;
    return *this;
}

LineFigures &LineFigures::operator-=(const LineFigures &other)
{
    characters -= other.characters;
    non_blanks -= other.non_blanks;
    clusters -= other.clusters;
    rows -= other.rows;
    ruled_rows -= other.ruled_rows;
    sjis_bytes -= other.sjis_bytes;
    utf8_bytes -= other.utf8_bytes;
    return *this;
}

LineFigures line_figures(QStringView line)
{
    LineFigures f;
    const qsizetype n = line.size();
    const char16_t *p = line.utf16();
    f.characters = n;
    if (n == 0) {
        f.rows = f.ruled_rows = 1;
        return f;
    }
    const UnitTable &table = UnitTable::get();
    qint64 blanks = 0, sjis = 0, utf8 = 0;
    std::uint8_t all = 0xFF;   // the flags every unit has
    std::uint8_t any = 0;      // the flags some unit has
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t e = table[p[i]];
        const int width = e & UnitTable::sjis_mask;
        sjis += width == 0 ? 1 : width;
        utf8 += (e >> UnitTable::utf8_shift) & 3;
        blanks += (e & UnitTable::blank) != 0;
        all &= e;
        any |= e;
    }
    if (any & UnitTable::surrogate) {
        // A pair is one character outside the basic plane: four bytes in UTF-8 (counted
        // as 3 + 3 above) and one "?" in code page 932 (counted as 1 + 1). A lone
        // surrogate is written as U+FFFD, three bytes, or as "?".
        for (qsizetype i = 0; i + 1 < n; ++i) {
            if (QChar::isHighSurrogate(p[i]) && QChar::isLowSurrogate(p[i + 1])) {
                utf8 -= 2;
                sjis -= 1;
                ++i;
            }
        }
    }
    f.sjis_bytes = sjis;
    f.utf8_bytes = utf8;
    f.non_blanks = n - blanks;
    const bool units_are_clusters = (all & UnitTable::alone) != 0;
    // Without a unit the line rules look at, the rules change nothing.
    const bool ruled = (any & UnitTable::line_rule) != 0;
    if (ruled) {
        // The clusters the rules lay out are the ones counted: found once.
        const detail::ParagraphCount count = detail::count_paragraph(line, true, units_are_clusters);
        f.clusters = count.clusters;
        f.ruled_rows = count.rows;
    } else {
        f.clusters = units_are_clusters ? n : count_clusters(line);
    }
    f.rows = std::max<qint64>(1, ceil_div(f.clusters, manuscript_columns));
    if (!ruled)
        f.ruled_rows = f.rows;
    return f;
}

TextFigures text_figures(const LineFigures &sums, qint64 line_count, const ManuscriptRules &rules)
{
    TextFigures t;
    t.rules = rules;
    if (line_count <= 1 && sums.characters == 0)
        return t;
    const qint64 breaks = line_count - 1;
    t.characters = sums.characters;
    t.non_blanks = sums.non_blanks;
    t.clusters = sums.clusters;
    t.lines = line_count;
    const qint64 rows = rules.line_rules ? sums.ruled_rows : sums.rows;
    t.pages = manuscript_pages(rows, rules.paper);
    t.last_page_rows = rows_on_last_page(rows, rules.paper);
    t.sjis_bytes = sums.sjis_bytes + 2 * breaks;
    t.utf8_bytes = sums.utf8_bytes + 2 * breaks;
    return t;
}

TextFigures text_figures(QStringView text, const ManuscriptRules &rules)
{
    LineFigures sums;
    qint64 lines = 1;
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r') {
            sums += line_figures(text.sliced(start, i - 1 - start));
            ++lines;
            start = i + 1;
        }
    }
    sums += line_figures(text.sliced(start));
    return text_figures(sums, lines, rules);
}

namespace {

// A count as the Japanese locale writes it, digits grouped by three with commas; written
// out, since the line is made again at every keystroke.
void append_count(QString &out, qint64 value)
{
    char16_t digits[20];
    int n = 0;
    quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        digits[n++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        out += u'-';
    for (int i = n - 1; i >= 0; --i) {
        out += QChar(digits[i]);
        if (i > 0 && i % 3 == 0)
            out += u',';
    }
}

}  // namespace

QString status_line(const TextFigures &f)
{
    QString line;
    line.reserve(128);
    line += u"文字 ";
    append_count(line, f.characters);
    line += u"　空白除く ";
    append_count(line, f.non_blanks);
    line += u"　見た目 ";
    append_count(line, f.clusters);
    line += u"　行 ";
    append_count(line, f.lines);
    line += u"　原稿用紙 ";
    append_count(line, f.pages);
    line += u" 枚　Shift_JIS ";
    append_count(line, f.sjis_bytes);
    line += u" バイト　UTF-8 ";
    append_count(line, f.utf8_bytes);
    line += u" バイト";
    return line;
}

QString manuscript_note(const TextFigures &f)
{
    const int page_rows = rows_per_page(f.rules.paper);
    QString note = f.pages == 0
        ? u"原稿用紙に書く文字はまだありません"_s
        : u"最後の 1 枚は %1 行のうち %2 行"_s.arg(page_rows).arg(f.last_page_rows);
    note += f.rules.paper == ManuscriptPaper::Rows10 ? u"\n200字詰め (20×10)"_s : u"\n400字詰め (20×20)"_s;
    note += f.rules.line_rules
        ? u"、禁則処理あり: 行頭に来る 、。，． と閉じ括弧は 2 字までぶら下げ、"
          u"。」 と 、」 は 1 マス、開き括弧は行末に置かず次の行へ"_s
        : u"、禁則処理なし: 1 字 1 マス、句読点も括弧も行頭に来ます"_s;
    return note;
}

}  // namespace counter
