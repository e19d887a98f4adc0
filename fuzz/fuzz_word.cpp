// The compound file reader and Word's piece table on any bytes: every read ends, with
// well-formed lines, whatever the chains, the directory and the tables say.
#include "fuzz_document_lines.h"
#include "word_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray text;
    documents::DocumentInfo info;
    {
        documents::LineWriter out = fuzz::writer_into(text, 1 << 20);
        info = documents::read_compound(bytes, out);
    }
    fuzz::check_lines(text, 1 << 20);
    if (info.status == documents::ReadStatus::Encrypted)
        fuzz::check(text.isEmpty(), "an encrypted document gives no lines");
    return 0;
}
