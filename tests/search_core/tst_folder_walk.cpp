// The walk below a folder: its order, what it does not enter, and that it reads the tree
// as it goes.
#include "folder_walk.h"
#include "folder_listing.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every folder the walk gives, in order.
QStringList walk_all(search::FolderWalk &walk)
{
    QStringList order;
    while (const std::optional<QString> folder = walk.next())
        order << *folder;
    return order;
}

}  // namespace

class TstFolderWalk : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void deep_tree_needs_no_call_depth();
    void reads_a_folder_when_it_enters_it();
    void root_that_cannot_be_read_gives_nothing();
    void folder_path_joins_the_root();
    void code_page_932_folders_walked_in_shown_order();
    void lists_each_folders_files_as_the_file_list_does();
};

void TstFolderWalk::order_data()
{
    // Folders to make ("a/b"), then links to make ("name>target", relative to the root).
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("walked");

    QTest::newRow("depth first, names without regard to case")
        << QStringList{u"Zeta"_s, u"sub/deeper"_s, u"sub/Beta"_s, u"alpha"_s} << QStringList{}
        << QStringList{u"alpha"_s, u"sub"_s, u"sub\\Beta"_s, u"sub\\deeper"_s, u"Zeta"_s};
    QTest::newRow("names equal but for case: exact order breaks the tie")
        << QStringList{u"b"_s, u"B"_s, u"a"_s} << QStringList{}
        << QStringList{u"a"_s, u"B"_s, u"b"_s};
    QTest::newRow("hidden folders are not entered")
        << QStringList{u".hidden/inside"_s, u"sub/.git"_s} << QStringList{} << QStringList{u"sub"_s};
    QTest::newRow("a link back to the top is never followed")
        << QStringList{u"sub"_s} << QStringList{u"sub/loop>.."_s} << QStringList{u"sub"_s};
    QTest::newRow("a link to a folder elsewhere in the tree is not entered")
        << QStringList{u"a/x"_s, u"b"_s} << QStringList{u"b/to_a>../a"_s}
        << QStringList{u"a"_s, u"a\\x"_s, u"b"_s};
    QTest::newRow("a dangling link and a file are no folders")
        << QStringList{u"a"_s} << QStringList{u"gone>nowhere"_s} << QStringList{u"a"_s};
    QTest::newRow("no subfolders") << QStringList{} << QStringList{} << QStringList{};
}

void TstFolderWalk::order()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, links);
    QFETCH(QStringList, walked);

    QTemporaryDir root;
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    for (const QString &link : links) {
        const QStringList parts = link.split(u'>');
        QVERIFY(QFile::link(parts[1], root.filePath(parts[0])));
    }
    QFile file(root.filePath(u"plain.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const search::DriveMap drives = search::DriveMap::with_root(QFile::encodeName(root.path()));
    search::FolderWalk walk(drives, u"C:\\"_s);
    QCOMPARE(walk_all(walk), walked);
}

void TstFolderWalk::deep_tree_needs_no_call_depth()
{
    QTemporaryDir root;
    QByteArray path = QFile::encodeName(root.path());
    QStringList expected;
    QString relative;
    // 1000 levels: a walk that recursed would need as many frames of its own.
    for (int level = 0; level < 1000; ++level) {
        path += "/d";
        QVERIFY(::mkdir(path.constData(), 0755) == 0);
        relative += relative.isEmpty() ? u"d"_s : u"\\d"_s;
        expected << relative;
    }
    const search::DriveMap drives = search::DriveMap::with_root(QFile::encodeName(root.path()));
    search::FolderWalk walk(drives, u"C:\\"_s);
    QCOMPARE(walk_all(walk), expected);
}

void TstFolderWalk::reads_a_folder_when_it_enters_it()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(u"a"_s));
    QVERIFY(QDir(root.path()).mkpath(u"b"_s));
    const search::DriveMap drives = search::DriveMap::with_root(QFile::encodeName(root.path()));
    search::FolderWalk walk(drives, u"C:\\"_s);
    QCOMPARE(walk.next(), std::optional<QString>(u"a"_s));
    // b was not read yet: what is made in it now is found.
    QVERIFY(QDir(root.path()).mkpath(u"b/new"_s));
    QCOMPARE(walk_all(walk), (QStringList{u"b"_s, u"b\\new"_s}));
}

void TstFolderWalk::root_that_cannot_be_read_gives_nothing()
{
    QTemporaryDir root;
    const search::DriveMap drives = search::DriveMap::with_root(QFile::encodeName(root.path()));
    search::FolderWalk missing(drives, u"C:\\missing"_s);
    QCOMPARE(missing.next(), std::nullopt);
    search::FolderWalk no_drive(drives, u"Q:\\"_s);
    QCOMPARE(no_drive.next(), std::nullopt);
}

void TstFolderWalk::folder_path_joins_the_root()
{
    const search::DriveMap drives;
    QCOMPARE(search::FolderWalk(drives, u"C:\\"_s).folder_path(u"a\\b"_s), u"C:\\a\\b"_s);
    QCOMPARE(search::FolderWalk(drives, u"C:\\x"_s).folder_path(u"a"_s), u"C:\\x\\a"_s);
    QCOMPARE(search::FolderWalk(drives, u"C:\\x"_s).folder_path(QString()), u"C:\\x"_s);
}

// Folders named in code page 932 bytes are entered, 0x5C inside a character included, and
// sorted among the others by the names a user reads; a real backslash is still left out.
void TstFolderWalk::code_page_932_folders_walked_in_shown_order()
{
    QTemporaryDir root;
    const QByteArray host = QFile::encodeName(root.path());
    const QList<QByteArray> made = {"/\x95\x5c", "/\x95\x5c/\x83\x5c\x83\x74\x83\x67", "/\x93\xfa\x8b\x4c",
                                    "/zz", "/\x93\xfa\\x"};   // 表, 表/ソフト, 日記, zz, 日\x
    for (const QByteArray &folder : made)
        QVERIFY(::mkdir((host + folder).constData(), 0755) == 0);
    const auto remove_odd = qScopeGuard([&] {
        for (auto it = made.crbegin(); it != made.crend(); ++it)
            ::rmdir((host + *it).constData());
    });

    const search::DriveMap drives = search::DriveMap::with_root(host);
    search::FolderWalk walk(drives, u"C:\\"_s);
    QStringList shown;
    for (const QString &folder : walk_all(walk)) {
        shown << search::shown_name(folder);
        // Each folder's path names that very folder.
        const std::optional<QByteArray> path = drives.to_host(walk.folder_path(folder));
        QVERIFY(path && ::access(path->constData(), F_OK) == 0);
    }
    QCOMPARE(shown, (QStringList{u"zz"_s, u"日記"_s, u"表"_s, u"表\\ソフト"_s}));
}

QTEST_GUILESS_MAIN(TstFolderWalk)
// With a pattern, the walk lists each folder's files in the same reading that finds its
// subfolders: the very names and order of list_files, and whether each is a file itself
// rather than a link to one; the folder stays open for them while it has any.
void TstFolderWalk::lists_each_folders_files_as_the_file_list_does()
{
    QTemporaryDir root;
    const QByteArray host = QFile::encodeName(root.path());
    QVERIFY(QDir(root.path()).mkpath(u"sub/empty"_s));
    for (const char *file : {"sub/b.txt", "sub/A.txt", "sub/a.txt", "sub/.hidden.txt", "sub/c.bin", "top.txt"}) {
        QFile f(QFile::decodeName(host + '/' + file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(::symlink("b.txt", (host + "/sub/link.txt").constData()) == 0);
    QVERIFY(::symlink("nowhere.txt", (host + "/sub/dangling.txt").constData()) == 0);
    QVERIFY(::symlink("empty", (host + "/sub/folder.txt").constData()) == 0);
    QVERIFY(::mkfifo((host + "/sub/fifo.txt").constData(), 0644) == 0);

    const search::DriveMap drives = search::DriveMap::with_root(host);
    const QString pattern = u"*.txt"_s;
    search::FolderWalk walk(drives, u"C:\\"_s, pattern);
    QStringList walked;
    while (const std::optional<QString> folder = walk.next()) {
        walked << *folder;
        QStringList names;
        for (const search::WalkFile &file : walk.files()) {
            names << file.name;
            QCOMPARE(file.plain, file.name != u"link.txt"_s);
        }
        QCOMPARE(names, search::list_files(drives, walk.folder_path(*folder), pattern));
        QCOMPARE(bool(walk.folder()), !names.isEmpty());
    }
    QCOMPARE(walked, (QStringList{u"sub"_s, u"sub\\empty"_s}));
    // The first folder's files, to be sure the comparison above compared something.
    search::FolderWalk again(drives, u"C:\\"_s, pattern);
    QVERIFY(again.next());
    QCOMPARE(again.files().size(), size_t(4));   // a.txt, A.txt, b.txt, link.txt
}

#include "tst_folder_walk.moc"
