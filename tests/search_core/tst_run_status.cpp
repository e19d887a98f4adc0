// The status bar's texts of a search run.
#include "host_name.h"
#include "run_status.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Data-driven QtTest case: each *_data slot fills named columns row by row, and the slot of the
// same name fetches them by those names and compares.
class TstRunStatus : public QObject {
    Q_OBJECT
private slots:
    void group_digits_data();
    void group_digits();
    void texts_data();
    void texts();
};

void TstRunStatus::group_digits_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("no group below a thousand") << 999LL << u"999"_s;
    QTest::newRow("zero") << 0LL << u"0"_s;
    QTest::newRow("one group") << 1234LL << u"1,234"_s;
    QTest::newRow("exact thousands") << 1000000LL << u"1,000,000"_s;
    // The sign stays in front of the groups, so -123456 gives "-123,456" and never "-,123,456".
    QTest::newRow("negative: no comma after the sign") << -123456LL << u"-123,456"_s;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << u"9,223,372,036,854,775,807"_s;
    // The smallest qint64 has no positive counterpart of the same type, so this row checks that
    // the most negative value still prints all its groups.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"-9,223,372,036,854,775,808"_s;
}

void TstRunStatus::group_digits()
{
    QFETCH(qint64, number);
    QFETCH(QString, text);
    QCOMPARE(search::group_digits(number), text);
}

void TstRunStatus::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Read from the expected texts: the fields are files done, total files (optional), hits, then
    // the folder shown; an empty folder adds no part.
    const search::RunFigures folder{1234, 40000, 56, {}};
    // With no total, the "/ total" part is dropped and the folder is appended after the hit count.
    const search::RunFigures tree{1234, std::nullopt, 56, u"sub\\deeper"_s};
    QTest::newRow("progress with a known total") << search::progress_text(folder)
                                                 << u"検索中… 1,234 / 40,000 ファイル · 56 件"_s;
    QTest::newRow("progress through subfolders names the folder")
        << search::progress_text(tree) << u"検索中… 1,234 ファイル · 56 件 · sub\\deeper"_s;
    // The folder name is built from host bytes through name_from_host, so the row checks that the
    // status shows whatever that conversion yields.
    const search::RunFigures odd{3, std::nullopt, 1, search::name_from_host("\x93\xfa\x8b\x4c") + u"\\sub"_s};
    QTest::newRow("progress shows a code page 932 folder as it reads")
        << search::progress_text(odd) << u"検索中… 3 ファイル · 1 件 · 日記\\sub"_s;
    // The second argument is milliseconds shown as seconds to two places: 1234 gives "1.23 秒" and
    // 50 gives "0.05 秒"; true puts "中止" first.
    QTest::newRow("summary") << search::summary_text(folder, 1234, false) << u"56 件 · 1,234 ファイル · 1.23 秒"_s;
    QTest::newRow("summary of a stopped run") << search::summary_text(tree, 50, true)
                                              << u"中止 · 56 件 · 1,234 ファイル · 0.05 秒"_s;
    search::RunFigures cut = folder;
    // A non-zero text_cut adds a last part that counts the documents read only in part.
    cut.text_cut = 2;
    QTest::newRow("summary when documents were read in part")
        << search::summary_text(cut, 1234, false)
        << u"56 件 · 1,234 ファイル · 1.23 秒 · 2 文書は 256 MiB を超える分を読んでいません"_s;
    QTest::newRow("shown file") << search::file_status_text(u"memo.txt"_s, u"UTF-8 · LF"_s)
                                << u"memo.txt · UTF-8 · LF"_s;
    // An empty format string drops the separator along with the format, leaving the bare name.
    QTest::newRow("shown file of unknown format") << search::file_status_text(u"a.txt"_s, {}) << u"a.txt"_s;
}

void TstRunStatus::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstRunStatus)
#include "tst_run_status.moc"
