#include "hit_test.h"

#include <algorithm>
#include <array>
#include <utility>

namespace search {

namespace {

// Each pair: the character a Linux input method gives, the one code page 932 decodes to.
constexpr std::array<std::pair<char16_t, char16_t>, 7> pairs{{
    {u'\u301C', u'\uFF5E'},   // wave dash, full-width tilde
    {u'\u2016', u'\u2225'},   // double vertical line, parallel to
    {u'\u2212', u'\uFF0D'},   // minus sign, full-width hyphen-minus
    {u'\u00A2', u'\uFFE0'},   // cent sign
    {u'\u00A3', u'\uFFE1'},   // pound sign
    {u'\u00AC', u'\uFFE2'},   // not sign
    {u'\u2014', u'\u2015'},   // em dash, horizontal bar
}};

}  // namespace

char16_t fold_wave_dash(char16_t c)
{
    // Every member is U+00A2 or above: ASCII and kana pass after one compare.
    if (c < 0xA2)
        return c;
    for (const auto &[typed, decoded] : pairs)
        if (c == decoded)
            return typed;
    return c;
}

bool in_wave_dash_family(char16_t c)
{
    return std::any_of(pairs.begin(), pairs.end(),
                       [c](const auto &pair) { return c == pair.first || c == pair.second; });
}

PhraseTest::PhraseTest(QStringView phrase) : PhraseTest(phrase.toString()) {}

PhraseTest::PhraseTest(const QString &phrase) : m_folded(phrase)
{
    for (qsizetype i = 0; i < m_folded.size(); ++i) {
        const char16_t c = m_folded.at(i).unicode();
        if (in_wave_dash_family(c)) {
            m_folds = true;
            m_folded[i] = QChar(fold_wave_dash(c));
        }
    }
}

void PhraseTest::fold(char16_t *begin, char16_t *end) const
{
    std::transform(begin, end, begin, fold_wave_dash);
}

qsizetype PhraseTest::index_in(QStringView text) const
{
    if (!m_folds)
        return text.indexOf(QStringView(m_folded));
    QString folded = text.toString();
    auto *units = reinterpret_cast<char16_t *>(folded.data());
    fold(units, units + folded.size());
    return folded.indexOf(m_folded);
}

}  // namespace search
