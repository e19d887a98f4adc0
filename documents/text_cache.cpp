#include "text_cache.h"

#include "posix_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace documents {

namespace cache_detail {

constexpr const char *meta_magic = "vornilex-text 1";

// The bytes the cache holds, as last counted: -1 until counted once in this process.
std::mutex total_mutex;
qint64 total_bytes = -1;

QByteArray key_of(const FileIdentity &file)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(file.path);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(file.size) + ' ' + QByteArray::number(file.mtime_ns) + ' '
                 + QByteArray::number(file.inode) + ' ' + QByteArray::number(file.device));
    return hash.result().toHex();
}

QByteArray meta_of(const FileIdentity &file, bool extracted, const DocumentInfo &info, qint64 text_size)
{
    QByteArray meta = meta_magic;
    meta += '\n' + file.path.toPercentEncoding();
    for (const qint64 v : {file.size, file.mtime_ns, qint64(file.inode), qint64(file.device), qint64(extracted),
                           qint64(info.format), qint64(info.status), qint64(info.pages), qint64(info.gzip), text_size})
        meta += '\n' + QByteArray::number(v);
    meta += '\n' + info.code_page.toUtf8().toPercentEncoding() + '\n';
    return meta;
}

struct Entry {
    QByteArray name;   // the key
    qint64 used_ns;    // the last use: the meta file's modification time
    qint64 bytes;
};

// Counts the cache and, when it holds more than the limit, removes the least recently
// used entries until it holds at most nine tenths of it. Left-over temporary files of
// writes that never finished go too, once they are an hour old.
qint64 count_and_trim(const QByteArray &folder, qint64 limit)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    std::vector<Entry> entries;
    qint64 total = 0;
    const qint64 now_ns = qint64(::time(nullptr)) * 1000000000;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        struct stat st;
        const QByteArray path = folder + '/' + name;
        if (name.startsWith("tmp-")) {
            if (::stat(path.constData(), &st) == 0 && now_ns - qint64(st.st_mtim.tv_sec) * 1000000000 > 3600LL * 1000000000)
                ::unlink(path.constData());
            continue;
        }
        if (name.endsWith(".txt")) {
            // A text whose record was never written: no lookup finds it, so it goes once
            // it is an hour old (a write may still be under way before that).
            const QByteArray meta = folder + '/' + name.chopped(4) + ".meta";
            if (::access(meta.constData(), F_OK) != 0 && ::stat(path.constData(), &st) == 0
                && now_ns - qint64(st.st_mtim.tv_sec) * 1000000000 > 3600LL * 1000000000)
                ::unlink(path.constData());
            continue;
        }
        if (!name.endsWith(".meta"))
            continue;
        const QByteArray key = name.chopped(5);
        struct stat text;
        if (::stat(path.constData(), &st) != 0)
            continue;
        const qint64 bytes = (::stat((folder + '/' + key + ".txt").constData(), &text) == 0 ? text.st_size : 0) + st.st_size;
        entries.push_back({key, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, bytes});
        total += bytes;
    }
    ::closedir(dir);
    if (total <= limit)
        return total;
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.used_ns < b.used_ns; });
    for (const Entry &e : entries) {
        if (total <= limit / 10 * 9)
            break;
        ::unlink((folder + '/' + e.name + ".meta").constData());
        ::unlink((folder + '/' + e.name + ".txt").constData());
        total -= e.bytes;
    }
    return total;
}

void account(const QByteArray &folder, qint64 added)
{
    const std::lock_guard lock(total_mutex);
    if (total_bytes < 0)
        total_bytes = count_and_trim(folder, max_cache_bytes);
    else
        total_bytes += added;
    if (total_bytes > max_cache_bytes)
        total_bytes = count_and_trim(folder, max_cache_bytes);
}

}  // namespace cache_detail

using namespace cache_detail;

FileIdentity FileIdentity::of(const QByteArray &path, const struct stat &st)
{
    return {path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino), quint64(st.st_dev)};
}

QString cache_folder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/vornilex/text");
}

qint64 trim_cache(qint64 limit)
{
    const std::lock_guard lock(total_mutex);
    total_bytes = count_and_trim(QFile::encodeName(cache_folder()), limit);
    return total_bytes;
}

std::optional<CachedText> find_cached(const FileIdentity &file)
{
    const QByteArray folder = QFile::encodeName(cache_folder());
    const QByteArray key = key_of(file);
    const QByteArray meta_path = folder + '/' + key + ".meta";
    const int meta_fd = ::open(meta_path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (meta_fd < 0)
        return std::nullopt;
    char buffer[8192];
    const qint64 got = std::max<qint64>(read_all_at(meta_fd, buffer, sizeof buffer), 0);
    // Reading it is a use: its time orders the entries for eviction.
    ::futimens(meta_fd, nullptr);
    ::close(meta_fd);
    const QList<QByteArray> fields = QByteArray(buffer, qsizetype(got)).split('\n');
    if (fields.size() < 13 || fields[0] != meta_magic || QByteArray::fromPercentEncoding(fields[1]) != file.path)
        return std::nullopt;
    std::vector<qint64> v;
    for (int i = 2; i < 12; ++i) {
        bool ok = false;
        v.push_back(fields[i].toLongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    if (v[0] != file.size || v[1] != file.mtime_ns || quint64(v[2]) != file.inode || quint64(v[3]) != file.device)
        return std::nullopt;
    if (v[5] < 0 || v[5] > qint64(Format::Office) || v[6] < 0 || v[6] > qint64(ReadStatus::Damaged))
        return std::nullopt;
    CachedText cached;
    cached.extracted = v[4] != 0;
    cached.info.format = Format(v[5]);
    cached.info.status = ReadStatus(v[6]);
    cached.info.pages = int(std::clamp<qint64>(v[7], 0, 1 << 30));
    cached.info.gzip = v[8] != 0;
    cached.info.code_page = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[12]));
    const int fd = ::open((folder + '/' + key + ".txt").constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // A text file of another size than recorded was cut short or written over: a miss.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != v[9]) {
        ::close(fd);
        return std::nullopt;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    cached.fd = fd;
    return cached;
}

CacheEntryWriter::CacheEntryWriter(const FileIdentity &file) : m_file(file), m_folder(cache_folder())
{
    const QByteArray folder = QFile::encodeName(m_folder);
    QDir().mkpath(m_folder);
    QByteArray templ = folder + "/tmp-XXXXXX";
    m_fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (m_fd >= 0)
        m_temp_path = templ;
    else
        m_fd = ::memfd_create("vornilex-text", MFD_CLOEXEC);
}

CacheEntryWriter::~CacheEntryWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temp_path.isEmpty())
        ::unlink(m_temp_path.constData());
}

// The cache folder filled up: what was written moves to memory, and the rest follows it.
bool CacheEntryWriter::spill_to_memory()
{
    if (m_temp_path.isEmpty())
        return false;
    const int memory = ::memfd_create("vornilex-text", MFD_CLOEXEC);
    if (memory < 0)
        return false;
    char buffer[65536];
    qint64 at = 0;
    bool ok = true;
    while (at < m_size) {
        const ssize_t n = ::pread(m_fd, buffer, size_t(std::min<qint64>(sizeof buffer, m_size - at)), at);
        if (n <= 0 || !write_all(memory, QByteArrayView(buffer, n))) {
            ok = false;
            break;
        }
        at += n;
    }
    ::close(m_fd);
    ::unlink(m_temp_path.constData());
    m_temp_path.clear();
    m_fd = memory;
    return ok;
}

bool CacheEntryWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        return false;
    if (!write_all(m_fd, bytes)) {
        // A partial write left some bytes: write from the known size on again.
        if (!spill_to_memory() || ::lseek(m_fd, m_size, SEEK_SET) < 0 || !write_all(m_fd, bytes))
            return false;
    }
    m_size += bytes.size();
    return true;
}

int CacheEntryWriter::commit(bool extracted, const DocumentInfo &info)
{
    if (m_fd < 0)
        return -1;
    // A document whose reader could not be loaded is read again next time, when it may be.
    if (!m_temp_path.isEmpty() && info.status != ReadStatus::Unavailable) {
        const QByteArray folder = QFile::encodeName(m_folder);
        const QByteArray key = key_of(m_file);
        const QByteArray text_path = folder + '/' + key + ".txt";
        const QByteArray meta = meta_of(m_file, extracted, info, m_size);
        QByteArray meta_temp = folder + "/tmp-XXXXXX";
        const int meta_fd = ::mkostemp(meta_temp.data(), O_CLOEXEC);
        // The text goes in first, then the record that makes it an entry.
        if (meta_fd >= 0) {
            const bool written = write_all(meta_fd, meta);
            ::close(meta_fd);
            if (written && ::rename(m_temp_path.constData(), text_path.constData()) == 0) {
                m_temp_path.clear();
                if (::rename(meta_temp.constData(), (folder + '/' + key + ".meta").constData()) == 0)
                    account(folder, m_size + meta.size());
                else
                    ::unlink(meta_temp.constData());
            } else {
                ::unlink(meta_temp.constData());
            }
        }
    }
    const int fd = std::exchange(m_fd, -1);
    if (::lseek(fd, 0, SEEK_SET) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace documents
