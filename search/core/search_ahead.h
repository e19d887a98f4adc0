#pragma once
// The files of a run searched ahead of the window, on worker threads.
//
// A run's files come from a source (the file list's names, then the walk) that a thread of
// its own reads ahead. Worker threads search them in that order, each with a matcher of its
// own, and keep what each search gave as the window's paced search would have handed it
// out: the hits in order, and a mark where that search would have paused for events
// (before each read after a file's first buffer). The window's thread takes the files
// one by one, in order, and replays those events, so it lists, pauses and stops exactly as
// if it had searched the file itself, while the files after it are being searched.
//
// What is held ahead is bounded: at most `files_ahead` files searched or being searched
// ahead of the one taken, and a search that is not the front one waits at a pause while
// the events held pass `events_ahead`. The front file never waits, so a file with any
// number of hits streams through.
//
// Everything here is asked on one thread (the window's); the workers and the source's
// thread touch no widget and nothing of the caller's.
#include "drive_map.h"
#include "folder_walk.h"
#include "folded_search.h"
#include "text_format.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace search {

// What a path named when it was looked at: a file that changed, went or was replaced since
// has another stamp.
struct FileStamp {
    int error = 0;   // errno of stat(), 0 when it succeeded
    quint64 device = 0, inode = 0, mode = 0, size = 0, links = 0;
    qint64 modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
    bool is_folder() const;
};
FileStamp stamp_of(const DriveMap &drives, const QString &path);
// The same for the file `name` (host bytes) of the open folder `folder`.
FileStamp stamp_in(int folder, const QByteArray &name);
// The same for the open file `file`: its links are 0 once no name names it.
FileStamp stamp_of_open(int file);

// One step of a run: a file to search, or a folder of the walk whose files follow.
struct RunItem {
    bool folder_mark = false;   // the walk enters the folder `relative`
    QString relative;           // the folder's path below the walk's root (a file of the walk: its folder's)
    QString folder;             // a file's folder, or the folder entered (drive-letter model)
    QString name;               // its name in that folder
    QString shown;              // the name its entries show; empty for a file of the walk
    QString entry_folder;       // the folder its entries join `shown` to
    // A file of the walk: its folder as the walk held it open (none when it holds none),
    // and whether the folder listed it as a regular file itself.
    std::shared_ptr<const OpenFolder> open_folder;
    bool plain = false;
    QByteArray host_name;       // a file of the walk: its name's host bytes

    // The name its entries show: for a file of the walk its path below the root, made
    // only when asked (most files give no entry).
    QString shown_name() const;
};

// Gives a run's items in order; asked on the source's own thread.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    virtual std::optional<RunItem> next() = 0;
};

// The listed names of `folder`, then (when `walk` names a root and a file pattern) every
// folder below the root as FolderWalk walks it, each followed by its files as list_files
// lists them.
std::unique_ptr<ItemSource> run_items(DriveMap drives, QString folder, QStringList names,
                                      std::optional<std::pair<QString, QString>> walk);

// What the phrase of a search was, when it was searched.
struct SearchKey {
    QString phrase;
    SearchOptions options;
    std::optional<Encoding> encoding;   // the encoding the user chose, or none
    friend bool operator==(const SearchKey &, const SearchKey &) = default;
};

// Pauses and hits of one file, as taken by the window's thread.
struct FileEvents {
    static constexpr qint64 pause = 0;   // an event that is no line number
    std::vector<qint64> events;          // line numbers, and `pause` where events run
    bool done = false;                   // the search of the file has ended
    bool stale = false;                  // the file was read in an encoding other than the key's
    FileStamp stamp;                     // the file as its search found it
    FoldedFileResult result;             // once done
    // Once done, for a file of the walk in a folder that marks renames: the file as its
    // search opened it, still open (the job's own, closed when the job goes), which tells
    // by itself whether it changed, or its name now names another (stamp_of_open). -1
    // when none is held.
    int descriptor = -1;
};

class SearchAhead : public std::enable_shared_from_this<SearchAhead> {
public:
    static constexpr int files_ahead = 256;
    static constexpr qsizetype events_ahead = 8 * 1024 * 1024;   // 64 MiB of line numbers
    static constexpr qsizetype items_ahead = 4096;               // items listed ahead
    static constexpr int reach_step = files_ahead / 2;   // files the reach moves before idle workers wake
    // Files after the ones being searched whose reading from the disk begins ahead of
    // their search, once a file is found not in memory.
    static constexpr int files_read_ahead = 4;
    static constexpr qsizetype window_batch = 8;         // files done ahead before a waiting window wakes
    static constexpr std::chrono::milliseconds window_patience{4};   // then it wakes for what there is

    // `threads` workers, searching in `drives`. With none, only the items are listed ahead,
    // and the window searches every file itself (claim_or_take).
    static std::shared_ptr<SearchAhead> make(DriveMap drives, int threads);
    bool has_workers() const { return m_threads > 1; }
    // Ends the work: waits a little for the threads (a search inside one long match is
    // told to stop, and ends within milliseconds), and leaves a thread that still has not
    // ended to end by itself (it holds what it uses), so that the window never waits for it. To be called once, before the last owner lets go.
    void finish();
    ~SearchAhead();
    SearchAhead(const SearchAhead &) = delete;
    SearchAhead &operator=(const SearchAhead &) = delete;

    // Drops everything held and goes on with the items of `source`, searched with `key`.
    // `walk`: the walk's root and pattern that the source goes on with, if any.
    void start(std::unique_ptr<ItemSource> source, const SearchKey &key,
               std::optional<std::pair<QString, QString>> walk);
    // Keeps the items, drops what their searches gave, and searches them again with `key`.
    void research(const SearchKey &key);
    const SearchKey &key() const { return m_key; }
    const std::optional<std::pair<QString, QString>> &walk() const { return m_walk; }

    // The front item, waiting for the source to give one; nothing when it has no more.
    // It stays as it is (and held) while the caller keeps it, popped or not.
    std::shared_ptr<const RunItem> front();
    // Adds to `taken` what the front file's search gave since the last take, waiting until
    // it gave something or ended, or `wait` has passed (false; a zero wait does not wait).
    // The front item must be a file.
    bool take(FileEvents &taken, std::chrono::milliseconds wait);
    // Searches one file ahead that no worker has taken, here, on the window's thread, when
    // it takes one buffer (a longer one is left to the workers): the window's time while
    // a worker searches the front file. False when there was none to take. Only for a
    // search that never runs long on one buffer (the exact one).
    bool help();
    // Whether a worker is reading the front file (not only about to).
    bool front_begun() const;
    // Takes the front file to be searched by the caller, when no worker has begun it
    // (Claimed); or else adds to `taken` what its search gave, as take() does without a
    // wait (Taken), or tells that it gave nothing yet (Pending).
    enum class Front { Claimed, Taken, Pending };
    Front claim_or_take(FileEvents &taken);
    // Searches the front file again: it is not what was searched.
    void redo_front();
    // Done with the front item.
    void pop();
    // Drops everything: the workers end their files at their next pause.
    void stop();

private:
    SearchAhead(DriveMap drives, int threads);
    struct Job;
    void work();
    void list();
    void drop_jobs();   // with the lock held
    // The jobs the window is done with, handed out to be let go of without the lock (with it held).
    std::vector<std::shared_ptr<Job>> take_spent();
    void take_spent(std::vector<std::shared_ptr<Job>> &spent);   // into `spent`, which gives its room
    // The same for the files they held open, to be closed without the lock (close_files).
    std::vector<int> take_spent_files();
    void take_spent_files(std::vector<int> &files);
    static void close_files(std::vector<int> &files);
    bool window_waits_for(const std::shared_ptr<Job> &job) const;   // with the lock held
    // With the lock held: whether the front file gave something or ended (or nothing is left).
    bool front_ready() const;
    // With the lock held, the front file ready: take()'s taking; whether workers wait for room.
    bool take_locked(FileEvents &taken);
    // `helping`: on the window's thread, which gives a file of more than one buffer back.
    void search(const std::shared_ptr<Job> &job, const SearchKey &key, bool helping);
    // The files next to be claimed that no one has read ahead yet, read ahead (TextFile::read_ahead).
    void read_ahead_next();

    DriveMap m_drives;
    mutable std::mutex m_mutex;
    std::condition_variable m_to_window;    // a job gave events, or the source an item
    std::condition_variable m_to_workers;   // a job to search, the front moved, a stop
    std::condition_variable m_to_source;    // room for items, a new source
    std::deque<std::shared_ptr<Job>> m_jobs;   // the front first
    // Jobs the window is done with, let go of by the lister, which made them: memory is
    // given back on the thread that took it, and the window's thread spends nothing on it.
    std::vector<std::shared_ptr<Job>> m_spent;
    // The files spent jobs held open (FileEvents::descriptor), closed by the next worker
    // to take a file, or the lister: the window's thread spends nothing on them.
    std::vector<int> m_spent_files;
    std::shared_ptr<ItemSource> m_source;
    std::optional<std::pair<QString, QString>> m_walk;
    quint64 m_epoch = 0;        // counts the sources started
    bool m_source_done = true;
    SearchKey m_key;
    qsizetype m_held = 0;       // events held in jobs, not taken yet
    qsizetype m_unclaimed_from = 0;   // every file of m_jobs before this index is claimed
    std::atomic<bool> m_shutdown = false;   // also read without the lock, by the searches
    int m_threads = 0;
    // Threads waiting, so that a change wakes only those it concerns.
    int m_idle_workers = 0;     // for a file to search
    int m_reach_moved = 0;      // files that came into the workers' reach since they were last woken
    int m_full_workers = 0;     // for room, with events held
    bool m_lister_waits = false;
    qint64 m_helps_done = 0;          // files the window searched ahead itself
    qint64 m_helps_given_back = 0;    // files it gave back to the workers as too long
    bool m_window_waits = false;        // for the front file's events
    std::chrono::steady_clock::time_point m_window_waits_since;   // since when
    bool m_window_waits_item = false;   // for an item from the source
    int m_ended = 0;                        // threads that have ended
    std::condition_variable m_to_finish;    // a thread has ended
    std::vector<std::thread> m_workers;
    std::thread m_lister;
};

}  // namespace search
