#pragma once
// The options the user picks in Quellatto's menus, remembered across runs in the XDG
// config file (~/.config/quellatto/quellatto.conf). Every menu remembers through these; a
// remembered value that no longer makes sense reads as the designed default.
#include "remembered_values.h"

namespace counter {

const desktop_look::RememberedOptions &remembered_options();

// How the comparison window compares.
enum class ComparisonKind { Positions, Aligned };

ComparisonKind remembered_comparison_kind();   // Positions unless Aligned was remembered
void remember_comparison_kind(ComparisonKind kind);

// What the conversion window's Command1 converts.
enum class ConversionKind { Case, Width, Kana };

ConversionKind remembered_conversion_kind();   // Case unless another kind was remembered
void remember_conversion_kind(ConversionKind kind);

}  // namespace counter
