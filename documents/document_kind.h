#pragma once
// What a file is, told by its first bytes and never by its name: a `.doc` that holds RTF
// or HTML is read as that.
#include <QByteArrayView>
#include <QString>

namespace documents {

enum class Kind : unsigned char {
    Text,       // none of the below: read as a text file
    Rtf,
    Compound,   // a compound file: Word 97-2003, or an encrypted Office Open XML document
    Zip,        // Office Open XML, OpenDocument, EPUB, or another zip archive
    Pdf,
    Gzip,
};

// Bytes from the start of a file that sniff_kind looks at, at most.
inline constexpr qsizetype sniffed_bytes = 64;

// The kind of a file that starts with `head` (its first sniffed_bytes, or fewer when the
// file is shorter).
Kind sniff_kind(QByteArrayView head);

// What a reader found the document to be, in more detail than its first bytes tell.
enum class Format : unsigned char {
    Unknown,        // a container that is none of the documents read
    Rtf, Word97, WordXml, SpreadsheetXml, PresentationXml,
    OdfText, OdfSpreadsheet, OdfPresentation, Epub, Pdf, Gzip,
    Office,         // an encrypted Office Open XML document: which one is not told
};

// The name a user knows the format by: "Word 文書", "PDF", "EPUB".
QString format_name(Format format);

}  // namespace documents
