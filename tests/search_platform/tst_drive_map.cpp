/*
 * Tests DriveMap, which turns drive-letter paths such as C:\a into host byte paths and back, and
 * name_from_host and name_to_host, which hold host name bytes in a QString. Each data-driven pair
 * feeds its rows to a map built by test_map, where drive C is rooted at /srv/c and drive D at a
 * folder inside C, so both directions and the choice between nested roots are checked. An empty
 * expected value stands for no result, since every check compares value_or of an empty array or
 * string. The round-trip tests check that any byte string, valid UTF-8 or not, comes back
 * unchanged, and a last test checks that the system map roots C at /.
 */
#include "drive_map.h"

#include <QTest>
#include <random>

using namespace search;
using namespace Qt::StringLiterals;

class TstDriveMap : public QObject {
    Q_OBJECT
private slots:
    void to_host_data();
    void to_host();
    void to_drive_path_data();
    void to_drive_path();
    void host_names_round_trip_data();
    void host_names_round_trip();
    void random_host_names_round_trip();
    void system_map_has_host_root();
};

// Builds a fresh map for each use; D's root ends in a slash and lies under C's root, so
// to_drive_path must pick the longer matching root, and the trailing slash must not add a second
// separator, as the rows "second drive" and "longest root wins" expect.
static DriveMap test_map()
{
    DriveMap map = DriveMap::with_root("/srv/c");
    map.add(u'D', "/srv/c/media/usb/");   // a volume inside another drive's folder
    return map;
}

void TstDriveMap::to_host_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("host");   // empty: no host path

    QTest::newRow("folders below the root") << u"C:\\home\\ann\\memo.txt"_s << "/srv/c/home/ann/memo.txt"_ba;
    QTest::newRow("lower-case letter") << u"c:\\a"_s << "/srv/c/a"_ba;
    QTest::newRow("root with backslash") << u"C:\\"_s << "/srv/c"_ba;
    QTest::newRow("root without backslash") << u"C:"_s << "/srv/c"_ba;
    QTest::newRow("run of backslashes reads as one") << u"C:\\a\\\\b\\"_s << "/srv/c/a/b"_ba;
    QTest::newRow("root folder joined with a name") << u"C:\\\\memo.txt"_s << "/srv/c/memo.txt"_ba;
    // The components . and .. are not resolved; they are copied as they stand.
    QTest::newRow("dots passed through") << u"C:\\a\\..\\b"_s << "/srv/c/a/../b"_ba;
    QTest::newRow("second drive") << u"D:\\x.txt"_s << "/srv/c/media/usb/x.txt"_ba;
    QTest::newRow("half-width katakana as UTF-8") << u"C:\\ﾃﾞｽｸ"_s << "/srv/c/\xef\xbe\x83\xef\xbe\x9e\xef\xbd\xbd\xef\xbd\xb8"_ba;
    // A lone low surrogate U+DC00 plus b stands for a raw byte b that was not valid UTF-8, and
    // to_host writes that byte itself: U+DCFF becomes byte 0xFF.
    QTest::newRow("escaped byte goes back raw") << u"C:\\a\xDCFF"_s << "/srv/c/a\xff"_ba;
    // An escaped 0x5C (U+DC5C) is a byte inside a name, not a separator; only a real backslash
    // splits components.
    QTest::newRow("0x5C held inside a character goes back raw") << u"C:\\\xDC95\xDC5C\\a"_s
                                                               << "/srv/c/\x95\x5c/a"_ba;
    // Each of these rows expects no host path: a drive not in the map, a missing colon, a first
    // character that is not a letter, an empty path, and a NUL inside a name.
    QTest::newRow("unknown drive") << u"E:\\a"_s << QByteArray();
    QTest::newRow("no colon") << u"C\\a"_s << QByteArray();
    QTest::newRow("network path") << u"\\:\\WINDOWS"_s << QByteArray();
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("NUL in a name") << u"C:\\a\0b"_s << QByteArray();
}

void TstDriveMap::to_host()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, host);
    const std::optional<QByteArray> got = test_map().to_host(path);
    QCOMPARE(got.value_or(QByteArray()), host);
}

void TstDriveMap::to_drive_path_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QString>("path");   // empty: none

    QTest::newRow("root itself") << "/srv/c"_ba << u"C:\\"_s;
    QTest::newRow("below the root") << "/srv/c/a/b"_ba << u"C:\\a\\b"_s;
    // Runs of slashes and a trailing slash collapse, the reverse of the backslash rule in
    // to_host_data.
    QTest::newRow("runs of slashes") << "/srv/c//a///b/"_ba << u"C:\\a\\b"_s;
    QTest::newRow("longest root wins") << "/srv/c/media/usb/x"_ba << u"D:\\x"_s;
    // A root matches only at a component boundary: /srv/cc shares the bytes /srv/c but is not
    // below that folder.
    QTest::newRow("prefix that is no folder") << "/srv/cc/a"_ba << QString();
    QTest::newRow("outside every drive") << "/etc"_ba << QString();
    // A host name holding a real backslash has no drive-letter form, since the backslash would
    // read as a separator.
    QTest::newRow("name holding a backslash") << "/srv/c/a\\b"_ba << QString();
    // A 0x5C that follows a code page 932 lead byte belongs to that character and is escaped as
    // U+DC5C; in the next row it follows a whole character, so it is a real backslash and the name
    // cannot be mapped.
    QTest::newRow("0x5C inside a code page 932 character") << "/srv/c/\x95\x5c/a"_ba << u"C:\\\xDC95\xDC5C\\a"_s;
    QTest::newRow("code page 932 text holding a backslash") << "/srv/c/\x93\xfa\\a"_ba << QString();
    // Only absolute host paths map to a drive.
    QTest::newRow("relative") << "srv/c"_ba << QString();
}

void TstDriveMap::to_drive_path()
{
    QFETCH(QByteArray, host);
    QFETCH(QString, path);
    QCOMPARE(test_map().to_drive_path(host).value_or(QString()), path);
}

void TstDriveMap::host_names_round_trip_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("name");

    QTest::newRow("ascii") << "memo.txt"_ba << u"memo.txt"_s;
    QTest::newRow("valid UTF-8") << "\xe6\x97\xa5.txt"_ba << u"日.txt"_s;
    QTest::newRow("four-byte UTF-8") << "\xf0\x9f\x98\x80"_ba << u"\U0001F600"_s;
    // Bytes that do not form valid UTF-8 become U+DC00 plus the byte, one escape per byte, while
    // valid sequences, four-byte ones included, decode normally.
    QTest::newRow("Shift_JIS bytes escaped") << "\x93\xfa.txt"_ba << u"\xDC93\xDCFA.txt"_s;
    QTest::newRow("truncated sequence") << "a\xe6\x97"_ba << u"a\xDCE6\xDC97"_s;
    // Overlong forms, encoded surrogates and code points past U+10FFFF count as invalid, so each
    // of their bytes is escaped on its own.
    QTest::newRow("overlong slash") << "\xc0\xaf"_ba << u"\xDCC0\xDCAF"_s;
    QTest::newRow("encoded surrogate") << "\xed\xa0\x80"_ba << u"\xDCED\xDCA0\xDC80"_s;
    QTest::newRow("beyond U+10FFFF") << "\xf4\x90\x80\x80"_ba << u"\xDCF4\xDC90\xDC80\xDC80"_s;
}

void TstDriveMap::host_names_round_trip()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, name);
    // Both directions are checked so that decoding and encoding agree on each row.
    QCOMPARE(name_from_host(raw), name);
    QCOMPARE(name_to_host(name), raw);
}

void TstDriveMap::random_host_names_round_trip()
{
    // A fixed seed makes the 20000 rounds the same on every run, so a failure repeats.
    std::mt19937 rng(932);
    // Bytes weighted towards UTF-8's lead and continuation bytes, so that valid and broken
    // sequences of every length meet.
    const QByteArray alphabet = "a.\x80\xbf\xc2\xdf\xe0\xe6\xed\xef\xf0\xf4\xf5\xff\x97\xa0"_ba;
    for (int round = 0; round < 20000; ++round) {
        QByteArray raw;
        // Lengths run from 0 to 11 bytes.
        const int length = int(rng() % 12);
        // About two bytes in three come from the alphabet and the rest are any byte 0 to 255.
        for (int i = 0; i < length; ++i)
            raw += rng() % 3 ? alphabet.at(int(rng() % alphabet.size())) : char(rng() % 256);
        // Only the bytes are checked to come back; the decoded text in between may be anything.
        QCOMPARE(name_to_host(name_from_host(raw)), raw);
    }
}

void TstDriveMap::system_map_has_host_root()
{
    const DriveMap map = DriveMap::system();
    QCOMPARE(map.root_of(u'C').value_or(QByteArray()), "/"_ba);
    QCOMPARE(map.to_host(u"C:\\etc"_s).value_or(QByteArray()), "/etc"_ba);
    QCOMPARE(map.to_drive_path("/"_ba).value_or(QString()), u"C:\\"_s);
}

QTEST_GUILESS_MAIN(TstDriveMap)
#include "tst_drive_map.moc"
