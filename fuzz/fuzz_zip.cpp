// The zip containers (Office Open XML, OpenDocument, EPUB) on any bytes: every read ends
// within its inflated-bytes budget, with well-formed lines.
#include "fuzz_document_lines.h"
#include "office_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray text;
    documents::DocumentInfo info;
    {
        documents::LineWriter out = fuzz::writer_into(text, 1 << 20);
        info = documents::read_zip(bytes, out);
    }
    fuzz::check_lines(text, 1 << 20);
    if (info.status == documents::ReadStatus::Encrypted)
        fuzz::check(text.isEmpty(), "an encrypted document gives no lines");
    return 0;
}
