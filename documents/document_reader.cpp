/*
 * Sends a sniffed document to the reader of its kind, then turns the resulting DocumentInfo into
 * the short texts shown to the user. read_document finishes the LineWriter whatever the kind;
 * describe and status_note only format the info.
 */
#include "document_reader.h"

#include "office_reader.h"
#include "pdf_reader.h"
#include "rtf_reader.h"
#include "word_reader.h"

namespace documents {

DocumentInfo read_document(Kind kind, QByteArrayView bytes, LineWriter &out)
{
    DocumentInfo info;
    switch (kind) {
    case Kind::Rtf: info = read_rtf(bytes, out); break;
    case Kind::Compound: info = read_compound(bytes, out); break;
    case Kind::Zip: info = read_zip(bytes, out); break;
    case Kind::Pdf: info = read_pdf(bytes, out); break;
    // Neither kind has a reader here, so no lines are written and the info stays Unknown and
    // Complete.
    case Kind::Text:
    case Kind::Gzip: break;
    }
    out.finish();
    // The writer's truncation replaces any status the reader gave, Damaged or Encrypted included.
    if (out.truncated())
        info.status = ReadStatus::Truncated;
    return info;
}

QString describe(const DocumentInfo &info)
{
    QString text = format_name(info.format);
    if (info.format == Format::Pdf && info.pages > 0)
        text += QStringLiteral(" · %1 ページ").arg(info.pages);
    if (info.format == Format::Rtf && !info.code_page.isEmpty())
        text += QStringLiteral(" · ") + info.code_page;
    // Added last, so a gzipped 3-page PDF reads "gzip · PDF · 3 ページ", while a plain gzip file
    // gives just "gzip".
    if (info.gzip && info.format != Format::Gzip)
        text = QStringLiteral("gzip · ") + text;
    return text;
}

QString status_note(ReadStatus status)
{
    switch (status) {
    case ReadStatus::Complete: return {};
    case ReadStatus::Truncated: return QStringLiteral("256 MiB を超える分は読んでいません");
    case ReadStatus::Encrypted: return QStringLiteral("暗号化されています");
    case ReadStatus::Damaged: return QStringLiteral("ファイルが壊れています");
    case ReadStatus::Unavailable: return QStringLiteral("この形式を読む部品を読み込めません");
    }
    return {};
}

}  // namespace documents
