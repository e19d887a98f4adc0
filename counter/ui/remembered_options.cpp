#include "remembered_options.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

const QString comparison_key = u"comparison/kind"_s;
const QString aligned_value = u"aligned"_s;
const QString positions_value = u"positions"_s;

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

}  // namespace counter
