#pragma once
// RTF to lines. Read in one pass without recursion, whatever the nesting: `\'hh` bytes by
// the code page in force (a font's \fcharset or \cpg, else the document's \ansicpg),
// `\uN` with its fallback characters skipped (\ucN), \par and \line ending lines, \cell
// and \row making a table row one line of tab-separated cells, and the groups that hold
// no body text skipped: font, colour and style tables, \info, pictures, field
// instructions (their results stay), headers and footers, and every {\*\...} group.
#include "document_reader.h"

namespace documents {

DocumentInfo read_rtf(QByteArrayView bytes, LineWriter &out);

}  // namespace documents
