#include "field_ruby.h"

namespace documents {

std::optional<QString> ruby_base(QStringView instructions)
{
    const QStringView text = instructions.trimmed();
    if (!text.startsWith(u"EQ", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype overline = text.indexOf(u"\\o", 0, Qt::CaseInsensitive);
    const qsizetype up = text.indexOf(u"\\s\\up", 0, Qt::CaseInsensitive);
    if (overline < 0 || up < overline)
        return std::nullopt;
    const qsizetype open = text.indexOf(u'(', up);
    const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open);
    if (close < 0 || close + 1 >= text.size() || text[close + 1] != u',')
        return std::nullopt;
    const qsizetype end = text.lastIndexOf(u')');
    if (end <= close + 1)
        return std::nullopt;
    return text.sliced(close + 2, end - close - 2).toString();
}

}  // namespace documents
