#include "entry_list_model.h"

#include "aligned_compare.h"
#include "compare.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

const QString first_piece = u" 文字目の "_s;
const QString separator = u" と "_s;
const QString last_piece = u" が違います。"_s;
const QString missing_last_piece = u" がありません。"_s;
const QString inserted_first_piece = u" 文字目の前に "_s;
const QString inserted_last_piece = u" があります。"_s;
const QString line_break = u"\r\n"_s;

// A character of an entry as a row keeps it: one code unit, a surrogate pair (as its
// code point), or the line break CR LF.
struct Element {
    char32_t code = 0;
    bool present = false;
    bool is_break = false;
};

// Whether `text` is one character of an entry, as the comparisons cut them (or none).
bool is_entry_character(QStringView text)
{
    return text.isEmpty() || element_length(text, 0) == text.size();
}

// Reads `text` as one element a row can keep; false when it cannot (a character with
// its variation selector).
bool read_element(QStringView text, Element &element)
{
    if (text.isEmpty())
        element = {};
    else if (text.size() == 1)
        element = {text[0].unicode(), true, false};
    else if (text == line_break)
        element = {u'\r', true, true};
    else if (text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        element = {QChar::surrogateToUcs4(text[0], text[1]), true, false};
    else
        return false;
    return true;
}

// The text of a row's character, written into `units` where it is not the line break.
QStringView element_text(char32_t code, bool present, bool is_break, char16_t (&units)[2])
{
    if (!present)
        return {};
    if (is_break)
        return line_break;
    if (QChar::requiresSurrogates(code)) {
        units[0] = QChar::highSurrogate(code);
        units[1] = QChar::lowSurrogate(code);
        return QStringView(units, 2);
    }
    units[0] = char16_t(code);
    return QStringView(units, 1);
}

// "U+1F600", for each code point of an entry's character; "なし" for none. A lone
// surrogate is named as the code unit it is.
QString code_points(QStringView character)
{
    if (character.isEmpty())
        return u"なし"_s;
    QString names;
    for (qsizetype i = 0; i < character.size(); ++i) {
        char32_t c = character[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < character.size()
            && character[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), character[++i].unicode());
        if (!names.isEmpty())
            names += u' ';
        names += u"U+"_s + QString::number(c, 16).toUpper().rightJustified(4, u'0');
    }
    return names;
}

}  // namespace

QString shown_entry(const QString &entry)
{
    QString shown = entry;
    for (QChar &c : shown) {
        switch (c.unicode()) {
        // The marks Japanese text editors show for line ends and tabs. They are in every
        // Japanese face, which the control pictures (U+240D, U+240A) are not: those
        // would show as two identical missing-glyph boxes.
        case u'\r':
            c = u'←';
            break;
        case u'\n':
            c = u'↓';
            break;
        case u'\t':
            c = u'→';
            break;
        default:
            // The other controls as their pictures, U+2400 to U+241F, and U+2421 for DEL.
            if (c.unicode() < 0x20)
                c = QChar(char16_t(0x2400 + c.unicode()));
            else if (c.unicode() == 0x7F)
                c = QChar(char16_t(0x2421));
        }
    }
    return shown;
}

std::optional<EntryListModel::Parts> EntryListModel::split(const QString &entry)
{
    // Entries are taken apart by the pieces below; should the comparisons ever build them
    // otherwise, every entry is simply kept as text.
    static const bool pieces_known =
        make_difference_entry(10, u"a", u"b")
            == u"10"_s + first_piece + u"a"_s + separator + u"b"_s + last_piece
        && make_difference_entry(3, u"a", {}) == u"3"_s + first_piece + u"a"_s + separator + last_piece
        && make_difference_entry(3, {}, u"b") == u"3"_s + first_piece + separator + u"b"_s + last_piece
        && make_missing_entry(3, u"a") == u"3"_s + first_piece + u"a"_s + missing_last_piece
        && make_inserted_entry(3, u"b") == u"3"_s + inserted_first_piece + u"b"_s + inserted_last_piece;
    if (!pieces_known)
        return std::nullopt;

    // "<p>" and a piece that follows, p without leading zeros.
    qsizetype digits = 0;
    while (digits < entry.size() && entry[digits] >= u'0' && entry[digits] <= u'9')
        ++digits;
    if (digits == 0 || digits > 18 || (digits > 1 && entry[0] == u'0'))
        return std::nullopt;
    const QStringView rest = QStringView(entry).sliced(digits);
    // The text between `head` and `tail`, when the entry has both.
    const auto between = [rest](const QString &head, const QString &tail) -> std::optional<QStringView> {
        if (rest.size() < head.size() + tail.size() || !rest.startsWith(head) || !rest.endsWith(tail))
            return std::nullopt;
        return rest.sliced(head.size(), rest.size() - head.size() - tail.size());
    };
    Parts parts{Kind::Verbatim, QStringView(entry).first(digits).toLongLong(), {}, {}};

    if (const auto middle = between(first_piece, last_piece)) {
        // "<c1> と <c2>", each one character or none; the separator's blanks leave one
        // way only to read it. The lengths most entries have are tried first.
        for (const qsizetype length : {1, 0, 2, 3, 4}) {
            if (middle->size() >= length + separator.size()
                && middle->sliced(length, separator.size()) == separator
                && is_entry_character(middle->first(length))
                && is_entry_character(middle->sliced(length + separator.size()))) {
                parts.kind = Kind::Difference;
                parts.first = middle->first(length);
                parts.second = middle->sliced(length + separator.size());
                return parts;
            }
        }
    } else if (const auto missing = between(first_piece, missing_last_piece)) {
        if (!missing->isEmpty() && is_entry_character(*missing)) {
            parts.kind = Kind::Missing;
            parts.first = *missing;
            return parts;
        }
    } else if (const auto inserted = between(inserted_first_piece, inserted_last_piece)) {
        if (!inserted->isEmpty() && is_entry_character(*inserted)) {
            parts.kind = Kind::Inserted;
            parts.second = *inserted;
            return parts;
        }
    }
    return std::nullopt;
}

EntryListModel::Row EntryListModel::parse(const QString &entry, const QStringList &texts)
{
    Row row{};
    const std::optional<Parts> parts = split(entry);
    Element first, second;
    // A character a row cannot hold (one with its variation selector) keeps the entry as
    // text: such entries are few, and the tooltip reads the characters back out of it.
    if (!parts || !read_element(parts->first, first) || !read_element(parts->second, second)) {
        row.position = texts.size();
        row.kind = quint64(Kind::Verbatim);
        return row;
    }
    row.position = parts->position;
    row.first = first.code;
    row.second = second.code;
    row.kind = quint64(parts->kind);
    row.has_first = first.present;
    row.has_second = second.present;
    row.first_break = first.is_break;
    row.second_break = second.is_break;
    return row;
}

void EntryListModel::add(const QString &entry)
{
    const Row row = parse(entry, m_texts);
    if (row.row_kind() == Kind::Verbatim)
        m_texts.append(entry);
    m_rows.push_back(row);
}

void EntryListModel::flush()
{
    if (m_shown == count())
        return;
    beginInsertRows({}, int(m_shown), int(count() - 1));
    m_shown = count();
    endInsertRows();
}

void EntryListModel::flush_batch()
{
    // The view lays all of its rows out again on every insertion. While the list is
    // long, batches that grow with it keep that work linear over the whole comparison.
    constexpr qsizetype short_list = 4096;
    if (m_shown < short_list || count() - m_shown >= m_shown)
        flush();
}

void EntryListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    m_shown = 0;
    endResetModel();
}

QString EntryListModel::entry(qsizetype row) const
{
    if (row < 0 || row >= count())
        return {};
    const Row &r = m_rows[size_t(row)];
    char16_t first_units[2], second_units[2];
    const QStringView first = element_text(r.first, r.has_first, r.first_break, first_units);
    const QStringView second = element_text(r.second, r.has_second, r.second_break, second_units);
    switch (r.row_kind()) {
    case Kind::Difference:
        return make_difference_entry(r.position, first, second);
    case Kind::Missing:
        return make_missing_entry(r.position, first);
    case Kind::Inserted:
        return make_inserted_entry(r.position, second);
    case Kind::Verbatim:
        break;
    }
    return m_texts[r.position];
}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QString EntryListModel::tooltip(const Row &row) const
{
    if (row.row_kind() != Kind::Verbatim) {
        char16_t first_units[2], second_units[2];
        return u"%1 と %2"_s.arg(
            code_points(element_text(row.first, row.has_first, row.first_break, first_units)),
            code_points(element_text(row.second, row.has_second, row.second_break, second_units)));
    }
    const std::optional<Parts> parts = split(m_texts[row.position]);
    if (!parts)
        return {};
    return u"%1 と %2"_s.arg(code_points(parts->first), code_points(parts->second));
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return shown_entry(entry(index.row()));
    case Qt::ToolTipRole: {
        const QString tip = tooltip(m_rows[size_t(index.row())]);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::UserRole:
        return entry(index.row());
    default:
        return {};
    }
}

}  // namespace counter
