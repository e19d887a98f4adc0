#pragma once
// The cache of extracted text: a document's lines as read once, kept under the user's
// cache folder ($XDG_CACHE_HOME/vornilex, else ~/.cache/vornilex) so that a second read
// of the same document reads them at plain-text speed. An entry is keyed by what
// identifies the file's content: its path, size, modification time and inode. The cache
// holds at most max_cache_bytes; the least recently used entries go first. A cache that
// cannot be read or written is passed by: every failure here is a miss.
#include "document_reader.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace documents {

inline constexpr qint64 max_cache_bytes = qint64(1) << 30;

// What identifies a file's content.
struct FileIdentity {
    QByteArray path;   // the host path
    qint64 size = 0;
    qint64 mtime_ns = 0;
    quint64 inode = 0;
    quint64 device = 0;

    static FileIdentity of(const QByteArray &path, const struct stat &st);
};

struct CachedText {
    int fd = -1;               // owned by the caller: the text, open for reading from its start
    bool extracted = true;     // UTF-8 with LF line ends; false: a gzip file's inflated bytes
    DocumentInfo info;
};

// The folder the cache lives in (its "text" folder), from the environment.
QString cache_folder();

// Removes the least recently used entries until the cache holds at most nine tenths of
// `limit`, when it holds more than `limit`; gives the bytes it then holds. Each new entry
// calls it with max_cache_bytes as the cache grows past that.
qint64 trim_cache(qint64 limit);

// The entry for `file`, or nothing.
std::optional<CachedText> find_cached(const FileIdentity &file);

// An entry being written: the text goes to a new file in the cache folder, or, when that
// cannot be made or fills up, to memory. commit() keeps it in the cache.
class CacheEntryWriter {
public:
    explicit CacheEntryWriter(const FileIdentity &file);
    ~CacheEntryWriter();
    CacheEntryWriter(const CacheEntryWriter &) = delete;
    CacheEntryWriter &operator=(const CacheEntryWriter &) = delete;

    // Appends bytes; false when they could be written nowhere.
    bool write(QByteArrayView bytes);
    // Stores the entry (when it was written to the cache folder) and hands out its text,
    // open for reading from its start. -1 when there is no text to hand out.
    int commit(bool extracted, const DocumentInfo &info);

private:
    bool spill_to_memory();
    FileIdentity m_file;
    QString m_folder;
    QByteArray m_temp_path;   // empty once the text went to memory, or none was made
    int m_fd = -1;
    qint64 m_size = 0;
};

}  // namespace documents
