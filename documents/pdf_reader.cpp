#include "pdf_reader.h"

#include <poppler-qt6.h>

#include <mutex>

namespace documents {

namespace pdf_detail {

// Poppler reports every oddity of a damaged file on the standard error; the reader
// answers those files with a status instead.
void quiet(const QString &, const QVariant &) {}

}  // namespace pdf_detail

DocumentInfo read_pdf(QByteArrayView bytes, LineWriter &out)
{
    static std::once_flag quieted;
    std::call_once(quieted, [] { Poppler::setDebugErrorFunction(pdf_detail::quiet, QVariant()); });
    DocumentInfo info;
    info.format = Format::Pdf;
    // Poppler keeps the bytes for the document's lifetime; they outlive it here.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document) {
        info.status = ReadStatus::Damaged;
        return info;
    }
    if (document->isLocked()) {
        info.status = ReadStatus::Encrypted;
        return info;
    }
    info.pages = document->numPages();
    for (int i = 0; i < info.pages && !out.full(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        // Words in reading order; a word with no next word ends its line.
        const std::vector<std::unique_ptr<Poppler::TextBox>> words = page->textList();
        for (const auto &word : words) {
            out.append(word->text());
            if (!word->nextWord())
                out.end_line();
            else if (word->hasSpaceAfter())
                out.append(u' ');
        }
        out.end_nonempty_line();
    }
    info.status = out.truncated() ? ReadStatus::Truncated : ReadStatus::Complete;
    return info;
}

}  // namespace documents
