#pragma once
// One run of either search, as the window holds it while it goes on: the figures the
// status bar shows, the user's word to stop, and the time it took.
#include "run_status.h"

#include <QElapsedTimer>
#include <atomic>
#include <optional>

namespace search {

class SearchRun {
public:
    // `total`: the files the run will search, when known ahead (not with subfolders).
    explicit SearchRun(std::optional<qint64> total)
    {
        figures.total = total;
        m_clock.start();
    }

    // The stop may be asked from any thread; the figures belong to the window's thread.
    void stop() { m_stopped.store(true, std::memory_order_relaxed); }
    bool stopped() const { return m_stopped.load(std::memory_order_relaxed); }
    qint64 elapsed_ms() const { return m_clock.elapsed(); }

    RunFigures figures;   // files read and folder as the run goes; hits when shown

private:
    std::atomic<bool> m_stopped = false;
    QElapsedTimer m_clock;
};

}  // namespace search
