#pragma once
// One run of either search, as the window holds it while it goes on: the figures the
// status bar shows, the user's word to stop, and the time it took.
#include "run_status.h"

#include <QElapsedTimer>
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

    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }
    qint64 elapsed_ms() const { return m_clock.elapsed(); }

    RunFigures figures;   // files and folder as the run goes; hits when shown

private:
    bool m_stopped = false;
    QElapsedTimer m_clock;
};

}  // namespace search
