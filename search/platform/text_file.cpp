#include "text_file.h"

#include "document_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace search {

namespace {
constexpr off_t sequential_from = 128 * 1024;   // the kernel's usual read-ahead window
}

std::optional<TextFile> TextFile::open(const DriveMap &drives, const QString &path)
{
    struct stat looked;
    int error = 0;
    return open(drives, path, looked, error);
}

std::optional<TextFile> TextFile::open(const DriveMap &drives, const QString &path, struct stat &looked, int &error)
{
    error = 0;
    const std::optional<QByteArray> host = drives.to_host(path);
    if (!host) {
        error = ENOENT;
        return std::nullopt;
    }

    // Look before opening: opening a device can have effects of its own.
    if (::stat(host->constData(), &looked) != 0) {
        error = errno;
        return std::nullopt;
    }
    if (!S_ISREG(looked.st_mode))
        return std::nullopt;
    struct stat st;

    // A FIFO put in the file's place meanwhile would block open(): open non-blocking,
    // then check the type again on the open handle.
    int fd;
    do {
        fd = ::open(host->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    TextFile file(fd);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    // Blocking reads from here: of the status flags, only O_NONBLOCK was set by open().
    if (::fcntl(fd, F_SETFL, 0) < 0)
        return std::nullopt;
    file.m_size = qint64(st.st_size);
    // A file within the kernel's own read-ahead gains nothing from being marked sequential.
    if (st.st_size > sequential_from)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A document is read as its text: the file itself closes here.
    if (std::optional<documents::DocumentText> text = documents::open_document_text(fd, *host, st)) {
        ::close(std::exchange(file.m_fd, text->fd));
        file.m_size = -1;
        file.m_document = text->info;
        file.m_extracted = text->extracted;
    } else if (binary_files_have_no_lines()) {
        QByteArray head(detection_window, Qt::Uninitialized);
        const qint64 n = file.read_at(0, head.data(), head.size());
        head.truncate(std::max<qint64>(n, 0));
        if (head.contains('\0')) {
            const Encoding e = detect_format(head, n < detection_window).encoding;
            file.m_binary = e != Encoding::Utf16LE && e != Encoding::Utf16BE;
        }
    }
    return file;
}

TextFile::TextFile(TextFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_document(std::move(other.m_document)),
      m_extracted(other.m_extracted),
      m_binary(other.m_binary),
      m_before_read(std::move(other.m_before_read)),
      m_bytes_read(other.m_bytes_read),
      m_stopped(other.m_stopped),
      m_size(other.m_size)
{
}

TextFile &TextFile::operator=(TextFile &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_document = std::move(other.m_document);
        m_extracted = other.m_extracted;
        m_binary = other.m_binary;
        m_before_read = std::move(other.m_before_read);
        m_bytes_read = other.m_bytes_read;
        m_stopped = other.m_stopped;
        m_size = other.m_size;
    }
    return *this;
}

void TextFile::set_before_read(std::function<bool()> before_read)
{
    m_before_read = std::move(before_read);
}

TextFile::~TextFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 TextFile::read(char *buffer, qint64 size)
{
    if (m_fd < 0 || size <= 0 || m_stopped || m_binary)
        return 0;
    if (m_before_read && !m_before_read()) {
        m_stopped = true;
        return 0;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, size_t(size));
        if (n >= 0) {
            m_bytes_read += n;
            return n;
        }
        if (errno == EINTR)
            continue;
        // After a failure the file reads as ended.
        ::close(m_fd);
        m_fd = -1;
        return -1;
    }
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

TextFormat read_format(const TextFile &file)
{
    // A document's lines were decoded once, when they were read from it.
    if (file.extracted_text())
        return TextFormat{Encoding::Utf8, 0, LineEndRule::Lf};
    // The detection window is read apart from the sequential reading: the first read of
    // a search or a view then stays as it was, and only this window is read twice.
    return file_format([&file](qint64 offset, char *buffer, qint64 size) { return file.read_at(offset, buffer, size); },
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
