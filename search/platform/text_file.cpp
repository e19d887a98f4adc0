#include "text_file.h"

#include "document_file.h"
#include "document_kind.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace search {

namespace {
constexpr off_t sequential_from = 128 * 1024;   // the kernel's usual read-ahead window
// The head of a file longer than the detection window: what settles most files' format.
constexpr qint64 long_head = 2 * judged_bytes;
constexpr qint64 first_read = 8 * 1024;         // see finish_open
// How far a file found not in memory is read ahead at once when it opens (see
// start_read_ahead): all of a usual text file, a bounded start of a longer one.
constexpr qint64 read_ahead_at_once = 2 * 1024 * 1024;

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

// The kernel's largest read-ahead, in pages, for the files of the device `dev` as the
// system sets it (read_ahead_kb); 0 when it cannot be found. Read once a device.
qint64 device_read_ahead(dev_t dev)
{
    static std::mutex mutex;
    static std::vector<std::pair<dev_t, qint64>> known;
    const std::lock_guard lock(mutex);
    for (const auto &[device, pages] : known) {
        if (device == dev)
            return pages;
    }
    qint64 pages = 0;
    // The file system's own device, then the disk of a partition.
    const char *const places[] = {"/sys/class/bdi/%u:%u/read_ahead_kb", "/sys/dev/block/%u:%u/queue/read_ahead_kb",
                                  "/sys/dev/block/%u:%u/../queue/read_ahead_kb"};
    for (const char *place : places) {
        char path[96];
        std::snprintf(path, sizeof path, place, major(dev), minor(dev));
        if (FILE *f = std::fopen(path, "re")) {
            long kib = 0;
            if (std::fscanf(f, "%ld", &kib) == 1 && kib > 0)
                pages = kib * 1024 / ::sysconf(_SC_PAGESIZE);
            std::fclose(f);
        }
        if (pages > 0)
            break;
    }
    known.emplace_back(dev, pages);
    return pages;
}

// One byte read at `offset` when it is in memory, and never a wait for the disk: a page
// not in memory, or being read, gives EAGAIN at once. Whether the byte was in memory.
bool touch_without_waiting(int fd, qint64 offset)
{
    char byte;
    struct iovec one {&byte, 1};
    return !(::preadv2(fd, &one, 1, off_t(offset), RWF_NOWAIT) < 0 && errno == EAGAIN);
}

// A file read from the disk is read ahead by the kernel in windows, each larger than the
// one before (up to the device's largest) and each in larger pages; the next window is
// begun when the reading reaches the first page of the one before. A reader that waits
// for each window in turn keeps only one piece of the file on its way from the disk,
// and waits for the disk once a window. Touching the first page of each window at once,
// without waiting, begins the same windows, in the same pages, for the file's first
// `read_ahead_at_once` bytes: they are then all on their way while the first pages are
// read. Called once a first read of `first_bytes` from the file's start found them
// not in memory, which began the first window: sized after that read, and the next one
// begun at the page after it.
void start_read_ahead(int fd, const struct stat &st, qint64 first_bytes)
{
    const qint64 page_size = ::sysconf(_SC_PAGESIZE);
    const qint64 first_pages = (first_bytes + page_size - 1) / page_size;
    qint64 largest = device_read_ahead(st.st_dev);
    // A file marked sequential (finish_open) is read ahead twice as far.
    if (st.st_size > sequential_from)
        largest *= 2;
    // A device read ahead in small windows, or not known, is left to the kernel alone.
    if (largest < 32 || first_pages < 1 || first_pages > largest / 32)
        return;
    const auto next = [largest](qint64 window) {
        return window < largest / 16 ? 4 * window : window <= largest / 2 ? 2 * window : largest;
    };
    // The first window: four times the first read, rounded up to a power of two.
    qint64 page = 1;
    while (page < first_pages)
        page *= 2;
    page *= 4;                   // the second window's first page
    qint64 window = next(page);  // and its size
    const qint64 end = std::min<qint64>(qint64(st.st_size), read_ahead_at_once) / page_size;
    touch_without_waiting(fd, first_pages * page_size);
    // Each touch begins the window after the touched one: touched while that one begins
    // before the end.
    while (page + window < end) {
        touch_without_waiting(fd, page * page_size);
        page += window;
        window = next(window);
    }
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

void TextFile::read_ahead(int folder, const QByteArray &name)
{
    // Looked at first, as open_at does: opening a device can have effects of its own.
    struct stat looked;
    if (::fstatat(folder, name.constData(), &looked, 0) != 0 || !S_ISREG(looked.st_mode)
        || looked.st_size <= detection_window)
        return;
    int fd;
    do {
        fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > detection_window) {
        if (!touch_without_waiting(fd, 0)) {
            // Read ahead as the reader's own opening would have it read (finish_open).
            if (st.st_size > sequential_from)
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            start_read_ahead(fd, st, 1);   // as the one byte read asked
        }
    }
    ::close(fd);
}

void TextFile::read_ahead(const DriveMap &drives, const QString &path)
{
    if (const std::optional<QByteArray> host = drives.to_host(path))
        read_ahead(AT_FDCWD, *host);
}

bool TextFile::finish_open(const struct stat &st, const std::function<std::optional<QByteArray>()> &host)
{
    m_size = qint64(st.st_size);
    // A file within the kernel's own read-ahead gains nothing from being marked sequential.
    if (st.st_size > sequential_from)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // The head: the whole of a small file in one read (one byte more than its size asks
    // to find its end). Of a larger one, the bytes that settle its format as a rule (the
    // rest of the detection window is read apart in the rare file they do not settle):
    // what follows is read straight into the reader's buffer, not copied through the
    // head. The whole window when binary files are told apart, which looks at all of it.
    const qint64 want = m_size >= detection_window && !binary_files_have_no_lines()
        ? long_head
        : std::clamp<qint64>(m_size + 1, documents::sniffed_bytes, detection_window);
    m_head = take_head();
    // A file longer than its head is read from its first 8 KiB alone at first. The
    // kernel sizes its first read-ahead after the first read, and fills it with single
    // pages; each later read-ahead is larger and takes larger pages. Begun small, the
    // window grows to large pages within the first few reads, and a long file read from
    // the disk lands in a few dozen pieces rather than in hundreds of pages, each of which
    // costs its allocation and a step of every later read.
    const qint64 first = m_size > want ? std::min(want, first_read) : want;
    qint64 got = 0;
    while (got < want) {
        const qint64 n = got == 0 && m_size > want ? read_first(m_head.get(), first, st)
                                                   : read_fd(m_head.get() + got, got == 0 ? first : want - got);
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

qint64 TextFile::read_first(char *buffer, qint64 size, const struct stat &st)
{
    // Tried without waiting first: a file in memory reads as it would, and one that is not
    // has its read-ahead begun by this read and is read further ahead at once.
    struct iovec into {buffer, size_t(size)};
    ssize_t n;
    do {
        n = ::preadv2(m_fd, &into, 1, -1, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return n;
    if (errno == EAGAIN) {
        m_from_disk = true;
        start_read_ahead(m_fd, st, size);
    }
    // Not in memory, or a system that cannot read so: the read that waits.
    return read_fd(buffer, size);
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
      m_from_disk(other.m_from_disk),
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
        m_from_disk = other.m_from_disk;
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
