#pragma once
// What every document reader's output must be, whatever its input: UTF-8 that decodes
// without error, an LF after every line, no CR and no NUL inside a line, and never more
// than the writer's limit.
#include "fuzz_input.h"
#include "document_reader.h"
#include "line_writer.h"

#include <QStringDecoder>

namespace fuzz {

// A writer of at most `limit` bytes into `text`.
inline documents::LineWriter writer_into(QByteArray &text, qint64 limit)
{
    return documents::LineWriter([&text](QByteArrayView chunk) { text.append(chunk); return true; }, limit);
}

inline void check_lines(const QByteArray &text, qint64 limit)
{
    check(text.size() <= limit, "no more text than the limit");
    // A limit may cut the last line (at a character's start, up to three bytes short).
    if (text.size() + 4 <= limit)
        check(text.isEmpty() || text.endsWith('\n'), "every line ends with an LF");
    check(!text.contains('\r'), "no CR in a line");
    check(!text.contains('\0'), "no NUL in a line");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    (void)utf8.decode(text);
    check(!utf8.hasError(), "the text is valid UTF-8");
}

// A whole-document reader on `data`: its lines are well formed and within a 1 MiB limit,
// and an encrypted document gives none.
template <typename Read>
void check_document(const uint8_t *data, size_t size, Read read)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray text;
    documents::DocumentInfo info;
    {
        documents::LineWriter out = writer_into(text, 1 << 20);
        info = read(bytes, out);
    }
    check_lines(text, 1 << 20);
    if (info.status == documents::ReadStatus::Encrypted)
        check(text.isEmpty(), "an encrypted document gives no lines");
}

}  // namespace fuzz
