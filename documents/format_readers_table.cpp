// The table of readers the document_formats module exports (format_readers.h).
#include "format_readers.h"

#include "office_reader.h"
#include "pdf_reader.h"

extern "C" __attribute__((visibility("default"))) const documents::FormatReaders *document_format_readers()
{
    static constexpr documents::FormatReaders readers{
        FORMATS_STAMP, documents::format_readers_shape, documents::read_pdf, documents::read_zip};
    return &readers;
}
