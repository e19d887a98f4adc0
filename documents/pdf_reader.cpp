#include "pdf_reader.h"

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <mutex>

namespace documents {

namespace pdf_detail {

// Poppler reports every oddity of a damaged file on the standard error; the reader
// answers those files with a status instead.
void quiet(ErrorCategory, Goffset, const char *) {}

// Poppler's settings (text encodings, CMaps) are one object for the whole process, made
// once before the first document and kept: documents are read on several threads.
void start_poppler()
{
    static std::once_flag started;
    std::call_once(started, [] {
        globalParams = std::make_unique<GlobalParams>();
        setErrorCallback(quiet);
    });
}

// A page's words to lines: the text page's flows, blocks and lines in reading order, one
// printed line a line, words joined by a blank where the page shows a gap.
void write_page(const TextOutputDev &page, LineWriter &out)
{
    QString text;
    for (const TextFlow *flow = page.getFlows(); flow; flow = flow->getNext()) {
        for (const TextBlock *block = flow->getBlocks(); block; block = block->getNext()) {
            for (const TextLine *line = block->getLines(); line; line = line->getNext()) {
                text.clear();
                for (const TextWord *word = line->getWords(); word; word = word->getNext()) {
                    for (int i = 0; i < word->getLength(); ++i) {
                        const Unicode u = *word->getChar(i);
                        if (u < 0x10000 && (u < 0xD800 || u > 0xDFFF)) {
                            text.append(QChar(char16_t(u)));
                        } else if (u >= 0x10000 && u <= 0x10FFFF) {
                            text.append(QChar(QChar::highSurrogate(u)));
                            text.append(QChar(QChar::lowSurrogate(u)));
                        } else {
                            text.append(QChar(QChar::ReplacementCharacter));
                        }
                    }
                    if (word->getNext() && word->hasSpaceAfter())
                        text.append(u' ');
                }
                out.append(text);
                out.end_line();
                if (out.full())
                    return;
            }
        }
    }
}

}  // namespace pdf_detail

DocumentInfo read_pdf(QByteArrayView bytes, LineWriter &out)
{
    pdf_detail::start_poppler();
    DocumentInfo info;
    info.format = Format::Pdf;
    // The document reads the bytes in place (the stream never frees them); they outlive it.
    auto *stream = new MemStream(bytes.data(), 0, bytes.size(), Object(objNull));
    PDFDoc document(stream);
    if (!document.isOk()) {
        info.status = document.getErrorCode() == errEncrypted ? ReadStatus::Encrypted : ReadStatus::Damaged;
        return info;
    }
    info.pages = std::max(document.getNumPages(), 0);
    // One text device for every page, and the document's own cross-reference table: its
    // parsed object streams and fonts serve every page, where a copy per page would parse
    // them again for each.
    TextOutputDev text(nullptr, false, 0, false, false);
    if (!text.isOk()) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    for (int i = 1; i <= info.pages && !out.full(); ++i) {
        document.displayPage(&text, i, 72, 72, 0, false, true, false);
        pdf_detail::write_page(text, out);
    }
    info.status = out.truncated() ? ReadStatus::Truncated : ReadStatus::Complete;
    return info;
}

}  // namespace documents
