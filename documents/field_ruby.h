#pragma once
// Ruby written as a field: RTF and Word 97-2003 keep ruby as an EQ field whose
// instructions hold both the reading and the base text, and whose result is empty.
//   EQ \* jc3 \* "Font:..." \* hps12 \o\al(\s\up 10(とうきょう),東京)
#include <QString>
#include <QStringView>
#include <optional>

namespace documents {

// The base text of a ruby field's instructions (東京 above), or nothing when they are no
// ruby.
std::optional<QString> ruby_base(QStringView instructions);

// Field instructions are kept up to this many characters, enough for any ruby.
inline constexpr qsizetype max_field_instructions = 4096;

}  // namespace documents
