#include "search_ahead.h"

#include "file_path.h"
#include "folder_listing.h"
#include "folder_walk.h"
#include "host_name.h"
#include "line_reader.h"
#include "text_file.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <immintrin.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace search {

namespace {

// Searching and listing ahead is work for throughput: its threads keep their share of the
// processors, but one that wakes never takes a processor at once from a running thread.
// The window's thread, woken for what they hand it, runs at once rather than wait for the
// end of a worker's turn, and so does the rest of the desktop.
void run_as_batch()
{
    sched_param none {};
    ::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &none);
}

// Takes the lock, trying a few times before sleeping on it: it is held for well under a
// microsecond at a time, and a thread put to sleep and woken again costs far more.
std::unique_lock<std::mutex> take_lock(std::mutex &mutex)
{
    for (int i = 0; i < 32; ++i) {
        if (mutex.try_lock())
            return std::unique_lock(mutex, std::adopt_lock);
        _mm_pause();
    }
    return std::unique_lock(mutex);
}

class RunItems : public ItemSource {
public:
    RunItems(DriveMap drives, QString folder, QStringList names, std::optional<std::pair<QString, QString>> walk)
        : m_drives(std::move(drives)), m_folder(std::move(folder)), m_names(std::move(names)), m_walk_key(std::move(walk))
    {
    }

    std::optional<RunItem> next() override
    {
        if (m_listed < m_names.size()) {
            const QString &name = m_names.at(m_listed++);
            return RunItem{false, {}, m_folder, name, name, m_folder, {}, false, {}};
        }
        if (!m_walk_key)
            return std::nullopt;
        if (!m_walk)
            m_walk.emplace(m_drives, m_walk_key->first, m_walk_key->second);
        if (m_file < m_files.size()) {
            const WalkFile &file = m_files[m_file++];
            return RunItem{false, m_relative, m_below, file.name, {}, m_walk_key->first, m_open, file.plain,
                           file.host_name};
        }
        const std::optional<QString> relative = m_walk->next();
        if (!relative)
            return std::nullopt;
        m_relative = *relative;
        m_below = m_walk->folder_path(m_relative);
        // The folder's files as the walk listed them when it entered it, in the same reading.
        m_files = m_walk->files();
        m_open = m_walk->folder();
        m_file = 0;
        return RunItem{true, m_relative, m_below, {}, {}, {}, {}, false, {}};
    }

private:
    DriveMap m_drives;
    QString m_folder;
    QStringList m_names;
    qsizetype m_listed = 0;
    std::optional<std::pair<QString, QString>> m_walk_key;
    std::optional<FolderWalk> m_walk;
    QString m_relative;   // the folder of the walk whose files are given
    QString m_below;      // that folder, drive-letter model
    std::vector<WalkFile> m_files;
    std::shared_ptr<const OpenFolder> m_open;
    size_t m_file = 0;
};

}  // namespace

QString RunItem::shown_name() const
{
    if (!shown.isEmpty() || relative.isEmpty())
        return shown;
    QString path;
    path.reserve(relative.size() + 1 + name.size());
    return path.append(relative).append(u'\\').append(name);
}

bool FileStamp::is_folder() const
{
    return error == 0 && S_ISDIR(mode);
}

namespace {

FileStamp stamp_from(const struct stat &st, int error)
{
    FileStamp stamp;
    if (error != 0) {
        stamp.error = error;
        return stamp;
    }
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.mode = quint64(st.st_mode);
    stamp.size = quint64(st.st_size);
    stamp.links = quint64(st.st_nlink);
    stamp.modified_s = qint64(st.st_mtim.tv_sec);
    stamp.modified_ns = qint64(st.st_mtim.tv_nsec);
    stamp.changed_s = qint64(st.st_ctim.tv_sec);
    stamp.changed_ns = qint64(st.st_ctim.tv_nsec);
    return stamp;
}

}  // namespace

FileStamp stamp_of(const DriveMap &drives, const QString &path)
{
    const std::optional<QByteArray> host = drives.to_host(path);
    struct stat st {};
    if (!host)
        return stamp_from(st, ENOENT);
    return stamp_from(st, ::stat(host->constData(), &st) != 0 ? errno : 0);
}

FileStamp stamp_in(int folder, const QByteArray &name)
{
    struct stat st {};
    return stamp_from(st, ::fstatat(folder, name.constData(), &st, 0) != 0 ? errno : 0);
}

FileStamp stamp_of_open(int file)
{
    struct stat st {};
    return stamp_from(st, ::fstat(file, &st) != 0 ? errno : 0);
}

std::unique_ptr<ItemSource> run_items(DriveMap drives, QString folder, QStringList names,
                                      std::optional<std::pair<QString, QString>> walk)
{
    return std::make_unique<RunItems>(std::move(drives), std::move(folder), std::move(names), std::move(walk));
}

namespace {

std::atomic<int> held_files{0};

// Takes the open file `fd` into the files held open by jobs between their search and the
// window when there is room (as many as the walk may hold folders: another share of the
// descriptors); closes it otherwise, and the window looks at it again by its name.
int hold_file(int fd)
{
    if (fd < 0)
        return -1;
    if (held_files.fetch_add(1, std::memory_order_relaxed) >= held_descriptors_limit()) {
        held_files.fetch_sub(1, std::memory_order_relaxed);
        ::close(fd);
        return -1;
    }
    return fd;
}

void release_file(int fd)
{
    if (fd < 0)
        return;
    ::close(fd);
    held_files.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

struct SearchAhead::Job {
    ~Job() { release_file(events.descriptor); }
    RunItem item;
    std::atomic<bool> begun = false;   // its worker has opened the file and is reading it
    SearchKey key;            // what it is searched with
    bool claimed = false;     // a worker has it
    bool workers_only = false;   // too long for the window to help with
    std::atomic<bool> read_ahead = false;   // its start was asked of the disk before it was searched
    // Dropped: its worker stops at the next pause, or within a few milliseconds inside a
    // long match (the search's keep_going reads it without the lock).
    std::atomic<bool> cancelled = false;
    FileEvents events;
};

SearchAhead::SearchAhead(DriveMap drives, int threads) : m_drives(std::move(drives)), m_threads(std::max(0, threads) + 1)
{
}

std::shared_ptr<SearchAhead> SearchAhead::make(DriveMap drives, int threads)
{
    std::shared_ptr<SearchAhead> ahead(new SearchAhead(std::move(drives), threads));
    // Each thread holds the whole: one left inside a long match after finish() still has
    // everything it uses.
    const auto run = [ahead](void (SearchAhead::*body)()) {
        return std::thread([ahead, body] {
            (ahead.get()->*body)();
            const std::lock_guard lock(ahead->m_mutex);
            ++ahead->m_ended;
            ahead->m_to_finish.notify_all();
        });
    };
    ahead->m_lister = run(&SearchAhead::list);
    for (int i = 1; i < ahead->m_threads; ++i)
        ahead->m_workers.push_back(run(&SearchAhead::work));
    return ahead;
}

void SearchAhead::finish()
{
    auto lock = take_lock(m_mutex);
    m_shutdown = true;
    std::vector<std::shared_ptr<Job>> spent = take_spent();
    std::vector<int> files = take_spent_files();
    drop_jobs();
    m_source.reset();
    m_to_workers.notify_all();
    m_to_source.notify_all();
    m_to_window.notify_all();
    // A search ends at its next pause, a few milliseconds away; only a match inside one
    // long line may take longer, and is not waited for.
    const bool all = m_to_finish.wait_for(lock, std::chrono::milliseconds(100),
                                          [this] { return m_ended == m_threads; });
    lock.unlock();
    close_files(files);
    const auto end = [all](std::thread &thread) {
        if (all)
            thread.join();
        else
            thread.detach();
    };
    end(m_lister);
    for (std::thread &worker : m_workers)
        end(worker);
}

SearchAhead::~SearchAhead()
{
    close_files(m_spent_files);
}

std::vector<std::shared_ptr<SearchAhead::Job>> SearchAhead::take_spent()
{
    return std::exchange(m_spent, {});
}

void SearchAhead::take_spent(std::vector<std::shared_ptr<Job>> &spent)
{
    // The caller's emptied room goes back: the window's pop never grows the list anew.
    spent.clear();
    spent.swap(m_spent);
}

std::vector<int> SearchAhead::take_spent_files()
{
    return std::exchange(m_spent_files, {});
}

void SearchAhead::take_spent_files(std::vector<int> &files)
{
    files.swap(m_spent_files);
}

void SearchAhead::close_files(std::vector<int> &files)
{
    for (const int fd : files)
        release_file(fd);
    files.clear();
}

void SearchAhead::drop_jobs()
{
    for (const std::shared_ptr<Job> &job : m_jobs)
        job->cancelled = true;
    m_jobs.clear();
    m_unclaimed_from = 0;
    m_held = 0;
}

void SearchAhead::start(std::unique_ptr<ItemSource> source, const SearchKey &key,
                        std::optional<std::pair<QString, QString>> walk)
{
    std::vector<std::shared_ptr<Job>> spent;
    std::vector<int> files;
    {
        const auto lock = take_lock(m_mutex);
        spent = take_spent();
        files = take_spent_files();
        drop_jobs();
        m_source = std::move(source);
        m_source_done = false;
        ++m_epoch;
        m_key = key;
        m_walk = std::move(walk);
    }
    close_files(files);
    m_to_workers.notify_all();
    m_to_source.notify_all();
}

void SearchAhead::research(const SearchKey &key)
{
    {
        const auto lock = take_lock(m_mutex);
        m_key = key;
        for (std::shared_ptr<Job> &job : m_jobs) {
            if (job->item.folder_mark)
                continue;
            job->cancelled = true;
            m_held -= qsizetype(job->events.events.size());
            auto fresh = std::make_shared<Job>();
            fresh->item = job->item;
            fresh->key = key;
            job = std::move(fresh);
        }
        m_unclaimed_from = 0;
    }
    m_to_workers.notify_all();
}

void SearchAhead::stop()
{
    std::vector<std::shared_ptr<Job>> spent;
    std::vector<int> files;
    {
        const auto lock = take_lock(m_mutex);
        spent = take_spent();
        files = take_spent_files();
        drop_jobs();
        m_source.reset();
        m_source_done = true;
        ++m_epoch;
        m_walk.reset();
    }
    close_files(files);
    m_to_workers.notify_all();
}

std::shared_ptr<const RunItem> SearchAhead::front()
{
    auto lock = take_lock(m_mutex);
    m_window_waits_item = true;
    m_to_window.wait(lock, [this] { return !m_jobs.empty() || m_source_done || m_shutdown; });
    m_window_waits_item = false;
    if (m_jobs.empty())
        return nullptr;
    // The job's own item, without a copy of its names: jobs never change their items.
    const std::shared_ptr<Job> &job = m_jobs.front();
    return std::shared_ptr<const RunItem>(job, &job->item);
}

bool SearchAhead::front_ready() const
{
    if (m_jobs.empty())
        return m_shutdown || m_source_done;
    return m_shutdown || !m_jobs.front()->events.events.empty() || m_jobs.front()->events.done;
}

bool SearchAhead::take_locked(FileEvents &taken)
{
    if (m_jobs.empty()) {
        taken.done = true;
        return false;
    }
    FileEvents &given = m_jobs.front()->events;
    m_held -= qsizetype(given.events.size());
    if (taken.events.empty())
        taken.events.swap(given.events);
    else
        taken.events.insert(taken.events.end(), given.events.begin(), given.events.end());
    given.events.clear();
    taken.done = given.done;
    taken.stale = given.stale;
    taken.stamp = given.stamp;
    taken.descriptor = given.descriptor;
    if (given.done)
        taken.result = given.result;
    return m_full_workers > 0;
}

bool SearchAhead::take(FileEvents &taken, std::chrono::milliseconds wait)
{
    auto lock = take_lock(m_mutex);
    const auto ready_now = [this] { return front_ready(); };
    bool ready = ready_now();
    if (!ready && wait.count() > 0) {
        m_window_waits = true;
        m_window_waits_since = std::chrono::steady_clock::now();
        ready = m_to_window.wait_for(lock, wait, ready_now);
        m_window_waits = false;
    }
    if (!ready)
        return false;
    const bool room = take_locked(taken);
    lock.unlock();
    // Room for the workers that wait with events held.
    if (room)
        m_to_workers.notify_all();
    return true;
}

SearchAhead::Front SearchAhead::claim_or_take(FileEvents &taken)
{
    auto lock = take_lock(m_mutex);
    if (!m_jobs.empty() && !m_jobs.front()->claimed && !m_jobs.front()->item.folder_mark) {
        m_jobs.front()->claimed = true;
        return Front::Claimed;
    }
    if (!front_ready())
        return Front::Pending;
    const bool room = take_locked(taken);
    lock.unlock();
    if (room)
        m_to_workers.notify_all();
    return Front::Taken;
}

bool SearchAhead::front_begun() const
{
    const auto lock = take_lock(m_mutex);
    return !m_jobs.empty() && m_jobs.front()->begun.load(std::memory_order_relaxed);
}

void SearchAhead::redo_front()
{
    {
        const auto lock = take_lock(m_mutex);
        if (m_jobs.empty())
            return;
        std::shared_ptr<Job> &job = m_jobs.front();
        job->cancelled = true;
        m_held -= qsizetype(job->events.events.size());
        auto fresh = std::make_shared<Job>();
        fresh->item = job->item;
        // Searched again by its path: what the window reads now, wherever the folder
        // held open has gone.
        fresh->item.open_folder.reset();
        fresh->key = job->key;
        job = std::move(fresh);
        m_unclaimed_from = 0;
    }
    m_to_workers.notify_all();
}

void SearchAhead::pop()
{
    bool workers = false;
    bool lister = false;
    {
        const auto lock = take_lock(m_mutex);
        if (m_jobs.empty())
            return;
        m_jobs.front()->cancelled = true;
        m_held -= qsizetype(m_jobs.front()->events.events.size());
        // The file it held open is closed by the next worker to take a file, or the lister.
        if (m_jobs.front()->events.descriptor >= 0)
            m_spent_files.push_back(std::exchange(m_jobs.front()->events.descriptor, -1));
        m_spent.push_back(std::move(m_jobs.front()));
        m_jobs.pop_front();
        m_unclaimed_from = std::max<qsizetype>(m_unclaimed_from - 1, 0);
        // The reach of the workers moved, and so did the front that never waits. Idle
        // workers are woken once the reach has moved by a few files, not after every file:
        // a wake-up costs more than searching a small file, and files newly in reach are
        // far from the front, so the window never waits for them.
        if (qsizetype(m_jobs.size()) >= files_ahead)
            ++m_reach_moved;
        workers = m_full_workers > 0 || (m_idle_workers > 0 && m_reach_moved >= reach_step);
        if (workers)
            m_reach_moved = 0;
        // The lister, likewise, once half its room is free, and only while it has a source
        // to list: at the end of a run it waits for good.
        lister = m_lister_waits && m_source && !m_source_done && qsizetype(m_jobs.size()) <= items_ahead / 2;
    }
    if (workers)
        m_to_workers.notify_all();
    if (lister)
        m_to_source.notify_one();
}

bool SearchAhead::window_waits_for(const std::shared_ptr<Job> &job) const
{
    if (!m_window_waits || m_jobs.empty())
        return false;
    // A window that has waited a few milliseconds is woken for whatever there is: what it
    // shows keeps up with a long file, and a slow one does not hold back the files before it.
    const auto waited_long = [this] {
        return std::chrono::steady_clock::now() - m_window_waits_since >= window_patience;
    };
    // While the front file is searched, its pauses and hits wait for it to end: a waking
    // costs more than the window's work on a buffer.
    if (!m_jobs.front()->events.done)
        return m_jobs.front() == job
            && (qsizetype(job->events.events.size()) >= 4096 || waited_long());
    // Once it is done, the window is woken for a few files at a time, as the files after
    // it end. It is woken at once when the first file not done yet is no worker's, and
    // when every file listed is done.
    qsizetype ready = 0;
    for (const std::shared_ptr<Job> &next : m_jobs) {
        if (ready >= window_batch)
            return true;
        if (next->item.folder_mark || next->events.done) {
            ++ready;
            continue;
        }
        return !next->claimed || waited_long();
    }
    return true;
}

void SearchAhead::list()
{
    run_as_batch();
    // Items are listed a few at a time, each few handed over at once: one wake-up of the
    // workers for many small files.
    constexpr int batch = 32;
    std::vector<std::shared_ptr<Job>> jobs;   // its room kept from one few to the next
    jobs.reserve(batch);
    std::vector<std::shared_ptr<Job>> spent;
    std::vector<int> files;
    auto lock = take_lock(m_mutex);
    for (;;) {
        m_lister_waits = true;
        m_to_source.wait(lock, [this] {
            return m_shutdown || (m_source && !m_source_done && qsizetype(m_jobs.size()) < items_ahead);
        });
        m_lister_waits = false;
        if (m_shutdown)
            return;
        const std::shared_ptr<ItemSource> source = m_source;
        const quint64 epoch = m_epoch;
        const bool nothing_ahead = m_jobs.empty();
        take_spent(spent);
        take_spent_files(files);
        lock.unlock();
        spent.clear();
        close_files(files);
        jobs.clear();
        bool ended = false;
        // The first item of an empty queue goes at once: the window may be waiting for it.
        // The jobs are made here, without the lock, as is all that is let go of.
        for (int i = 0; i < (nothing_ahead ? 1 : batch); ++i) {
            std::optional<RunItem> item = source->next();
            if (!item) {
                ended = true;
                break;
            }
            auto job = std::make_shared<Job>();
            job->item = std::move(*item);
            jobs.push_back(std::move(job));
        }
        lock = take_lock(m_mutex);
        if (epoch != m_epoch) {
            lock.unlock();
            jobs.clear();
            lock = take_lock(m_mutex);
            continue;   // another source began meanwhile
        }
        // Idle workers have nothing new to take when the items land beyond their reach.
        const bool in_reach = qsizetype(m_jobs.size()) < files_ahead;
        for (std::shared_ptr<Job> &job : jobs) {
            job->key = m_key;
            m_jobs.push_back(std::move(job));
        }
        if (ended) {
            m_source_done = true;
            m_source.reset();
        }
        if (m_idle_workers > 0 && in_reach)
            m_to_workers.notify_all();
        if (m_window_waits_item)
            m_to_window.notify_all();
    }
}

void SearchAhead::work()
{
    run_as_batch();
    std::vector<int> files;   // spent jobs' files, closed here
    auto lock = take_lock(m_mutex);
    for (;;) {
        std::shared_ptr<Job> job;
        ++m_idle_workers;
        m_to_workers.wait(lock, [&] {
            if (m_shutdown)
                return true;
            const qsizetype reach = std::min<qsizetype>(qsizetype(m_jobs.size()), files_ahead);
            qsizetype i = m_unclaimed_from;
            for (; i < reach && !job; ++i) {
                const std::shared_ptr<Job> &candidate = m_jobs[size_t(i)];
                if (!candidate->claimed && !candidate->item.folder_mark)
                    job = candidate;
            }
            // Every file before `i` is claimed now (the one found, about to be).
            m_unclaimed_from = i;
            return job != nullptr;
        });
        --m_idle_workers;
        if (m_shutdown)
            return;
        job->claimed = true;
        const SearchKey key = job->key;
        take_spent_files(files);
        lock.unlock();
        close_files(files);
        search(job, key, false);
        lock = take_lock(m_mutex);
    }
}

bool SearchAhead::help()
{
    std::shared_ptr<Job> job;
    {
        const auto lock = take_lock(m_mutex);
        if (m_shutdown)
            return false;
        // Helping pays only while the files are mostly small: not once more files went back
        // to the workers than were searched here.
        if (m_helps_given_back > m_helps_done)
            return false;
        const qsizetype reach = std::min<qsizetype>(qsizetype(m_jobs.size()), files_ahead);
        for (qsizetype i = m_unclaimed_from; i < reach && !job; ++i) {
            const std::shared_ptr<Job> &candidate = m_jobs[size_t(i)];
            if (!candidate->claimed && !candidate->item.folder_mark && !candidate->workers_only)
                job = candidate;
        }
        if (!job)
            return false;
        job->claimed = true;
    }
    search(job, job->key, true);
    return true;
}

void SearchAhead::read_ahead_next()
{
    std::vector<RunItem> next;
    {
        const auto lock = take_lock(m_mutex);
        const qsizetype reach = std::min<qsizetype>(qsizetype(m_jobs.size()), files_ahead);
        int files = 0;
        for (qsizetype i = m_unclaimed_from; i < reach && files < files_read_ahead; ++i) {
            Job &candidate = *m_jobs[size_t(i)];
            if (candidate.claimed || candidate.item.folder_mark)
                continue;
            ++files;
            if (!candidate.read_ahead.exchange(true, std::memory_order_relaxed))
                next.push_back(candidate.item);
        }
    }
    for (const RunItem &item : next) {
        if (item.open_folder)
            TextFile::read_ahead(item.open_folder->fd(), item.host_name);
        else
            TextFile::read_ahead(m_drives, join_path(item.folder, item.name));
    }
}

void SearchAhead::search(const std::shared_ptr<Job> &job, const SearchKey &key, bool helping)
{
    // One matcher per thread, made again only when the phrase or options change.
    thread_local std::optional<PhraseMatcher> matcher;
    if (!matcher || matcher->phrase() != key.phrase || matcher->options() != key.options)
        matcher = PhraseMatcher::make(key.phrase, key.options);

    // Looked at before it is opened (the one look opening takes): the window looks again
    // when it reaches the file, and a file changed in between is searched again.
    const auto path = [&job] { return join_path(job->item.folder, job->item.name); };
    std::optional<TextFile> file;
    FileStamp stamp;
    if (matcher) {
        struct stat looked {};
        int look_error = 0;
        // A file of the walk is opened by its name in the folder the walk holds open.
        if (job->item.open_folder)
            file = TextFile::open_in(job->item.open_folder->fd(), job->item.host_name, job->item.plain,
                                     m_drives, job->item.folder, job->item.name, looked, look_error);
        else
            file = TextFile::open(m_drives, path(), looked, look_error);
        stamp = stamp_from(looked, look_error);
        // What is searched is the file as that look found it, so that the answer stands
        // for the stamp; a file that grew since has another stamp when the window reaches it.
        if (file)
            file->read_as_opened();
        // A file read from the disk: the next ones most likely are not in memory either.
        if (file && (file->from_disk() || job->read_ahead.load(std::memory_order_relaxed)))
            read_ahead_next();
    } else {
        stamp = stamp_of(m_drives, path());
    }
    // The window helps with a file of one buffer only: a longer one goes back to the
    // workers before it is read further.
    bool given_back = helping && file && stamp.size > quint64(default_read_buffer);
    if (given_back)
        file.reset();
    bool stale = false;

    std::vector<qint64> found;   // hits not handed over yet
    bool stopped = false;
    // With the lock held: the hits found so far, and a pause after them.
    const auto hand_over_locked = [&](bool pause) {
        if (job->cancelled)
            return;
        FileEvents &events = job->events;
        events.stamp = stamp;
        events.stale = stale;
        events.events.insert(events.events.end(), found.begin(), found.end());
        m_held += qsizetype(found.size());
        if (pause) {
            events.events.push_back(FileEvents::pause);
            ++m_held;
        }
        found.clear();
    };
    const auto hand_over = [&](bool pause) {
        auto lock = take_lock(m_mutex);
        hand_over_locked(pause);
        const bool wake = window_waits_for(job);
        lock.unlock();
        if (wake)
            m_to_window.notify_all();
    };
    const auto wait_for_room = [&] {
        auto lock = take_lock(m_mutex);
        // A file behind the front waits while too much is held; the front never does.
        const auto room = [&] {
            return m_shutdown || job->cancelled || m_held < events_ahead || (!m_jobs.empty() && m_jobs.front() == job);
        };
        if (!room()) {
            ++m_full_workers;
            m_to_workers.wait(lock, room);
            --m_full_workers;
        }
        return !m_shutdown && !job->cancelled;
    };
    // Asked by the search between lines and inside one long match: a file dropped, or an
    // engine ending, leaves its worker free at once rather than running on detached.
    const KeepGoing keep_going = [&] { return !job->cancelled && !m_shutdown; };

    FoldedFileResult result;
    if (!file) {
        result.not_found = true;
    } else {
        // The window's search pauses before each read after the file's first buffer.
        const auto before_read = [&] {
            if (file->bytes_read() < default_read_buffer)
                return true;
            // The window helps with a file of one buffer only: a longer one is left to the
            // workers, which pause in it as the window's search would.
            if (helping) {
                given_back = true;
                return false;
            }
            hand_over(true);
            if (!wait_for_room())
                stopped = true;
            return !stopped;
        };
        // Held by reference, and let go of before the question goes.
        file->set_before_read(std::ref(before_read));
        const LineSink sink = [&](qint64 line) {
            found.push_back(line);
            // Many hits in one buffer reach the window in pieces.
            if (found.size() >= 4096)
                hand_over(false);
        };
        const TextFormat format = read_format(*file);
        job->begun.store(true, std::memory_order_relaxed);
        // The user chose another encoding meanwhile: what this gives is not what the window
        // reads, and the window searches the file again.
        stale = chosen_encoding() != key.encoding;
        if (matcher->exact()) {
            static_cast<FileSearchResult &>(result) =
                search_text_file(*file, matcher->phrase(), sink, {LineTest::Shortcut, 0, format, keep_going});
        } else {
            result = search_text_file(*file, *matcher, sink, {LineTest::Shortcut, 0, format, keep_going});
        }
        stopped = stopped || result.stopped;
        result.gave_up = result.gave_up && !stopped;
        result.text_cut = file->document() && file->document()->status == documents::ReadStatus::Truncated;
        file->set_before_read(nullptr);
    }
    // A file of the walk searched whole stays open for the window's look at it, where
    // that look needs no name.
    int kept = -1;
    if (file && !given_back && !stopped && job->item.plain && job->item.open_folder
        && job->item.open_folder->marks_renames())
        kept = hold_file(file->take_descriptor());
    file.reset();
    auto lock = take_lock(m_mutex);
    if (given_back) {
        // Searched afresh by a worker, from its start.
        ++m_helps_given_back;
        if (!job->cancelled) {
            job->cancelled = true;
            m_held -= qsizetype(job->events.events.size());
            auto fresh = std::make_shared<Job>();
            fresh->item = job->item;
            fresh->key = job->key;
            fresh->workers_only = true;
            std::replace(m_jobs.begin(), m_jobs.end(), job, fresh);
            m_unclaimed_from = 0;
        }
        lock.unlock();
        m_to_workers.notify_all();
        return;
    }
    hand_over_locked(false);
    if (helping)
        ++m_helps_done;
    if (!job->cancelled) {
        job->events.done = true;
        job->events.result = result;
        job->events.descriptor = std::exchange(kept, -1);
    }
    const bool wake = window_waits_for(job);
    lock.unlock();
    release_file(kept);
    if (wake)
        m_to_window.notify_all();
}

}  // namespace search
