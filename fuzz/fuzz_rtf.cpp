// The RTF reader on any bytes after "{\rtf": its lines are well formed, within the limit,
// and a limit cuts the same lines short without changing them.
#include "fuzz_document_lines.h"
#include "rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const qint64 limit = 1 + in.byte() * 16;
    const QByteArray rtf = "{\\rtf1" + in.rest();
    QByteArray whole, cut;
    {
        documents::LineWriter out = fuzz::writer_into(whole, documents::max_text_bytes);
        documents::read_rtf(rtf, out);
    }
    {
        documents::LineWriter out = fuzz::writer_into(cut, limit);
        documents::read_rtf(rtf, out);
    }
    fuzz::check_lines(whole, documents::max_text_bytes);
    fuzz::check_lines(cut, limit);
    fuzz::check(whole.startsWith(cut), "a limit cuts the lines short, nothing else");
    return 0;
}
