// window_bench: whole window actions on the real windows, offscreen, each set beside the
// operation it calls, run alone in the same process on the same data.
//
//   window_bench folder-click DIR PHRASE REPS      Vornilex's Command3 click over DIR's files,
//                                                  until the closing message, vs search_folder
//   window_bench page-click FILE FROM REPS OUT     the ▼ click from top line FROM - 1 (the view
//                                                  then starts at FROM) vs read_window; the
//                                                  view's text goes to OUT as UTF-8
//   window_bench esc-stop FILE REPS [DUE_MS]       Esc during 検索 of FILE (a long file), due
//                                                  DUE_MS (50) into the run: from the moment
//                                                  the key is pressed to the end of the run
//                                                  (the closing message), vs 0.1 s
//   window_bench regex-esc FILE PATTERN BUTTON REPS [DUE_MS]
//                                                  the same with 正規表現 on and PATTERN in
//                                                  Text1: BUTTON Command1 searches FILE,
//                                                  Command3 the folder that holds it; a
//                                                  run the line's budget ends before the
//                                                  key is counted (gave_up), and its end
//                                                  timed all the same
//   window_bench measure-click TEXT CHOSEN REPS [MODE]
//                                                  Quellatto's 測定 click on the UTF-8 file TEXT
//                                                  in Text1 (mode MODE, スペース有り if none) vs
//                                                  measure_text, and vs toRawText (raw_s)
//   window_bench keystroke TEXT REPS               one character typed into the middle of the
//                                                  UTF-8 file TEXT in the counter window's
//                                                  Text1, until painted, vs the same box in a
//                                                  window without the status line
//   window_bench paste TEXT REPS                   the UTF-8 file TEXT pasted into the empty
//                                                  Text1, vs the same box without the line
//   window_bench hit-list ENTRIES                  List1 of a shown search window with ENTRIES
//                                                  hit entries appended, committed and laid out:
//                                                  heap and resident bytes per entry
//
// Each verb prints one line "key=value ..." on standard output: medians of REPS runs after
// one warm-up (keystroke and paste: an even number of runs, after a warm-up pair each
// way), wall and cpu seconds of the window action and of the operation alone,
// alternating, the answers of both sides and "same=1" when they agree, and the process's
// peak resident memory. The platform is offscreen unless QT_QPA_PLATFORM says otherwise.
#include "app_setup.h"
#include "drive_map.h"
#include "hit_entry.h"
#include "hit_list_model.h"
#include "list_controls.h"
#include "live_figures.h"
#include "measure.h"
#include "page_view.h"
#include "paragraph_text.h"
#include "status_line.h"
#include "search.h"
// Both programs name their window header form1.h: each is taken from its own folder.
#include "../../counter/ui/form1.h"
#include "../../search/ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

double wall_now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Only this process's threads: the window and the operations run on the one thread.
double cpu_now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

class Timer {
public:
    Timer() : m_wall(wall_now()), m_cpu(cpu_now()) {}
    Cost elapsed() const { return {wall_now() - m_wall, cpu_now() - m_cpu}; }

private:
    double m_wall;
    double m_cpu;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Medians of the window's runs and of the operation's, wall and cpu.
struct Runs {
    std::vector<double> window_wall, window_cpu, alone_wall, alone_cpu;
    void add(const Cost &window, const Cost &alone)
    {
        window_wall.push_back(window.wall);
        window_cpu.push_back(window.cpu);
        alone_wall.push_back(alone.wall);
        alone_cpu.push_back(alone.cpu);
    }
    void print() const
    {
        std::printf("window_s=%.6f window_cpu_s=%.6f alone_s=%.6f alone_cpu_s=%.6f",
                    median(window_wall), median(window_cpu), median(alone_wall), median(alone_cpu));
    }
};

// The process's peak resident memory (VmHWM), and its resident memory now (VmRSS), in KiB.
long status_kib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Bytes the allocator has handed out and not had back (small blocks and mapped ones).
qint64 heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

template <class T>
T *control(const QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QByteArray absolute(const char *path)
{
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
}

// The search window on a drive C: that is `root`, with the lists on C:\ itself, and its
// messages answered at once (recorded, with the moment they were asked).
struct SearchWindow {
    explicit SearchWindow(const QByteArray &root)
        : drives(search::DriveMap::with_root(root))
    {
        // The start folder does not exist on this drive: the lists open the working
        // directory, which is the drive's root.
        QDir::setCurrent(QFile::decodeName(root));
        form = std::make_unique<search::Form1>(drives, QStringLiteral("C:\\app"));
        form->set_message_handler([this](QWidget *, const search::MessageRequest &request) {
            message_at = wall_now();
            message_cpu_at = cpu_now();
            message = request.text;
            messages << request.text;
            return search::MessageAnswer::Ok;
        });
        form->start_up();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the search window was not exposed");
        file1 = control<search::FileList>(form.get(), "File1");
        dir1 = control<search::DirList>(form.get(), "Dir1");
    }

    QStringList names() const
    {
        QStringList all;
        for (int i = 0; i < file1->count(); ++i)
            all << file1->name_at(i);
        return all;
    }

    search::DriveMap drives;
    std::unique_ptr<search::Form1> form;
    search::FileList *file1 = nullptr;
    search::DirList *dir1 = nullptr;
    QString message;      // the last message, and every one since `messages` was cleared
    QStringList messages;
    double message_at = 0;
    double message_cpu_at = 0;
};

int folder_click(const char *dir, const QString &phrase, int reps)
{
    SearchWindow w(absolute(dir));
    control<QLineEdit>(w.form.get(), "Text1")->setText(phrase);
    auto *command3 = control<QPushButton>(w.form.get(), "Command3");
    const QString folder = w.dir1->path();
    const QStringList names = w.names();

    std::vector<std::pair<qsizetype, qint64>> hits;
    search::FolderOutcome outcome{};
    std::vector<double> shown;   // from the click to the list showing every entry
    const auto alone = [&] {
        hits.clear();
        const Timer timer;
        outcome = search::search_folder(w.drives, folder, names, phrase,
                                        [&](qsizetype at, qint64 line) { hits.emplace_back(at, line); });
        return timer.elapsed();
    };
    const auto click = [&] {
        w.message.clear();
        const double wall = wall_now();
        const double cpu = cpu_now();
        QTest::mouseClick(command3, Qt::LeftButton);
        const Cost cost{w.message_at - wall, w.message_cpu_at - cpu};
        QCoreApplication::processEvents();   // the list shows its last entries
        shown.push_back(wall_now() - wall);
        return cost;
    };

    click();
    alone();
    Runs runs;
    for (int i = 0; i < reps; ++i) {
        const Cost window = click();
        runs.add(window, alone());
    }

    // The window's entries and message against the operation's.
    const search::HitListModel *list = w.form->hit_list();
    bool same = list->count() == qsizetype(hits.size());
    for (qsizetype i = 0; same && i < list->count(); ++i)
        same = list->text_at(i) == search::make_hit_entry(names.at(hits[size_t(i)].first), hits[size_t(i)].second);
    const QString expected = outcome == search::FolderOutcome::Finished       ? QStringLiteral("検索を終了しました")
                           : outcome == search::FolderOutcome::NothingFound ? QStringLiteral("見つかりません")
                                                                              : QString();
    same = same && w.message == expected;

    runs.print();
    shown.erase(shown.begin());   // the warm-up
    std::printf(" shown_s=%.6f", median(shown));
    std::printf(" files=%lld entries=%lld alone_entries=%lld same=%d peak_kib=%ld\n",
                static_cast<long long>(names.size()), static_cast<long long>(list->count()),
                static_cast<long long>(hits.size()), int(same), status_kib("VmHWM:"));
    return same ? 0 : 1;
}

// Esc pressed during a run, at a moment the run does not choose: the key is due a fixed
// time into the run, and reaches the window at its next pause for events, as a person's
// key does. The time is from when it was due to the closing message. `button` starts the
// run: Command1 searches the file, Command3 the folder that holds it.
//
// With a regular expression a run may also end on its own before the key comes: the
// line's budget gives up (the 複雑すぎる message, and for a folder 見つかりません). Such a run counts
// as ended in time when `may_give_up`; any other end (a hit, a run read to its end with
// no word of giving up) is a fault.
int esc_stop(const char *path, const QString &phrase, bool regex, const char *button, int reps, int due_ms,
             bool may_give_up)
{
    const QFileInfo file(QFile::decodeName(absolute(path)));
    SearchWindow w(QFile::encodeName(file.absolutePath()));
    const int row = int(w.names().indexOf(file.fileName()));
    if (row < 0) {
        std::fprintf(stderr, "%s is not in the file list\n", path);
        return 2;
    }
    w.file1->set_selected(row);
    control<QAction>(w.form.get(), "mnuregex")->setChecked(regex);
    auto *text1 = control<QLineEdit>(w.form.get(), "Text1");
    text1->setText(phrase);
    auto *start = control<QPushButton>(w.form.get(), button);
    const double due_after = due_ms / 1000.0;

    std::vector<double> latencies;
    std::vector<double> searched;   // seconds the run took, up to its closing message
    bool stopped = true;            // every run ended by the key
    bool ended = true;              // every run ended by the key or by giving up
    int gave_up = 0;                // runs that the budget ended before the key
    for (int i = 0; i <= reps; ++i) {
        w.message.clear();
        w.messages.clear();
        const double started = wall_now();
        QTimer key;
        key.setSingleShot(true);
        key.setTimerType(Qt::PreciseTimer);   // a coarse timer may fire a little early
        QObject::connect(&key, &QTimer::timeout, text1, [text1] { QTest::keyClick(text1, Qt::Key_Escape); });
        key.start(due_ms);
        start->click();
        // A run that ended on its own before the key came was not stopped by it.
        const bool by_key = w.message == QStringLiteral("検索を中止しました");
        // 検索 ends with the budget's word; フォルダ検索 then closes as a run without hits.
        const bool by_budget = !by_key && !w.messages.isEmpty() && w.messages.size() <= 2
                            && w.messages.first().startsWith(QStringLiteral("正規表現の照合が複雑すぎるため"))
                            && (w.messages.size() == 1 || w.messages.last() == QStringLiteral("見つかりません"));
        if (!by_key && !by_budget)
            std::fprintf(stderr, "run %d ended with: %s\n", i, qPrintable(w.messages.join(QStringLiteral(" | "))));
        stopped = stopped && by_key;
        ended = ended && (by_key || (may_give_up && by_budget));
        gave_up += i > 0 && by_budget;
        key.stop();
        if (i == 0)
            continue;   // the warm-up reads the file into the page cache
        latencies.push_back(w.message_at - (started + due_after));
        searched.push_back(w.message_at - started);
    }
    std::printf("esc_s=%.6f esc_max_s=%.6f run_s=%.6f stopped=%d gave_up=%d ended=%d peak_kib=%ld\n",
                median(latencies), *std::max_element(latencies.begin(), latencies.end()), median(searched),
                int(stopped), gave_up, int(ended), status_kib("VmHWM:"));
    return ended ? 0 : 1;
}

int page_click(const char *path, double from, int reps, const char *out)
{
    const QFileInfo file(QFile::decodeName(absolute(path)));
    SearchWindow w(QFile::encodeName(file.absolutePath()));
    const int row = int(w.names().indexOf(file.fileName()));
    if (row < 0) {
        std::fprintf(stderr, "%s is not in the file list\n", path);
        return 2;
    }
    w.file1->set_selected(row);   // the first page, and the file the ▼ click reads
    auto *label2 = control<QLabel>(w.form.get(), "Label2");
    auto *command6 = control<QPushButton>(w.form.get(), "Command6");
    const QString top = search::format_number(from - 1);
    const QString path_in_window = w.dir1->path() + u'\\' + file.fileName();

    search::PageWindow window;
    const auto alone = [&] {
        const Timer timer;
        window = search::read_window(w.drives, path_in_window, from, from + 10, from + 10);
        return timer.elapsed();
    };
    const auto click = [&] {
        label2->setText(top);
        const Timer timer;
        QTest::mouseClick(command6, Qt::LeftButton);
        return timer.elapsed();
    };

    click();
    alone();
    Runs runs;
    for (int i = 0; i < reps; ++i) {
        const Cost shown = click();
        runs.add(shown, alone());
    }

    // The box holds paragraphs: its lines read back with \n where the file has CR LF.
    QString shown = control<QPlainTextEdit>(w.form.get(), "Text2")->toPlainText();
    QString expected = window.text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool same = shown == expected && label2->text() == search::format_number(from);
    QFile text(QString::fromLocal8Bit(out));
    if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    text.write(window.text.toUtf8());

    runs.print();
    std::printf(" lines=%lld label2=%s same=%d peak_kib=%ld\n", static_cast<long long>(window.count),
                qPrintable(label2->text()), int(same), status_kib("VmHWM:"));
    return same ? 0 : 1;
}

QString read_utf8(const char *path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

int measure_click(const char *path, const QString &chosen, int reps, counter::Mode mode)
{
    const QString text = read_utf8(path);
    if (text.isEmpty())
        return 2;

    counter::prepare_application(*qApp);
    auto *window = new counter::Form1;
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("the counter window was not exposed");
    auto *text1 = control<QPlainTextEdit>(window, "Text1");
    const Timer typing;
    counter::set_box_text(text1, text);
    QCoreApplication::processEvents();
    const double set_seconds = typing.elapsed().wall;
    control<QLineEdit>(window, "Text4")->setText(chosen);
    for (QAction *item : window->findChildren<QAction *>()) {
        if (item->isCheckable() && item->data().isValid() && counter::Mode(item->data().toInt()) == mode)
            item->trigger();
    }
    auto *command1 = control<QPushButton>(window, "Command1");
    auto *text2 = control<QLineEdit>(window, "Text2");

    qint64 alone_result = -1;
    const auto alone = [&] {
        const Timer timer;
        alone_result = counter::measure_text(text, mode, chosen).result;
        return timer.elapsed();
    };
    // The copy of the box's text that the edit modes start with; the modes of a chosen
    // string read the text where the box keeps it.
    qsizetype raw_size = 0;
    const auto raw = [&] {
        const Timer timer;
        raw_size = text1->document()->toRawText().size();
        return timer.elapsed();
    };
    const auto click = [&] {
        text2->clear();
        const Timer timer;
        QTest::mouseClick(command1, Qt::LeftButton);
        return timer.elapsed();
    };

    click();
    alone();
    raw();
    Runs runs, raw_runs;
    for (int i = 0; i < reps; ++i) {
        const Cost counted = click();
        runs.add(counted, alone());
        raw_runs.add(counted, raw());
        // The click may have written an edited text back: count the same text each time.
        if (counter::box_text(text1) != text)
            counter::set_box_text(text1, text);
    }
    const QString shown = text2->text();
    const bool same = shown == QString::number(alone_result) && raw_size > 0;

    runs.print();
    std::printf(" raw_s=%.6f raw_cpu_s=%.6f", median(raw_runs.alone_wall), median(raw_runs.alone_cpu));
    std::printf(" set_text_s=%.3f result=%s alone_result=%lld same=%d peak_kib=%ld\n", set_seconds,
                qPrintable(shown), static_cast<long long>(alone_result), int(same), status_kib("VmHWM:"));
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return same ? 0 : 1;
}

// The counter window, and beside it the yardstick: the same box in a window of the same
// size without the status line.
struct CounterAndBox {
    counter::Form1 *window = nullptr;
    QPlainTextEdit *text1 = nullptr;
    std::unique_ptr<QWidget> plain;
    QPlainTextEdit *box = nullptr;

    CounterAndBox()
    {
        counter::prepare_application(*qApp);
        window = new counter::Form1;
        window->show();
        text1 = control<QPlainTextEdit>(window, "Text1");
        plain = std::make_unique<QWidget>();
        plain->resize(window->size());
        box = counter::new_paragraph_box(plain.get());
        box->setGeometry(text1->geometry());
        plain->show();
        if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowExposed(plain.get()))
            qWarning("a window was not exposed");
    }
    ~CounterAndBox()
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The status line counts the text that Text1 holds.
    bool figures_right() const
    {
        return window->status_line()->figures() == counter::text_figures(counter::box_text(text1));
    }
};

// Runs `action` on the counter's Text1 and on the plain box in turn, twice each to warm up
// and then `reps` times (made even), prints the runs and whether both ended with the same
// text and right figures. The side that goes first changes from run to run: the two boxes
// share the face's glyph cache, so the first of a pair draws a glyph at a place it has not
// been drawn at before and the second finds it ready, and each side is to pay that as
// often. With an odd number of runs one side went first once more, and the median of its
// runs was one that paid (a keystroke's first of a pair took up to twice the second);
// the warm-up, one pair each way, leaves the runs after it less of that to pay.
template <typename Action>
int in_turn(CounterAndBox &w, int reps, const Action &action)
{
    action(w.text1);
    action(w.box);
    action(w.box);
    action(w.text1);
    reps += reps % 2;
    Runs runs;
    for (int i = 0; i < reps; ++i) {
        Cost ours, plain;
        if (i % 2 == 0) {
            ours = action(w.text1);
            plain = action(w.box);
        } else {
            plain = action(w.box);
            ours = action(w.text1);
        }
        runs.add(ours, plain);
    }
    const bool same = w.figures_right() && counter::box_text(w.text1) == counter::box_text(w.box);
    runs.print();
    std::printf(" characters=%lld same=%d peak_kib=%ld\n",
                static_cast<long long>(w.window->status_line()->figures().characters), int(same),
                status_kib("VmHWM:"));
    return same ? 0 : 1;
}

int keystroke(const char *path, int reps)
{
    const QString text = read_utf8(path);
    if (text.isEmpty())
        return 2;
    CounterAndBox w;
    for (QPlainTextEdit *box : {w.text1, w.box}) {
        counter::set_box_text(box, text);
        QTextCursor middle(box->document());
        middle.setPosition(box->document()->characterCount() / 2);
        box->setTextCursor(middle);
    }
    QCoreApplication::processEvents();

    const auto type = [](QPlainTextEdit *box) {
        const Timer timer;
        QTest::keyClick(box, Qt::Key_A);
        QCoreApplication::processEvents();
        return timer.elapsed();
    };
    return in_turn(w, reps, type);
}

int paste(const char *path, int reps)
{
    const QString text = read_utf8(path);
    if (text.isEmpty())
        return 2;
    CounterAndBox w;
    const auto paste_into = [&](QPlainTextEdit *box) {
        counter::set_box_text(box, {});
        QCoreApplication::processEvents();
        const Timer timer;
        box->insertPlainText(text);
        QCoreApplication::processEvents();
        return timer.elapsed();
    };
    return in_turn(w, reps, paste_into);
}

int hit_list(qint64 entries)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    SearchWindow w(QFile::encodeName(root.path()));
    search::HitListModel *list = w.form->hit_list();
    auto *view = control<search::HitListView>(w.form.get(), "List1");
    QCoreApplication::processEvents();

    // As a folder search of 200 files hands them out: runs of entries of one file, the
    // name one shared string per file.
    constexpr int files = 200;
    malloc_trim(0);
    const qint64 heap_before = heap_in_use();
    const long rss_before = status_kib("VmRSS:");
    const Timer timer;
    const double start = wall_now();
    for (int f = 0; f < files; ++f) {
        const QString name = QStringLiteral("doc%1.txt").arg(f, 5, 10, QLatin1Char('0'));
        const qint64 first = entries * f / files;
        const qint64 last = entries * (f + 1) / files;
        for (qint64 e = first; e < last; ++e)
            list->append(name, 1000 + 7 * (e - first));
    }
    list->commit();
    // The view lays out its rows in batches, one batch a timer round: let them all run
    // (the scroll range stops growing for a good while), then show the last entries.
    int maximum = -1;
    double steady_since = wall_now();
    const double deadline = steady_since + 120;
    while (wall_now() - steady_since < 0.3 && wall_now() < deadline) {
        QTest::qWait(1);
        const int now = view->verticalScrollBar()->maximum();
        if (now != maximum)
            steady_since = wall_now();
        maximum = now;
    }
    view->scrollToBottom();
    QCoreApplication::processEvents();
    // Up to the last batch, not the quiet wait after it.
    const Cost cost{steady_since - start, timer.elapsed().cpu};
    const qint64 heap_after = heap_in_use();
    const long rss_after = status_kib("VmRSS:");

    const QString last_entry = search::make_hit_entry(QStringLiteral("doc00199.txt"),
                                                      1000 + 7 * (entries - 1 - entries * (files - 1) / files));
    const bool same = list->rowCount() == entries && list->count() == entries
                   && view->model()->rowCount() == entries && list->text_at(entries - 1) == last_entry;
    std::printf("window_s=%.6f window_cpu_s=%.6f entries=%lld heap_bytes_per_entry=%.1f "
                "rss_bytes_per_entry=%.1f scroll_max=%d same=%d peak_kib=%ld\n",
                cost.wall, cost.cpu, static_cast<long long>(entries),
                double(heap_after - heap_before) / double(entries),
                double(rss_after - rss_before) * 1024.0 / double(entries), maximum, int(same),
                status_kib("VmHWM:"));
    return same ? 0 : 1;
}

int usage()
{
    std::fputs("usage: window_bench folder-click DIR PHRASE REPS\n"
               "       window_bench page-click FILE FROM REPS OUT\n"
               "       window_bench esc-stop FILE REPS [DUE_MS]\n"
               "       window_bench regex-esc FILE PATTERN BUTTON REPS [DUE_MS]\n"
               "       window_bench measure-click TEXT CHOSEN REPS [MODE]\n"
               "       window_bench keystroke TEXT REPS\n"
               "       window_bench paste TEXT REPS\n"
               "       window_bench hit-list ENTRIES\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows read the user's remembered options: the benchmark runs the designed
    // defaults, in a configuration folder of its own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    const QByteArray verb = argc > 1 ? argv[1] : "";
    if (verb == "folder-click" && argc == 5)
        return folder_click(argv[2], QString::fromUtf8(argv[3]), std::max(1, atoi(argv[4])));
    if (verb == "page-click" && argc == 6)
        return page_click(argv[2], search::leading_number(QString::fromUtf8(argv[3])),
                          std::max(1, atoi(argv[4])), argv[5]);
    if (verb == "esc-stop" && (argc == 4 || argc == 5))
        // A phrase the file does not hold: the search reads on.
        return esc_stop(argv[2], QStringLiteral("zzqqxxyy"), false, "Command1", std::max(1, atoi(argv[3])),
                        argc == 5 ? std::max(0, atoi(argv[4])) : 50, false);
    if (verb == "regex-esc" && (argc == 6 || argc == 7)) {
        const QByteArray button = argv[4];
        if (button != "Command1" && button != "Command3")
            return usage();
        return esc_stop(argv[2], QString::fromUtf8(argv[3]), true, argv[4], std::max(1, atoi(argv[5])),
                        argc == 7 ? std::max(0, atoi(argv[6])) : 50, true);
    }
    if (verb == "measure-click" && (argc == 5 || argc == 6))
        return measure_click(argv[2], QString::fromUtf8(argv[3]), std::max(1, atoi(argv[4])),
                             counter::Mode(argc == 6 ? std::clamp(atoi(argv[5]), 0, 8) : 0));
    if (verb == "keystroke" && argc == 4)
        return keystroke(argv[2], std::max(1, atoi(argv[3])));
    if (verb == "paste" && argc == 4)
        return paste(argv[2], std::max(1, atoi(argv[3])));
    if (verb == "hit-list" && argc == 3)
        return hit_list(std::max(1LL, atoll(argv[2])));
    return usage();
}
