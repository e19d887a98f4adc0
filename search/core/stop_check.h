#pragma once
// How a search asks its KeepGoing: by time, so a run whose lines take long (a regular
// expression that backtracks) still answers Esc within a tenth of a second, and one whose
// lines are quick pays a clock read, not a question, per line.
#include "line_reader.h"
#include "search.h"
#include "text_file.h"

#include <QScopeGuard>

#include <chrono>
#include <functional>

namespace search {

class StopCheck {
public:
    // Asks `keep_going` (none: never stops) at most every `interval` of work.
    explicit StopCheck(const KeepGoing *keep_going,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : m_keep_going(keep_going && *keep_going ? keep_going : nullptr), m_interval(interval),
          m_next(std::chrono::steady_clock::now() + interval)
    {
    }

    // Whether the search should end: asks when a question is due; once told to stop, it
    // asks no more and the answer stays.
    bool stop_requested()
    {
        if (m_stopped || !m_keep_going)
            return m_stopped;
        const auto now = std::chrono::steady_clock::now();
        if (now < m_next)
            return false;
        m_stopped = !(*m_keep_going)();
        m_next = std::chrono::steady_clock::now() + m_interval;
        return m_stopped;
    }

    // Asks now, whatever the time (before a read, say).
    bool stop_now()
    {
        if (m_stopped || !m_keep_going)
            return m_stopped;
        m_stopped = !(*m_keep_going)();
        m_next = std::chrono::steady_clock::now() + m_interval;
        return m_stopped;
    }

    bool stopped() const { return m_stopped; }
    bool active() const { return m_keep_going != nullptr; }

private:
    const KeepGoing *m_keep_going;
    std::chrono::milliseconds m_interval;
    std::chrono::steady_clock::time_point m_next;
    bool m_stopped = false;
};

// Makes `file` ask `stop` before each read after its first buffer; after a stop the file
// reads as ended. A file that one read takes whole is not asked about before a read: the
// run has just paused before it. Nothing is installed when `stop` has no question. A
// question the file already asks before a read (a run that searches ahead records its
// pauses so) is asked first, and kept: the guard puts it back when the search ends.
class AskBeforeReads {
public:
    AskBeforeReads(TextFile &file, StopCheck &stop) : m_file(file), m_stop(stop)
    {
        if (m_stop.active()) {
            m_earlier = file.take_before_read();
            // Holds only `this`: the question needs no room of its own.
            file.set_before_read([this] {
                if (m_earlier && !m_earlier())
                    return false;
                return m_file.bytes_read() < default_read_buffer || !m_stop.stop_now();
            });
        }
    }
    ~AskBeforeReads()
    {
        if (m_stop.active())
            m_file.set_before_read(std::move(m_earlier));
    }
    AskBeforeReads(const AskBeforeReads &) = delete;
    AskBeforeReads &operator=(const AskBeforeReads &) = delete;

private:
    TextFile &m_file;
    StopCheck &m_stop;
    std::function<bool()> m_earlier;
};

[[nodiscard]] inline AskBeforeReads ask_before_reads(TextFile &file, StopCheck &stop)
{
    return AskBeforeReads(file, stop);
}

}  // namespace search
