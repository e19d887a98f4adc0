// The window's search of one file: asked before every read after the first, stopped at its word.
#include "fixture.h"
#include "paced_search.h"

using namespace Qt::StringLiterals;

class TstPacedSearch : public QObject {
    Q_OBJECT
private slots:
    void stops_at_the_read_it_is_told_data();
    void stops_at_the_read_it_is_told();
    void file_of_one_read_never_asks();
    void file_that_cannot_be_opened();
    void reads_each_format_as_search_file_does();
};

void TstPacedSearch::stops_at_the_read_it_is_told_data()
{
    QTest::addColumn<int>("stop_at_read");   // 0 never
    QTest::addColumn<QList<qint64>>("hits");
    QTest::addColumn<bool>("stopped");

    // Reads of 256 KiB: a hit on the first line and on the last. The first read is never
    // asked about; the first question comes before the second read.
    QTest::newRow("never stopped: the whole file, as search_file reads it") << 0 << QList<qint64>{1, 60002} << false;
    QTest::newRow("stopped at the second read: the hits of the first only") << 1 << QList<qint64>{1} << true;
    QTest::newRow("stopped at the third read: still the first's only") << 2 << QList<qint64>{1} << true;
}

void TstPacedSearch::stops_at_the_read_it_is_told()
{
    QFETCH(int, stop_at_read);
    QFETCH(QList<qint64>, hits);
    QFETCH(bool, stopped);

    Fixture f;
    QByteArray bytes = "needle\r\n";
    for (int i = 0; i < 60000; ++i)
        bytes += "line of the middle\r\n";   // 20 bytes: 1.2 MB in all
    bytes += "needle\r\n";
    QVERIFY(f.write("big.txt", bytes));

    int reads = 0;
    int asked_after_stop = 0;
    QList<qint64> found;
    const search::PacedSearchResult result = search::search_file_paced(
        f.drives(), u"C:\\"_s, u"big.txt"_s, u"needle"_s, [&](qint64 line) { found << line; },
        [&] {
            if (stop_at_read && reads >= stop_at_read)
                ++asked_after_stop;
            return ++reads != stop_at_read;
        });
    QCOMPARE(found, hits);
    QCOMPARE(result.stopped, stopped);
    QVERIFY(!result.file.read_error);
    QCOMPARE(asked_after_stop, 0);   // once told to stop, it asks no more
    QVERIFY(reads >= (stopped ? stop_at_read : 2));
}

// A file that one read takes whole never asks: the run has just paused before it.
void TstPacedSearch::file_of_one_read_never_asks()
{
    Fixture f;
    QVERIFY(f.write("small.txt", "x\r\nneedle\r\n"));
    bool asked = false;
    QList<qint64> found;
    const search::PacedSearchResult result = search::search_file_paced(
        f.drives(), u"C:\\"_s, u"small.txt"_s, u"needle"_s, [&](qint64 line) { found << line; },
        [&] { asked = true; return false; });
    QCOMPARE(found, QList<qint64>{2});
    QVERIFY(!result.stopped);
    QVERIFY(!asked);
}

void TstPacedSearch::file_that_cannot_be_opened()
{
    Fixture f;
    bool asked = false;
    const search::PacedSearchResult result = search::search_file_paced(
        f.drives(), u"C:\\"_s, u"missing.txt"_s, u"x"_s, [](qint64) {}, [&] { return asked = true; });
    QVERIFY(result.file.not_found);
    QVERIFY(!result.stopped);
    QVERIFY(!asked);
}

// The paced search is the window's only search: it must read every format as the plain
// one does, or the hit list and the view would disagree on line numbers.
void TstPacedSearch::reads_each_format_as_search_file_does()
{
    Fixture f;
    const QByteArray utf8_lf = "一行目\n東京都庁へ行く\n三行目\n東京都庁\n";
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(
        u"a\r\n東京都庁\r\n"), 2 * 8);
    QVERIFY(f.write("utf8.txt", utf8_lf));
    QVERIFY(f.write("utf16.txt", utf16));
    for (const QString &name : {u"utf8.txt"_s, u"utf16.txt"_s}) {
        QList<qint64> plain;
        QList<qint64> paced;
        search::search_file(f.drives(), u"C:\\"_s, name, u"東京都庁"_s, [&](qint64 line) { plain << line; });
        search::search_file_paced(f.drives(), u"C:\\"_s, name, u"東京都庁"_s, [&](qint64 line) { paced << line; },
                                  [] { return true; });
        QVERIFY2(!plain.isEmpty(), qPrintable(name));
        QCOMPARE(paced, plain);
    }
}

QTEST_GUILESS_MAIN(TstPacedSearch)
#include "tst_paced_search.moc"
