#include "whole_text.h"

#include "document_kind.h"
#include "document_reader.h"
#include "gzip_reader.h"
#include "posix_file.h"
#include "text_decoder.h"
#include "text_format.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace documents {

namespace {

QString too_large(qint64 limit)
{
    return QStringLiteral("%1 MiB を超えています").arg(double(limit) / double(1 << 20));
}

QString problem_of_errno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("ファイルが見つかりません");
    case EACCES:
    case EPERM:
        return QStringLiteral("読む権限がありません");
    default:
        return QStringLiteral("ファイルを読めません（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// An open descriptor, closed by the destructor.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Every line break (CR LF, a lone CR, a lone LF) as CR LF: the form a box's text is read
// back in, whichever rule found the file's lines. Under either rule a lone CR or LF that
// is no line end would still become one in the box.
QString with_crlf(const QString &text)
{
    const qsizetype lone = std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    QString out;
    out.reserve(text.size() + lone);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            out += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// The text of a plain text file's bytes, or a problem.
WholeText plain_text(QByteArrayView bytes)
{
    WholeText result;
    const ReadAt read_at = [bytes](qint64 offset, char *buffer, qint64 size) -> qint64 {
        if (offset >= bytes.size())
            return 0;
        const qint64 n = std::min<qint64>(size, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, size_t(n));
        return n;
    };
    const TextFormat format = file_format(read_at, std::nullopt);
    const bool utf16 = format.encoding == Encoding::Utf16LE || format.encoding == Encoding::Utf16BE;
    // A zero byte in the first bytes of a file that is not UTF-16 marks a file of another
    // kind (an image, a program): its "characters" would be noise in the count.
    if (!utf16 && bytes.first(std::min(bytes.size(), detection_window)).contains('\0')) {
        result.problem = QStringLiteral("テキストファイルではありません");
        return result;
    }
    result.text = with_crlf(decode(format.encoding, bytes.sliced(format.mark)));
    // A file without an LF reads as CR LF, as every read here takes it.
    const LineEndRule rule = format.line_ends == LineEndRule::Lf ? LineEndRule::Lf : LineEndRule::CrLf;
    result.description = encoding_name(format.encoding) + QStringLiteral(" · ") + line_end_name(rule);
    return result;
}

// The text of the document `bytes` hold, of the kind `kind`, or a problem.
WholeText document_text(Kind kind, QByteArrayView bytes, qint64 limit, bool in_gzip)
{
    WholeText result;
    QByteArray utf8;
    LineWriter out([&utf8](QByteArrayView chunk) {
        utf8.append(chunk);
        return true;
    }, limit);
    DocumentInfo info = read_document(kind, bytes, out);
    out.finish();
    info.gzip = in_gzip;
    if (info.status == ReadStatus::Truncated || out.truncated()) {
        result.problem = too_large(limit);
        return result;
    }
    // A partly read document would give a count that looks whole: none is given.
    if (info.status != ReadStatus::Complete) {
        result.problem = status_note(info.status);
        return result;
    }
    if (info.format == Format::Unknown) {
        result.problem = QStringLiteral("読める文書ではありません");
        return result;
    }
    // Every extracted line ends in an LF; the last is no part of the document's text.
    if (utf8.endsWith('\n'))
        utf8.chop(1);
    result.text = with_crlf(QString::fromUtf8(utf8));
    result.description = describe(info);
    return result;
}

WholeText bytes_text(QByteArrayView bytes, qint64 limit, bool in_gzip)
{
    const Kind kind = sniff_kind(bytes.first(std::min(bytes.size(), sniffed_bytes)));
    if (kind == Kind::Text || (kind == Kind::Gzip && in_gzip)) {
        if (bytes.size() > limit)
            return {std::nullopt, too_large(limit), {}};
        WholeText result = plain_text(bytes);
        if (in_gzip && result.text)
            result.description = QStringLiteral("gzip · ") + result.description;
        return result;
    }
    if (kind == Kind::Gzip) {
        QByteArray inflated;
        const InflateResult inflating = inflate_gzip(bytes, [&inflated](QByteArrayView chunk) {
            inflated.append(chunk);
            return true;
        }, limit + 1);
        if (inflating == InflateResult::OverLimit || inflated.size() > limit)
            return {std::nullopt, too_large(limit), {}};
        if (inflating != InflateResult::Complete)
            return {std::nullopt, status_note(ReadStatus::Damaged), {}};
        return bytes_text(inflated, limit, true);
    }
    return document_text(kind, bytes, limit, in_gzip);
}

}  // namespace

WholeText read_whole_text(const QString &path, qint64 limit)
{
    const QByteArray host = QFile::encodeName(path);
    // Look before opening: opening a device can have effects of its own.
    struct stat st;
    if (host.isEmpty() || ::stat(host.constData(), &st) != 0)
        return {std::nullopt, problem_of_errno(host.isEmpty() ? ENOENT : errno), {}};
    if (S_ISDIR(st.st_mode))
        return {std::nullopt, QStringLiteral("フォルダです"), {}};
    if (!S_ISREG(st.st_mode))
        return {std::nullopt, QStringLiteral("普通のファイルではありません"), {}};

    // A FIFO put in the file's place meanwhile would block open(): open non-blocking, then
    // look again at what was opened.
    Descriptor file;
    do {
        file.fd = ::open(host.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0)
        return {std::nullopt, problem_of_errno(errno), {}};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {std::nullopt, QStringLiteral("普通のファイルではありません"), {}};

    if (st.st_size == 0)
        return {QString(), {}, encoding_name(designed_format.encoding) + QStringLiteral(" · ")
                                  + line_end_name(designed_format.line_ends)};
    // A text file larger than the limit is refused before a byte of it is read; a document
    // may hold less text than its bytes, so its text is measured as it is read.
    QByteArray head(sniffed_bytes, Qt::Uninitialized);
    const ssize_t got = ::pread(file.fd, head.data(), size_t(head.size()), 0);
    if (got < 0)
        return {std::nullopt, problem_of_errno(errno), {}};
    head.truncate(got);
    if (sniff_kind(head) == Kind::Text) {
        if (st.st_size > limit)
            return {std::nullopt, too_large(limit), {}};
        // Read, not mapped: a text file cut short by another program meanwhile reads as
        // shorter, where a mapping would fault. One byte more than the limit tells a file
        // that grew past it.
        QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, limit) + 1), Qt::Uninitialized);
        const qint64 filled = read_all_at(file.fd, bytes.data(), bytes.size());
        if (filled < 0)
            return {std::nullopt, problem_of_errno(errno), {}};
        if (filled > limit)
            return {std::nullopt, too_large(limit), {}};
        bytes.truncate(qsizetype(filled));
        return bytes_text(bytes, limit, false);
    }

    const MappedFile mapped(file.fd, st.st_size);
    if (!mapped.ok())
        return {std::nullopt, problem_of_errno(errno), {}};
    return bytes_text(mapped.bytes(), limit, false);
}

}  // namespace documents
