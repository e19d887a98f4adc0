// counter_bench: Quellatto's engine on a large text, as one whole process or timed inside.
//
//   counter_bench measure MODE FILE [CHOSEN]      FILE is UTF-8 (what wc -m reads): decode it,
//                                                 count under MODE (0-8), print the result
//   counter_bench compare FIRST SECOND            UTF-16LE files (what cmp -l reads): compare,
//                                                 print the number of difference entries
//   counter_bench align FIRST SECOND             UTF-8 files: align them, print the elements
//                                                 deleted and inserted (what diff lists)
//   counter_bench time-measure MODE FILE CHOSEN N the median of N runs of measure_text alone
//   counter_bench time-compare FIRST SECOND N     the median of N runs of compare_texts alone
//   counter_bench info FILE                       code units, code points and CR LF pairs
//
// Every form prints its peak memory (the whole process's) on standard error.
#include "aligned_compare.h"
#include "compare.h"
#include "measure.h"
#include "text_pass.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets up the memory of [data, data + bytes), about to be written, in one step rather than
// one page fault per page as the writes reach it: where large pages are missing, a fresh
// 20 MB text takes 5,000 faults of 4 KiB, each a trip into the kernel and back. Only a
// request (Linux 5.14 and later): an older kernel declines it and the writes fault the
// pages in as before.
void populate_buffer(void *data, std::size_t bytes)
{
    constexpr int populate_write = 23;   // MADV_POPULATE_WRITE
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes + page - 1) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, populate_write);
}

// A whole file in memory, mapped with every page at once: the same page-cache pages that
// cmp and wc read out of, with neither a copy nor fresh memory. Fresh memory is what a
// machine without large pages makes dear: one fault and one zeroed 4 KiB page after
// another, which for these 20 MB files cost twice the whole comparison there.
class FileText {
public:
    explicit FileText(const char *path)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size < 0) {
            // not read: ok() stays false
        } else if (info.st_size == 0) {
            m_ok = true;   // an empty text; nothing to map
        } else {
            void *mapped = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                m_data = static_cast<const char *>(mapped);
                m_size = info.st_size;
                m_ok = true;
            }
        }
        ::close(fd);
    }
    ~FileText()
    {
        if (m_data)
            ::munmap(const_cast<char *>(m_data), std::size_t(m_size));
    }
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;

    bool ok() const { return m_ok; }
    // The file as UTF-16LE text, in place.
    QStringView utf16() const
    {
        return QStringView(reinterpret_cast<const char16_t *>(m_data), m_size / 2);
    }
    // The file as UTF-8 text, decoded (a bad byte becomes a replacement character).
    QString utf8() const
    {
        // UTF-8 never takes fewer bytes than UTF-16 takes units: the text gets room for
        // as many units as the file has bytes, and is populated slice by slice ahead of
        // the decoder, only as far as it can write, since Japanese takes three bytes a
        // character and leaves most of that room untouched.
        QString text(m_size, Qt::Uninitialized);
        counter::detail::advise_large_buffer(text.data(), std::size_t(text.size()) * 2);
        QStringDecoder decoder(QStringDecoder::Utf8);
        constexpr qint64 slice = 1 << 20;
        QChar *end = text.data();
        for (qint64 from = 0; from < m_size; from += slice) {
            const qint64 bytes = std::min(slice, m_size - from);
            populate_buffer(end, std::size_t(bytes) * 2);
            end = decoder.appendToBuffer(end, QByteArrayView(m_data + from, bytes));
        }
        text.truncate(end - text.constData());
        return text;
    }

private:
    const char *m_data = nullptr;
    qint64 m_size = 0;
    bool m_ok = false;
};

// The process's peak resident memory, from /proc: getrusage would report the peak of the
// process that started us too, since Linux keeps it across exec.
void print_peak_memory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:"))
            std::fprintf(stderr, "peak_kib %lld\n", line.mid(6).trimmed().split(' ').value(0).toLongLong());
    }
}

int usage()
{
    std::fprintf(stderr, "usage: counter_bench measure MODE FILE [CHOSEN] | compare FIRST SECOND |\n"
                         "       align FIRST SECOND |\n"
                         "       time-measure MODE FILE CHOSEN N | time-compare FIRST SECOND N |"
                         " info FILE\n");
    return 2;
}

bool parse_mode(const char *arg, counter::Mode &mode)
{
    bool ok = false;
    const int value = QByteArray(arg).toInt(&ok);
    if (!ok || value < 0 || value > 8)
        return false;
    mode = counter::Mode(value);
    return true;
}

template <class Run>
double median_seconds(int repetitions, Run run)
{
    std::vector<double> seconds;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

qint64 count_entries(QStringView first, QStringView second)
{
    qint64 entries = 0;
    counter::compare_texts(first, second, [&](const QString &entry) {
        // A difference entry, not the same-text entry.
        entries += entry.endsWith(u"が違います。");
    });
    return entries;
}

int run(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const QByteArray command = argv[1];
    counter::Mode mode{};

    if (command == "measure" && (argc == 4 || argc == 5) && parse_mode(argv[2], mode)) {
        const FileText file(argv[3]);
        if (!file.ok())
            return 1;
        const QString text = file.utf8();
        const QString chosen = argc == 5 ? QString::fromUtf8(argv[4]) : QString();
        std::printf("%lld\n", counter::measure_text(text, mode, chosen).result);
        return 0;
    }
    if (command == "compare" && argc == 4) {
        const FileText first(argv[2]);
        const FileText second(argv[3]);
        if (!first.ok() || !second.ok())
            return 1;
        std::printf("%lld\n", count_entries(first.utf16(), second.utf16()));
        return 0;
    }
    if (command == "align" && argc == 4) {
        const FileText first_file(argv[2]);
        const FileText second_file(argv[3]);
        if (!first_file.ok() || !second_file.ok())
            return 1;
        const QString first = first_file.utf8();
        const QString second = second_file.utf8();
        const counter::Alignment alignment = counter::align_texts(first, second);
        if (alignment.outcome != counter::Alignment::Outcome::Aligned) {
            std::printf("gave up\n");
            return 1;
        }
        // The elements as the alignment cuts them: a line break is one.
        auto elements = [](QStringView run) {
            qint64 count = 0;
            for (qsizetype i = 0; i < run.size(); i += counter::element_length(run, i))
                ++count;
            return count;
        };
        qint64 changed = 0;
        for (const counter::ChangedRun &run : alignment.runs) {
            changed += elements(QStringView(first).sliced(run.first_from, run.first_to - run.first_from));
            changed += elements(QStringView(second).sliced(run.second_from, run.second_to - run.second_from));
        }
        std::printf("%lld\n", changed);
        return 0;
    }
    if (command == "time-measure" && argc == 6 && parse_mode(argv[2], mode)) {
        const FileText file(argv[3]);
        if (!file.ok())
            return 1;
        const QString text = file.utf8();
        const QString chosen = QString::fromUtf8(argv[4]);
        qint64 result = 0;
        const double seconds = median_seconds(std::max(1, atoi(argv[5])), [&] {
            result = counter::measure_text(text, mode, chosen).result;
        });
        std::printf("%.6f %lld\n", seconds, result);
        return 0;
    }
    if (command == "time-compare" && argc == 5) {
        const FileText first(argv[2]);
        const FileText second(argv[3]);
        if (!first.ok() || !second.ok())
            return 1;
        qint64 entries = count_entries(first.utf16(), second.utf16());
        const double seconds = median_seconds(std::max(1, atoi(argv[4])), [&] {
            entries = count_entries(first.utf16(), second.utf16());
        });
        std::printf("%.6f %lld\n", seconds, entries);
        return 0;
    }
    if (command == "info" && argc == 3) {
        const FileText file(argv[2]);
        if (!file.ok())
            return 1;
        const QString text = file.utf8();
        qint64 code_points = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            code_points += !text[i].isLowSurrogate() || i == 0 || !text[i - 1].isHighSurrogate();
        std::printf("%lld %lld %lld\n", qint64(text.size()), code_points,
                    counter::count_line_breaks(text));
        return 0;
    }
    return usage();
}

}  // namespace

int main(int argc, char **argv)
{
    const int status = run(argc, argv);
    print_peak_memory();
    return status;
}
