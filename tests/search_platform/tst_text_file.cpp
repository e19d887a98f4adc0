#include "text_file.h"

#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace search;
using namespace Qt::StringLiterals;

class TstTextFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void reads_a_regular_file_to_its_end();
    void cannot_open_data();
    void cannot_open();
    void tells_what_it_looked_at();
    void reads_what_was_added_after_opening();
    void reads_as_opened_when_asked_data();
    void reads_as_opened_when_asked();
    void reads_a_file_not_in_memory_data();
    void reads_a_file_not_in_memory();
    void read_ahead_opens_nothing_else_data();
    void read_ahead_opens_nothing_else();
    void moved_from_file_reads_as_ended();
    void closes_its_descriptor();
    void hands_over_its_own_descriptor_data();
    void hands_over_its_own_descriptor();
    void delete_removes_a_regular_file();
    void delete_removes_a_link_not_its_target();
    void delete_never_removes_other_kinds_data();
    void delete_never_removes_other_kinds();

private:
    QByteArray host(const char *name) const { return m_dir->path().toLocal8Bit() + "/" + name; }
    void write(const char *name, const QByteArray &content);
    std::unique_ptr<QTemporaryDir> m_dir;
    DriveMap m_drives;
};

void TstTextFile::write(const char *name, const QByteArray &content)
{
    const int fd = ::open(host(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

void TstTextFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_drives = DriveMap::with_root(m_dir->path().toLocal8Bit());
    write("a.txt", "abc\r\ndef");
    write("empty.txt", "");
    QVERIFY(::mkdir(host("folder.txt"), 0755) == 0);
    QVERIFY(::mkfifo(host("x.txt"), 0644) == 0);
    QVERIFY(::symlink("a.txt", host("link.txt")) == 0);
    QVERIFY(::symlink("folder.txt", host("dirlink.txt")) == 0);
    QVERIFY(::symlink("missing.txt", host("dangling.txt")) == 0);
}

void TstTextFile::reads_a_regular_file_to_its_end()
{
    for (const QString &path : {u"C:\\a.txt"_s, u"C:\\\\link.txt"_s}) {
        std::optional<TextFile> f = TextFile::open(m_drives, path);
        QVERIFY(f);
        char buffer[64];
        QCOMPARE(f->read(buffer, sizeof buffer), 8);
        QCOMPARE(QByteArray(buffer, 8), "abc\r\ndef"_ba);
        QCOMPARE(f->read(buffer, sizeof buffer), 0);
    }
    std::optional<TextFile> empty = TextFile::open(m_drives, u"C:\\empty.txt"_s);
    QVERIFY(empty);
    char byte;
    QCOMPARE(empty->read(&byte, 1), 0);
}

void TstTextFile::cannot_open_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("looked_error");   // what the look before opening tells
    QTest::newRow("FIFO does not block") << u"C:\\x.txt"_s << 0;
    QTest::newRow("folder") << u"C:\\folder.txt"_s << 0;
    QTest::newRow("link to a folder") << u"C:\\dirlink.txt"_s << 0;
    QTest::newRow("dangling link") << u"C:\\dangling.txt"_s << ENOENT;
    QTest::newRow("missing") << u"C:\\none.txt"_s << ENOENT;
    QTest::newRow("no name: the folder") << u"C:\\"_s << 0;
    QTest::newRow("unknown drive") << u"Q:\\a.txt"_s << ENOENT;
    QTest::newRow("device") << u"C:\\..\\..\\..\\..\\..\\..\\..\\..\\dev\\zero"_s << 0;
}

void TstTextFile::cannot_open()
{
    QFETCH(QString, path);
    QFETCH(int, looked_error);
    QVERIFY(!TextFile::open(m_drives, path));
    struct stat looked {};
    int error = -1;
    QVERIFY(!TextFile::open(m_drives, path, looked, error));
    QCOMPARE(error, looked_error);
    if (error == 0)
        QVERIFY(!S_ISREG(looked.st_mode));

    // The same name opened in its folder, as a walk that listed it as a regular file opens
    // it: what it has become since is refused alike, and told alike.
    const QString name = path.mid(3);
    if (!path.startsWith(u"C:\\"_s) || name.isEmpty() || name.contains(u'\\'))
        return;
    const int folder = ::open(host("").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const auto close_folder = qScopeGuard([folder] { ::close(folder); });
    looked = {};
    error = -1;
    QVERIFY(!TextFile::open_in(folder, name.toUtf8(), true, m_drives, path, looked, error));
    QCOMPARE(error, looked_error);
    if (error == 0)
        QVERIFY(!S_ISREG(looked.st_mode));
}

void TstTextFile::tells_what_it_looked_at()
{
    struct stat looked {};
    int error = -1;
    std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\link.txt"_s, looked, error);
    QVERIFY(f);
    QCOMPARE(error, 0);
    struct stat target {};
    QCOMPARE(::stat(host("a.txt").constData(), &target), 0);
    QCOMPARE(looked.st_ino, target.st_ino);   // the link's target, as opened
    QCOMPARE(looked.st_size, off_t(8));

    // Opened in its folder: a name listed as a regular file tells the file it opened; one
    // that has become a link since is followed, as its path would be.
    const int folder = ::open(host("").constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const auto close_folder = qScopeGuard([folder] { ::close(folder); });
    for (const char *name : {"a.txt", "link.txt"}) {
        looked = {};
        error = -1;
        f = TextFile::open_in(folder, name, true, m_drives, u"C:\\"_s + QLatin1StringView(name), looked, error);
        QVERIFY(f);
        QCOMPARE(error, 0);
        QCOMPARE(looked.st_ino, target.st_ino);
        char buffer[16];
        QCOMPARE(f->read(buffer, sizeof buffer), 8);
    }
}

void TstTextFile::reads_what_was_added_after_opening()
{
    std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\a.txt"_s);
    QVERIFY(f);
    char buffer[64];
    QCOMPARE(f->read_at(0, buffer, sizeof buffer), 8);   // its end, as opened
    const int fd = ::open(host("a.txt").constData(), O_WRONLY | O_APPEND);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "\r\nghi", 5), ssize_t(5));
    ::close(fd);
    // Both ways of reading go past the size the file had when it was opened.
    QCOMPARE(f->read_at(0, buffer, sizeof buffer), 13);
    QCOMPARE(f->read_at(10, buffer, sizeof buffer), 3);
    QCOMPARE(QByteArray(buffer, 3), "ghi"_ba);
    QCOMPARE(f->read(buffer, sizeof buffer), 13);
    QCOMPARE(QByteArray(buffer, 13), "abc\r\ndef\r\nghi"_ba);
    QCOMPARE(f->read(buffer, sizeof buffer), 0);
}

void TstTextFile::reads_as_opened_when_asked_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("held whole when opened") << "abc\r\ndef"_ba;
    QTest::newRow("longer than what opening reads") << QByteArray(3 * 1024 * 1024 + 5, 'x');
}

// A file that grows while it is read reads as it was when it opened, and its last bytes
// tell its end; bytes added later are not read.
void TstTextFile::reads_as_opened_when_asked()
{
    QFETCH(QByteArray, content);
    write("b.txt", content);
    std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\b.txt"_s);
    QVERIFY(f);
    f->read_as_opened();
    const int fd = ::open(host("b.txt").constData(), O_WRONLY | O_APPEND);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "\r\nghi", 5), ssize_t(5));
    ::close(fd);
    QByteArray read;
    std::vector<char> buffer(256 * 1024);
    bool ended = false;
    for (;;) {
        const qint64 n = f->read(buffer.data(), qint64(buffer.size()));
        QVERIFY(n >= 0);
        if (n == 0)
            break;
        QVERIFY(!ended);   // nothing after the read that told the end
        read.append(buffer.data(), n);
        ended = f->reached_end();
    }
    QVERIFY(ended);
    QCOMPARE(read.size(), content.size());
    QVERIFY(read == content);
}

void TstTextFile::reads_a_file_not_in_memory_data()
{
    QTest::addColumn<qint64>("evicted_from");
    QTest::addColumn<qint64>("evicted_length");   // 0: to the end
    QTest::addColumn<qint64>("cut_to");           // truncated once opened; -1: never
    QTest::addColumn<bool>("read_ahead");         // read ahead before it is opened
    QTest::newRow("none of it") << qint64(0) << qint64(0) << qint64(-1) << false;
    QTest::newRow("none of it, read ahead") << qint64(0) << qint64(0) << qint64(-1) << true;
    QTest::newRow("its start only") << qint64(0) << qint64(1024 * 1024) << qint64(-1) << false;
    QTest::newRow("past its start only") << qint64(8192) << qint64(0) << qint64(-1) << false;
    QTest::newRow("cut short once opened") << qint64(0) << qint64(0) << qint64(100 * 1000) << false;
    QTest::newRow("read ahead, then cut short once opened") << qint64(0) << qint64(0) << qint64(100 * 1000) << true;
    QTest::newRow("emptied once opened") << qint64(0) << qint64(0) << qint64(0) << false;
}

// A file read from the disk, wholly or in part, is read ahead when it opens (or before):
// it reads the same bytes in order as one in memory, and a file cut short meanwhile reads
// to its new end, as the read of any file would.
void TstTextFile::reads_a_file_not_in_memory()
{
    QFETCH(qint64, evicted_from);
    QFETCH(qint64, evicted_length);
    QFETCH(qint64, cut_to);
    QFETCH(bool, read_ahead);
    QByteArray content;
    for (int i = 0; content.size() < 5 * 1024 * 1024 + 17; ++i)
        content += "line " + QByteArray::number(i) + "\n";
    write("b.txt", content);
    const int fd = ::open(host("b.txt").constData(), O_RDWR);
    QVERIFY(fd >= 0);
    const auto close_fd = qScopeGuard([fd] { ::close(fd); });
    // Written to the disk, then let go of by the page cache (where the file system does so).
    QCOMPARE(::fdatasync(fd), 0);
    QCOMPARE(::posix_fadvise(fd, off_t(evicted_from), off_t(evicted_length), POSIX_FADV_DONTNEED), 0);

    if (read_ahead)
        TextFile::read_ahead(m_drives, u"C:\\b.txt"_s);
    std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\b.txt"_s);
    QVERIFY(f);
    if (cut_to >= 0)
        QCOMPARE(::ftruncate(fd, off_t(cut_to)), 0);
    QByteArray read;
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const qint64 n = f->read(buffer.data(), qint64(buffer.size()));
        QVERIFY(n >= 0);
        if (n == 0)
            break;
        read.append(buffer.data(), n);
    }
    // What opening read before the cut is handed out still: the head of the file as it was.
    const qint64 expected = cut_to < 0 ? content.size() : std::max<qint64>(cut_to, std::min<qint64>(read.size(), 64 * 1024));
    QCOMPARE(read.size(), expected);
    QVERIFY(read == content.left(expected));
}

void TstTextFile::read_ahead_opens_nothing_else_data()
{
    cannot_open_data();
}

// Reading ahead looks before it opens, as opening does: a FIFO is never opened (which
// would block), nor a device; what is not there is no error. It leaves no descriptor
// open, a regular file's included.
void TstTextFile::read_ahead_opens_nothing_else()
{
    QFETCH(QString, path);
    write("long.txt", QByteArray(200 * 1000, 'x'));
    const int probe = ::dup(0);
    ::close(probe);
    for (const QString &name : {path, u"C:\\long.txt"_s}) {
        TextFile::read_ahead(m_drives, name);
        if (const std::optional<QByteArray> host = m_drives.to_host(name))
            TextFile::read_ahead(AT_FDCWD, *host);
    }
    const int again = ::dup(0);
    ::close(again);
    QCOMPARE(again, probe);
}

void TstTextFile::moved_from_file_reads_as_ended()
{
    std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\a.txt"_s);
    QVERIFY(f);
    TextFile moved = std::move(*f);
    char buffer[4];
    QCOMPARE(f->read(buffer, 4), 0);
    QCOMPARE(moved.read(buffer, 4), 4);
}

void TstTextFile::closes_its_descriptor()
{
    // The next descriptor the process gets is the lowest free one: it comes back once
    // the file is gone.
    const int probe = ::dup(0);
    ::close(probe);
    {
        std::optional<TextFile> f = TextFile::open(m_drives, u"C:\\a.txt"_s);
        QVERIFY(f);
        QVERIFY(!TextFile::open(m_drives, u"C:\\x.txt"_s));   // the FIFO's handle is closed too
    }
    const int again = ::dup(0);
    ::close(again);
    QCOMPARE(again, probe);
}

void TstTextFile::hands_over_its_own_descriptor_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("handed");
    QTest::newRow("a name listed as the file itself") << QByteArray("a.txt") << true << true;
    QTest::newRow("a name not listed so") << QByteArray("a.txt") << false << false;
    QTest::newRow("a link put in its place") << QByteArray("link.txt") << true << false;
    QTest::newRow("a document, read as its text") << QByteArray("doc.rtf") << true << false;
}

// The descriptor of the very file the name named, and only that: it outlives the file
// object, which reads as ended once it is handed over.
void TstTextFile::hands_over_its_own_descriptor()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, plain);
    QFETCH(bool, handed);
    write("doc.rtf", "{\\rtf1\\ansi cat\\par}");
    const int folder = ::open(m_dir->path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const auto close_folder = qScopeGuard([&] { ::close(folder); });
    struct stat looked {};
    int error = 0;
    std::optional<TextFile> f = TextFile::open_in(folder, name, plain, m_drives,
                                                  u"C:\\"_s + QLatin1StringView(name), looked, error);
    QVERIFY(f);
    QCOMPARE(f->document().has_value(), name.endsWith(".rtf"));
    const int fd = f->take_descriptor();
    QCOMPARE(fd >= 0, handed);
    if (!handed)
        return;
    char buffer[4];
    QCOMPARE(f->read(buffer, 4), 0);
    f.reset();
    struct stat now {};
    QCOMPARE(::fstat(fd, &now), 0);
    QCOMPARE(now.st_ino, looked.st_ino);
    QCOMPARE(::close(fd), 0);
}

void TstTextFile::delete_removes_a_regular_file()
{
    QVERIFY(delete_file(m_drives, u"C:\\a.txt"_s));
    QVERIFY(::access(host("a.txt"), F_OK) != 0);
    QVERIFY(!delete_file(m_drives, u"C:\\a.txt"_s));   // already gone
}

void TstTextFile::delete_removes_a_link_not_its_target()
{
    QVERIFY(delete_file(m_drives, u"C:\\link.txt"_s));
    struct stat st;
    QVERIFY(::lstat(host("link.txt"), &st) != 0);
    QVERIFY(::access(host("a.txt"), R_OK) == 0);
    QVERIFY(delete_file(m_drives, u"C:\\dangling.txt"_s));
    QVERIFY(::lstat(host("dangling.txt"), &st) != 0);
}

void TstTextFile::delete_never_removes_other_kinds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("left");   // what must still be there
    QTest::newRow("folder") << u"C:\\folder.txt"_s << "folder.txt"_ba;
    QTest::newRow("no name: the folder itself") << u"C:\\folder.txt\\"_s << "folder.txt"_ba;
    QTest::newRow("FIFO") << u"C:\\x.txt"_s << "x.txt"_ba;
    QTest::newRow("the drive's root") << u"C:\\"_s << ""_ba;
}

void TstTextFile::delete_never_removes_other_kinds()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, left);
    QVERIFY(!delete_file(m_drives, path));
    struct stat st;
    QVERIFY(::lstat(host(left.constData()), &st) == 0);
}

QTEST_GUILESS_MAIN(TstTextFile)
#include "tst_text_file.moc"
