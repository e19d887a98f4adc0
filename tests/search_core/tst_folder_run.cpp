// The folder run: the order of the files, the place kept when the list loses a name, the
// files counted, and the outcome, with the window played by the test.
#include "fixture.h"
#include "folder_run.h"

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using search::RunOutcome;
using search::RunScope;

namespace {

// A window whose file list and phrase the test changes at a given pause of the run.
class ScriptedWindow : public search::RunWindow {
public:
    QStringList names;
    QString typed = u"cat"_s;
    std::function<void(int pause)> at_pause;   // the pauses before each listed position, from 0
    QStringList entries;                        // "name:line"
    QStringList refusals;
    int pauses = 0;

    QString phrase() const override { return typed; }
    search::SearchOptions options() const override { return {}; }
    QString folder() const override { return u"C:\\"_s; }
    qsizetype file_count() const override { return names.size(); }
    QString file_at(qsizetype position) const override { return names.value(position); }
    QString pattern() const override { return u"*.txt"_s; }
    bool pump() override
    {
        if (at_pause)
            at_pause(pauses);
        ++pauses;
        return true;
    }
    bool pump_if_due() override { return true; }
    void hit(const QString &, const QString &name, qsizetype, qint64 line) override
    {
        entries << name + u':' + QString::number(line);
    }
    bool refused(const QString &reason) override
    {
        refusals << reason;
        return true;
    }
    bool gave_up(const QString &, qint64) override { return true; }
};

}  // namespace

class TstFolderRun : public QObject {
    Q_OBJECT
private slots:
    void place_follows_a_removed_name_data();
    void place_follows_a_removed_name();
    void counts_only_files_read();
    void stop_before_a_file();
};

void TstFolderRun::place_follows_a_removed_name_data()
{
    QTest::addColumn<int>("pause");     // the pause before this position
    QTest::addColumn<int>("row");       // the row removed there
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("total");

    QTest::newRow("a row searched already") << 2 << 0 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"d.txt:1"_s} << qint64(4);
    QTest::newRow("the row just searched") << 2 << 1 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s, u"d.txt:1"_s} << qint64(4);
    QTest::newRow("the row about to be searched") << 2 << 2 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"d.txt:1"_s} << qint64(3);
    QTest::newRow("a later row") << 1 << 3 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s} << qint64(3);
    QTest::newRow("the last row, as the run ends") << 3 << 3 << QStringList{u"a.txt:1"_s, u"b.txt:1"_s, u"c.txt:1"_s} << qint64(3);
}

void TstFolderRun::place_follows_a_removed_name()
{
    QFETCH(int, pause);
    QFETCH(int, row);
    QFETCH(QStringList, entries);
    QFETCH(qint64, total);

    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        QVERIFY(f.write(name, "cat\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed);
    window.at_pause = [&](int at) {
        if (at == pause) {
            QVERIFY(::unlink(f.host(window.names.at(row).toLatin1()).constData()) == 0);
            window.names.removeAt(row);
            run.removed(row);
        }
    };
    QCOMPARE(run.run(), RunOutcome::Finished);
    QCOMPARE(window.entries, entries);
    QCOMPARE(run.state().figures.files, qint64(entries.size()));
    QCOMPARE(run.state().figures.total, std::optional<qint64>(total));
}

// A listed name whose file has gone, or that names a folder, is visited but not counted.
void TstFolderRun::counts_only_files_read()
{
    Fixture f;
    QVERIFY(f.write("a.txt", "dog\r\n"));
    QVERIFY(f.write("empty.txt", ""));
    QVERIFY(::mkdir(f.host("folder.txt").constData(), 0755) == 0);
    ScriptedWindow window;
    window.names = {u"a.txt"_s, u"gone.txt"_s, u"empty.txt"_s, u"folder.txt"_s};
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}), RunScope::Listed);
    QCOMPARE(run.run(), RunOutcome::NothingFound);
    QCOMPARE(run.state().figures.files, qint64(2));
    QCOMPARE(run.state().figures.total, std::optional<qint64>(4));
}

// A stop in the pause before a file: that file is not begun, and the run says stopped.
void TstFolderRun::stop_before_a_file()
{
    Fixture f;
    ScriptedWindow window;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        QVERIFY(f.write(name, "cat\r\n"));
        window.names << QString::fromLatin1(name);
    }
    search::FolderRun run(f.drives(), window, *search::PhraseMatcher::make(window.typed, {}),
                          RunScope::ListedAndBelow);
    window.at_pause = [&](int at) {
        if (at == 1)
            run.stop();
    };
    QCOMPARE(run.run(), RunOutcome::Stopped);
    QCOMPARE(window.entries, QStringList{u"a.txt:1"_s});
    QCOMPARE(run.state().figures.files, qint64(1));
}

QTEST_MAIN(TstFolderRun)
#include "tst_folder_run.moc"
