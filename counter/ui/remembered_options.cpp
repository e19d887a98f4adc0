/*
 * Keeps the comparison and conversion windows' menu choices in one QSettings store, made on the
 * first call through a function-local static. Each kind is stored under its key as its name from a
 * Named table, and read back with Positions or Case passed as the default.
 */
#include "remembered_options.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

const QString comparison_key = u"comparison/kind"_s;
// Each kind is written as the string beside it and read back by matching it, so these strings are
// what the config file holds.
const desktop_look::Named<ComparisonKind> comparison_kinds[] = {
    {ComparisonKind::Positions, "positions"},
    {ComparisonKind::Aligned, "aligned"},
};

const QString conversion_key = u"conversion/kind"_s;
const desktop_look::Named<ConversionKind> conversion_kinds[] = {
    {ConversionKind::Case, "case"},
    {ConversionKind::Width, "width"},
    {ConversionKind::Kana, "kana"},
};

}  // namespace

const desktop_look::RememberedOptions &remembered_options()
{
    // The store is in the native format and user scope, with both organisation and application
    // named quellatto.
    static const desktop_look::RememberedOptions options([] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"quellatto"_s,
                                           u"quellatto"_s);
    });
    return options;
}

ComparisonKind remembered_comparison_kind()
{
    return remembered_options().choice(comparison_key, comparison_kinds, ComparisonKind::Positions);
}

void remember_comparison_kind(ComparisonKind kind)
{
    remembered_options().set_choice(comparison_key, comparison_kinds, kind);
}

ConversionKind remembered_conversion_kind()
{
    return remembered_options().choice(conversion_key, conversion_kinds, ConversionKind::Case);
}

void remember_conversion_kind(ConversionKind kind)
{
    remembered_options().set_choice(conversion_key, conversion_kinds, kind);
}

}  // namespace counter
