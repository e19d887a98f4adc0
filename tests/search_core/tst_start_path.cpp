// A folder or file handed from outside, as the lists take it.
#include "start_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Each row resolves a path given as host bytes against a fresh temporary tree, mapped as drive C:
// with "work" as the working folder.
class TstStartPath : public QObject {
    Q_OBJECT
private slots:
    void resolve_data();
    void resolve();
};

void TstStartPath::resolve_data()
{
    QTest::addColumn<QByteArray>("given");    // relative to the working folder "root/work"
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");

    // With the temporary root mapped as C:, "../tree/sub" seen from root/work becomes C:\tree\sub,
    // with host slashes turned into backslashes.
    QTest::newRow("a folder") << QByteArray("../tree/sub") << true << u"C:\\tree\\sub"_s << QString();
    QTest::newRow("the working folder itself") << QByteArray(".") << true << u"C:\\work"_s << QString();
    QTest::newRow("a file: its folder and its name") << QByteArray("../tree/sub/b.txt") << true
                                                     << u"C:\\tree\\sub"_s << u"b.txt"_s;
    // The file part is the link's own name, not the name of its target b.txt, while the folder is
    // the one holding the link.
    QTest::newRow("a link to a file keeps its own name") << QByteArray("../tree/link.txt") << true
                                                         << u"C:\\tree"_s << u"link.txt"_s;
    // A link to a folder resolves to the target folder and leaves the file part empty.
    QTest::newRow("a link to a folder opens the folder") << QByteArray("../tree/to_sub") << true
                                                         << u"C:\\tree\\sub"_s << QString();
    // 0xff is no UTF-8 byte, so the expected name holds U+DCFF (0xDC00 plus the byte), which keeps
    // the original byte recoverable.
    QTest::newRow("a name that is not UTF-8 round-trips") << QByteArray("../tree/\xff.txt") << true
                                                          << u"C:\\tree"_s << QString(QChar(0xdcff)) + u".txt"_s;
    // The expected name comes from name_from_host rather than a literal, so the row checks that a
    // 0x5C byte inside a name is not taken as a folder break.
    QTest::newRow("a code page 932 name with 0x5C inside 表") << QByteArray("../tree/\x95\x5c.txt") << true
        << u"C:\\tree"_s << search::name_from_host("\x95\x5c.txt");
    QTest::newRow("a code page 932 folder with 0x5C inside ソ") << QByteArray("../tree/\x83\x5c") << true
        << u"C:\\tree\\"_s + search::name_from_host("\x83\x5c") << QString();
    QTest::newRow("a name holding a backslash of its own") << QByteArray("../tree/\x93\xfa\\x.txt") << false
        << QString() << QString();
    QTest::newRow("missing") << QByteArray("../tree/missing") << false << QString() << QString();
    QTest::newRow("a dangling link") << QByteArray("../tree/dangling") << false << QString() << QString();
    // A FIFO, a device, an empty path and a path outside the mapped root all give no value.
    QTest::newRow("a FIFO is never opened") << QByteArray("../tree/pipe") << false << QString() << QString();
    QTest::newRow("a device") << QByteArray("/dev/null") << false << QString() << QString();
    QTest::newRow("empty") << QByteArray() << false << QString() << QString();
    QTest::newRow("outside every drive") << QByteArray("/proc") << false << QString() << QString();
}

void TstStartPath::resolve()
{
    QFETCH(QByteArray, given);
    QFETCH(bool, opens);
    QFETCH(QString, folder);
    QFETCH(QString, file);

    // QTemporaryDir removes its folder when it leaves scope, after the guard below has removed the
    // names it cannot.
    QTemporaryDir root;
    const QByteArray host = QFile::encodeName(root.path());
    QVERIFY(QDir(root.path()).mkpath(u"tree/sub"_s));
    QVERIFY(QDir(root.path()).mkpath(u"work"_s));
    // Raw POSIX calls are used so that the exact bytes reach the file system, with no decoding of
    // the names on the way.
    for (const QByteArray &name : {QByteArray("/tree/sub/b.txt"), QByteArray("/tree/\xff.txt"),
                                   QByteArray("/tree/\x95\x5c.txt"), QByteArray("/tree/\x93\xfa\\x.txt")}) {
        const int fd = ::open((host + name).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // Link targets are relative to the folder holding the link, so "sub/b.txt" points at
    // tree/sub/b.txt.
    QVERIFY(::symlink("sub/b.txt", (host + "/tree/link.txt").constData()) == 0);
    QVERIFY(::symlink("sub", (host + "/tree/to_sub").constData()) == 0);
    QVERIFY(::symlink("gone", (host + "/tree/dangling").constData()) == 0);
    QVERIFY(::mkfifo((host + "/tree/pipe").constData(), 0600) == 0);
    QVERIFY(::mkdir((host + "/tree/\x83\x5c").constData(), 0755) == 0);
    // The temporary folder's own clean-up cannot name these.
    const auto remove_odd = qScopeGuard([&] {
        for (const char *name : {"/tree/\xff.txt", "/tree/\x95\x5c.txt", "/tree/\x93\xfa\\x.txt"})
            ::unlink((host + name).constData());
        ::rmdir((host + "/tree/\x83\x5c").constData());
    });

    // Only the temporary root is mapped, as C:, so "/proc" and "/dev/null" fall outside every
    // drive.
    const search::DriveMap drives = search::DriveMap::with_root(host);
    // The third argument is the working folder in host bytes, against which a relative given path
    // is resolved.
    const std::optional<search::StartPath> start = search::resolve_start_path(drives, given, host + "/work");
    QCOMPARE(start.has_value(), opens);
    // Folder and file are compared only when a start path was found; the rows that refuse carry
    // empty strings that are never checked.
    if (start) {
        QCOMPARE(start->folder, folder);
        QCOMPARE(start->file, file);
    }
}

QTEST_GUILESS_MAIN(TstStartPath)
#include "tst_start_path.moc"
