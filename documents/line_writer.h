#pragma once
// The lines a document reader finds, written out as UTF-8 with an LF after every line:
// the form a decoded text file's lines take once read, so that extracted text reads back
// exactly as a UTF-8 LF text file does.
//
// A reader appends the text of the current line piece by piece and ends lines; a table
// cell's end and a collapsible blank are held back and written only when more text
// follows on the same line, so a row never ends in tabs and a line never in a blank.
// Line breaks inside appended text (CR LF, CR, LF, U+2028, U+2029) end lines too; U+0000
// is dropped. Memory stays bounded whatever the line length: the text goes out in chunks.
#include <QByteArray>
#include <QStringEncoder>
#include <QStringView>
#include <functional>
#include <string>

namespace documents {

// At most this much text (UTF-8 bytes, line ends included) is taken from one document.
inline constexpr qint64 max_text_bytes = qint64(256) << 20;

class LineWriter {
public:
    // `write` receives the UTF-8 bytes in chunks, in order; it answers false when it can
    // take no more (a full disk), which stops the writer as the limit does.
    explicit LineWriter(std::function<bool(QByteArrayView)> write, qint64 limit = max_text_bytes);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void append(QStringView text);
    void append(QChar c) { append(QStringView(&c, 1)); }
    // The same as append(QString::fromUtf8(utf8)) for valid UTF-8, without the detour:
    // runs free of line breaks and U+0000 go out as they are. `utf8` must be valid;
    // `plain` says it is known to hold no line break and no U+0000.
    void append_utf8(QByteArrayView utf8, bool plain = false);
    // Lines and the start of the next: the same as append_utf8(piece, true) for each piece
    // between LFs and end_line() for each LF, in one step. `utf8` must be valid and hold no
    // line break but LF, and no U+0000.
    void append_lines_utf8(QByteArrayView utf8);
    // Ends the current line (an empty line too).
    void end_line();
    // Ends the current line unless it is empty.
    void end_nonempty_line();
    // A cell ended: a tab goes before the next text of this line.
    void end_cell();
    // A blank that collapses: one space before the next text of this line, none at the
    // start or end of a line.
    void soft_space();
    // Whether the current line has text written to it.
    bool line_empty() const { return m_line_empty; }
    // Whether the encoder may hold a surrogate for the next character to meet: text
    // appended as UTF-8 would pass it by.
    bool holds_surrogate() const { return m_encoder_holds; }

    // True once the limit was reached or `write` refused: the reader should stop; what
    // was written stays.
    bool full() const { return m_full; }
    // True when the limit (not `write`) stopped the writer.
    bool truncated() const { return m_truncated; }
    // Ends an unfinished last line and hands out what is buffered. Called by the
    // destructor too.
    void finish();
    // UTF-8 bytes handed out so far, or buffered.
    qint64 written() const { return m_written; }
    qint64 limit() const { return m_limit; }

    // Holding: what is written from here on stays in the buffer, up to `room` bytes,
    // so that rewind() can take it back. False (and nothing held) when the writer is
    // full, holds already, or waits for the second half of a surrogate pair.
    bool hold(qsizetype room);
    // Back to the state hold() found: the held text is dropped.
    void rewind();
    // The held text is kept and goes out as any other.
    void release();
    // The held text outgrew its room: the writer stopped (full) and must be rewound.
    bool hold_overflowed() const { return m_hold_overflowed; }

private:
    struct State {
        qint64 written;
        qsizetype buffered;
        int pending_tabs;
        bool pending_space, line_empty, after_cr, full, truncated;
    };

    void put(QByteArrayView utf8);
    void flush();
    void put_pending();

    std::function<bool(QByteArrayView)> m_write;
    qint64 m_limit;
    qint64 m_written = 0;        // bytes accepted, within m_limit
    std::string m_buffer;        // accepted bytes not yet handed to m_write
    QStringEncoder m_encoder;    // stateful: a surrogate pair split between appends joins
    int m_pending_tabs = 0;      // cells ended on this line since its last text
    bool m_pending_space = false;
    bool m_line_empty = true;
    bool m_after_cr = false;     // the last appended character was a CR (CR LF is one break)
    bool m_high_pending = false; // the last appended character was a high surrogate, held by the encoder
    bool m_encoder_holds = false; // the last character the encoder took was a surrogate
    bool m_full = false;
    bool m_truncated = false;
    bool m_finished = false;
    bool m_holding = false;
    bool m_hold_overflowed = false;
    qsizetype m_hold_end = 0;    // while holding, the buffer may grow up to here
    State m_held{};              // the state hold() found
};

}  // namespace documents
