#pragma once
// Small pieces of file work the readers share: a file mapped for reading, a buffer read
// whole and a buffer written whole.
#include <QByteArrayView>
#include <QtGlobal>
#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace documents {

// A file mapped for reading from front to back, unmapped by the destructor. An empty file,
// or one the system cannot map, is not ok().
class MappedFile {
public:
    MappedFile(int fd, qint64 size)
    {
        if (size <= 0)
            return;
        void *p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED)
            return;
        ::madvise(p, size_t(size), MADV_SEQUENTIAL);
        m_data = static_cast<const char *>(p);
        m_size = size;
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), size_t(m_size));
    }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    bool ok() const { return m_data != nullptr; }
    QByteArrayView bytes() const { return {m_data, qsizetype(m_size)}; }

private:
    const char *m_data = nullptr;   // the mapping, or null
    qint64 m_size = 0;              // its length in bytes
};

// Reads up to `size` bytes of `fd` from `offset` into `buffer`, through short reads and
// interrupted calls: fewer only at the file's end. The count read, or -1 when a read fails.
inline qint64 read_all_at(int fd, char *buffer, qint64 size, qint64 offset = 0)
{
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size_t(size - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Writes every byte of `bytes` to `fd`, through short writes and interrupted calls. False
// when a write fails or writes nothing (a full disk).
inline bool write_all(int fd, QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace documents
