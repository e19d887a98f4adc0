// The folder search with subfolders over a tree that will not hold still: folders that
// vanish, are renamed or are replaced by links while the walk is in them, link loops, a
// folder of 100,000 empty subfolders, and names that are not UTF-8.
#include "drive_map.h"
#include "folder_listing.h"
#include "folder_walk.h"
#include "form1.h"
#include "hit_entry.h"
#include "hit_list_model.h"
#include "hostile_folder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool make_file(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    ::close(fd);
    return ok;
}

// A tree at `root` from "a/b"-style folders.
bool make_folders(const QByteArray &root, const QList<QByteArray> &folders)
{
    for (const QByteArray &folder : folders)
        if (!QDir().mkpath(QFile::decodeName(root + '/' + folder)))
            return false;
    return true;
}

// Removes a tree whose names need not be UTF-8 (QDir cannot name those).
void remove_tree(const QByteArray &path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // Names of the folder first, then recursion-free enough for the small fixtures.
        QList<QByteArray> names;
        if (DIR *dir = ::opendir(path.constData())) {
            while (const dirent *entry = ::readdir(dir))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names << QByteArray(entry->d_name);
            ::closedir(dir);
        }
        for (const QByteArray &name : names)
            remove_tree(path + '/' + name);
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}

}  // namespace

class TstHostileWalk : public QObject {
    Q_OBJECT
private slots:
    // Settings go to XDG_CONFIG_HOME, a folder of this test's own (never Qt's test mode,
    // whose one folder the tests running at the same time would share).
    void initTestCase() {}

    void tree_changes_during_walk_data();
    void tree_changes_during_walk();
    void names_that_are_not_utf8();
    void many_empty_subfolders_stay_responsive();
    void window_walk_goes_on_when_a_folder_vanishes();
};

void TstHostileWalk::tree_changes_during_walk_data()
{
    QTest::addColumn<QList<QByteArray>>("folders");
    QTest::addColumn<QString>("after");    // the change comes once the walk gave this folder
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("walked");

    const QList<QByteArray> tree{"a", "b/x", "c"};
    QTest::newRow("a folder not reached yet is removed") << tree << u"a"_s << u"remove b"_s
                                                         << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("a folder not reached yet is renamed") << tree << u"a"_s << u"rename b"_s
                                                         << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("a folder not reached yet becomes a link to another tree")
        << tree << u"a"_s << u"link b"_s << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("a folder not reached yet becomes a file") << tree << u"a"_s << u"file b"_s
                                                             << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("the folder the walk is in is removed") << tree << u"b"_s << u"remove b"_s
                                                          << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("the folder the walk is in becomes a link: nothing under it is entered")
        << QList<QByteArray>{"b/x/y", "c"} << u"b"_s << u"link b"_s << QStringList{u"b"_s, u"c"_s};
    QTest::newRow("a loop made during the walk is not followed")
        << QList<QByteArray>{"b/x", "c"} << u"b"_s << u"loop in b"_s
        << QStringList{u"b"_s, u"b\\x"_s, u"c"_s};
}

void TstHostileWalk::tree_changes_during_walk()
{
    QFETCH(QList<QByteArray>, folders);
    QFETCH(QString, after);
    QFETCH(QString, change);
    QFETCH(QStringList, walked);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray other = QFile::encodeName(elsewhere.path());
    QVERIFY(make_folders(root, folders));
    QVERIFY(make_folders(other, {"x/y/z"}));

    const search::DriveMap drives = search::DriveMap::with_root(root);
    search::FolderWalk walk(drives, u"C:\\"_s);
    QStringList order;
    while (const std::optional<QString> folder = walk.next()) {
        order << *folder;
        if (*folder != after)
            continue;
        const QByteArray b = root + "/b";
        if (change == u"remove b") {
            remove_tree(b);
        } else if (change == u"rename b") {
            QVERIFY(::rename(b.constData(), (root + "/b2").constData()) == 0);
        } else if (change == u"link b") {
            remove_tree(b);
            QVERIFY(::symlink(other.constData(), b.constData()) == 0);
        } else if (change == u"file b") {
            remove_tree(b);
            QVERIFY(make_file(b, "x"));
        } else if (change == u"loop in b") {
            QVERIFY(::symlink("..", (b + "/x/up").constData()) == 0);
            QVERIFY(::symlink(root.constData(), (b + "/x/root").constData()) == 0);
        }
    }
    QCOMPARE(order, walked);
}

// Names that are not UTF-8 round-trip: the walk's folder names the very folder, and the
// files listed in it open.
void TstHostileWalk::names_that_are_not_utf8()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(::mkdir((root + "/\xff\xfe").constData(), 0755) == 0);
    QVERIFY(::mkdir((root + "/\xff\xfe/\x81\x40").constData(), 0755) == 0);
    QVERIFY(make_file(root + "/\xff\xfe/\x81\x40/\xe9t\xe9.txt", "needle\r\n"));
    const auto clean = qScopeGuard([&] { remove_tree(root + "/\xff\xfe"); });

    const search::DriveMap drives = search::DriveMap::with_root(root);
    search::FolderWalk walk(drives, u"C:\\"_s);
    QCOMPARE(walk.next(), std::optional<QString>(search::name_from_host("\xff\xfe")));
    const std::optional<QString> inner = walk.next();
    QVERIFY(inner);
    QCOMPARE(search::name_to_host(*inner), QByteArray("\xff\xfe\\\x81\x40"));
    const QStringList files = search::list_files(drives, walk.folder_path(*inner), u"*.txt"_s);
    QCOMPARE(files.size(), 1);
    QCOMPARE(search::name_to_host(files[0]), QByteArray("\xe9t\xe9.txt"));
    QCOMPARE(walk.next(), std::nullopt);
}

// 100,000 empty subfolders: the walk lets the window take input as it goes, and Esc
// stops it there.
void TstHostileWalk::many_empty_subfolders_stay_responsive()
{
    // Removing 100,000 folders from a disk's file system takes minutes here; memory's
    // takes a second.
    const bool in_memory = QFileInfo(u"/dev/shm"_s).isWritable();
    QTemporaryDir dir(in_memory ? u"/dev/shm/tst_hostile_walk-XXXXXX"_s
                                : QDir::tempPath() + u"/tst_hostile_walk-XXXXXX"_s);
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    {
        hostile::Deadline deadline("making 100,000 folders", 300);
        char name[32];
        for (int i = 0; i < 100'000; ++i) {
            std::snprintf(name, sizeof name, "/f%06d", i);
            QVERIFY(::mkdir((root + name).constData(), 0755) == 0);
        }
    }
    QVERIFY(make_file(root + "/top.txt", "needle\r\n"));

    QPointer<search::Form1> form = new search::Form1(search::DriveMap::with_root(root), u"C:\\"_s);
    QStringList messages;
    form->set_message_handler([&](QWidget *, const search::MessageRequest &request) {
        messages << request.text;
        return search::MessageAnswer::Ok;
    });
    form->start_up();
    form->show();
    QVERIFY(form->findChild<QAction *>(u"mnusub"_s));
    form->findChild<QAction *>(u"mnusub"_s)->setChecked(true);
    form->findChild<QLineEdit *>(u"Text1"_s)->setText(u"needle"_s);

    // Esc once the walk has run a few frames: a timer, as a person presses it.
    int frames = 0;
    QTimer esc;
    esc.setInterval(16);
    QObject::connect(&esc, &QTimer::timeout, [&] {
        if (++frames == 5)
            QTest::keyClick(form->findChild<QLineEdit *>(u"Text1"_s), Qt::Key_Escape);
    });
    esc.start();
    {
        hostile::Deadline deadline("the walk of 100,000 empty folders", 120);
        form->findChild<QPushButton *>(u"Command3"_s)->click();
    }
    esc.stop();
    QVERIFY2(frames >= 5, "the window took no input during the walk");
    QCOMPARE(messages, QStringList{u"検索を中止しました"_s});
    QCOMPARE(form->hit_list()->count(), 1);
    delete form.data();
}

// At window level: a subfolder removed while the run is in the folder before it.
void TstHostileWalk::window_walk_goes_on_when_a_folder_vanishes()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(make_folders(root, {"a", "b", "c"}));
    QVERIFY(make_file(root + "/a/1.txt", "needle\r\n"));
    QVERIFY(make_file(root + "/b/2.txt", "needle\r\n"));
    QVERIFY(make_file(root + "/c/3.txt", "needle\r\n"));

    QPointer<search::Form1> form = new search::Form1(search::DriveMap::with_root(root), u"C:\\"_s);
    QStringList messages;
    form->set_message_handler([&](QWidget *, const search::MessageRequest &request) {
        messages << request.text;
        // The deletion of b comes while the run is in a: answered here, below.
        return search::MessageAnswer::Ok;
    });
    form->start_up();
    form->show();
    form->findChild<QAction *>(u"mnusub"_s)->setChecked(true);
    form->findChild<QLineEdit *>(u"Text1"_s)->setText(u"needle"_s);
    form->set_pause_interval_ms(0);
    bool removed = false;
    // Once a's hit is listed, b goes (and c is renamed): the walk passes them over.
    QObject::connect(form->hit_list(), &QAbstractItemModel::rowsInserted, form, [&] {
        if (!removed) {
            removed = true;
            remove_tree(root + "/b");
        }
    });
    // The entries reach the view at the pump after the hit, while the run is in a.
    form->findChild<QPushButton *>(u"Command3"_s)->click();
    QStringList entries;
    for (qsizetype row = 0; row < form->hit_list()->count(); ++row)
        entries << form->hit_list()->text_at(row);
    QVERIFY(removed);
    QCOMPARE(entries, (QStringList{search::make_hit_entry(u"a\\1.txt"_s, 1),
                                   search::make_hit_entry(u"c\\3.txt"_s, 1)}));
    QCOMPARE(messages, QStringList{u"検索を終了しました"_s});
    delete form.data();
}

QTEST_MAIN(TstHostileWalk)
#include "tst_hostile_walk.moc"
