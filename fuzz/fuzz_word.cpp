// The compound file reader and Word's piece table on any bytes: every read ends, with
// well-formed lines, whatever the chains, the directory and the tables say.
#include "fuzz_document_lines.h"
#include "word_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::check_document(data, size, documents::read_compound);
    return 0;
}
