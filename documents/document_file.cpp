#include "document_file.h"

#include "gzip_reader.h"
#include "posix_file.h"
#include "text_cache.h"

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>

namespace documents {

namespace file_detail {

QByteArray head_of(int fd)
{
    QByteArray head(sniffed_bytes, Qt::Uninitialized);
    head.truncate(qsizetype(std::max<qint64>(read_all_at(fd, head.data(), head.size()), 0)));
    return head;
}

// Reads the document `bytes` hold into `entry`; the gzip layer is taken off first.
// Returns whether the text is extracted lines (true) or inflated bytes read as a file.
bool read_into(QByteArrayView bytes, Kind kind, CacheEntryWriter &entry, DocumentInfo &info)
{
    if (kind == Kind::Gzip) {
        // The kind of the inflated bytes is told by their first bytes. Text (or a gzip file
        // inside a gzip file, which stays bytes) goes straight to the entry as it inflates;
        // a document is inflated into memory of its own first, then read as any file.
        QByteArray head;
        bool decided = false, as_text = false;
        int inflated = -1;
        qint64 size = 0;
        const auto to_memory = [&](QByteArrayView chunk) {
            if (!write_all(inflated, chunk))
                return false;
            size += chunk.size();
            return true;
        };
        const auto decide = [&] {
            decided = true;
            const Kind inner_kind = sniff_kind(QByteArrayView(head).first(std::min(head.size(), sniffed_bytes)));
            as_text = inner_kind == Kind::Text || inner_kind == Kind::Gzip;
            if (!as_text) {
                inflated = ::memfd_create("vornilex-gzip", MFD_CLOEXEC);
                if (inflated < 0)
                    return false;   // no memory of its own: the document is not read
            }
            const bool ok = as_text ? entry.write(head) : to_memory(head);
            head = QByteArray();
            return ok;
        };
        const InflateResult result = inflate_gzip(bytes, [&](QByteArrayView chunk) {
            if (!decided) {
                head.append(chunk);
                return head.size() < sniffed_bytes || decide();
            }
            return as_text ? entry.write(chunk) : to_memory(chunk);
        }, max_text_bytes);
        if (!decided)
            decide();
        ReadStatus status = result == InflateResult::Complete ? ReadStatus::Complete
                            : result == InflateResult::OverLimit ? ReadStatus::Truncated
                                                                 : ReadStatus::Damaged;
        bool extracted = false;
        if (!as_text && inflated < 0) {
            info.format = Format::Gzip;
            info.status = ReadStatus::Damaged;
            return false;
        }
        if (as_text) {
            info.format = Format::Gzip;
        } else {
            const MappedFile mapped(inflated, size);
            const QByteArrayView inner = mapped.bytes();
            const Kind inner_kind = sniff_kind(inner.first(std::min(inner.size(), sniffed_bytes)));
            if (!mapped.ok()) {
                info.format = Format::Gzip;
            } else {
                LineWriter out([&](QByteArrayView chunk) { return entry.write(chunk); });
                info = read_document(inner_kind, inner, out);
                extracted = true;
                if (status != ReadStatus::Complete && info.status == ReadStatus::Complete)
                    info.status = status;
                status = info.status;
            }
        }
        if (inflated >= 0)
            ::close(inflated);
        info.gzip = true;
        info.status = status;
        return extracted;
    }
    LineWriter out([&](QByteArrayView chunk) { return entry.write(chunk); });
    info = read_document(kind, bytes, out);
    return true;
}

}  // namespace file_detail

std::optional<DocumentText> open_document_text(int fd, const QByteArray &path, const struct stat &st)
{
    const Kind kind = sniff_kind(file_detail::head_of(fd));
    if (kind == Kind::Text)
        return std::nullopt;
    const FileIdentity identity = FileIdentity::of(path, st);
    if (std::optional<CachedText> cached = find_cached(identity))
        return DocumentText{cached->fd, cached->extracted, cached->info};
    const MappedFile mapped(fd, st.st_size);
    CacheEntryWriter entry(identity);
    DocumentInfo info;
    bool extracted = true;
    if (mapped.ok())
        extracted = file_detail::read_into(mapped.bytes(), kind, entry, info);
    else
        info.status = ReadStatus::Damaged;
    const int text = entry.commit(extracted, info);
    if (text < 0)
        return std::nullopt;
    return DocumentText{text, extracted, info};
}

}  // namespace documents
