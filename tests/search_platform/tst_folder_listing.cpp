/*
 * Tests list_files, list_subfolders, folder_exists and matches_pattern against a real temporary
 * folder reached as drive C of a DriveMap. initTestCase builds one tree under f, with regular
 * files, a folder and a FIFO named like text files, file and folder links, a dangling link, and
 * hidden entries. Every later test reads that tree, so they rely on it being built first and on no
 * test removing what others list. Tests that add files with names that are not UTF-8 remove them
 * again through scope guards. The listings are checked for which entries appear, their order, and
 * that each listed name opens the file it came from.
 */
#include "folder_listing.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace search;
using namespace Qt::StringLiterals;

class TstFolderListing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void matches_pattern_data();
    void matches_pattern();
    void lists_only_matching_regular_files();
    void order_is_case_insensitive_with_exact_ties();
    void subfolders();
    void unreadable_folder_lists_nothing();
    void file_named_in_bytes_that_are_not_utf8();
    void code_page_932_names_listed_in_shown_order();

private:
    // Creates or empties a file under the temporary folder with a raw relative name; a failed
    // QVERIFY or QCOMPARE returns from touch only, so the calling test carries on.
    void touch(const QByteArray &relative, const QByteArray &content = {});
    // Lives as long as the test object, so the tree lasts for every test.
    QTemporaryDir m_dir;
    // Maps drive C to the temporary folder; set in initTestCase.
    DriveMap m_drives;
};

// Four patterns joined by semicolons; a name matches if it matches any one of them as a whole, as
// the rows of matches_pattern_data show.
static const QString pattern = u"*.txt;*.htm;*.doc;*.rtf"_s;

void TstFolderListing::touch(const QByteArray &relative, const QByteArray &content)
{
    // Raw bytes: a name need not be valid UTF-8.
    const QByteArray path = m_dir.path().toLocal8Bit() + "/" + relative;
    // O_TRUNC means calling touch on an existing name empties that file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
}

void TstFolderListing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Built from the local 8-bit form of the path, the same bytes that mkdir and touch use.
    m_drives = DriveMap::with_root(m_dir.path().toLocal8Bit());
    const QByteArray root = m_dir.path().toLocal8Bit();
    QVERIFY(::mkdir(root + "/f", 0755) == 0);
    // These cover case differences, a longer extension, a hidden name, a backslash inside a name
    // and a name with no extension; B.txt and b.txt differ only in case.
    for (const char *name : {"b.txt", "NOTES.TXT", "notes.text", "a.HTM", "B.txt", "c.doc", "d.rtf",
                             ".hidden.txt", "back\\slash.txt", "readme"})
        touch(QByteArray("f/") + name);
    QVERIFY(::mkdir(root + "/f/folder.txt", 0755) == 0);
    // Named x.txt so it matches the pattern and must be left out by its type, not its name.
    QVERIFY(::mkfifo(root + "/f/x.txt", 0644) == 0);
    // link.txt points at b.txt and counts as a regular file; dangling.txt points at nothing.
    QVERIFY(::symlink("b.txt", root + "/f/link.txt") == 0);
    QVERIFY(::symlink("missing", root + "/f/dangling.txt") == 0);
    QVERIFY(::mkdir(root + "/f/Sub", 0755) == 0);
    QVERIFY(::mkdir(root + "/f/alpha", 0755) == 0);
    QVERIFY(::mkdir(root + "/f/.git", 0755) == 0);
    // A link to a folder, which is listed among the subfolders.
    QVERIFY(::symlink("Sub", root + "/f/sublink") == 0);
}

void TstFolderListing::matches_pattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    // Matching ignores case and covers the whole name: notes.text and a.txt.bak fail, a bare .txt
    // passes.
    QTest::newRow("upper-case extension") << u"NOTES.TXT"_s << pattern << true;
    QTest::newRow("longer extension") << u"notes.text"_s << pattern << false;
    QTest::newRow("second pattern") << u"a.htm"_s << pattern << true;
    QTest::newRow("last pattern") << u"a.rtf"_s << pattern << true;
    QTest::newRow("extension alone") << u".txt"_s << pattern << true;
    QTest::newRow("whole name, not a part") << u"a.txt.bak"_s << pattern << false;
    QTest::newRow("star may be empty") << u"ab"_s << u"a*b"_s << true;
    // The star must give back what it took: matching the first b would leave Xb unmatched.
    QTest::newRow("backtracking star") << u"aXbXb"_s << u"a*b"_s << true;
    QTest::newRow("question mark is one") << u"ab"_s << u"a?b"_s << false;
    QTest::newRow("question mark") << u"axb"_s << u"a?b"_s << true;
    // Full-width letters fold to each other and the Kelvin sign folds to k, but @ and ` are one
    // case bit apart and still differ, since only letters fold.
    QTest::newRow("wide letters fold") << u"ＡＢ.TXT"_s << u"ａｂ.txt"_s << true;
    QTest::newRow("only letters fold") << u"@.txt"_s << u"`.txt"_s << false;
    QTest::newRow("kelvin sign folds to k") << u"\u212A.txt"_s << u"k.TXT"_s << true;
    // 200 letters a against fifty stars then b can never match; the row checks that the answer
    // still comes back without retrying every split of the stars.
    QTest::newRow("many stars stay fast") << QString(200, u'a') << (QString(50, u'*') + u"b"_s) << false;
}

void TstFolderListing::matches_pattern()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(search::matches_pattern(name, pattern), matches);
}

void TstFolderListing::lists_only_matching_regular_files()
{
    // No folder, FIFO, hidden name, name with a backslash or dangling link; a link to a
    // file counts as that file. Listing a FIFO must not block.
    QCOMPARE(list_files(m_drives, u"C:\\f"_s, pattern),
             QStringList({u"a.HTM"_s, u"B.txt"_s, u"b.txt"_s, u"c.doc"_s, u"d.rtf"_s,
                          u"link.txt"_s, u"NOTES.TXT"_s}));
}

void TstFolderListing::order_is_case_insensitive_with_exact_ties()
{
    // The path has a doubled and a trailing backslash, which must read as C:\f; B.txt right before
    // b.txt shows that names equal but for case sit together, capital first.
    const QStringList names = list_files(m_drives, u"C:\\\\f\\"_s, u"*"_s);
    QVERIFY(names.indexOf(u"B.txt"_s) + 1 == names.indexOf(u"b.txt"_s));
    QVERIFY(names.indexOf(u"readme"_s) > names.indexOf(u"NOTES.TXT"_s));
}

void TstFolderListing::subfolders()
{
    // A folder link and a folder whose name ends in .txt are listed, the hidden .git is not, and
    // the order ignores case, so Sub follows folder.txt.
    QCOMPARE(list_subfolders(m_drives, u"C:\\f"_s),
             QStringList({u"alpha"_s, u"folder.txt"_s, u"Sub"_s, u"sublink"_s}));
    QVERIFY(folder_exists(m_drives, u"C:\\f\\Sub"_s));
    QVERIFY(folder_exists(m_drives, u"C:\\"_s));
    QVERIFY(!folder_exists(m_drives, u"C:\\f\\b.txt"_s));
    QVERIFY(!folder_exists(m_drives, u"C:\\nowhere"_s));
    // A path that does not exist, with non-ASCII names, is simply absent.
    QVERIFY(!folder_exists(m_drives, u"C:\\WINDOWS\\ﾃﾞｽｸﾄｯﾌﾟ"_s));
}

void TstFolderListing::unreadable_folder_lists_nothing()
{
    // A missing folder, a regular file, a drive not in the map and a FIFO each give an empty list
    // rather than an error.
    QVERIFY(list_files(m_drives, u"C:\\nowhere"_s, pattern).isEmpty());
    QVERIFY(list_files(m_drives, u"C:\\f\\b.txt"_s, pattern).isEmpty());
    QVERIFY(list_files(m_drives, u"Q:\\"_s, pattern).isEmpty());
    QVERIFY(list_subfolders(m_drives, u"C:\\f\\x.txt"_s).isEmpty());
}

void TstFolderListing::file_named_in_bytes_that_are_not_utf8()
{
    touch("\x83\x81\x83\x82.txt", "x");   // "メモ.txt" in Shift_JIS bytes
    // The temporary folder's own clean-up cannot name it.
    const auto remove_odd = qScopeGuard([this] {
        ::unlink(m_dir.path().toLocal8Bit() + "/\x83\x81\x83\x82.txt");
    });
    // The drive root holds only the folder f besides this file, so it is the one name that
    // matches.
    const QStringList names = list_files(m_drives, u"C:\\"_s, pattern);
    QCOMPARE(names.size(), 1);
    // The listed name is the escaped form, whose bytes give back the file name exactly.
    QCOMPARE(name_to_host(names.first()), "\x83\x81\x83\x82.txt"_ba);
    // The listed name names that very file.
    const std::optional<QByteArray> host = m_drives.to_host(u"C:\\"_s + names.first());
    QVERIFY(host);
    QVERIFY(::access(host->constData(), R_OK) == 0);
}

// Names written in code page 932 are listed, 0x5C inside a character included, sorted by
// the names a user reads, and matched by them; a real backslash is still left out, and a
// name that shows like another is listed beside it.
void TstFolderListing::code_page_932_names_listed_in_shown_order()
{
    const QByteArray root = m_dir.path().toLocal8Bit();
    QVERIFY(::mkdir(root + "/jp", 0755) == 0);
    // Some of these names hold 0x5C inside a character, one holds a real backslash, and one UTF-8
    // name shows like a code page 932 one.
    const QList<QByteArray> files = {"\x95\x5c\x8c\x76\x8e\x5a.txt",        // 表計算.txt
                                     "\x83\x5c\x83\x74\x83\x67.txt",        // ソフト.txt
                                     "\x94\x4c\x82\xcc\x93\xfa\x8b\x4c.txt",  // 猫の日記.txt
                                     "\x93\xfa\x8b\x4c.txt",                  // 日記.txt
                                     "\xe6\x97\xa5\xe8\xa8\x98.txt",          // 日記.txt in UTF-8
                                     "\x93\xfa\\x.txt",                       // 日\x.txt
                                     "ok.txt"};
    for (const QByteArray &name : files)
        touch("jp/" + name, name);
    QVERIFY(::mkdir(root + "/jp/\x93\xfa\x8b\x4c", 0755) == 0);   // 日記
    // Files go before the folders, since rmdir fails on a folder that still holds entries.
    const auto remove_all = qScopeGuard([&] {
        for (const QByteArray &name : files)
            ::unlink(root + "/jp/" + name);
        ::rmdir(root + "/jp/\x93\xfa\x8b\x4c");
        ::rmdir(root + "/jp");
    });

    const QStringList names = list_files(m_drives, u"C:\\jp"_s, pattern);
    QStringList shown;
    for (const QString &name : names) {
        // shown_name turns the listed, escaped name into the text a user reads.
        shown << shown_name(name);
        // Each listed name opens its own file: its content is its own name's bytes.
        const std::optional<QByteArray> host = m_drives.to_host(u"C:\\jp\\"_s + name);
        QVERIFY(host);
        const int fd = ::open(host->constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        char content[64] = {};
        // Every name in the set is well under 64 bytes, so one read gets the whole content.
        const ssize_t n = ::read(fd, content, sizeof content);
        ::close(fd);
        QCOMPARE(QByteArray(content, int(n)), name_to_host(name));
    }
    // Six of the seven files: the name with a real backslash is left out, and both names that show
    // as 日記.txt stay.
    QCOMPARE(shown, QStringList({u"ok.txt"_s, u"ソフト.txt"_s, u"日記.txt"_s, u"日記.txt"_s, u"猫の日記.txt"_s,
                                 u"表計算.txt"_s}));
    // Patterns match the shown names: 表* and ?フト.txt pick one file each, where ? stands for ソ, one
    // character though two bytes on the host.
    QCOMPARE(list_files(m_drives, u"C:\\jp"_s, u"表*;?フト.txt"_s).size(), 2);
    // The subfolder comes back in its escaped held form, not as shown text.
    QCOMPARE(list_subfolders(m_drives, u"C:\\jp"_s), QStringList{name_from_host("\x93\xfa\x8b\x4c")});
}

QTEST_GUILESS_MAIN(TstFolderListing)
#include "tst_folder_listing.moc"
