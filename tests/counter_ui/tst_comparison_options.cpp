// The comparison window's オプション menu, driven offscreen: the positional comparison is
// checked at first and compares as designed; the aligned one lists insertions and
// deletions; the choice outlives the window; a long aligned pass holds input and lets
// the window close. Settings go to a temporary config folder, never the user's.
#include "aligned_compare.h"
#include "entry_list_model.h"
#include "event_pump.h"
#include "form2.h"
#include "remembered_options.h"
#include "window_driver.h"

#include <QListView>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::ComparisonKind;
using counter::Form2;

namespace {

// Types both texts, clicks 比較 (Command1) and returns the list's entries, so one call runs a full
// comparison in the window's current kind.
QStringList compare_in(Form2 *window, const QString &first, const QString &second)
{
    set_box(window, "Text1", first);
    set_box(window, "Text2", second);
    click(window, "Command1");
    return entries(window);
}

}  // namespace

// Every test runs against settings kept in m_config; init resets the remembered kind first, so a
// choice stored by one test never reaches the next.
class TstComparisonOptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { close_all(); }

    void menu_offers_two_kinds_positions_checked();
    void kinds_list_entries_data();
    void kinds_list_entries();
    void choice_is_remembered();
    void unknown_remembered_value_is_ignored();
    void aligned_pass_holds_input();
    void too_different_texts_fall_back_and_stay_responsive();
    void close_during_aligned_pass();

private:
    // Temporary config folder, removed when the test object is destroyed at the end of the run.
    QTemporaryDir m_config;
};

void TstComparisonOptions::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Set before any window or QSettings is made, so the user scope on Unix-like systems resolves
    // inside m_config and the user's own settings are never read or written.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TstComparisonOptions::init()
{
    // Makes Positions the remembered kind before each test, whatever the previous test chose.
    counter::remember_comparison_kind(ComparisonKind::Positions);
}

void TstComparisonOptions::menu_offers_two_kinds_positions_checked()
{
    // Clearing the settings checks the default when nothing at all is remembered, not just the
    // Positions that init stored.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"quellatto"_s, u"quellatto"_s).clear();
    Form2 *window = show_new<Form2>();
    QStringList seen;
    for (QAction *action : control<QMenu>(window, "mnuopt")->actions())
        seen.append(action->objectName() + u':' + action->text()
                    + (action->isChecked() ? u" ✓"_s : u""_s));
    // Both items must appear in this order, each with its object name and text, and only the
    // positional one checked.
    QCOMPARE(seen, (QStringList{u"mnupos:位置ごとに比較 ✓"_s, u"mnualign:ずれをそろえて比較"_s}));
    QCOMPARE(window->comparison_kind(), ComparisonKind::Positions);

    item(window, "mnualign")->trigger();
    QVERIFY(item(window, "mnualign")->isChecked());
    QVERIFY(!item(window, "mnupos")->isChecked());
    item(window, "mnualign")->trigger();   // a checked radio item stays checked
    QVERIFY(item(window, "mnualign")->isChecked());
    QCOMPARE(window->comparison_kind(), ComparisonKind::Aligned);
}

// Positional comparison pairs characters index by index, so one insertion or deletion turns every
// later character into a difference, while the aligned kind lists just the change. Inserting 良く
// into 今日は晴れ gives four positional entries but two aligned ones, both placed before the 4th
// character of the first text; deleting c from abcdef gives four against one.
void TstComparisonOptions::kinds_list_entries_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("positions");
    QTest::addColumn<QStringList>("aligned");

    QTest::newRow("two characters inserted")
        << u"今日は晴れ"_s << u"今日は良く晴れ"_s
        << QStringList{u"4 文字目の 晴 と 良 が違います。"_s, u"5 文字目の れ と く が違います。"_s,
                       u"6 文字目の  と 晴 が違います。"_s, u"7 文字目の  と れ が違います。"_s}
        << QStringList{u"4 文字目の前に 良 があります。"_s, u"4 文字目の前に く があります。"_s};
    QTest::newRow("one character deleted")
        << u"abcdef"_s << u"abdef"_s
        << QStringList{u"3 文字目の c と d が違います。"_s, u"4 文字目の d と e が違います。"_s,
                       u"5 文字目の e と f が違います。"_s, u"6 文字目の f と  が違います。"_s}
        << QStringList{u"3 文字目の c がありません。"_s};
    QTest::newRow("replacement and deletion")
        << u"abXYcd"_s << u"abZcd"_s
        << QStringList{u"3 文字目の X と Z が違います。"_s, u"4 文字目の Y と c が違います。"_s,
                       u"5 文字目の c と d が違います。"_s, u"6 文字目の d と  が違います。"_s}
        << QStringList{u"3 文字目の X と Z が違います。"_s, u"4 文字目の Y がありません。"_s};
    QTest::newRow("equal texts")
        << u"ab\r\ncd"_s << u"ab\r\ncd"_s << QStringList{u"同じ文字列です。"_s}
        << QStringList{u"同じ文字列です。"_s};
}

// The same texts are compared three times in one window, so the menu change must take effect on
// the very next comparison, in both directions, and the aligned list must show no leftover rows.
void TstComparisonOptions::kinds_list_entries()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, positions);
    QFETCH(QStringList, aligned);

    Form2 *window = show_new<Form2>();
    QCOMPARE(compare_in(window, first, second), positions);
    item(window, "mnualign")->trigger();
    QCOMPARE(compare_in(window, first, second), aligned);
    QCOMPARE(control<QListView>(window, "List1")->model()->rowCount(), aligned.size());
    item(window, "mnupos")->trigger();
    QCOMPARE(compare_in(window, first, second), positions);
}

void TstComparisonOptions::choice_is_remembered()
{
    Form2 *window = show_new<Form2>();
    item(window, "mnualign")->trigger();
    window->close();
    // Delivers pending deferred deletions so the closed window is gone before the next one reads
    // the remembered kind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    window = show_new<Form2>();
    QVERIFY(item(window, "mnualign")->isChecked());
    QVERIFY(!item(window, "mnupos")->isChecked());
    QCOMPARE(compare_in(window, u"abcdef"_s, u"abdef"_s),
             QStringList{u"3 文字目の c がありません。"_s});

    // Switching back is stored at once, without closing the window.
    item(window, "mnupos")->trigger();
    QCOMPARE(counter::remembered_comparison_kind(), ComparisonKind::Positions);
}

void TstComparisonOptions::unknown_remembered_value_is_ignored()
{
    // A stored value that names no kind must leave the window on Positions.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"quellatto"_s, u"quellatto"_s)
        .setValue(u"comparison/kind"_s, u"sideways"_s);
    Form2 *window = show_new<Form2>();
    QVERIFY(item(window, "mnupos")->isChecked());
    QCOMPARE(window->comparison_kind(), ComparisonKind::Positions);
}

// As in the positional test, a zero-delay timer runs inside the aligned pass; typing, クリア, a
// nested 比較 and the switch to positions are all refused, so the entry, Text2 and the aligned
// choice stay as the first pass left them.
void TstComparisonOptions::aligned_pass_holds_input()
{
    Form2 *window = show_new<Form2>();
    item(window, "mnualign")->trigger();
    set_box(window, "Text1", u"abcdef"_s);
    set_box(window, "Text2", u"abdef"_s);

    int rounds = 0;
    QTimer::singleShot(0, window, [&] {
        ++rounds;
        QTest::keyClicks(control<QPlainTextEdit>(window, "Text2"), u"zz"_s);
        click(window, "Command2");            // クリア
        click(window, "Command1");            // a second 比較 inside the first
        item(window, "mnupos")->trigger();    // refused while the pass runs
    });
    click(window, "Command1");

    QCOMPARE(rounds, 1);
    QCOMPARE(entries(window), QStringList{u"3 文字目の c がありません。"_s});
    QCOMPARE(box(window, "Text2"), u"abdef"_s);
    QVERIFY(item(window, "mnualign")->isChecked());
    QCOMPARE(window->comparison_kind(), ComparisonKind::Aligned);
}

void TstComparisonOptions::too_different_texts_fall_back_and_stay_responsive()
{
    // Nothing in common: the alignment gives up at its work limit, the positions follow.
    const QString first = QString(100'000, u'a'), second = QString(100'000, u'b');
    Form2 *window = show_new<Form2>();
    item(window, "mnualign")->trigger();
    set_box(window, "Text1", first);
    set_box(window, "Text2", second);

    int ticks = 0;
    // A 1 ms timer counts how often the event loop ran while the click was being handled.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    // The elapsed time only feeds the failure message; no limit is placed on it.
    QElapsedTimer clock;
    clock.start();
    click(window, "Command1");
    const qint64 took = clock.elapsed();

    const QStringList listed = entries(window);
    // With nothing in common every one of the 100,000 positions differs, and the give-up entry
    // comes after them: 100,000 + 1 rows.
    QCOMPARE(listed.size(), first.size() + 1);
    QCOMPARE(listed.first(), u"1 文字目の a と b が違います。"_s);
    QCOMPARE(listed.last(), QString::fromUtf16(counter::alignment_gave_up_entry));
    // Events ran during the pass, not only once it ended: the timer ticked more than once.
    // (How often is a matter of speed, which the benchmarks measure; a loaded machine may
    // stretch any interval.)
    QVERIFY2(ticks >= 2, qPrintable(u"%1 ticks in %2 ms"_s.arg(ticks).arg(took)));
}

void TstComparisonOptions::close_during_aligned_pass()
{
    QPointer<Form2> window = show_new<Form2>();
    item(window, "mnualign")->trigger();
    set_box(window, "Text1", QString(100'000, u'a'));
    set_box(window, "Text2", QString(100'000, u'b'));
    // The window closes from inside the running pass, then the sleep lets more than one EventPump
    // interval go by before the pass resumes.
    QTimer::singleShot(0, window, [&] {
        window->close();
        QThread::msleep(counter::EventPump::interval_ms + 2);
    });
    click(window, "Command1");
    // After deferred deletions are delivered the QPointer must be null and no window shown, so
    // closing mid-pass neither keeps the window alive nor leaves it on screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QVERIFY(shown_windows().isEmpty());
}

QTEST_MAIN(TstComparisonOptions)
#include "tst_comparison_options.moc"
