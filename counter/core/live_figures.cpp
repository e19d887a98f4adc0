#include "live_figures.h"

#include <QLocale>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <array>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

// The bytes each UTF-16 unit takes in code page 932: 1 or 2, or 0 where it has no
// encoding (it is then written as one "?"). Read off Qt's "Shift_JIS" codec, which is the
// code page 932 that the rest of Quellatto's world decodes with.
class Cp932Widths {
public:
    Cp932Widths()
    {
        for (char16_t c = 0; c < 0x80; ++c)
            m_width[c] = 1;   // the lower half is ASCII, control codes included
        QStringDecoder codec("Shift_JIS", QStringDecoder::Flag::Stateless);
        if (!codec.isValid())
            return;

        std::array<char16_t, 256> single{};
        for (int b = 0x80; b < 256; ++b) {
            const char byte = char(b);
            const QString s = codec.decode(QByteArrayView(&byte, 1));
            if (is_character(s)) {
                single[b] = s[0].unicode();
                m_width[single[b]] = 1;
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
                if (piece.size() == 1 && is_character(piece) && piece[0] != single[lead]
                    && m_width[piece[0].unicode()] == 0)
                    m_width[piece[0].unicode()] = 2;
            }
        }
    }

    static const Cp932Widths &get()
    {
        static const Cp932Widths widths;   // built at the first line that needs it
        return widths;
    }

    int operator[](char16_t c) const { return m_width[c]; }

private:
    // The codec writes U+FFFD, or U+001A, for what it cannot decode.
    static bool is_character(QStringView s)
    {
        return s.size() == 1 && s[0] != QChar::ReplacementCharacter && s[0] != u'\x1A';
    }

    std::array<std::uint8_t, 65536> m_width{};
};

// Units that always stand alone as one grapheme cluster, and that no following unit of
// the same kind joins: ASCII and Latin-1, and the kana, kanji, CJK punctuation and
// full-width forms that make up nearly all Japanese text. Left out are the combining
// sound marks (U+3099, U+309A, U+FF9E, U+FF9F), the ideographic tone marks (U+302A to
// U+302F), surrogates, and everything else, which goes to the full rules.
bool stands_alone(char16_t c)
{
    return c < 0x300 || (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3098)
        || (c >= 0x309B && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF9D)
        || (c >= 0xFFE0 && c <= 0xFFEE);
}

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
    const Cp932Widths *cp932 = nullptr;   // an ASCII line never needs the table
    bool all_alone = true;
    qint64 blanks = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            blanks += c == u' ';
            ++f.sjis_bytes;
            ++f.utf8_bytes;
            continue;
        }
        blanks += c == u'\u3000';
        all_alone = all_alone && stands_alone(c);
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // One character outside the basic plane: four bytes, or one "?".
            ++i;
            f.utf8_bytes += 4;
            ++f.sjis_bytes;
            continue;
        }
        // A lone surrogate is written as U+FFFD, or as "?".
        f.utf8_bytes += c < 0x800 ? 2 : 3;
        if (!cp932)
            cp932 = &Cp932Widths::get();
        const int width = (*cp932)[c];
        f.sjis_bytes += width == 0 ? 1 : width;
    }
    f.non_blanks = n - blanks;
    f.clusters = all_alone ? n : count_clusters(line);
    f.rows = std::max<qint64>(1, ceil_div(f.clusters, manuscript_columns));
    return f;
}

TextFigures text_figures(const LineFigures &sums, qint64 line_count)
{
    TextFigures t;
    if (line_count <= 1 && sums.characters == 0)
        return t;
    const qint64 breaks = line_count - 1;
    t.characters = sums.characters;
    t.non_blanks = sums.non_blanks;
    t.clusters = sums.clusters;
    t.lines = line_count;
    t.pages = ceil_div(sums.rows, manuscript_rows);
    t.sjis_bytes = sums.sjis_bytes + 2 * breaks;
    t.utf8_bytes = sums.utf8_bytes + 2 * breaks;
    return t;
}

TextFigures text_figures(QStringView text)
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
    return text_figures(sums, lines);
}

QString status_line(const TextFigures &f)
{
    static const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    auto n = [](qint64 v) { return japanese.toString(v); };
    return u"文字 %1　空白除く %2　見た目 %3　行 %4　原稿用紙 %5 枚　Shift_JIS %6 バイト　UTF-8 %7 バイト"_s
        .arg(n(f.characters), n(f.non_blanks), n(f.clusters), n(f.lines), n(f.pages),
             n(f.sjis_bytes), n(f.utf8_bytes));
}

}  // namespace counter
