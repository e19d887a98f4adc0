/*
 * Builds and reads back hit entries. parse_hit_entry undoes make_hit_entry from the end, so a name
 * holding blanks or digits survives. shown_hit_entry parses, swaps in the shown name and rebuilds
 * the entry.
 */
#include "hit_entry.h"

#include <limits>

namespace search {

QString make_hit_entry(const QString &name, qint64 line)
{
    return name + QLatin1Char(' ') + QString::number(line) + QString::fromUtf16(hit_entry_suffix);
}

std::optional<HitEntryParts> parse_hit_entry(QStringView entry)
{
    const QStringView suffix(hit_entry_suffix);
    if (!entry.endsWith(suffix))
        return std::nullopt;
    const QStringView rest = entry.chopped(suffix.size());
    qsizetype first_digit = rest.size();
    // For example, "a 1 2" leaves the digit run "2"; the blank before it ends the name "a 1".
    while (first_digit > 0 && rest[first_digit - 1] >= u'0' && rest[first_digit - 1] <= u'9')
        --first_digit;
    if (first_digit == rest.size() || first_digit == 0 || rest[first_digit - 1] != u' ')
        return std::nullopt;

    qint64 line = 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    for (qsizetype i = first_digit; i < rest.size(); ++i) {
        const int digit = rest[i].unicode() - u'0';
        // Checked before multiplying: with line above (max - digit) / 10, line * 10 + digit would
        // overflow qint64.
        if (line > (max - digit) / 10)
            return std::nullopt;   // no line number that a file can reach
        line = line * 10 + digit;
    }
    return HitEntryParts{rest.first(first_digit - 1).toString(), line};
}

QString shown_hit_entry(QStringView entry)
{
    const std::optional<HitEntryParts> parts = parse_hit_entry(entry);
    return parts ? make_hit_entry(shown_name(parts->name), parts->line) : entry.toString();
}

}  // namespace search
