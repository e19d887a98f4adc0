#include "line_writer.h"

#include <algorithm>

namespace documents {

namespace {
constexpr qsizetype flush_size = 1 << 20;
constexpr qsizetype direct_size = 1 << 15;   // a piece this large is written without the buffer
}

LineWriter::LineWriter(std::function<bool(QByteArrayView)> write, qint64 limit)
    : m_write(std::move(write)), m_limit(limit), m_encoder(QStringEncoder::Utf8)
{
}

LineWriter::~LineWriter()
{
    finish();
}

void LineWriter::put(QByteArrayView utf8)
{
    if (m_full || utf8.isEmpty())
        return;
    if (m_written + utf8.size() > m_limit) {
        // Cut at a character's start, so that what is kept is valid UTF-8.
        qsizetype keep = qsizetype(m_limit - m_written);
        while (keep > 0 && (uchar(utf8[keep]) & 0xC0) == 0x80)
            --keep;
        m_buffer.append(utf8.data(), size_t(keep));
        m_written += keep;
        m_full = true;
        m_truncated = true;
        return;
    }
    if (m_holding) {
        if (qsizetype(m_buffer.size()) + utf8.size() > m_hold_end) {
            m_hold_overflowed = true;
            m_full = true;
            return;
        }
        m_buffer.append(utf8.data(), size_t(utf8.size()));
        m_written += utf8.size();
        return;
    }
    m_written += utf8.size();
    if (utf8.size() >= direct_size) {
        // A large piece goes out as it is, after what is buffered, with no copy.
        flush();
        if (!m_full && m_write && !m_write(utf8))
            m_full = true;
        return;
    }
    m_buffer.append(utf8.data(), size_t(utf8.size()));
    if (qsizetype(m_buffer.size()) >= flush_size)
        flush();
}

bool LineWriter::hold(qsizetype room)
{
    if (m_full || m_holding || m_high_pending || m_finished)
        return false;
    m_held = {m_written, qsizetype(m_buffer.size()), m_pending_tabs, m_pending_space, m_line_empty, m_after_cr, m_full, m_truncated};
    m_hold_end = qsizetype(m_buffer.size()) + room;
    m_holding = true;
    m_hold_overflowed = false;
    return true;
}

void LineWriter::rewind()
{
    if (!m_holding)
        return;
    m_written = m_held.written;
    m_buffer.resize(size_t(m_held.buffered));
    m_pending_tabs = m_held.pending_tabs;
    m_pending_space = m_held.pending_space;
    m_line_empty = m_held.line_empty;
    m_after_cr = m_held.after_cr;
    m_full = m_held.full;
    m_truncated = m_held.truncated;
    m_high_pending = false;
    m_encoder.resetState();
    m_holding = false;
    m_hold_overflowed = false;
}

void LineWriter::release()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (qsizetype(m_buffer.size()) >= flush_size)
        flush();
}

void LineWriter::flush()
{
    if (m_buffer.empty())
        return;
    if (m_write && !m_write(QByteArrayView(m_buffer.data(), qsizetype(m_buffer.size()))))
        m_full = true;
    m_buffer.clear();   // its room kept for the next chunk
}

void LineWriter::put_pending()
{
    if (m_line_empty) {
        m_pending_space = false;   // a line never starts with a blank, but may with cells
    }
    if (m_pending_tabs > 0) {
        put(QByteArray(m_pending_tabs, '\t'));
        m_pending_tabs = 0;
        m_pending_space = false;
    } else if (m_pending_space) {
        put(" ");
        m_pending_space = false;
    }
}

void LineWriter::append(QStringView text)
{
    qsizetype start = 0;
    auto write_run = [&](qsizetype end) {
        if (end > start) {
            put_pending();
            const QByteArray utf8 = m_encoder.encode(text.sliced(start, end - start));
            m_encoder_holds = text[end - 1].isSurrogate();
            put(utf8);
            m_line_empty = false;
        }
    };
    for (qsizetype i = 0; i < text.size() && !m_full; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' && m_after_cr) {
            // The LF of a CR LF whose CR ended the line already.
            m_after_cr = false;
            start = i + 1;
            continue;
        }
        m_after_cr = c == u'\r';
        if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
            write_run(i);
            end_line();
            m_after_cr = c == u'\r';
            start = i + 1;
        } else if (c == 0) {
            write_run(i);
            start = i + 1;
        }
    }
    if (!m_full)
        write_run(text.size());
    if (!text.isEmpty())
        m_high_pending = text.back().isHighSurrogate();
}

void LineWriter::append_utf8(QByteArrayView utf8, bool plain)
{
    if (plain && !m_high_pending) {
        if (!m_full && !utf8.isEmpty()) {
            put_pending();
            put(utf8);
            m_line_empty = false;
            m_after_cr = false;
        }
        return;
    }
    const uchar *p = reinterpret_cast<const uchar *>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n && !m_full) {
        const qsizetype start = i;
        if (!m_high_pending) {
            // Up to a line break (CR, LF, U+2028, U+2029) or U+0000; a surrogate the
            // encoder holds must meet the next character there instead.
            while (i < n) {
                const uchar c = p[i];
                if (c == '\r' || c == '\n' || c == 0)
                    break;
                if (c == 0xE2 && (i + 2 >= n || (p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9))))
                    break;
                ++i;
            }
            if (i > start) {
                put_pending();
                put(utf8.sliced(start, i - start));
                m_line_empty = false;
                m_after_cr = false;
            }
        }
        if (i < n && !m_full) {
            // That one character goes the long way.
            const uchar c = p[i];
            const qsizetype length = std::min<qsizetype>(n - i, c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4);
            append(QString::fromUtf8(utf8.sliced(i, length)));
            i += length;
        }
    }
}

void LineWriter::append_lines_utf8(QByteArrayView utf8)
{
    // A surrogate the encoder holds meets the next character the long way.
    while (m_high_pending && !utf8.isEmpty()) {
        const qsizetype lf = utf8.indexOf('\n');
        append_utf8(lf < 0 ? utf8 : utf8.first(lf), true);
        if (lf < 0)
            return;
        end_line();
        utf8 = utf8.sliced(lf + 1);
    }
    if (utf8.isEmpty())
        return;
    // Held cells and blanks go before the first piece's text, or are dropped by its LF;
    // none is held after either.
    if (utf8.front() != '\n')
        put_pending();
    m_pending_tabs = 0;
    m_pending_space = false;
    put(utf8);
    m_after_cr = false;
    m_line_empty = utf8.back() == '\n';
}

void LineWriter::end_line()
{
    m_pending_tabs = 0;
    m_pending_space = false;
    m_after_cr = false;
    put("\n");
    m_line_empty = true;
}

void LineWriter::end_nonempty_line()
{
    if (!m_line_empty)
        end_line();
    m_pending_tabs = 0;
    m_pending_space = false;
}

void LineWriter::end_cell()
{
    if (m_pending_tabs < 1 << 20)
        ++m_pending_tabs;
}

void LineWriter::soft_space()
{
    if (!m_line_empty)
        m_pending_space = true;
}

void LineWriter::finish()
{
    if (m_finished)
        return;
    release();
    if (!m_line_empty)
        end_line();
    flush();
    m_finished = true;
}

}  // namespace documents
