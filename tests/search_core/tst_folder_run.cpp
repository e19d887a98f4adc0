// The folder run: the order of the files, the place kept when the list loses a name, the
// files counted, and the outcome, with the window played by the test.
#include "fixture.h"
#include "folder_run.h"

#include "search.h"

#include <QDir>
#include <QThread>
#include <sched.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using search::RunOutcome;
using search::RunScope;

namespace {

// A window whose file list and phrase the test changes at a given pause of the run.
class ScriptedWindow : public search::RunWindow {
public:
    QStringList names;
    QString typed = u"cat"_s;
    std::function<void(int pause)> at_pause;   // the pauses before each listed position, from 0
    QStringList entries;                        // "name:line"
    QStringList refusals;
    int pauses = 0;

    QString phrase() const override { return typed; }
    search::SearchOptions chosen;
    search::SearchOptions options() const override { return chosen; }
    QString folder() const override { return u"C:\\"_s; }
    qsizetype file_count() const override { return names.size(); }
    QString file_at(qsizetype position) const override { return names.value(position); }
    QString pattern() const override { return u"*.txt"_s; }
    bool pump() override
    {
        if (at_pause)
            at_pause(pauses);
        ++pauses;
        return true;
    }
    std::function<void()> at_due;               // the pauses inside a file
    bool pump_if_due() override
    {
        if (at_due)
            at_due();
        return true;
    }
    void hit(const QString &, const QString &name, qsizetype, qint64 line) override
    {
        entries << name + u':' + QString::number(line);
    }
    bool refused(const QString &reason) override
    {
        refusals << reason;
        return true;
    }
    bool gave_up(const QString &, qint64) override { return true; }
    bool too_long(const QString &, qint64) override { return true; }
};

}  // namespace

class TstFolderRun : public QObject {
    Q_OBJECT
private slots:
    void place_follows_a_removed_name_data();
    void place_follows_a_removed_name();
    void counts_only_files_read();
    void stop_before_a_file();
    void same_entries_on_any_number_of_threads_data();
    void same_entries_on_any_number_of_threads();
    void same_entries_from_the_disk();
    void one_processor_searches_on_the_window_data();
    void one_processor_searches_on_the_window();
    void changes_after_searching_ahead_data();
    void changes_after_searching_ahead();
    void walk_changes_after_searching_ahead_data();
    void walk_changes_after_searching_ahead();
    void stop_while_every_worker_is_busy();
    void stop_while_a_match_takes_long();
};

namespace {

QByteArray big_file(int lines, int hit_every)
{
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
        bytes += (i % hit_every == 0 ? "a cat here\r\n" : "line of the middle\r\n");
    return bytes;
}

// The entries each name gives when searched by itself with search_file.
QStringList one_by_one(const Fixture &f, const QStringList &names, const QString &phrase)
{
    QStringList entries;
    for (const QString &name : names)
        search::search_file(f.drives(), u"C:\\"_s, name, phrase,
                            [&](qint64 line) { entries << name + u':' + QString::number(line); });
    return entries;
}

qsizetype threads_now()
{
    return QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

qsizetype descriptors_now()
{
    return QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size();
}

// Writes the file to the disk and lets the page cache go of it, where the file system does so.
bool evict(const QByteArray &host)
{
    const int fd = ::open(host.constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

void TstFolderRun::place_follows_a_removed_name_data()
{
    QTest::addColumn<int>("pause");     // the pause before this position
    QTest::addColumn<int>("row");       // the row removed there
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("total");

    QTest::newRow("a row searched already") << 2 << 0 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"d.txt:1"_s} << qint64(4);
    QTest::newRow("the row just searched") << 2 << 1 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"d.txt:1"_s} << qint64(4);
    QTest::newRow("the row about to be searched") << 2 << 2 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"d.txt:1"_s} << qint64(3);
    QTest::newRow("a later row") << 1 << 3 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s} << qint64(3);
    QTest::newRow("the last row, as the run ends") << 3 << 3 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s} << qint64(3);
}

void TstFolderRun::place_follows_a_removed_name()
{
    QFETCH(int, pause);
    QFETCH(int, row);
    QFETCH(QStringList, entries);
    QFETCH(qint64, total);

    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        QVERIFY(f.write(name, "cat\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed);
    window.at_pause = [&](int at) {
        if (at == pause) {
            QVERIFY(::unlink(f.host(window.names.at(row).toLatin1()).constData()) == 0);
            window.names.removeAt(row);
            run.removed(row);
        }
    };
    QCOMPARE(run.run(), RunOutcome::Finished);
    QCOMPARE(window.entries, entries);
    QCOMPARE(run.state().figures.files, qint64(entries.size()));
    QCOMPARE(run.state().figures.total, std::optional<qint64>(total));
}

// A listed name whose file has gone, or that names a folder, is visited but not counted.
void TstFolderRun::counts_only_files_read()
{
    Fixture f;
    QVERIFY(f.write("a.txt", "dog\r\n"));
    QVERIFY(f.write("empty.txt", ""));
    QVERIFY(::mkdir(f.host("folder.txt").constData(), 0755) == 0);
    ScriptedWindow window;
    window.names = {u"a.txt"_s, u"gone.txt"_s, u"empty.txt"_s, u"folder.txt"_s};
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed);
    QCOMPARE(run.run(), RunOutcome::NothingFound);
    QCOMPARE(run.state().figures.files, qint64(2));
    QCOMPARE(run.state().figures.total, std::optional<qint64>(4));
}

// A stop in the pause before a file: that file is not begun, and the run says stopped.
void TstFolderRun::stop_before_a_file()
{
    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        QVERIFY(f.write(name, "cat\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}),
                          RunScope::ListedAndBelow);
    window.at_pause = [&](int at) {
        if (at == 1)
            run.stop();
    };
    QCOMPARE(run.run(), RunOutcome::Stopped);
    QCOMPARE(window.entries, QStringList{u"a.txt:1"_s});
    QCOMPARE(run.state().figures.files, qint64(1));
}

void TstFolderRun::same_entries_on_any_number_of_threads_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
    QTest::newRow("more workers than files ahead") << 80;
}

// Small files, files without a hit, a name that is a folder, and a long file with many hits
// that one worker takes while the others go far ahead: the window gets the entries of
// searching every file alone, in list order.
void TstFolderRun::same_entries_on_any_number_of_threads()
{
    QFETCH(int, threads);
    Fixture f;
    ScriptedWindow window;
    for (int i = 0; i < 150; ++i) {
        const QByteArray name = QByteArray::number(1000 + i) + ".txt";
        QByteArray bytes = i == 3 ? big_file(200000, 3) : i % 3 == 0 ? QByteArray("dog\r\n") : "x\r\ncat\r\n";
        QVERIFY(f.write(name, bytes));
        window.names << QString::fromLatin1(name);
    }
    QVERIFY(::mkdir(f.host("1200.txt").constData(), 0755) == 0);
    window.names << u"1200.txt"_s;
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed,
                          {}, threads);
    QCOMPARE(run.run(), RunOutcome::Finished);
    QCOMPARE(window.entries, one_by_one(f, window.names, window.typed));
    QCOMPARE(run.state().figures.files, qint64(150));
}

// Long files not in memory are read ahead when a worker finds one so, the next files too,
// listed ones and those of the walk: the run gives the entries it gives with every file in
// memory, and leaves no descriptor open.
void TstFolderRun::same_entries_from_the_disk()
{
    Fixture f;
    ScriptedWindow window;
    QVERIFY(::mkdir(f.host("sub").constData(), 0755) == 0);
    QByteArrayList hosts;
    for (int i = 0; i < 24; ++i) {
        const QByteArray name = QByteArray::number(1000 + i) + ".txt";
        // Long files (past what opening reads), a few short ones among them.
        const QByteArray bytes = i % 5 == 2 ? QByteArray("x\r\ncat\r\n") : big_file(8000 + 500 * i, 7 + i);
        const QByteArray path = i % 2 ? "sub/" + name : name;
        QVERIFY(f.write(path, bytes));
        hosts << f.host(path);
        if (i % 2 == 0)
            window.names << QString::fromLatin1(name);
    }
    const auto run_once = [&] {
        window.entries.clear();
        search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}),
                              RunScope::ListedAndBelow, {}, 2);
        [&] { QCOMPARE(run.run(), RunOutcome::Finished); }();
        return window.entries;
    };
    const QStringList in_memory = run_once();
    QCOMPARE(in_memory.size() > 1000, true);
    for (const QByteArray &host : hosts)
        QVERIFY(evict(host));
    const qsizetype descriptors = descriptors_now();
    QCOMPARE(run_once(), in_memory);
    QCOMPARE(descriptors_now(), descriptors);
}

void TstFolderRun::one_processor_searches_on_the_window_data()
{
    QTest::addColumn<bool>("regex");
    QTest::newRow("the exact phrase") << false;
    QTest::newRow("a regular expression") << true;
}

// On one processor the run has no workers: only the lister's thread besides the window's,
// which searches every file itself, with any matcher, to the entries of searching alone;
// and a phrase changed on the way is read at the next file.
void TstFolderRun::one_processor_searches_on_the_window()
{
    QFETCH(bool, regex);
    cpu_set_t all, one;
    QVERIFY(::sched_getaffinity(0, sizeof all, &all) == 0);
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    QVERIFY(::sched_setaffinity(0, sizeof one, &one) == 0);
    const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof all, &all); });
    QCOMPARE(QThread::idealThreadCount(), 1);

    Fixture f;
    ScriptedWindow window;
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = QByteArray::number(1000 + i) + ".txt";
        QVERIFY(f.write(name, i == 3 ? big_file(200000, 3) : i % 3 == 0 ? QByteArray("dog\r\n") : "x\r\ncat\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::SearchOptions options;
    options.regex = regex;
    window.typed = regex ? u"ca[t]"_s : u"cat"_s;
    window.chosen = options;
    const qsizetype before = threads_now();
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, options), RunScope::Listed);
    qsizetype during = 0;
    window.at_pause = [&](int at) {
        during = std::max(during, threads_now());
        if (at == 12)
            window.typed = regex ? u"do[g]"_s : u"dog"_s;
    };
    QCOMPARE(run.run(), RunOutcome::Finished);
    QCOMPARE(during, before + 1);
    const QStringList cats = one_by_one(f, window.names.mid(0, 12), u"cat"_s);
    const QStringList dogs = one_by_one(f, window.names.mid(12), u"dog"_s);
    QCOMPARE(window.entries, cats + dogs);
}

void TstFolderRun::changes_after_searching_ahead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("phrase") << u"phrase"_s
        << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:2"_s, u"d.txt:2"_s, u"e.txt:2"_s};
    QTest::newRow("file rewritten") << u"rewrite c"_s
        << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:3"_s, u"d.txt:1"_s, u"e.txt:1"_s};
    QTest::newRow("file grown") << u"grow c"_s
        << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"c.txt:3"_s, u"d.txt:1"_s, u"e.txt:1"_s};
    QTest::newRow("file gone") << u"remove d"_s
        << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"e.txt:1"_s};
}

// What changes while the run is at b, after the files behind it were searched ahead: the
// run gives what it finds when it reaches each file.
void TstFolderRun::changes_after_searching_ahead()
{
    QFETCH(QString, change);
    QFETCH(QStringList, entries);
    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        QVERIFY(f.write(name, "cat\r\ndog\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed,
                          {}, 2);
    window.at_pause = [&](int at) {
        if (at == 0)
            QThread::msleep(100);   // time for the workers to search every file ahead
        if (at != 2)
            return;
        if (change == u"phrase")
            window.typed = u"dog"_s;
        else if (change == u"rewrite c")
            QVERIFY(f.write("c.txt", "dog\r\ndog\r\ncat and more\r\n"));
        else if (change == u"grow c")
            QVERIFY(f.write("c.txt", "cat\r\ndog\r\ncat\r\n"));
        else if (change == u"remove d")
            QVERIFY(::unlink(f.host("d.txt").constData()) == 0);
    };
    QCOMPARE(run.run(), RunOutcome::Finished);
    QCOMPARE(window.entries, entries);
}

void TstFolderRun::walk_changes_after_searching_ahead_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("entries");

    const QString a = u"sub\\a.txt:1"_s, b = u"sub\\b.txt:1"_s, d = u"sub\\d.txt:1"_s, e = u"sub\\e.txt:1"_s;
    QTest::newRow("nothing") << QString() << QStringList{a, b, u"sub\\c.txt:1"_s, d, e};
    QTest::newRow("file rewritten") << u"rewrite c"_s << QStringList{a, b, u"sub\\c.txt:3"_s, d, e};
    QTest::newRow("rewritten to the same size") << u"swap c"_s << QStringList{a, b, u"sub\\c.txt:2"_s, d, e};
    QTest::newRow("file grown") << u"grow c"_s << QStringList{a, b, u"sub\\c.txt:1"_s, u"sub\\c.txt:3"_s, d, e};
    QTest::newRow("file gone") << u"remove d"_s << QStringList{a, b, u"sub\\c.txt:1"_s, e};
    QTest::newRow("renamed away, another in its place") << u"rename c away"_s
        << QStringList{a, b, u"sub\\c.txt:2"_s, d, e};
    QTest::newRow("another renamed over it") << u"rename over c"_s << QStringList{a, b, u"sub\\c.txt:2"_s, d, e};
}

// The same for files of the walk, which the workers search in the folder the walk holds
// open: each file is as the run finds it when it reaches it, whatever took its name, and
// once the run is gone no file of it is left open.
void TstFolderRun::walk_changes_after_searching_ahead()
{
    QFETCH(QString, change);
    QFETCH(QStringList, entries);
    Fixture f;
    QVERIFY(::mkdir(f.host("sub").constData(), 0755) == 0);
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        QVERIFY(f.write(QByteArray("sub/") + name, "cat\r\ndog\r\n"));
    const QByteArray c = f.host("sub/c.txt");
    const qsizetype descriptors = descriptors_now();
    ScriptedWindow window;
    {
        search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}),
                              RunScope::ListedAndBelow, {}, 2);
        // The pauses before each file of the walk.
        window.at_pause = [&](int at) {
            if (at == 0)
                QThread::msleep(100);   // time for the workers to search every file ahead
            if (at != 2)
                return;
            if (change == u"rewrite c")
                QVERIFY(f.write("sub/c.txt", "dog\r\ndog\r\ncat and more\r\n"));
            else if (change == u"swap c")
                QVERIFY(f.write("sub/c.txt", "dog\r\ncat\r\n"));
            else if (change == u"grow c")
                QVERIFY(f.write("sub/c.txt", "cat\r\ndog\r\ncat\r\n"));
            else if (change == u"remove d")
                QVERIFY(::unlink(f.host("sub/d.txt").constData()) == 0);
            else if (change == u"rename c away")
                QVERIFY(::rename(c.constData(), f.host("sub/c.old").constData()) == 0
                        && f.write("sub/c.txt", "dog\r\ncat\r\n"));
            else if (change == u"rename over c")
                QVERIFY(f.write("sub/new.tmp", "dog\r\ncat\r\n")
                        && ::rename(f.host("sub/new.tmp").constData(), c.constData()) == 0);
        };
        QCOMPARE(run.run(), RunOutcome::Finished);
    }
    QCOMPARE(window.entries, entries);
    QCOMPARE(descriptors_now(), descriptors);
}

// Every worker inside a long file when the run stops: the run ends at once, and once it is
// gone no thread and no descriptor of it is left.
void TstFolderRun::stop_while_every_worker_is_busy()
{
    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        QVERIFY(f.write(name, big_file(300000, 7)));
        window.names << QString::fromLatin1(name);
    }
    const qsizetype threads = threads_now();
    const qsizetype descriptors = descriptors_now();
    {
        search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}),
                              RunScope::Listed, {}, 3);
        window.at_pause = [&](int at) {
            if (at == 0)
                QThread::msleep(50);   // every worker has begun a file
        };
        // The first pause inside a.txt once some of its hits are listed.
        window.at_due = [&] {
            if (!window.entries.isEmpty())
                run.stop();
        };
        QCOMPARE(run.run(), RunOutcome::Stopped);
        // The hits of a.txt's first buffer only.
        QVERIFY(!window.entries.isEmpty());
        QVERIFY(window.entries.size() < 300000 / 7 / 4);
        QVERIFY(window.entries.last().startsWith(u"a.txt:"_s));
        QCOMPARE(run.state().figures.files, qint64(1));
    }
    QCOMPARE(threads_now(), threads);
    QCOMPARE(descriptors_now(), descriptors);
}

// A file of one read whose lines take the pattern long (the whole file some twenty seconds
// here): its worker gives nothing for seconds, yet the window is let take input, and a
// stop ends the run at once. The worker inside its match is told too, and ends with the
// run rather than searching the rest of its file.
void TstFolderRun::stop_while_a_match_takes_long()
{
    Fixture f;
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i)
        bytes += QByteArray(200, 'a') + "\r\n";
    bytes += "ab\r\n";
    QVERIFY(bytes.size() < 256 * 1024);
    QVERIFY(f.write("slow.txt", bytes));
    ScriptedWindow window;
    window.names = {u"slow.txt"_s};
    const qsizetype threads = threads_now();
    search::SearchOptions regex;
    regex.regex = true;
    const QString pattern = u"(?:a|aa){1,14}[bc]"_s;
    {
        search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(pattern, regex), RunScope::Listed,
                              {}, 1);
        window.typed = pattern;
        window.chosen = regex;
        int waits = 0;
        window.at_due = [&] {
            if (++waits == 3)
                run.stop();
        };
        QCOMPARE(run.run(), RunOutcome::Stopped);
        QCOMPARE(waits, 3);
        QVERIFY(window.entries.isEmpty());
    }
    // Long before the file's end, however busy the machine.
    QTRY_COMPARE_WITH_TIMEOUT(threads_now(), threads, 5000);
}

QTEST_MAIN(TstFolderRun)
#include "tst_folder_run.moc"
