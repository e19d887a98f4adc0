#include "remembered_options.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

const QString comparison_key = u"comparison/kind"_s;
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

const QString paper_key = u"manuscript/paper"_s;
const desktop_look::Named<ManuscriptPaper> papers[] = {
    {ManuscriptPaper::Rows20, "400"},
    {ManuscriptPaper::Rows10, "200"},
};
const QString line_rules_key = u"manuscript/line_rules"_s;

const QString direction_key = u"manuscript/direction"_s;
const desktop_look::Named<WritingDirection> directions[] = {
    {WritingDirection::Vertical, "vertical"},
    {WritingDirection::Horizontal, "horizontal"},
};

const QString colour_key = u"manuscript/ruling"_s;
const desktop_look::Named<RulingColour> colours[] = {
    {RulingColour::Red, "red"},
    {RulingColour::Green, "green"},
};

const QString pdf_paper_key = u"manuscript/pdf_paper"_s;
const desktop_look::Named<PdfPaper> pdf_papers[] = {
    {PdfPaper::A4, "A4"},
    {PdfPaper::B4, "B4"},
};

}  // namespace

const desktop_look::RememberedOptions &remembered_options()
{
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

ManuscriptRules remembered_manuscript_rules()
{
    ManuscriptRules rules;
    rules.paper = remembered_options().choice(paper_key, papers, ManuscriptPaper::Rows20);
    rules.line_rules = remembered_options().flag(line_rules_key, true);
    return rules;
}

void remember_manuscript_rules(const ManuscriptRules &rules)
{
    remembered_options().set_choice(paper_key, papers, rules.paper);
    remembered_options().set_flag(line_rules_key, rules.line_rules);
}

WritingDirection remembered_writing_direction()
{
    return remembered_options().choice(direction_key, directions, WritingDirection::Vertical);
}

void remember_writing_direction(WritingDirection direction)
{
    remembered_options().set_choice(direction_key, directions, direction);
}

RulingColour remembered_ruling_colour()
{
    return remembered_options().choice(colour_key, colours, RulingColour::Red);
}

void remember_ruling_colour(RulingColour colour)
{
    remembered_options().set_choice(colour_key, colours, colour);
}

PdfPaper remembered_pdf_paper()
{
    return remembered_options().choice(pdf_paper_key, pdf_papers, PdfPaper::A4);
}

void remember_pdf_paper(PdfPaper paper)
{
    remembered_options().set_choice(pdf_paper_key, pdf_papers, paper);
}

}  // namespace counter
