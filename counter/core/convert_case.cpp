#include "convert_case.h"

#include <QChar>
#include <QStringView>
#include <array>

namespace counter {

namespace {

using CaseTable = std::array<char16_t, 0x10000>;

// Every code unit's image under one direction, built once: Unicode's simple one-to-one
// mapping (ß stays ß rather than becoming SS). A surrogate code unit has no case, so a
// conversion keeps the length and leaves surrogate pairs as they are.
CaseTable make_table(CaseDirection direction)
{
    CaseTable table{};
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char32_t mapped = direction == CaseDirection::ToUpper ? QChar::toUpper(c)
                                                                    : QChar::toLower(c);
        // No letter of the basic plane maps outside it; should one ever, it stays.
        table[c] = char16_t(mapped <= 0xFFFF ? mapped : c);
    }
    // QChar leaves a letter as it is when its full mapping takes more than one unit, also
    // where the simple mapping has a one-unit image. These are all such letters of the
    // basic plane (Unicode 14): the dotted capital I and the Greek letters with iota
    // subscript, which the simple mapping takes to their title-case forms.
    if (direction == CaseDirection::ToLower) {
        table[0x0130] = u'i';
    } else {
        for (char16_t base : {u'\u1F80', u'\u1F90', u'\u1FA0'}) {
            for (char16_t k = 0; k < 8; ++k)
                table[base + k] = char16_t(base + 8 + k);
        }
        table[0x1FB3] = u'\u1FBC';
        table[0x1FC3] = u'\u1FCC';
        table[0x1FF3] = u'\u1FFC';
    }
    return table;
}

const CaseTable &table_for(CaseDirection direction)
{
    static const CaseTable upper = make_table(CaseDirection::ToUpper);
    static const CaseTable lower = make_table(CaseDirection::ToLower);
    return direction == CaseDirection::ToUpper ? upper : lower;
}

constexpr char16_t capital_sigma = u'\u03A3';
constexpr char16_t small_sigma = u'\u03C3';
constexpr char16_t final_sigma = u'\u03C2';

// The code point that starts at text[i], and the one that ends just before text[end],
// with its length in `length`. A lone surrogate is a code point of its own.
char32_t code_point_at(QStringView text, qsizetype i, qsizetype &length)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    length = 1;
    return text[i].unicode();
}

char32_t code_point_before(QStringView text, qsizetype end, qsizetype &length)
{
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
    }
    length = 1;
    return text[end - 1].unicode();
}

// What may stand inside a word without ending it, for the final sigma: combining and
// enclosing marks, format characters, modifier letters and symbols, and the apostrophes,
// periods, colons and middle dots that join letters (Unicode's Case_Ignorable).
bool is_case_ignorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case U'\'': case U'.': case U':': case U'\u00B7': case U'\u0387': case U'\u055F':
    case U'\u05F4': case U'\u2018': case U'\u2019': case U'\u2024': case U'\u2027':
    case U'\uFE13': case U'\uFE52': case U'\uFE55': case U'\uFF07': case U'\uFF0E':
    case U'\uFF1A':
        return true;
    default:
        return false;
    }
}

// A letter with case: upper, lower or title case, or one that a case mapping changes
// (the circled letters, the small Roman numerals).
bool is_cased(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        return QChar::toUpper(c) != c || QChar::toLower(c) != c;
    }
}

// Whether the capital sigma at text[at] ends a word: a cased letter comes before it,
// and none after it, each across whatever may stand inside a word.
bool ends_word(QStringView text, qsizetype at)
{
    bool after_letter = false;
    qsizetype length = 0;
    for (qsizetype end = at; end > 0; end -= length) {
        const char32_t c = code_point_before(text, end, length);
        if (!is_case_ignorable(c)) {
            after_letter = is_cased(c);
            break;
        }
    }
    if (!after_letter)
        return false;
    for (qsizetype i = at + 1; i < text.size(); i += length) {
        const char32_t c = code_point_at(text, i, length);
        if (!is_case_ignorable(c))
            return !is_cased(c);
    }
    return true;
}

// A letter outside the basic plane (Deseret, Osage, Adlam and the like), one pair for
// another: every case pair there lies in the same plane.
void convert_pair(QStringView text, qsizetype i, CaseDirection direction, char16_t *out)
{
    const char32_t c = QChar::surrogateToUcs4(text[i], text[i + 1]);
    const char32_t mapped = direction == CaseDirection::ToUpper ? QChar::toUpper(c) : QChar::toLower(c);
    if (QChar::requiresSurrogates(mapped)) {
        out[i] = QChar::highSurrogate(mapped);
        out[i + 1] = QChar::lowSurrogate(mapped);
    }
}

}  // namespace

QString convert_case(const QString &text, CaseDirection direction)
{
    const CaseTable &table = table_for(direction);
    QString converted(text.size(), Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char16_t *out = reinterpret_cast<char16_t *>(converted.data());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        out[i] = table[c];
        // The table maps every surrogate and Σ to one unit; the few cases where the
        // characters around matter are looked at here.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            out[i + 1] = in[i + 1];
            convert_pair(text, i, direction, out);
            ++i;
        } else if (c == capital_sigma && direction == CaseDirection::ToLower) {
            out[i] = ends_word(text, i) ? final_sigma : small_sigma;
        }
    }
    return converted;
}

}  // namespace counter
