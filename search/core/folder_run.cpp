#include "folder_run.h"

#include "file_path.h"
#include "host_name.h"

#include <QThread>
#include <sys/stat.h>

namespace search {

namespace {

constexpr std::chrono::milliseconds first_wait{50};
constexpr std::chrono::milliseconds later_wait{16};

}  // namespace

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
                     QString selected, int threads)
    : m_drives(drives),
      m_window(window),
      m_matcher(std::move(matcher)),
      m_scope(scope),
      m_selected(std::move(selected)),
      // The positions are counted once; the list may change while the run goes on.
      m_state(scope == RunScope::Selected ? std::optional<qint64>(1)
              : scope == RunScope::Listed ? std::optional<qint64>(window.file_count())
                                          : std::nullopt),
      m_positions(scope == RunScope::Selected ? 0 : window.file_count()),
      // One processor: no workers. The window searches each file as it reaches it, as the
      // run of one thread did, and no file changes hands between threads on the way.
      m_ahead(SearchAhead::make(drives, threads > 0                        ? threads
                                        : QThread::idealThreadCount() > 1 ? QThread::idealThreadCount()
                                                                           : 0))
{
}

FolderRun::~FolderRun()
{
    m_ahead->finish();
}

RunOutcome FolderRun::run()
{
    const RunOutcome outcome = m_scope == RunScope::Selected ? run_selected() : run_listed();
    m_ahead->stop();
    return outcome;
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

SearchKey FolderRun::key() const
{
    return {m_matcher.phrase(), m_matcher.options(), chosen_encoding()};
}

void FolderRun::restart_ahead(const QString &folder, const QString &name)
{
    if (m_scope == RunScope::Selected) {
        m_ahead->start(run_items(m_drives, folder, {name}, std::nullopt), key(), std::nullopt);
        return;
    }
    // The list as it stands from here, and then the walk from the folder shown now: both
    // are guesses, checked again as the run reaches each file.
    QStringList names;
    for (qsizetype p = m_position; p < m_positions; ++p) {
        const QString listed = m_window.file_at(p);
        if (!listed.isEmpty())
            names << listed;
    }
    std::optional<std::pair<QString, QString>> walk;
    if (m_scope == RunScope::ListedAndBelow)
        walk = std::pair(m_window.folder(), m_window.pattern());
    m_ahead->start(run_items(m_drives, folder, names, walk), key(), walk);
}

FolderRun::Searched FolderRun::search_one(const QString &folder, const QString &name, const QString &entry_folder,
                                          qsizetype position, const RunItem *walked)
{
    Searched searched;
    // The name the file's entries show, made once, when the first is given (held by one
    // pointer, so that the question costs no allocation).
    struct Shown {
        const QString &name;
        const RunItem *walked;
        QString made;
    } entry{name, walked, {}};
    const std::function<const QString &()> shown = [e = &entry]() -> const QString & {
        if (!e->walked)
            return e->name;
        if (e->made.isEmpty())
            e->made = e->walked->shown_name();
        return e->made;
    };
    // A stop that came in the pause before this file: the file is not begun.
    if (m_state.stopped())
        return searched;
    if (!read_phrase()) {
        searched.gone = true;
        return searched;
    }
    // The file searched ahead is used only when it is the file the run reaches now, searched
    // with what the window reads now.
    if (!m_walking) {
        const std::shared_ptr<const RunItem> front = m_ahead->front();
        if (!front || front->folder_mark || front->folder != folder || front->name != name)
            restart_ahead(folder, name);
    }
    if (m_ahead->key() != key())
        m_ahead->research(key());

    bool gone = false;
    const auto keep_going = [&] {
        if (m_state.stopped())
            return false;
        if (!m_window.pump_if_due()) {
            gone = true;
            return false;
        }
        return !m_state.stopped();
    };
    m_begun = true;
    FoldedFileResult result;
    bool stopped = false;
    bool paused = false;   // the file gave its first read
    // What a worker's search of the file gave so far, taken with the look at whether one began it.
    FileEvents taken;
    SearchAhead::Front front = SearchAhead::Front::Pending;
    if (m_matcher.exact() || !m_ahead->has_workers()) {
        // With no workers nothing but the window takes the file: it waits for the lister to
        // give it first.
        if (!m_ahead->has_workers())
            m_ahead->front();
        front = m_ahead->claim_or_take(taken);
    }
    if (front == SearchAhead::Front::Claimed) {
        // No worker has begun the file: searched here, at once, as the window always did
        // (the exact search pauses at every read, so this is never long without a pause;
        // with no workers, any search is the window's, and pauses as the paced search does).
        // In the folder the walk holds open, once its path named it as the run entered it.
        std::optional<TextFile> file;
        if (m_entered && m_walking) {
            struct stat looked {};
            int error = 0;
            file = TextFile::open_in(m_entered->fd(), walked ? walked->host_name : name_to_host(name),
                                     walked && walked->plain, m_drives, folder, name, looked, error);
        } else {
            file = TextFile::open(m_drives, join_path(folder, name), walked && walked->plain);
        }
        // A file of a folder search is read as it was when it opened, as a file searched
        // ahead is: it needs no read past its end to be told so.
        if (file && m_scope != RunScope::Selected)
            file->read_as_opened();
        PacedFoldedResult here = search_file_paced(
            std::move(file), m_matcher,
            [&](qint64 line) {
                ++m_hits;
                m_window.hit(entry_folder, shown(), position, line);
            },
            [&] {
                paused = true;
                return keep_going();
            });
        static_cast<FileSearchResult &>(result) = here.file;
        result.gave_up = here.gave_up;
        result.too_long_line = here.too_long_line;
        stopped = here.stopped;
    } else {
        replay(folder, name, shown, entry_folder, position, walked, keep_going, taken,
               front == SearchAhead::Front::Taken, result, stopped, paused);
    }
    m_begun = false;
    m_ahead->pop();
    if (gone) {
        searched.gone = true;
        return searched;
    }
    ++m_visited;
    searched.stopped = stopped;
    // Only a file that gave at least its first read counts as searched.
    searched.opened = stopped ? paused : result.opened && !(result.read_error && result.lines == 0);
    searched.not_found = !stopped && result.not_found;
    if (searched.opened) {
        ++m_state.figures.files;
        // A document read only up to the text limit: the summary says its rest was not read.
        if (result.text_cut)
            ++m_state.figures.text_cut;
    }
    // The file was searched up to the line that gave up; the run goes on.
    if (!stopped && result.gave_up) {
        searched.not_found = false;
        if (!m_window.gave_up(shown(), result.lines)) {
            searched.gone = true;
            return searched;
        }
    }
    // A line too long for the expression is told once a run; 検索 tells it only of a file
    // searched to its end.
    if (!stopped && result.too_long_line > 0 && !m_told_too_long
        && !(m_scope == RunScope::Selected && result.gave_up)) {
        m_told_too_long = true;
        if (!m_window.too_long(shown(), result.too_long_line))
            searched.gone = true;
    }
    return searched;
}

void FolderRun::replay(const QString &folder, const QString &name, const std::function<const QString &()> &shown,
                       const QString &entry_folder, qsizetype position, const RunItem *walked,
                       const std::function<bool()> &keep_going, FileEvents &taken, bool given_first,
                       FoldedFileResult &result, bool &stopped, bool &paused)
{
    // The file's pauses and hits, in the order its search gave them.
    bool checked = false;
    // A file whose search gives nothing for a while (one long line under a slow pattern)
    // still lets the window take input, Esc included, soon enough to stop within a tenth
    // of a second; a search that keeps up never adds a pause of its own.
    auto wait = first_wait;
    // While a worker searches the front file, the window searches small files further on
    // rather than wait for it (the exact search only, which is never long on one buffer).
    const bool help = m_matcher.exact();
    while (!stopped) {
        bool given = std::exchange(given_first, false) || m_ahead->take(taken, std::chrono::milliseconds(0));
        while (!given && help && m_ahead->front_begun() && m_ahead->help())
            given = m_ahead->take(taken, std::chrono::milliseconds(0));
        if (!given && !m_ahead->take(taken, wait)) {
            // Only a search under way pauses so: a worker not yet given the processor
            // is waited for.
            if (!m_ahead->front_begun())
                continue;
            wait = later_wait;
            if (!keep_going())
                stopped = true;
            continue;
        }
        // The file searched ahead is the file as it is now, read in the encoding chosen now.
        if (!checked) {
            checked = true;
            const bool in_entered = m_entered && m_walking;
            // A file of the folder entered that its search left open is looked at through
            // that: it tells whether it changed, and by its links and change time whether
            // its name was taken from it meanwhile, with no name looked up.
            const bool held = in_entered && taken.descriptor >= 0 && walked && walked->open_folder == m_entered;
            const FileStamp now = held          ? stamp_of_open(taken.descriptor)
                                  : in_entered ? stamp_in(m_entered->fd(), walked ? walked->host_name : name_to_host(name))
                                               : stamp_of(m_drives, join_path(folder, name));
            if (taken.stale || taken.stamp != now) {
                m_ahead->redo_front();
                taken = {};
                continue;
            }
        }
        for (const qint64 event : taken.events) {
            if (event != FileEvents::pause) {
                ++m_hits;
                m_window.hit(entry_folder, shown(), position, event);
            } else {
                paused = true;
                if (!keep_going()) {
                    stopped = true;
                    break;
                }
            }
        }
        taken.events.clear();
        if (taken.done)
            break;
    }
    if (!stopped)
        result = taken.result;
}

RunOutcome FolderRun::run_selected()
{
    const QString folder = m_window.folder();
    const Searched searched = search_one(folder, m_selected, folder, -1);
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
        if (!name.isEmpty() && search_one(folder, name, folder, m_position).gone)
            return RunOutcome::Gone;
        if (m_scope == RunScope::Listed && !m_state.stopped() && m_position == m_window.file_count() - 1
            && m_hits == 0)
            return RunOutcome::NothingFound;
    }
    if (m_scope == RunScope::ListedAndBelow && !m_state.stopped())
        return run_walk();
    return m_state.stopped() ? RunOutcome::Stopped : RunOutcome::Finished;
}

RunOutcome FolderRun::run_walk()
{
    m_walking = true;
    // Then every folder below Dir1's, each as it is reached; an entry names its file by the
    // path from Dir1's folder. The walk listed ahead is used when it began from the folder
    // and with the pattern the window shows now.
    const std::pair<QString, QString> walk(m_window.folder(), m_window.pattern());
    const std::shared_ptr<const RunItem> front = m_ahead->front();
    if (m_ahead->walk() != walk || (front && !front->folder_mark))
        m_ahead->start(run_items(m_drives, walk.first, {}, walk), key(), walk);
    while (!m_state.stopped()) {
        // A tree of empty folders still lets the window take input, Esc included.
        if (!m_window.pump_if_due())
            return RunOutcome::Gone;
        const std::shared_ptr<const RunItem> entered = m_ahead->front();
        if (!entered)
            break;
        m_ahead->pop();
        // A folder gone since it was listed is passed over, as the walk passes it over.
        const FileStamp folder = stamp_of(m_drives, entered->folder);
        m_entered.reset();
        if (!folder.is_folder()) {
            for (std::shared_ptr<const RunItem> file = m_ahead->front(); file && !file->folder_mark; file = m_ahead->front())
                m_ahead->pop();
            continue;
        }
        m_state.figures.folder = entered->relative;
        if (const std::shared_ptr<const RunItem> first = m_ahead->front();
            first && !first->folder_mark && first->open_folder
            && first->open_folder->is(dev_t(folder.device), ino_t(folder.inode)))
            m_entered = first->open_folder;
        for (;;) {
            const std::shared_ptr<const RunItem> file = m_ahead->front();
            if (!file || file->folder_mark)
                break;
            if (!m_window.pump())
                return RunOutcome::Gone;
            if (m_state.stopped())
                break;
            if (search_one(file->folder, file->name, file->entry_folder, -1, file.get()).gone)
                return RunOutcome::Gone;
        }
    }
    m_entered.reset();
    if (!m_state.stopped() && m_hits == 0 && m_visited > 0)
        return RunOutcome::NothingFound;
    return m_state.stopped() ? RunOutcome::Stopped : RunOutcome::Finished;
}

}  // namespace search
