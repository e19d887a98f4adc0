#include "text_file.h"

#include "document_file.h"
#include "document_kind.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace search {

namespace {
constexpr off_t sequential_from = 128 * 1024;   // the kernel's usual read-ahead window
constexpr qint64 first_read = 4096;             // a page: see finish_open

// A head buffer (detection_window bytes) that the last file closed on this thread left: a
// thread that reads many files one after another allocates it once.
thread_local std::unique_ptr<char[]> spare_head;

std::unique_ptr<char[]> take_head()
{
    if (spare_head)
        return std::move(spare_head);
    return std::make_unique_for_overwrite<char[]>(size_t(detection_window));
}

void give_back(std::unique_ptr<char[]> &head)
{
    if (head && !spare_head)
        spare_head = std::move(head);
    head.reset();
}
}

std::optional<TextFile> TextFile::open(const DriveMap &drives, const QString &path)
{
    struct stat looked;
    int error = 0;
    return open(drives, path, looked, error);
}

std::optional<TextFile> TextFile::open(const DriveMap &drives, const QString &path, bool plain)
{
    const std::optional<QByteArray> host = drives.to_host(path);
    if (!host)
        return std::nullopt;
    struct stat looked;
    int error = 0;
    return open_in(AT_FDCWD, *host, plain, drives, path, looked, error);
}

std::optional<TextFile> TextFile::open(const DriveMap &drives, const QString &path, struct stat &looked, int &error)
{
    error = 0;
    const std::optional<QByteArray> host = drives.to_host(path);
    if (!host) {
        error = ENOENT;
        return std::nullopt;
    }
    return open_in(AT_FDCWD, *host, false, drives, path, looked, error);
}

std::optional<TextFile> TextFile::open_in(int folder, const QByteArray &name, bool plain, const DriveMap &drives,
                                          const QString &path, struct stat &looked, int &error)
{
    const auto host = [&]() -> std::optional<QByteArray> {
        if (folder == AT_FDCWD)
            return name;
        return drives.to_host(path);
    };
    return open_at(folder, name, plain, looked, error, std::ref(host));
}

std::optional<TextFile> TextFile::open_in(int folder, const QByteArray &name, bool plain, const DriveMap &drives,
                                          const QString &path_folder, const QString &path_name, struct stat &looked,
                                          int &error)
{
    const auto host = [&]() -> std::optional<QByteArray> {
        if (folder == AT_FDCWD)
            return name;
        return drives.to_host(path_folder + u'\\' + path_name);
    };
    return open_at(folder, name, plain, looked, error, std::ref(host));
}

std::optional<TextFile> TextFile::open_at(int folder, const QByteArray &name, bool plain, struct stat &looked,
                                          int &error, const std::function<std::optional<QByteArray>()> &host)
{
    error = 0;
    // Never blocks: a FIFO put in the file's place meanwhile would block open(), so it
    // opens non-blocking, and the type is checked again on the open handle. The flag stays:
    // a regular file reads alike with it, and a read that finds otherwise clears it.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const auto open_fd = [&](int extra) {
        int fd;
        do {
            fd = ::openat(folder, name.constData(), flags | extra);
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    int fd = -1;
    struct stat st;
    bool own_name = false;
    if (plain) {
        // Listed as a regular file: a link put in its place is refused here and looked at below.
        fd = open_fd(O_NOFOLLOW);
        own_name = fd >= 0;
        if (fd >= 0 && ::fstat(fd, &looked) != 0) {
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        st = looked;
    }
    if (fd < 0) {
        // Look before opening: opening a device can have effects of its own.
        if (::fstatat(folder, name.constData(), &looked, 0) != 0) {
            error = errno;
            return std::nullopt;
        }
        if (!S_ISREG(looked.st_mode))
            return std::nullopt;
        fd = open_fd(0);
        if (fd < 0)
            return std::nullopt;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return std::nullopt;
        }
    }
    TextFile file(fd);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    // Opened by a name that named the file itself: no link led to it.
    file.m_own_name = own_name;
    if (!file.finish_open(st, host))
        return std::nullopt;
    return file;
}

bool TextFile::finish_open(const struct stat &st, const std::function<std::optional<QByteArray>()> &host)
{
    m_size = qint64(st.st_size);
    // A file within the kernel's own read-ahead gains nothing from being marked sequential.
    if (st.st_size > sequential_from)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The head: the whole of a small file in one read (one byte more than its size asks
    // to find its end), the detection window of a larger one.
    const qint64 want = std::clamp<qint64>(m_size + 1, documents::sniffed_bytes, detection_window);
    m_head = take_head();
    // A file longer than its head is read from its first page alone at first. The kernel
    // sizes its first read-ahead after the first read, and fills it with single pages;
    // each later read-ahead is larger and takes larger pages. Begun small, the window
    // grows to large pages within the first few reads, and a long file read from the disk
    // lands in a few dozen pieces rather than in hundreds of pages, each of which costs
    // its allocation and a step of every later read. A file in memory already costs one
    // more read call.
    const qint64 first = m_size > want ? first_read : want;
    qint64 got = 0;
    while (got < want) {
        const qint64 n = read_fd(m_head.get() + got, got == 0 ? first : want - got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
        // A short read that reaches the size the file had when opened is its end, as
        // read_at takes it: no second read to be told so.
        if (got == m_size)
            break;
    }
    m_head_size = got;
    m_head_whole = got < want && got == m_size;
    const QByteArrayView head(m_head.get(), qsizetype(got));
    // A document is read as its text: the file itself closes here.
    if (documents::sniff_kind(head.first(std::min<qsizetype>(head.size(), documents::sniffed_bytes)))
        != documents::Kind::Text) {
        const std::optional<QByteArray> path = host();
        // The readers take the file as it is, blocking reads included.
        if (!path || ::fcntl(m_fd, F_SETFL, 0) < 0)
            return false;
        if (std::optional<documents::DocumentText> text = documents::open_document_text(m_fd, *path, st)) {
            ::close(std::exchange(m_fd, text->fd));
            m_size = -1;
            m_document = text->info;
            m_extracted = text->extracted;
            give_back(m_head);
            m_head_size = 0;
            m_head_whole = false;
            return true;
        }
    }
    if (binary_files_have_no_lines()) {
        const QByteArrayView window = head.first(std::min<qsizetype>(head.size(), detection_window));
        if (window.contains('\0')) {
            const Encoding e = detect_format(window, window.size() < detection_window && m_head_whole).encoding;
            m_binary = e != Encoding::Utf16LE && e != Encoding::Utf16BE;
        }
    }
    return true;
}

qint64 TextFile::read_fd(char *buffer, qint64 size)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size_t(size));
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // A file system that honours the non-blocking flag for files: read as blocking.
        if (errno == EAGAIN && ::fcntl(m_fd, F_SETFL, 0) == 0)
            continue;
        return -1;
    }
}

TextFile::TextFile(TextFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_head(std::move(other.m_head)),
      m_head_size(std::exchange(other.m_head_size, 0)),
      m_head_given(std::exchange(other.m_head_given, 0)),
      m_head_whole(std::exchange(other.m_head_whole, false)),
      m_reached_end(other.m_reached_end),
      m_document(std::move(other.m_document)),
      m_extracted(other.m_extracted),
      m_binary(other.m_binary),
      m_before_read(std::move(other.m_before_read)),
      m_bytes_read(other.m_bytes_read),
      m_stopped(other.m_stopped),
      m_size(other.m_size),
      m_as_opened(other.m_as_opened),
      m_own_name(other.m_own_name)
{
}

TextFile &TextFile::operator=(TextFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        give_back(m_head);
        m_head = std::move(other.m_head);
        m_head_size = std::exchange(other.m_head_size, 0);
        m_head_given = std::exchange(other.m_head_given, 0);
        m_head_whole = std::exchange(other.m_head_whole, false);
        m_reached_end = other.m_reached_end;
        m_document = std::move(other.m_document);
        m_extracted = other.m_extracted;
        m_binary = other.m_binary;
        m_before_read = std::move(other.m_before_read);
        m_bytes_read = other.m_bytes_read;
        m_stopped = other.m_stopped;
        m_size = other.m_size;
        m_as_opened = other.m_as_opened;
        m_own_name = other.m_own_name;
    }
    return *this;
}

void TextFile::set_before_read(std::function<bool()> before_read)
{
    m_before_read = std::move(before_read);
}

TextFile::~TextFile()
{
    give_back(m_head);
    if (m_fd >= 0)
        ::close(m_fd);
}

int TextFile::take_descriptor()
{
    if (m_size < 0 || !m_own_name)
        return -1;
    return std::exchange(m_fd, -1);
}

qint64 TextFile::read(char *buffer, qint64 size)
{
    if (m_fd < 0 || size <= 0 || m_stopped || m_binary)
        return 0;
    if (m_before_read && !m_before_read()) {
        m_stopped = true;
        return 0;
    }
    // The head first, then the file from where the head ended, in one read as the file
    // itself would give them. When the file has nothing more after the head, the read
    // says so (reached_end), and the caller needs no second read to be told.
    qint64 given = 0;
    m_reached_end = false;
    if (m_head_given < m_head_size) {
        given = std::min(size, m_head_size - m_head_given);
        std::memcpy(buffer, m_head.get() + m_head_given, size_t(given));
        m_head_given += given;
        if (m_head_given == m_head_size)
            give_back(m_head);
    }
    // Read as opened: once the size the file had then is handed out, it has ended, and no
    // read is made to be told so.
    const auto all_given = [&] { return m_as_opened && m_size >= 0 && m_bytes_read + given >= m_size; };
    if (given < size && !all_given()) {
        qint64 want = size - given;
        if (m_as_opened && m_size >= 0)
            want = std::min(want, m_size - m_bytes_read - given);
        const qint64 n = read_fd(buffer + given, want);
        if (n < 0 && given == 0) {
            // After a failure the file reads as ended.
            ::close(m_fd);
            m_fd = -1;
            return -1;
        }
        m_reached_end = n == 0 && given > 0;
        given += std::max<qint64>(n, 0);
    }
    if (given > 0 && all_given())
        m_reached_end = true;
    m_bytes_read += given;
    return given;
}

qint64 TextFile::read_at(qint64 offset, char *buffer, qint64 size) const
{
    if (m_fd < 0 || size <= 0 || m_binary)
        return 0;
    qint64 total = 0;
    while (total < size) {
        const ssize_t n = ::pread(m_fd, buffer + total, size_t(size - total), off_t(offset + total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && ::fcntl(m_fd, F_SETFL, 0) == 0)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        total += n;
        // A short read that reaches the size the file had when opened is its end: no
        // second read to be told so. (One that grew since is read to its end by read().)
        if (total < size && m_size >= 0 && offset + total >= m_size)
            break;
    }
    return total;
}

std::optional<QByteArrayView> TextFile::whole_start() const
{
    if (!m_head || m_head_given != 0 || m_binary || !m_head_whole)
        return std::nullopt;
    return QByteArrayView(m_head.get(), qsizetype(m_head_size));
}

qint64 TextFile::start_at(qint64 offset, char *buffer, qint64 size) const
{
    // The head as it was read when the file opened, before the sequential reading took it.
    if (m_head && m_head_given == 0 && !m_binary && offset >= 0 && (offset + size <= m_head_size || m_head_whole)) {
        const qint64 n = std::clamp<qint64>(m_head_size - offset, 0, size);
        if (n > 0)
            std::memcpy(buffer, m_head.get() + offset, size_t(n));
        return n;
    }
    return read_at(offset, buffer, size);
}

TextFormat read_format(const TextFile &file)
{
    // A document's lines were decoded once, when they were read from it.
    if (file.extracted_text())
        return TextFormat{Encoding::Utf8, 0, LineEndRule::Lf};
    // A small file held whole: what detection reads first is all of it, and decides.
    if (const std::optional<QByteArrayView> whole = file.whole_start(); whole && whole->size() < 2 * judged_bytes) {
        const std::optional<Encoding> chosen = chosen_encoding();
        return chosen ? documents::format_with_encoding(*whole, true, *chosen) : detect_format(*whole, true);
    }
    // The detection window is read apart from the sequential reading: the first read of
    // a search or a view then stays as it was, and only this window is read twice.
    return file_format([&file](qint64 offset, char *buffer, qint64 size) { return file.start_at(offset, buffer, size); },
                       chosen_encoding());
}

QString format_description(const TextFile &file, const TextFormat &format)
{
    if (file.binary())
        return QStringLiteral("バイナリファイル");
    const QString text = encoding_name(format.encoding) + QStringLiteral(" · ") + line_end_name(format.line_ends);
    if (!file.document())
        return text;
    if (!file.extracted_text())
        return QStringLiteral("gzip · ") + text;
    return documents::describe(*file.document());
}

namespace {
std::atomic<bool> binary_have_no_lines{false};
}

void set_binary_files_have_no_lines(bool on)
{
    binary_have_no_lines.store(on, std::memory_order_relaxed);
}

bool binary_files_have_no_lines()
{
    return binary_have_no_lines.load(std::memory_order_relaxed);
}

bool delete_file(const DriveMap &drives, const QString &path)
{
    const std::optional<QByteArray> host = drives.to_host(path);
    if (!host)
        return false;
    struct stat st;
    if (::lstat(host->constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return false;
    // unlink() never removes a folder, so a name that became one meanwhile is refused.
    return ::unlink(host->constData()) == 0;
}

}  // namespace search
