#pragma once
// Zip containers to lines: Office Open XML (.docx .xlsx .pptx), OpenDocument (.odt .ods
// .odp) and EPUB. Their body parts are read in reading order: a document's body, a
// workbook's sheets and a presentation's slides in their order, a book's spine. A
// paragraph, heading or list item is a line; a table row is one line of tab-separated
// cells; ruby keeps its base text. An archive that is none of these gives no lines.
#include "document_reader.h"

namespace documents {

DocumentInfo read_zip(QByteArrayView bytes, LineWriter &out);

}  // namespace documents
