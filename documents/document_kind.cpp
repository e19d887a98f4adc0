#include "document_kind.h"

namespace documents {

Kind sniff_kind(QByteArrayView head)
{
    if (head.startsWith("{\\rtf"))
        return Kind::Rtf;
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Kind::Compound;
    // A zip archive starts with a member's local header, or is empty (its end record).
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Kind::Zip;
    if (head.startsWith("\x1F\x8B\x08"))
        return Kind::Gzip;
    // A PDF starts with its header, after blanks at most. (Readers also take a header
    // further into the first kilobyte, but a text file that mentions "%PDF-" near its
    // start must stay the text it is.)
    qsizetype at = 0;
    while (at < head.size() && at < 16 && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    if (head.sliced(at).startsWith("%PDF-"))
        return Kind::Pdf;
    return Kind::Text;
}

QString format_name(Format format)
{
    switch (format) {
    case Format::Unknown: return QStringLiteral("不明な形式");
    case Format::Rtf: return QStringLiteral("RTF");
    case Format::Word97:
    case Format::WordXml: return QStringLiteral("Word 文書");
    case Format::SpreadsheetXml: return QStringLiteral("Excel ブック");
    case Format::PresentationXml: return QStringLiteral("PowerPoint プレゼンテーション");
    case Format::OdfText: return QStringLiteral("OpenDocument テキスト");
    case Format::OdfSpreadsheet: return QStringLiteral("OpenDocument スプレッドシート");
    case Format::OdfPresentation: return QStringLiteral("OpenDocument プレゼンテーション");
    case Format::Epub: return QStringLiteral("EPUB");
    case Format::Pdf: return QStringLiteral("PDF");
    case Format::Gzip: return QStringLiteral("gzip");
    case Format::Office: return QStringLiteral("Office 文書");
    }
    return {};
}

}  // namespace documents
