#pragma once
// Reading a document's bytes to its lines, for the tests.
#include "document_reader.h"

#include <QFile>
#include <QStringList>

namespace test {

struct Read {
    QStringList lines;
    documents::DocumentInfo info;
};

// The lines `bytes` read to (each line's LF taken off), with at most `limit` bytes of text.
inline Read read_lines(const QByteArray &bytes, qint64 limit = documents::max_text_bytes)
{
    QByteArray text;
    Read read;
    {
        documents::LineWriter out([&](QByteArrayView chunk) { text.append(chunk); return true; }, limit);
        const documents::Kind kind = documents::sniff_kind(bytes.first(std::min(bytes.size(), documents::sniffed_bytes)));
        read.info = documents::read_document(kind, bytes, out);
    }
    if (text.endsWith('\n'))
        text.chop(1);
    if (!text.isEmpty() || read.info.status != documents::ReadStatus::Complete)
        read.lines = QString::fromUtf8(text).split(u'\n');
    if (text.isEmpty())
        read.lines.clear();
    return read;
}

inline QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace test
