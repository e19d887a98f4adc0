#pragma once
// Reading a text file's lines: a fixed buffer of bytes, lines split at their ends on the
// bytes, decoding only where a line is wanted.
//
// As designed (code page 932 with CR LF, the default), a line ends at CR LF only and is
// given without it; a lone CR or LF is an ordinary character; nothing is trimmed. A last
// line without a line end is a line; a zero-byte file has none. Other files read as their
// TextFormat says (text_format.h): a byte order mark is skipped, an LF file's lines end at
// every LF (a CR before it included), UTF-16 finds its line ends among whole code units.
// Line ends can be split on before decoding: CR and LF are never part of another
// character in any of these encodings.
// Memory holds the buffer and the current line's decoded characters, whatever the size
// of the file or the length of a line.
#include "cp932.h"
#include "text_decoder.h"
#include "text_file.h"
#include "text_format.h"
#include <QStringView>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace search {

inline constexpr qsizetype default_read_buffer = 256 * 1024;

// CR LF pairs that lie wholly in [data, data + size).
qint64 count_crlf(const char *data, qsizetype size);

// The offset of the CR of the first CR LF pair wholly in [data, data + size), or -1.
qsizetype find_crlf(const char *data, qsizetype size);

// The offset just past the last CR LF pair wholly in [data, data + size), or 0.
qsizetype end_of_last_crlf(const char *data, qsizetype size);

// Where lines end in a file's bytes, under its line end rule and code unit. Every range
// handed to it starts on a code unit boundary; only whole units in it count. While the
// rule is not known yet, no LF has been read, and the CR LF functions give the same.
class LineEnds {
public:
    LineEnds() = default;   // as designed: CR LF, one-byte units
    explicit LineEnds(const TextFormat &format);

    int unit() const { return m_unit; }
    LineEndRule rule() const { return m_rule; }
    bool settled() const { return m_rule != LineEndRule::FirstLineEnd; }

    // Settles the rule at the first LF in [data + from, data + size): the CR before it may
    // be at data + from - unit, or, when from is 0, just before data (`cr_before`).
    void settle(const char *data, qsizetype size, qsizetype from, bool cr_before);
    // Whether the unit at `data` is a CR.
    bool is_cr(const char *data) const;

    // The first line end wholly in [data, data + size): the offset of its first byte, and
    // its length in bytes through `length`; -1 when there is none.
    qsizetype find(const char *data, qsizetype size, qsizetype *length) const;
    // Line ends wholly in [data, data + size).
    qint64 count(const char *data, qsizetype size) const;
    // The offset just past the last line end wholly in [data, data + size), or 0.
    qsizetype end_of_last(const char *data, qsizetype size) const;
    // Bytes at the end of [data, data + size) that later bytes may make the start of a
    // line end: a CR, and the bytes of an unfinished unit.
    qsizetype held(const char *data, qsizetype size) const;

private:
    LineEndRule m_rule = LineEndRule::CrLf;
    int m_unit = 1;
    bool m_big_endian = false;
};

// One buffer over a file's bytes: a byte order mark skipped, the line end rule settled
// as soon as the bytes of the first LF have been read. Whatever is consumed is a whole
// number of code units, so data() is always on a unit boundary.
class ReadBuffer {
public:
    explicit ReadBuffer(TextFile &file, qsizetype capacity = default_read_buffer,
                        const TextFormat &format = designed_format);
    ~ReadBuffer();
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    const char *data() const { return m_bytes.get(); }
    qsizetype size() const { return m_size; }          // bytes held, from data()
    qsizetype capacity() const { return m_capacity; }
    bool at_end() const { return m_at_end; }           // no byte will come after these
    bool failed() const { return m_failed; }           // a read failed (the file then reads as ended)

    // Drops the first `consumed` bytes, moves the rest to the front and reads after them
    // until the buffer is full or the file ends.
    void refill(qsizetype consumed);

    const LineEnds &ends() const { return m_ends; }

private:
    TextFile &m_file;
    qsizetype m_capacity;
    // capacity bytes, left uninitialised (a file is mostly small, the buffer not);
    // [0, m_size) hold file bytes in order
    std::unique_ptr<char[]> m_bytes;
    qsizetype m_size = 0;
    bool m_at_end = false;
    bool m_failed = false;
    qsizetype m_mark;            // bytes of the byte order mark still to skip
    LineEnds m_ends;
    qsizetype m_unsettled = 0;   // while the rule is not settled: [0, m_unsettled) hold no LF
    bool m_cr_before = false;    // the unit just before data() was a CR (while not settled)
};

class LineReader {
public:
    static constexpr qsizetype no_limit = -1;

    explicit LineReader(TextFile &file, qsizetype buffer_capacity = default_read_buffer,
                        const TextFormat &format = designed_format);

    // Reads the next line and decodes at most `max_chars` of its characters; the rest of
    // a longer line is read past without decoding, and line_cut() tells. False when the
    // file has no further line.
    bool next_line(qsizetype max_chars = no_limit);
    QStringView line() const
    {
        return QStringView(m_line.data(), qsizetype(m_line.size()));
    }
    bool line_cut() const { return m_cut; }

    // Reads past the next line without decoding it. False when there is none.
    bool skip_line();

    // Reads past up to `count` lines, only counting line ends; gives how many lines
    // there were (fewer at the end of the file).
    qint64 skip_lines(qint64 count);

    // Hands the next line's bytes to `piece(const char *, qsizetype)` in order: one piece
    // when the line fits in the buffer, several for a longer one. False when there is
    // no further line.
    template <typename Piece>
    bool walk_line(Piece &&piece);

    bool failed() const { return m_buffer.failed(); }

    // The buffer and the start of the next line in it, for readers of their own (the
    // search scans the buffer directly and hands long lines back to walk_line).
    ReadBuffer &buffer() { return m_buffer; }
    qsizetype position() const { return m_pos; }
    void set_position(qsizetype pos) { m_pos = pos; }

private:
    ReadBuffer m_buffer;
    qsizetype m_pos = 0;          // start of the next line in the buffer
    std::u16string m_line;        // the current line's decoded characters; capacity kept
    TextDecoder m_decoder;
    bool m_cut = false;
};

template <typename Piece>
bool LineReader::walk_line(Piece &&piece)
{
    if (m_pos >= m_buffer.size()) {
        if (m_buffer.at_end())
            return false;
        m_buffer.refill(m_pos);
        m_pos = 0;
        if (m_buffer.size() == 0)
            return false;
    }
    const LineEnds &ends = m_buffer.ends();
    qsizetype scan = m_pos;   // no line end starts in [m_pos, scan)
    for (;;) {
        const char *d = m_buffer.data();
        const qsizetype size = m_buffer.size();
        qsizetype length = 0;
        const qsizetype end = ends.find(d + scan, size - scan, &length);
        if (end >= 0) {
            piece(d + m_pos, scan + end - m_pos);
            m_pos = scan + end + length;
            return true;
        }
        if (m_buffer.at_end()) {
            piece(d + m_pos, size - m_pos);
            m_pos = size;
            return true;
        }
        // A CR at the very end may begin a line end with the next buffer's first bytes: keep it.
        const qsizetype keep = size - ends.held(d + m_pos, size - m_pos);
        if (m_pos == 0 && size == m_buffer.capacity()) {
            // The line fills the buffer: hand out its front and read on.
            piece(d, keep);
            m_buffer.refill(keep);
            scan = 0;
            continue;
        }
        scan = keep - m_pos;
        m_buffer.refill(m_pos);
        m_pos = 0;
    }
}

}  // namespace search
