#include "folder_run.h"

#include "folder_listing.h"
#include "folder_walk.h"

namespace search {

FixedRunWindow::FixedRunWindow(QString folder, QStringList names, QString phrase, SearchOptions options,
                               Sink on_hit, QString pattern)
    : m_folder(std::move(folder)),
      m_names(std::move(names)),
      m_phrase(std::move(phrase)),
      m_options(options),
      m_on_hit(std::move(on_hit)),
      m_pattern(std::move(pattern))
{
}

FolderOutcome search_folder(const DriveMap &drives, const QString &folder, const QStringList &names,
                            const QString &phrase, const FolderSink &on_hit)
{
    if (phrase.isEmpty())
        return FolderOutcome::NoPhrase;
    FixedRunWindow window(folder, names, phrase, {},
                          [&](const QString &, const QString &, qsizetype position, qint64 line) {
                              on_hit(position, line);
                          });
    FolderRun run(drives, window, *PhraseMatcher::make(phrase, {}), RunScope::Listed);
    return run.run() == RunOutcome::NothingFound ? FolderOutcome::NothingFound : FolderOutcome::Finished;
}

FolderRun::FolderRun(const DriveMap &drives, RunWindow &window, PhraseMatcher matcher, RunScope scope,
                     QString selected)
    : m_drives(drives),
      m_window(window),
      m_matcher(std::move(matcher)),
      m_scope(scope),
      m_selected(std::move(selected)),
      // The positions are counted once; the list may change while the run goes on.
      m_state(scope == RunScope::Selected ? std::optional<qint64>(1)
              : scope == RunScope::Listed ? std::optional<qint64>(window.file_count())
                                          : std::nullopt),
      m_positions(scope == RunScope::Selected ? 0 : window.file_count())
{
}

RunOutcome FolderRun::run()
{
    return m_scope == RunScope::Selected ? run_selected() : run_listed();
}

void FolderRun::removed(qsizetype row)
{
    if (m_scope == RunScope::Selected || m_walking || row < 0 || row >= m_positions)
        return;
    // A file already searched (or being searched) moves the position back with the list;
    // one not reached yet is one file fewer to search.
    const bool reached = row < m_position || (row == m_position && m_begun);
    if (reached)
        --m_position;
    else if (m_state.figures.total)
        --*m_state.figures.total;
    --m_positions;
}

bool FolderRun::read_phrase()
{
    const QString typed = m_window.phrase();
    const SearchOptions chosen = m_window.options();
    if ((typed == m_matcher.phrase() && chosen == m_matcher.options()) || m_refused == std::pair(typed, chosen))
        return true;
    QString reason;
    std::optional<PhraseMatcher> now = PhraseMatcher::make(typed, chosen, &reason);
    if (now) {
        m_matcher = std::move(*now);
        return true;
    }
    m_refused = std::pair(typed, chosen);
    return m_window.refused(reason);
}

FolderRun::Searched FolderRun::search_one(const QString &folder, const QString &name, const QString &shown,
                                          const QString &entry_folder, qsizetype position)
{
    Searched searched;
    // A stop that came in the pause before this file: the file is not begun.
    if (m_state.stopped())
        return searched;
    if (!read_phrase()) {
        searched.gone = true;
        return searched;
    }
    bool gone = false;
    m_begun = true;
    const PacedFoldedResult result = search_file_paced(
        m_drives, folder, name, m_matcher,
        [&](qint64 line) {
            ++m_hits;
            m_window.hit(entry_folder, shown, position, line);
        },
        [&] {
            if (m_state.stopped())
                return false;
            if (!m_window.pump_if_due()) {
                gone = true;
                return false;
            }
            return !m_state.stopped();
        });
    m_begun = false;
    if (gone) {
        searched.gone = true;
        return searched;
    }
    ++m_visited;
    // Only a file that gave at least its first read counts as searched.
    searched.opened = result.file.opened && !(result.file.read_error && result.file.lines == 0);
    searched.not_found = result.file.not_found;
    searched.stopped = result.stopped;
    if (searched.opened)
        ++m_state.figures.files;
    // The file was searched up to the line that gave up; the run goes on.
    if (result.gave_up) {
        searched.not_found = false;
        if (!m_window.gave_up(shown, result.file.lines))
            searched.gone = true;
    }
    return searched;
}

RunOutcome FolderRun::run_selected()
{
    const QString folder = m_window.folder();
    const Searched searched = search_one(folder, m_selected, m_selected, folder, -1);
    if (searched.gone)
        return RunOutcome::Gone;
    if (searched.stopped)
        return RunOutcome::Stopped;
    return searched.not_found ? RunOutcome::NothingFound : RunOutcome::Finished;
}

RunOutcome FolderRun::run_listed()
{
    for (m_position = 0; m_position < m_positions && !m_state.stopped(); ++m_position) {
        if (!m_window.pump())
            return RunOutcome::Gone;
        const QString folder = m_window.folder();
        const QString name = m_window.file_at(m_position);
        // A position the refilled list no longer has names no file.
        if (!name.isEmpty() && search_one(folder, name, name, folder, m_position).gone)
            return RunOutcome::Gone;
        if (m_scope == RunScope::Listed && !m_state.stopped() && m_position == m_window.file_count() - 1
            && m_hits == 0)
            return RunOutcome::NothingFound;
    }
    if (m_scope == RunScope::ListedAndBelow && !m_state.stopped()) {
        m_walking = true;
        // Then every folder below Dir1's, each as it is reached; an entry names its file
        // by the path from Dir1's folder.
        const QString root = m_window.folder();
        FolderWalk walk(m_drives, root);
        const QString pattern = m_window.pattern();
        while (!m_state.stopped()) {
            // A tree of empty folders still lets the window take input, Esc included.
            if (!m_window.pump_if_due())
                return RunOutcome::Gone;
            const std::optional<QString> relative = walk.next();
            if (!relative)
                break;
            m_state.figures.folder = *relative;
            const QString folder = walk.folder_path(*relative);
            for (const QString &name : list_files(m_drives, folder, pattern)) {
                if (!m_window.pump())
                    return RunOutcome::Gone;
                if (m_state.stopped())
                    break;
                if (search_one(folder, name, *relative + u'\\' + name, root, -1).gone)
                    return RunOutcome::Gone;
            }
        }
        if (!m_state.stopped() && m_hits == 0 && m_visited > 0)
            return RunOutcome::NothingFound;
    }
    return m_state.stopped() ? RunOutcome::Stopped : RunOutcome::Finished;
}

}  // namespace search
