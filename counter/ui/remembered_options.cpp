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

const QString paper_key = u"manuscript/paper"_s;
const QString line_rules_key = u"manuscript/line_rules"_s;
const QString direction_key = u"manuscript/direction"_s;
const QString colour_key = u"manuscript/ruling"_s;
const QString pdf_paper_key = u"manuscript/pdf_paper"_s;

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

ManuscriptRules remembered_manuscript_rules()
{
    const QSettings stored = settings();
    ManuscriptRules rules;
    if (stored.value(paper_key).toString() == u"200"_s)
        rules.paper = ManuscriptPaper::Rows10;
    const QString line_rules = stored.value(line_rules_key).toString();
    if (line_rules == u"off"_s)
        rules.line_rules = false;
    return rules;
}

void remember_manuscript_rules(const ManuscriptRules &rules)
{
    QSettings stored = settings();
    stored.setValue(paper_key, rules.paper == ManuscriptPaper::Rows10 ? u"200"_s : u"400"_s);
    stored.setValue(line_rules_key, rules.line_rules ? u"on"_s : u"off"_s);
}

WritingDirection remembered_writing_direction()
{
    return settings().value(direction_key).toString() == u"horizontal"_s ? WritingDirection::Horizontal
                                                                       : WritingDirection::Vertical;
}

void remember_writing_direction(WritingDirection direction)
{
    settings().setValue(direction_key,
                        direction == WritingDirection::Horizontal ? u"horizontal"_s : u"vertical"_s);
}

RulingColour remembered_ruling_colour()
{
    return settings().value(colour_key).toString() == u"green"_s ? RulingColour::Green : RulingColour::Red;
}

void remember_ruling_colour(RulingColour colour)
{
    settings().setValue(colour_key, colour == RulingColour::Green ? u"green"_s : u"red"_s);
}

PdfPaper remembered_pdf_paper()
{
    return settings().value(pdf_paper_key).toString() == u"B4"_s ? PdfPaper::B4 : PdfPaper::A4;
}

void remember_pdf_paper(PdfPaper paper)
{
    settings().setValue(pdf_paper_key, paper == PdfPaper::B4 ? u"B4"_s : u"A4"_s);
}

}  // namespace counter
