#pragma once
// A file's whole text at once, for a program that takes a file in as a paste would: the
// counter. A document (RTF, Word, Office Open XML, OpenDocument, EPUB, PDF, gzip) gives
// its extracted lines; any other file reads as a text file, its encoding and line ends
// found as for every read here (text_format.h). Nothing is written: no cache, no
// temporary file.
#include <QString>
#include <optional>

namespace documents {

// A file whose text is larger than this (bytes of the file, or of a document's extracted
// text as UTF-8) is not read.
inline constexpr qint64 max_whole_text = qint64(64) << 20;

struct WholeText {
    // The text, every line break CR LF; nothing when the file could not be taken in.
    std::optional<QString> text;
    // Why there is no text: "ファイルが見つかりません", "64 MiB を超えています".
    QString problem;
    // How the file read: "Shift_JIS · CR LF", "Word 文書", "PDF · 3 ページ".
    QString description;
};

// Reads the file at `path` (a local path). Never blocks on a FIFO or device, which are no
// files to read. `limit` is for tests; the programs take max_whole_text.
WholeText read_whole_text(const QString &path, qint64 limit = max_whole_text);

}  // namespace documents
