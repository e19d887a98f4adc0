#include "remembered_options.h"

#include <QSettings>
#include <iterator>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

const QString comparison_key = u"comparison/kind"_s;
const QString aligned_value = u"aligned"_s;
const QString positions_value = u"positions"_s;

const QString conversion_key = u"conversion/kind"_s;
// The values remembered, in the order of ConversionKind.
const QString conversion_values[] = {u"case"_s, u"width"_s, u"kana"_s};

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"quellatto"_s, u"quellatto"_s);
}

}  // namespace

ComparisonKind remembered_comparison_kind()
{
    return settings().value(comparison_key).toString() == aligned_value ? ComparisonKind::Aligned
                                                                        : ComparisonKind::Positions;
}

void remember_comparison_kind(ComparisonKind kind)
{
    settings().setValue(comparison_key,
                        kind == ComparisonKind::Aligned ? aligned_value : positions_value);
}

ConversionKind remembered_conversion_kind()
{
    const QString value = settings().value(conversion_key).toString();
    for (int kind = 0; kind < int(std::size(conversion_values)); ++kind) {
        if (conversion_values[kind] == value)
            return ConversionKind(kind);
    }
    return ConversionKind::Case;
}

void remember_conversion_kind(ConversionKind kind)
{
    settings().setValue(conversion_key, conversion_values[int(kind)]);
}

}  // namespace counter
