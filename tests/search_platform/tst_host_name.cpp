// Host names held exactly and shown as a user reads them: UTF-8, code page 932, neither.
#include "cp932.h"
#include "host_name.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace search;
using namespace Qt::StringLiterals;

// Lets NameEncoding values sit in QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(search::NameEncoding)

class TstHostName : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void random_names_hold_exactly_and_show_as_they_read();
    void shown_paths_data();
    void shown_paths();
    void list_order_follows_shown_names();
    void list_order_of_two_names_data();
    void list_order_of_two_names();
    void working_folder_keeps_its_bytes();
};

void TstHostName::names_data()
{
    // held is the exact text form, shown the readable form, and encoding the reading that
    // name_encoding picks.
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<NameEncoding>("encoding");
    QTest::addColumn<bool>("fits");   // can be a name of a drive-letter path

    using E = NameEncoding;
    QTest::newRow("ascii") << "memo.txt"_ba << u"memo.txt"_s << u"memo.txt"_s << E::Utf8 << true;
    QTest::newRow("UTF-8") << "\xe6\x97\xa5\xe8\xa8\x98"_ba << u"日記"_s << u"日記"_s << E::Utf8 << true;
    // A valid four-byte sequence decodes to a surrogate pair whose low half, U+DC80, lies in the
    // escape range yet must not be taken for an escaped byte.
    QTest::newRow("a pair's low half is no escaped byte") << "\xf0\x9f\xa2\x80"_ba << u"\U0001F880"_s
                                                          << u"\U0001F880"_s << E::Utf8 << true;
    // One stray byte makes the whole name Neither; in the shown form it becomes U+FFFD while the
    // pair stays whole.
    QTest::newRow("an escape after a pair") << "\xf0\x9f\xa2\x80\xff"_ba << u"\U0001F880\xDCFF"_s
                                            << u"\U0001F880\uFFFD"_s << E::Neither << true;
    // A leading byte order mark is kept as U+FEFF in both forms.
    QTest::newRow("a byte order mark is part of the name") << "\xef\xbb\xbf" "a"_ba << u"\uFEFFa"_s << u"\uFEFFa"_s
                                                            << E::Utf8 << true;
    // CC 93 in the middle is also valid UTF-8 (U+0313): held so, its bytes come back all the same.
    QTest::newRow("code page 932 decoded")
        << "\x94\x4c\x82\xcc\x93\xfa\x8b\x4c.txt"_ba << u"\xDC94L\xDC82\u0313\xDCFA\xDC8BL.txt"_s
        << u"猫の日記.txt"_s << E::Cp932 << true;
    // The 0x5C second byte is held as U+DC5C, so it is no separator and the name fits a drive
    // path.
    QTest::newRow("0x5C inside 表 is no backslash")
        << "\x95\x5c\x8c\x76\x8e\x5a.txt"_ba << u"\xDC95\xDC5C\xDC8Cv\xDC8EZ.txt"_s << u"表計算.txt"_s
        << E::Cp932 << true;
    QTest::newRow("0x5C inside ソ and 十") << "\x83\x5c\x8f\x5c"_ba << u"\xDC83\xDC5C\xDC8F\xDC5C"_s
        << u"ソ十"_s << E::Cp932 << true;
    QTest::newRow("half-width katakana alone") << "\xb6\xc0"_ba << u"\xDCB6\xDCC0"_s << u"ｶﾀ"_s << E::Cp932
        << true;
    // fits is false for any name holding a real backslash, whatever its encoding.
    QTest::newRow("a backslash of its own stays one") << "\x93\xfa\\x"_ba << u"\xDC93\xDCFA\\x"_s
        << u"日\\x"_s << E::Cp932 << false;
    QTest::newRow("backslash in UTF-8") << "a\\b"_ba << u"a\\b"_s << u"a\\b"_s << E::Utf8 << false;
    // E6 97 A5 is also 譌･ in code page 932.
    QTest::newRow("valid in both stays UTF-8") << "\xe6\x97\xa5.txt"_ba << u"日.txt"_s << u"日.txt"_s
        << E::Utf8 << true;
    // A Neither name shows one U+FFFD for each byte that neither reading accepts.
    QTest::newRow("neither: U+FFFD per bad byte") << "bad\xff\xfe.txt"_ba << u"bad\xDCFF\xDCFE.txt"_s
        << u"bad\uFFFD\uFFFD.txt"_s << E::Neither << true;
    // A lead byte with nothing after it makes the name Neither, and then every non-ASCII byte
    // shows as U+FFFD, not just the last.
    QTest::newRow("neither: a lead byte at the end") << "\x93\xfa\x93"_ba << u"\xDC93\xDCFA\xDC93"_s
        << u"\uFFFD\uFFFD\uFFFD"_s << E::Neither << true;
    // Under Neither a 0x5C after a lead byte is a real backslash, unlike in a Cp932 name, so the
    // name does not fit.
    QTest::newRow("neither: 0x5C after a lead is a backslash") << "\x95\x5c\xff"_ba << u"\xDC95\\\xDCFF"_s
        << u"\uFFFD\\\uFFFD"_s << E::Neither << false;
    // An empty name counts as UTF-8 and fits.
    QTest::newRow("empty") << QByteArray() << QString() << QString() << E::Utf8 << true;
}

void TstHostName::names()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, held);
    QFETCH(QString, shown);
    QFETCH(NameEncoding, encoding);
    QFETCH(bool, fits);
    QCOMPARE(name_from_host(raw), held);
    QCOMPARE(name_to_host(held), raw);
    QCOMPARE(shown_name(held), shown);
    // listed_name from the raw bytes must show the same as shown_name from the held text.
    QCOMPARE(listed_name(raw).shown, shown);
    QCOMPARE(name_encoding(raw), encoding);
    QCOMPARE(fits_drive_path(raw), fits);
}

void TstHostName::random_names_hold_exactly_and_show_as_they_read()
{
    // A fixed seed makes every run draw the same names.
    std::mt19937 rng(932);
    // Lead bytes of both encodings, 0x5C, trails, and bytes neither knows.
    const QByteArray alphabet = "a.\\\x5c\x81\x83\x8f\x95\x9f\xe0\xe6\xfc\x40\x7e\x80\xa0\xa5\xb6\xc2\xef\xfd\xff"_ba;
    for (int round = 0; round < 20000; ++round) {
        QByteArray raw;
        // Lengths 0 to 9; three bytes in four come from the alphabet.
        for (int i = 0, n = int(rng() % 10); i < n; ++i)
            raw += rng() % 4 ? alphabet.at(int(rng() % alphabet.size())) : char(rng() % 256);
        raw.replace('/', 'a');   // one name, no path
        const QString held = name_from_host(raw);
        QCOMPARE(name_to_host(held), raw);
        // A name fits a drive path exactly when its held form has no real backslash; escaped 0x5C
        // bytes are U+DC5C and do not count.
        QCOMPARE(fits_drive_path(raw), !held.contains(u'\\'));
        const QString shown = shown_host_path(raw);
        // A listed name (no backslash) shows alike from its held text.
        if (fits_drive_path(raw))
            QCOMPARE(shown_name(held), shown);
        // Each class has its own rule: UTF-8 shows as its bytes decoded and held equals shown,
        // Cp932 shows as cp932::decode with no replacement character, and Neither shows at least
        // one.
        switch (name_encoding(raw)) {
        case NameEncoding::Utf8:
            QCOMPARE(shown.toUtf8(), raw);
            QCOMPARE(held, shown);
            break;
        case NameEncoding::Cp932:
            QCOMPARE(shown, cp932::decode(raw));
            QVERIFY(!shown.contains(QChar(cp932::replacement)));
            break;
        case NameEncoding::Neither:
            QVERIFY(shown.contains(QChar(cp932::replacement)));
            break;
        }
    }
}

void TstHostName::shown_paths_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("shown");

    // Built from host bytes so the rows hold the escaped forms a listing gives.
    const QString diary = name_from_host("\x93\xfa\x8b\x4c");   // 日記
    const QString table = name_from_host("\x95\x5c.txt");       // 表.txt
    QTest::newRow("a subfolder's hit") << diary + u"\\memo.txt"_s << u"日記\\memo.txt"_s;
    QTest::newRow("each name on its own") << diary + u'\\' + table << u"日記\\表.txt"_s;
    // A path can mix names of different encodings, each shown by its own reading.
    QTest::newRow("UTF-8 beside code page 932") << u"日記\\"_s + table << u"日記\\表.txt"_s;
    QTest::newRow("a drive-letter path") << u"C:\\"_s + diary << u"C:\\日記"_s;
    // The invalid byte, held as U+DCFF, shows as U+FFFD.
    QTest::newRow("a name that is neither") << u"a\\b\xDCFF"_s << u"a\\b\uFFFD"_s;
}

void TstHostName::shown_paths()
{
    QFETCH(QString, held);
    QFETCH(QString, shown);
    QCOMPARE(shown_name(held), shown);
    // The same path on the host, its names between slashes.
    QByteArray host;
    // Rebuilds the host path by encoding each backslash-separated name on its own and joining with
    // slashes; shown_host_path must show the same text with slashes.
    for (const QString &name : held.split(u'\\'))
        host += (host.isEmpty() ? "" : "/") + name_to_host(name);
    QCOMPARE(shown_host_path(host), QString(shown).replace(u'\\', u'/'));
}

void TstHostName::list_order_follows_shown_names()
{
    const QList<QByteArray> raw = {"\x95\x5c\x8c\x76\x8e\x5a.txt",        // 表計算.txt
                                   "ok.txt",
                                   "\x94\x4c\x82\xcc\x93\xfa\x8b\x4c.txt",  // 猫の日記.txt
                                   "\x93\xfa\x8b\x4c.txt",                  // 日記.txt
                                   "\xe6\x97\xa5\xe8\xa8\x98.txt",          // 日記.txt, UTF-8
                                   "\x83\x5c\x83\x74\x83\x67.txt",          // ソフト.txt
                                   "OK2.txt"};
    // Each entry pairs the held name with its shown form, and listed_before orders them by the
    // shown form first.
    std::vector<ListedName> listed;
    for (const QByteArray &name : raw)
        listed.push_back(listed_name(name));
    std::sort(listed.begin(), listed.end(), listed_before);
    QStringList shown;
    for (const ListedName &name : listed)
        shown << name.shown;
    // ASCII names come first, ok before OK2 whatever the case, then the rest.
    QCOMPARE(shown, QStringList({u"ok.txt"_s, u"OK2.txt"_s, u"ソフト.txt"_s, u"日記.txt"_s, u"日記.txt"_s,
                                 u"猫の日記.txt"_s, u"表計算.txt"_s}));
    // The two that show alike keep a fixed order, by their held names: both stay listed.
    QCOMPARE(name_to_host(listed[3].name), "\xe6\x97\xa5\xe8\xa8\x98.txt"_ba);
    QCOMPARE(name_to_host(listed[4].name), "\x93\xfa\x8b\x4c.txt"_ba);
    // listed_before must not also put the later of the pair first, so sorting always gives them
    // the same order.
    QVERIFY(!listed_before(listed[4], listed[3]));
}

void TstHostName::list_order_of_two_names_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("before");
    // Letters compare as their small forms: "_" (0x5F) comes before "b" (0x62).
    QTest::newRow("underscore before a capital") << u"_a"_s << u"Ba"_s << true;
    QTest::newRow("at sign before grave accent") << u"@"_s << u"`"_s << true;
    // Names equal but for case put the capital first, whatever their length.
    QTest::newRow("alike but for case: capital first") << u"B"_s << u"b"_s << true;
    QTest::newRow("alike but for case, longer") << u"ab"_s << u"AB"_s << false;
    // A prefix comes before longer names that start with it, whatever the case.
    QTest::newRow("a prefix first") << u"a"_s << u"AB"_s << true;
    QTest::newRow("longer after its prefix") << u"Ab"_s << u"a"_s << false;
    // é does not fold to e; it sorts after a plain E.
    QTest::newRow("accented after plain") << u"\u00E9"_s << u"E"_s << false;
    QTest::newRow("kelvin sign as k") << u"\u212A"_s << u"l"_s << true;
    // Case alone would put A first, but か sorts after あ, so case only breaks a tie over the whole
    // name.
    QTest::newRow("ASCII start, then kana") << u"Aか"_s << u"aあ"_s << false;
}

void TstHostName::list_order_of_two_names()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, before);
    // Both argument orders are checked, so each pair is ordered one way only.
    QCOMPARE(listed_before({first, first}, {second, second}), before);
    QCOMPARE(listed_before({second, second}, {first, first}), !before);
}

void TstHostName::working_folder_keeps_its_bytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The last name is in code page 932 bytes, and QFile::encodeName gives the host bytes of the
    // temporary path.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/\x93\xfa\x8b\x4c";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const QByteArray before = host_working_folder();
    QVERIFY(!before.isEmpty());
    const auto back = qScopeGuard([&] {
        QVERIFY(::chdir(before.constData()) == 0);
        ::rmdir(folder.constData());
    });
    QVERIFY(::chdir(folder.constData()) == 0);
    // host_working_folder must return the folder's bytes exactly as chdir was given them.
    QCOMPARE(host_working_folder(), folder);
}

QTEST_GUILESS_MAIN(TstHostName)
#include "tst_host_name.moc"
