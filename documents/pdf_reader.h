#pragma once
// PDF to lines, through Poppler: each page's text in reading order, one text line per
// line. A PDF that asks for a password gives no lines; one Poppler cannot open is damaged.
#include "document_reader.h"

namespace documents {

DocumentInfo read_pdf(QByteArrayView bytes, LineWriter &out);

}  // namespace documents
