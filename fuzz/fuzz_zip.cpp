// The zip containers (Office Open XML, OpenDocument, EPUB) on any bytes: every read ends
// within its inflated-bytes budget, with well-formed lines.
#include "fuzz_document_lines.h"
#include "office_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::check_document(data, size, documents::read_zip);
    return 0;
}
