#pragma once
// Opening a text file for reading, and deleting one file.
#include "drive_map.h"
#include "text_format.h"
#include <QString>
#include <functional>
#include <optional>

namespace search {

// A regular file open for sequential reading. Closing is the destructor's job, so no
// path out of a caller leaves the file open. Move-only.
class TextFile {
public:
    // Opens `path` (drive-letter model). Never blocks: a FIFO, socket, device or folder
    // is a file that cannot be opened. Gives nothing on any failure.
    static std::optional<TextFile> open(const DriveMap &drives, const QString &path);

    TextFile(TextFile &&other) noexcept;
    TextFile &operator=(TextFile &&other) noexcept;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
    ~TextFile();

    // Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the file,
    // -1 on a read error (after which the file reads as ended).
    qint64 read(char *buffer, qint64 size);

    // Reads up to `size` bytes from `offset` without moving the sequential reading: the
    // count read, or -1 on an error.
    qint64 read_at(qint64 offset, char *buffer, qint64 size) const;

    // Asked before each read. When it answers false the reader has been told to stop:
    // the file reads as ended from then on (not as failed), and it is not asked again.
    // A long read can so let other work run between two reads, and be stopped there.
    void set_before_read(std::function<bool()> before_read);
    const std::function<bool()> &before_read() const { return m_before_read; }

    // The bytes that read() has handed out so far.
    qint64 bytes_read() const { return m_bytes_read; }

private:
    explicit TextFile(int fd) : m_fd(fd) {}
    int m_fd = -1;   // owned descriptor; -1 once moved from
    std::function<bool()> m_before_read;   // empty: every read goes ahead
    qint64 m_bytes_read = 0;               // the sum of read()'s counts
    bool m_stopped = false;                // m_before_read said stop: reads give 0
};

// How `file` reads (text_format.h): the user's chosen encoding, or detection, from its
// first bytes; the sequential reading stays where it is. A file whose start cannot be
// read reads as designed.
TextFormat read_format(const TextFile &file);

// Deletes the one file `path` names: a regular file, or a symbolic link itself (never
// its target); never a folder or anything else. True when it was removed.
bool delete_file(const DriveMap &drives, const QString &path);

}  // namespace search
