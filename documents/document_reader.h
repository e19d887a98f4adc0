#pragma once
// Documents to lines: one interface over every reader. Bytes in (the whole file, usually
// mapped), lines of text out through a LineWriter, and what was found.
#include "document_kind.h"
#include "line_writer.h"

#include <QByteArrayView>
#include <QString>

namespace documents {

enum class ReadStatus : unsigned char {
    Complete,
    Truncated,    // the text limit (or the inflated-bytes limit) stopped the read
    Encrypted,    // nothing can be read without a password
    Damaged,      // the container is truncated or corrupt: the lines before the fault stay
    Unavailable,  // the reader of this format could not be loaded (format_readers.h)
};

struct DocumentInfo {
    Format format = Format::Unknown;
    ReadStatus status = ReadStatus::Complete;
    int pages = 0;          // a PDF's pages; 0 otherwise
    QString code_page;      // RTF: the code page its bytes were read by ("Shift_JIS")
    bool gzip = false;      // the document was inside a gzip file

    friend bool operator==(const DocumentInfo &, const DocumentInfo &) = default;
};

// Reads the document `bytes` hold, of the kind `kind` (sniff_kind; not Text nor Gzip),
// writing its lines to `out`.
DocumentInfo read_document(Kind kind, QByteArrayView bytes, LineWriter &out);

// The name of the kind and what matters of it, for the status bar and the tooltip:
// "PDF · 12 ページ", "Word 文書", "RTF · Shift_JIS", "gzip · EPUB".
QString describe(const DocumentInfo &info);

// What the user should know of a read that did not end well, or nothing:
// "暗号化されています", "続きは読んでいません", "ファイルが壊れています",
// "この形式を読む部品を読み込めません".
QString status_note(ReadStatus status);

}  // namespace documents
