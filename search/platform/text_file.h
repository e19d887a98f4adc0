#pragma once
// Opening a text file for reading, and deleting one file. A document (RTF, Word, Office
// Open XML, OpenDocument, EPUB, PDF) opens as the text of its lines, UTF-8 with LF line
// ends, and a gzip file as its inflated bytes: every reader of a TextFile reads them as
// it reads any file.
#include "document_reader.h"
#include "drive_map.h"
#include "text_format.h"
#include <QString>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <optional>
#include <utility>

namespace search {

// A regular file open for sequential reading. Closing is the destructor's job, so no
// path out of a caller leaves the file open. Move-only.
class TextFile {
public:
    // Opens `path` (drive-letter model). Never blocks: a FIFO, socket, device or folder
    // is a file that cannot be opened. Gives nothing on any failure.
    static std::optional<TextFile> open(const DriveMap &drives, const QString &path);
    // The same for a path whose folder listed its name as a regular file, no link (`plain`,
    // see open_in).
    static std::optional<TextFile> open(const DriveMap &drives, const QString &path, bool plain);
    // The same, and what the path named when it was looked at, before it was opened:
    // `looked` as stat() gave it, or `error` its errno (ENOENT for a path with no host
    // name); `error` is 0 when `looked` holds.
    static std::optional<TextFile> open(const DriveMap &drives, const QString &path, struct stat &looked,
                                        int &error);
    // The same for the file `name` (host bytes) of the open folder `folder`, which `path`
    // names. `plain`: the folder listed the name as a regular file, no link: it is opened
    // without following a link at once, and `looked` is then what the open file is; any
    // other name, or one that no longer opens so, is looked at first as open() does.
    static std::optional<TextFile> open_in(int folder, const QByteArray &name, bool plain, const DriveMap &drives,
                                           const QString &path, struct stat &looked, int &error);
    // The same, the path given as the folder's path and the name in it, joined only when
    // the file turns out to be a document.
    static std::optional<TextFile> open_in(int folder, const QByteArray &name, bool plain, const DriveMap &drives,
                                           const QString &path_folder, const QString &path_name, struct stat &looked,
                                           int &error);

    // Begins the kernel's reading of the start of the file `name` (host bytes) of the open
    // folder `folder` (AT_FDCWD: `name` is a host path) when it is not in memory, for a
    // reader that opens it soon: its first megabytes are then on their way from the disk
    // while other files are read. Looks before it opens, as open() does; never waits for
    // the disk. Does nothing for what is no regular file, or a file within its head.
    static void read_ahead(int folder, const QByteArray &name);
    static void read_ahead(const DriveMap &drives, const QString &path);

    TextFile(TextFile &&other) noexcept;
    TextFile &operator=(TextFile &&other) noexcept;
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;
    ~TextFile();

    // Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the file,
    // -1 on a read error (after which the file reads as ended).
    qint64 read(char *buffer, qint64 size);
    // The last read() gave bytes and found the file's end after them: a read now would
    // give 0 (unless the file grows meanwhile).
    bool reached_end() const { return m_reached_end; }

    // Reads the file as it was when it opened: once read() has handed out the size it had
    // then, it reads as ended (reached_end() with the last bytes), and no read is made to
    // be told so; bytes added since are not read. For a reader whose answer stands for the
    // file as that look found it. A document's text reads to its end as ever.
    void read_as_opened() { m_as_opened = true; }

    // Reads up to `size` bytes from `offset` without moving the sequential reading: the
    // count read, or -1 on an error.
    qint64 read_at(qint64 offset, char *buffer, qint64 size) const;

    // read_at for detection: the file's start as it was when it opened, where that is
    // held (its whole, for a small file), and read_at otherwise.
    qint64 start_at(qint64 offset, char *buffer, qint64 size) const;
    // The whole file as it was when it opened, when it is held so and not read yet.
    std::optional<QByteArrayView> whole_start() const;

    // Asked before each read. When it answers false the reader has been told to stop:
    // the file reads as ended from then on (not as failed), and it is not asked again.
    // A long read can so let other work run between two reads, and be stopped there.
    void set_before_read(std::function<bool()> before_read);
    const std::function<bool()> &before_read() const { return m_before_read; }
    // The question asked before each read, leaving none.
    std::function<bool()> take_before_read() { return std::exchange(m_before_read, {}); }

    // The file's start was not in memory when it opened: it is being read from the disk
    // (and the files after it, most likely, too).
    bool from_disk() const { return m_from_disk; }

    // The bytes that read() has handed out so far.
    qint64 bytes_read() const { return m_bytes_read; }

    // The file's own descriptor, handed to the caller (who closes it) once reading is
    // done, to look at the file again without its name; the file reads as ended from
    // then on. -1 for a document, whose descriptor is its text's, and for a file not
    // opened by open_in's `plain` name itself (a link may have led to it).
    int take_descriptor();

    // What the document this file is was found to be; nothing for a text file.
    const std::optional<documents::DocumentInfo> &document() const { return m_document; }
    // True when the bytes read are a document's extracted lines: UTF-8, LF line ends.
    bool extracted_text() const { return m_extracted; }
    // True when the file is binary (set_binary_files_have_no_lines): it reads as empty.
    bool binary() const { return m_binary; }

private:
    explicit TextFile(int fd) : m_fd(fd) {}
    // open_in, `host` giving the file's host path for a document's reader.
    static std::optional<TextFile> open_at(int folder, const QByteArray &name, bool plain, struct stat &looked,
                                           int &error, const std::function<std::optional<QByteArray>()> &host);
    // The rest of opening, once `m_fd` is the regular file `st` (host path from `host`).
    bool finish_open(const struct stat &st, const std::function<std::optional<QByteArray>()> &host);
    // One read of the file at its current position, through interrupted calls; -1 on an error.
    qint64 read_fd(char *buffer, qint64 size);
    // The first read of a file longer than its head (`st` as it opened): read_fd, and a
    // file not in memory read ahead at once (see text_file.cpp).
    qint64 read_first(char *buffer, qint64 size, const struct stat &st);
    int m_fd = -1;   // owned descriptor (the file's, or its document text's); -1 once moved from
    // The file's first bytes, read once when it opened: the document and binary checks,
    // detection and the first reads all take them from here. Empty for a document's text.
    std::unique_ptr<char[]> m_head;
    qint64 m_head_size = 0;     // bytes in m_head
    qint64 m_head_given = 0;    // of them, handed out by read()
    bool m_head_whole = false;  // m_head holds the whole file as it was when opened
    bool m_reached_end = false; // see reached_end()
    std::optional<documents::DocumentInfo> m_document;
    bool m_extracted = false;
    bool m_binary = false;
    std::function<bool()> m_before_read;   // empty: every read goes ahead
    qint64 m_bytes_read = 0;               // the sum of read()'s counts
    bool m_stopped = false;                // m_before_read said stop: reads give 0
    qint64 m_size = -1;                    // the file's size when opened; -1 for a document's text
    bool m_as_opened = false;              // see read_as_opened()
    bool m_from_disk = false;              // see from_disk()
    bool m_own_name = false;               // opened by a name that is no link (take_descriptor)
};

// How `file` reads (text_format.h): the user's chosen encoding, or detection, from its
// first bytes; the sequential reading stays where it is. A file whose start cannot be
// read reads as designed.
TextFormat read_format(const TextFile &file);

// What the status bar and File1's tooltip say of `file` when it is a document: its kind,
// "PDF · 12 ページ", "Word 文書", "RTF · Shift_JIS"; for a gzip file of text "gzip · "
// before how its text reads. `format` is how the file reads (read_format, its line ends
// settled). A binary file is "バイナリファイル".
QString format_description(const TextFile &file, const TextFormat &format);

// Whether a binary file has no lines: a file that is no document and whose first
// detection_window bytes hold a zero byte, and do not read as UTF-16 (text_format.h). Off
// at first: every file reads as text, as designed. One choice for the whole program, as
// the menu ファイルの種類 sets it.
void set_binary_files_have_no_lines(bool on);
bool binary_files_have_no_lines();

// Deletes the one file `path` names: a regular file, or a symbolic link itself (never
// its target); never a folder or anything else. True when it was removed.
bool delete_file(const DriveMap &drives, const QString &path);

}  // namespace search
