#pragma once
// A search run as the window runs it: 検索 (the file list's selection) and フォルダ検索
// (every position of the file list, then with サブフォルダも検索 every folder below).
//
// The run decides everything about the order: the listed positions first, each read from
// the file list when the run reaches it, then the folders of the walk, each listed when
// it is entered. For each file it reads the phrase and the options afresh, as a person may
// change them meanwhile; a pattern that no longer compiles is told once and the last good
// one goes on. It hands out the hits in order, keeps the figures of the status bar, and
// ends with an outcome the window turns into its closing message.
//
// The window feeds the run through RunWindow and shows what it is told. Events run only
// where the run lets them (RunWindow::pump), and a window that has gone meanwhile is not
// touched again.
#include "drive_map.h"
#include "folded_search.h"
#include "search_ahead.h"
#include "search_run.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace search {

// What a run reads from the window and tells it, on the window's thread.
class RunWindow {
public:
    virtual ~RunWindow() = default;

    // What the window shows now.
    virtual QString phrase() const = 0;
    virtual SearchOptions options() const = 0;
    virtual QString folder() const = 0;                    // Dir1's folder
    virtual qsizetype file_count() const = 0;              // File1's names
    virtual QString file_at(qsizetype position) const = 0; // empty past the end
    virtual QString pattern() const = 0;                   // File1's pattern

    // Lets pending events run; false when the window has gone meanwhile.
    [[nodiscard]] virtual bool pump() = 0;
    // The same when a frame's time has passed since events last ran; true otherwise.
    [[nodiscard]] virtual bool pump_if_due() = 0;
    // A hit: line `line` of the file `name` as its entry shows it, a name that `folder`
    // (the folder the file was found in, or the walk's root) joins to the file's path.
    // `position`: the file's position in the file list, -1 for a file of the walk.
    virtual void hit(const QString &folder, const QString &name, qsizetype position, qint64 line) = 0;
    // The phrase read for a file is no valid regular expression (the engine's `reason`).
    [[nodiscard]] virtual bool refused(const QString &reason) = 0;
    // The expression's effort limit was reached on line `line` of `name`.
    [[nodiscard]] virtual bool gave_up(const QString &name, qint64 line) = 0;
    // Line `line` of `name` was too long for the expression to be tested on; told once a
    // run, and the search went on.
    [[nodiscard]] virtual bool too_long(const QString &name, qint64 line) = 0;
};

// A window whose folder, names and phrase never change, that lets no events run and asks
// nothing: search_folder, the benchmarks and the tests run the window's run through it.
class FixedRunWindow : public RunWindow {
public:
    using Sink = std::function<void(const QString &folder, const QString &name, qsizetype position,
                                    qint64 line)>;
    FixedRunWindow(QString folder, QStringList names, QString phrase, SearchOptions options, Sink on_hit,
                   QString pattern = {});

    QString phrase() const override { return m_phrase; }
    SearchOptions options() const override { return m_options; }
    QString folder() const override { return m_folder; }
    qsizetype file_count() const override { return m_names.size(); }
    QString file_at(qsizetype position) const override { return m_names.value(position); }
    QString pattern() const override { return m_pattern; }
    bool pump() override { return true; }
    bool pump_if_due() override { return true; }
    void hit(const QString &folder, const QString &name, qsizetype position, qint64 line) override
    {
        m_on_hit(folder, name, position, line);
    }
    bool refused(const QString &) override { return true; }
    bool gave_up(const QString &, qint64) override { return true; }
    bool too_long(const QString &, qint64) override { return true; }

private:
    QString m_folder;
    QStringList m_names;
    QString m_phrase;
    SearchOptions m_options;
    Sink m_on_hit;
    QString m_pattern;
};

enum class RunOutcome {
    Gone,           // the window went away: nothing more may be done with it
    Stopped,        // Esc or 検索を中止: "検索を中止しました"
    NothingFound,   // "見つかりません"
    Finished,       // "検索を終了しました" after a folder search; nothing after 検索
};

enum class RunScope {
    Selected,       // 検索: the file list's selected file, `selected` below
    Listed,         // フォルダ検索: every position of the file list
    ListedAndBelow, // and then every folder below, with サブフォルダも検索
};

class FolderRun {
public:
    // `matcher`: the phrase read when the run was asked for, already prepared (an empty
    // phrase and a refused pattern search nothing, and the window says so itself).
    // `selected`: the file of a RunScope::Selected run.
    // The files are searched ahead on `threads` worker threads (0: as many as the machine
    // runs at once, and none on one processor), and handed to the window in order.
    FolderRun(const DriveMap &drives, RunWindow &window, PhraseMatcher matcher, RunScope scope,
              QString selected = {}, int threads = 0);
    ~FolderRun();
    FolderRun(const FolderRun &) = delete;
    FolderRun &operator=(const FolderRun &) = delete;

    // Runs to the end, a stop, or the window going away; the work ahead is dropped then.
    RunOutcome run();

    // The figures, the stop and the clock.
    SearchRun &state() { return m_state; }
    const SearchRun &state() const { return m_state; }
    void stop() { m_state.stop(); }

    // The file list lost the name at `row` (the user deleted that file while the run goes
    // on): the run's position follows the list, so the file that came next is still the
    // next one searched, and a file not yet reached leaves the total.
    void removed(qsizetype row);

private:
    struct Searched {
        bool gone = false;      // the window went away
        bool opened = false;    // the file could be read
        bool not_found = false;
        bool stopped = false;   // the search was stopped inside the file
    };
    // Reads the phrase and options, then searches `name` of `folder`, its entries joined to
    // `entry_folder`. `walked`: the file's item, for a file of the walk, whose entries show
    // its path below the root; any other file's entries show `name`.
    Searched search_one(const QString &folder, const QString &name, const QString &entry_folder,
                        qsizetype position, const RunItem *walked = nullptr);
    // Replays what a worker's search of the front file gave; `shown` gives the name its
    // entries show. `taken`: what was taken of it already (`given_first`: something was).
    void replay(const QString &folder, const QString &name, const std::function<const QString &()> &shown,
                const QString &entry_folder, qsizetype position, const RunItem *walked,
                const std::function<bool()> &keep_going, FileEvents &taken, bool given_first,
                FoldedFileResult &result, bool &stopped, bool &paused);
    [[nodiscard]] bool read_phrase();
    SearchKey key() const;
    // Starts the work ahead again from the file the run reaches now, in `folder`.
    void restart_ahead(const QString &folder, const QString &name);
    RunOutcome run_selected();
    RunOutcome run_listed();
    RunOutcome run_walk();

    const DriveMap &m_drives;
    RunWindow &m_window;
    PhraseMatcher m_matcher;
    RunScope m_scope;
    QString m_selected;
    SearchRun m_state;
    std::optional<std::pair<QString, SearchOptions>> m_refused;   // the last pattern refused
    bool m_told_too_long = false;   // a line too long for the expression was told
    qint64 m_hits = 0;          // hits handed out
    qint64 m_visited = 0;       // files visited, read or not
    bool m_walking = false;     // the listed positions are done
    qsizetype m_position = 0;   // the listed position being searched or next
    qsizetype m_positions = 0;  // the positions to visit, counted at the start
    bool m_begun = false;       // the file at m_position is being searched
    std::shared_ptr<SearchAhead> m_ahead;
    // The folder of the walk the run is in, held open by the walk, when its path named that
    // very folder as the run entered it: its files are looked at by their names in it.
    std::shared_ptr<const OpenFolder> m_entered;
};

}  // namespace search
