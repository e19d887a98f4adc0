#pragma once
// Word 97-2003 documents to lines: the main document's text, found through the piece
// table, in UTF-16 and 8-bit pieces. A paragraph mark or a line break ends a line; a cell
// mark ends a cell, and the mark that ends a table row ends its line; field instructions
// are skipped and field results kept.
#include "compound_file.h"
#include "document_reader.h"

namespace documents {

// Reads a compound file: a Word document, or an encrypted Office Open XML one (which
// gives no lines).
DocumentInfo read_compound(QByteArrayView bytes, LineWriter &out);

}  // namespace documents
