/*
 * Picks one of two fixed rule sets by a flag, so a fuzz target can test both readings from one
 * input byte.
 */
#pragma once
// The rules the XML fuzz targets read a part by: a word-processing body's, and XHTML's.
#include "xml_text.h"

namespace fuzz {

inline const documents::XmlRules &xml_rules(bool xhtml)
{
    using documents::Role;
    // Static, so each set is built once on first use and the returned reference stays valid for
    // every later call.
    static const documents::XmlRules word{{
        {QStringLiteral("body"), Role::Root}, {QStringLiteral("p"), Role::Paragraph},
        {QStringLiteral("t"), Role::Text}, {QStringLiteral("tab"), Role::Tab},
        {QStringLiteral("br"), Role::Break}, {QStringLiteral("tr"), Role::Row},
        {QStringLiteral("tc"), Role::Cell}, {QStringLiteral("table-cell"), Role::Cell},
        {QStringLiteral("rt"), Role::Skip}, {QStringLiteral("s"), Role::Space},
    }, false, false};
    // Unlike the word set, p and div are blocks, pre has its own role, and td marks a cell in
    // place of tc and table-cell.
    static const documents::XmlRules html{{
        {QStringLiteral("body"), Role::Root}, {QStringLiteral("p"), Role::Block},
        {QStringLiteral("div"), Role::Block}, {QStringLiteral("br"), Role::Break},
        {QStringLiteral("pre"), Role::Pre}, {QStringLiteral("tr"), Role::Row},
        {QStringLiteral("td"), Role::Cell}, {QStringLiteral("rt"), Role::Skip},
        {QStringLiteral("s"), Role::Space},
    }, true, true};
    // The targets pass the input's low bit, so odd first bytes get XHTML's rules.
    return xhtml ? html : word;
}

}  // namespace fuzz
