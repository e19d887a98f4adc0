#pragma once
// A file on disk to the text a search reads: for a document, its extracted lines (from
// the cache, or read now and cached); for a gzip file, its inflated bytes; for any other
// file, nothing: it is read as the text file it is.
#include "document_reader.h"

#include <QByteArray>
#include <optional>
#include <sys/stat.h>

namespace documents {

struct DocumentText {
    int fd = -1;             // owned by the caller: the text, open for reading from its start
    bool extracted = true;   // UTF-8 with an LF after every line; false: inflated gzip bytes,
                             // to be read as any file is, by their first bytes
    DocumentInfo info;
};

// `fd` is `path` (a host path), open for reading, a regular file whose status is `st`.
// Nothing when the file is no document (its reading stays as it was).
std::optional<DocumentText> open_document_text(int fd, const QByteArray &path, const struct stat &st);

}  // namespace documents
