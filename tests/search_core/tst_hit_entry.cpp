/*
 * Tests the text form of a search hit, "<name> <line> 行目に見つかりました", built by make_hit_entry and
 * read back by parse_hit_entry, along with the path helpers and the shown form of an entry. Each
 * slot pairs a _data table of named rows with a body that fetches one row and compares; QTest runs
 * the body once per row. The round-trip rows show that the name survives whatever it holds,
 * including blanks, digits and the suffix itself. The other-forms rows list entries the parser
 * must reject. page_path and join_path build the full path from the folder, the listed file and
 * the entry.
 */
#include "file_path.h"
#include "hit_entry.h"
#include "page_view.h"

#include <QTest>

using namespace search;
using namespace Qt::StringLiterals;

class TstHitEntry : public QObject {
    Q_OBJECT
private slots:
    void round_trip_data();
    void round_trip();
    void other_forms_data();
    void other_forms();
    void join_path_data();
    void join_path();
    void page_path_data();
    void page_path();
    void shown_entry_data();
    void shown_entry();
};

// Each row gives a name, a line and the exact entry expected: the name, one blank, the decimal
// line, one blank and the suffix.
void TstHitEntry::round_trip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("entry");

    QTest::newRow("plain") << u"memo.txt"_s << 12LL << u"memo.txt 12 行目に見つかりました"_s;
    QTest::newRow("blank and digit in the name") << u"report 2"_s << 3LL << u"report 2 3 行目に見つかりました"_s;
    QTest::newRow("name ending in digits") << u"2024"_s << 7LL << u"2024 7 行目に見つかりました"_s;
    QTest::newRow("name of digits and blanks") << u"1 2 3"_s << 45LL << u"1 2 3 45 行目に見つかりました"_s;
    // The name's own trailing blank gives two blanks before the 1, and parsing must keep that
    // blank in the name.
    QTest::newRow("name ending in a blank") << u"a "_s << 1LL << u"a  1 行目に見つかりました"_s;
    QTest::newRow("name holding the suffix") << u"x 1 行目に見つかりました"_s << 2LL
                                             << u"x 1 行目に見つかりました 2 行目に見つかりました"_s;
    // A null name still leaves the blank before the number, so the entry starts with a blank and
    // parses back to an empty name.
    QTest::newRow("empty name") << QString() << 9LL << u" 9 行目に見つかりました"_s;
    QTest::newRow("largest 64-bit line") << u"a.txt"_s << std::numeric_limits<qint64>::max()
                                         << u"a.txt 9223372036854775807 行目に見つかりました"_s;
    // A lone surrogate in the name passes through both functions unchanged.
    QTest::newRow("escaped host byte in the name") << u"\xDC93.txt"_s << 1LL << u"\xDC93.txt 1 行目に見つかりました"_s;
}

void TstHitEntry::round_trip()
{
    QFETCH(QString, name);
    QFETCH(qint64, line);
    QFETCH(QString, entry);
    QCOMPARE(make_hit_entry(name, line), entry);
    const std::optional<HitEntryParts> parts = parse_hit_entry(entry);
    QVERIFY(parts);
    QCOMPARE(parts->name, name);
    QCOMPARE(parts->line, line);
}

// Entries parse_hit_entry must reject. It needs a blank, ASCII decimal digits that fit in qint64,
// then a blank and the suffix.
void TstHitEntry::other_forms_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("empty") << QString();
    QTest::newRow("no suffix") << u"memo.txt 12"_s;
    QTest::newRow("suffix without its blank") << u"memo.txt 12行目に見つかりました"_s;
    QTest::newRow("no number") << u"memo.txt  行目に見つかりました"_s;
    QTest::newRow("no blank before the number") << u"memo.txt12 行目に見つかりました"_s;
    // With no blank in front of the number there is no name part, unlike the empty-name row, which
    // keeps its leading blank.
    QTest::newRow("number alone") << u"12 行目に見つかりました"_s;
    QTest::newRow("negative") << u"a -3 行目に見つかりました"_s;
    QTest::newRow("too big for 64 bits") << u"a 9223372036854775808 行目に見つかりました"_s;
    QTest::newRow("far too big") << u"a 99999999999999999999999 行目に見つかりました"_s;
    QTest::newRow("full-width digits") << u"a １２ 行目に見つかりました"_s;
}

void TstHitEntry::other_forms()
{
    QFETCH(QString, entry);
    QVERIFY(!parse_hit_entry(entry));
}

// join_path always adds one backslash: an empty name leaves a trailing backslash, and a root
// folder that already ends in one gets two.
void TstHitEntry::join_path_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("folder and name") << u"C:\\docs"_s << u"memo.txt"_s << u"C:\\docs\\memo.txt"_s;
    QTest::newRow("no name ends in a backslash") << u"C:\\docs"_s << QString() << u"C:\\docs\\"_s;
    QTest::newRow("root gives two backslashes") << u"C:\\"_s << u"a.txt"_s << u"C:\\\\a.txt"_s;
}

void TstHitEntry::join_path()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(search::join_path(folder, name), path);
}

// With flglist 0 the listed file "a.txt" is joined and the entry is ignored. With 1 the name
// parsed from the entry is joined, and an empty entry leaves just the folder and a backslash.
void TstHitEntry::page_path_data()
{
    QTest::addColumn<int>("flglist");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("path");
    QTest::newRow("file list") << 0 << u"b.txt 3 行目に見つかりました"_s << u"C:\\d\\a.txt"_s;
    QTest::newRow("hit entry") << 1 << u"b c.txt 3 行目に見つかりました"_s << u"C:\\d\\b c.txt"_s;
    QTest::newRow("no entry selected") << 1 << QString() << u"C:\\d\\"_s;
}

void TstHitEntry::page_path()
{
    QFETCH(int, flglist);
    QFETCH(QString, entry);
    QFETCH(QString, path);
    QCOMPARE(search::page_path(flglist, u"C:\\d"_s, u"a.txt"_s, entry), path);
}

// shown_hit_entry rewrites names that carry host bytes so they can be read, and leaves plain UTF-8
// entries as they are.
void TstHitEntry::shown_entry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");

    const QString diary = search::name_from_host("\x93\xfa\x8b\x4c");   // 日記 in code page 932
    QTest::newRow("UTF-8 as it is") << u"memo.txt 3 行目に見つかりました"_s << u"memo.txt 3 行目に見つかりました"_s;
    QTest::newRow("code page 932 name") << search::make_hit_entry(diary + u".txt"_s, 12)
                                        << u"日記.txt 12 行目に見つかりました"_s;
    // A name holding a backslash is decoded on both sides, and the separator is kept.
    QTest::newRow("subfolder path") << search::make_hit_entry(diary + u"\\"_s + diary, 1)
                                    << u"日記\\日記 1 行目に見つかりました"_s;
    // A host byte that does not decode is shown as U+FFFD, and the rest of the entry stays.
    QTest::newRow("neither") << search::make_hit_entry(u"a\xDCFF"_s, 2) << u"a\uFFFD 2 行目に見つかりました"_s;
    // Text that is not a hit entry comes back unchanged, escaped character and all.
    QTest::newRow("another form stays") << u"x\xDCFF"_s << u"x\xDCFF"_s;
}

void TstHitEntry::shown_entry()
{
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QCOMPARE(search::shown_hit_entry(entry), shown);
}

QTEST_GUILESS_MAIN(TstHitEntry)
#include "tst_hit_entry.moc"
