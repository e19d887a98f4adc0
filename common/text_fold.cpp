#include "text_fold.h"

#include "kana_width.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace fold {

namespace {

using UnitTable = std::array<char16_t, 0x10000>;

constexpr unsigned all_foldings = 8;   // every combination of the three flags

// The Shift_JIS characters that decoders map differently, to the code page 932 form
// (what Vornilex's decoder gives).
char16_t decoder_form(char16_t u)
{
    switch (u) {
    case u'\u301C': return u'\uFF5E';
    case u'\u2016': return u'\u2225';
    case u'\u2212': return u'\uFF0D';
    case u'\u00A2': return u'\uFFE0';
    case u'\u00A3': return u'\uFFE1';
    case u'\u00AC': return u'\uFFE2';
    case u'\u2014': return u'\u2015';
    default: return u;
    }
}

char16_t fold_width(char16_t u)
{
    if (u >= 0xFF01 && u <= 0xFF5E)
        return char16_t(u - 0xFEE0);
    if (u == 0x3000)
        return u' ';
    if (const char16_t full = full_width_kana(u))
        return full;
    return u;
}

char16_t fold_case(char16_t u)
{
    // No character of the basic plane folds out of it; should one ever, it stays.
    const char32_t folded = QChar::toCaseFolded(char32_t(u));
    return folded <= 0xFFFF ? char16_t(folded) : u;
}

char16_t fold_kana(char16_t u)
{
    if (u >= 0x3041 && u <= 0x3096)
        return char16_t(u + 0x60);
    if (u == u'ゝ' || u == u'ゞ')
        return char16_t(u + 0x60);
    return u;
}

// Each unit's image under one combination of foldings, for the units that fold alone;
// composed voiced marks and surrogate pairs take the slow path in fold_units.
UnitTable make_table(Foldings foldings)
{
    UnitTable table{};
    for (char32_t c = 0; c < 0x10000; ++c) {
        char16_t u = decoder_form(char16_t(c));
        if (foldings & Folding::Width)
            u = fold_width(u);
        if (foldings & Folding::Case)
            u = fold_case(u);
        if (foldings & Folding::Kana)
            u = fold_kana(u);
        table[c] = u;
    }
    return table;
}

const UnitTable &table_for(Foldings foldings)
{
    static std::array<std::once_flag, all_foldings> built;
    static std::array<std::unique_ptr<UnitTable>, all_foldings> tables;
    const unsigned index = unsigned(foldings.toInt()) % all_foldings;
    std::call_once(built[index], [&] {
        tables[index] = std::make_unique<UnitTable>(make_table(foldings));
    });
    return *tables[index];
}

bool is_half_width_kana(char16_t u) { return u >= 0xFF61 && u <= 0xFF9F; }

constexpr int block_bits = 16;

// Where fold_units notes the composed positions, in FoldedText's compact form.
struct Joins {
    QList<quint16> &low;
    QList<qsizetype> &block_first;

    void add(qsizetype folded)
    {
        const qsizetype block = folded >> block_bits;
        while (block_first.size() <= block)
            block_first.append(low.size());
        low.append(quint16(folded & 0xFFFF));
    }
    // Closes the index so that every block up to the end has its bound.
    void finish(qsizetype folded_size)
    {
        if (low.isEmpty())
            return;
        while (block_first.size() <= (folded_size >> block_bits) + 1)
            block_first.append(low.size());
    }
};

// Folds `in` into `out` (room for in.size() units), noting composed positions in `joined`
// when given. Returns the folded length.
qsizetype fold_units(QStringView in, Foldings foldings, char16_t *out, Joins *joined)
{
    const UnitTable &table = table_for(foldings);
    const bool width = foldings & Folding::Width;
    const bool fold_pairs = foldings & Folding::Case;
    const char16_t *src = in.utf16();
    const qsizetype n = in.size();
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t u = src[i];
        // Everything that needs more than the table lies at U+D800 and above: surrogates
        // and the half-width forms. CJK text and ASCII never leave the first branch.
        if (u < 0xD800) [[likely]] {
            out[o++] = table[u];
            ++i;
            continue;
        }
        const bool has_next = i + 1 < n;
        if (width && is_half_width_kana(u) && has_next) {
            const char16_t composed = compose_voiced(full_width_kana(u), src[i + 1]);
            if (composed) {
                if (joined)
                    joined->add(o);
                out[o++] = table[composed];
                i += 2;
                continue;
            }
        }
        if (fold_pairs && QChar::isHighSurrogate(u) && has_next && QChar::isLowSurrogate(src[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(u, src[i + 1]));
            // Simple case folding keeps a supplementary letter supplementary.
            if (QChar::requiresSurrogates(folded)) {
                out[o++] = QChar::highSurrogate(folded);
                out[o++] = QChar::lowSurrogate(folded);
            } else {
                out[o++] = u;
                out[o++] = src[i + 1];
            }
            i += 2;
            continue;
        }
        out[o++] = table[u];
        ++i;
    }
    return o;
}

}  // namespace

void FoldedText::assign(QStringView original, Foldings foldings)
{
    m_join_low.clear();
    m_block_first.clear();
    Joins joins{m_join_low, m_block_first};
    // Growing an empty QString by resize() is many times slower than allocating it
    // uninitialised; a refill that fits reuses the buffer.
    if (m_text.capacity() < original.size() || !m_text.isDetached())
        m_text = QString(original.size(), Qt::Uninitialized);
    else
        m_text.resize(original.size());
    const qsizetype size = fold_units(original, foldings,
                                      reinterpret_cast<char16_t *>(m_text.data()), &joins);
    m_text.resize(size);
    joins.finish(size);
}

qsizetype FoldedText::original_index(qsizetype folded) const
{
    folded = std::clamp<qsizetype>(folded, 0, m_text.size());
    if (m_join_low.isEmpty())
        return folded;
    // Each composed position before `folded` stands for one more original unit: those of
    // the blocks before, then those of its own block below it.
    const qsizetype block = folded >> block_bits;
    const auto first = m_join_low.cbegin() + m_block_first[block];
    const auto last = m_join_low.cbegin() + m_block_first[block + 1];
    const auto below = std::lower_bound(first, last, quint16(folded & 0xFFFF));
    return folded + m_block_first[block] + (below - first);
}

Span FoldedText::original_span(qsizetype begin, qsizetype end) const
{
    begin = std::clamp<qsizetype>(begin, 0, m_text.size());
    end = std::clamp<qsizetype>(end, begin, m_text.size());
    return {original_index(begin), original_index(end)};
}

QString fold_text(QStringView text, Foldings foldings)
{
    QString folded(text.size(), Qt::Uninitialized);
    // No folding: only the decoder's forms, without the table, which takes longer to build
    // than a phrase takes to fold (an exact search folds only its phrase).
    if (!foldings) {
        std::transform(text.utf16(), text.utf16() + text.size(), reinterpret_cast<char16_t *>(folded.data()),
                       decoder_form);
        return folded;
    }
    folded.resize(fold_units(text, foldings, reinterpret_cast<char16_t *>(folded.data()), nullptr));
    return folded;
}

}  // namespace fold
