// Switching among the three windows, and the end of the program.
//
// The program ends when its event loop ends, which only happens inside exec(). So the
// tests of the end run this executable again as a child in "--scenario NAME" mode: it
// starts the program as main() does, acts, and runs exec(); the parent checks that the
// child ends by itself, cleanly, within a few seconds.
#include "app_setup.h"
#include "entry_list_model.h"
#include "event_pump.h"
#include "form1.h"
#include "form2.h"
#include "form3.h"
#include "window_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::QuellattoWindow;
using counter::WindowKind;

// Registers WindowKind with the meta-type system, so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(WindowKind)

namespace {

// Maps a target kind to the object name of the menu action that switches to it. The trailing
// return covers a value outside the three enumerators, and no action carries that name.
const char *switch_item(WindowKind target)
{
    switch (target) {
    case WindowKind::Counter:
        return "mnucount";
    case WindowKind::Comparison:
        return "mnucomp";
    case WindowKind::CaseConversion:
        return "mnucase";
    }
    return "";
}

// Tests the window's concrete class with qobject_cast rather than its title or object name. The
// pointer converts to false when the cast fails.
bool is_kind(const QuellattoWindow *window, WindowKind kind)
{
    switch (kind) {
    case WindowKind::Counter:
        return qobject_cast<const counter::Form1 *>(window);
    case WindowKind::Comparison:
        return qobject_cast<const counter::Form2 *>(window);
    case WindowKind::CaseConversion:
        return qobject_cast<const counter::Form3 *>(window);
    }
    return false;
}

// Leaves traces of use in a window: text typed, a mode chosen, a list filled, a caption
// turned round.
void use(QuellattoWindow *window)
{
    // Every step leaves state that a freshly loaded window must not carry. After a switch,
    // verify_fresh can then tell a new window from a reused or refilled one.
    set_box(window, "Text1", u"Abc"_s);
    if (auto *form1 = qobject_cast<counter::Form1 *>(window)) {
        // Choosing byte counting moves the check mark away from mnuspace. verify_fresh expects the
        // mark back on mnuspace in a new counter window.
        item(form1, "mnubite")->trigger();
        control<QLineEdit>(form1, "Text4")->setText(u"b"_s);
    }
    // The comparison needs a second text, so that Command1 has two texts to compare and something
    // to put in List1.
    if (qobject_cast<counter::Form2 *>(window))
        set_box(window, "Text2", u"Abd"_s);
    // Command1 does the window's work: it fills the result boxes or List1, or turns the conversion
    // button's caption.
    click(window, "Command1");
}

// The designed state of a freshly loaded window.
void verify_fresh(QuellattoWindow *window)
{
    // Text1 is checked for every kind; the branches below add what only that form has.
    QCOMPARE(box(window, "Text1"), QString());
    if (auto *form1 = qobject_cast<counter::Form1 *>(window)) {
        QCOMPARE(control<QLineEdit>(form1, "Text2")->text(), QString());
        QCOMPARE(control<QLineEdit>(form1, "Text4")->text(), QString());
        QCOMPARE(control<QLabel>(form1, "Label1")->text(), u"個の文字列です"_s);
        // The mode and both menu check marks are compared together, because use() changes all
        // three through mnubite.
        QCOMPARE(form1->flagt(), counter::Mode::Space);
        QVERIFY(item(form1, "mnuspace")->isChecked());
        QVERIFY(!item(form1, "mnubite")->isChecked());
    } else if (auto *form2 = qobject_cast<counter::Form2 *>(window)) {
        QCOMPARE(box(form2, "Text2"), QString());
        // count() rather than rowCount(), because entries still waiting for a flush are counted
        // only by count().
        QCOMPARE(form2->entries()->count(), 0);
    } else if (auto *form3 = qobject_cast<counter::Form3 *>(window)) {
        QCOMPARE(box(form3, "Text2"), QString());
        // The caption as loaded; use() clicks Command1, which turns it, so a reused window would
        // fail here.
        QCOMPARE(control<QPushButton>(form3, "Command1")->text(), u"小→大"_s);
        QVERIFY(form3->flg());
    }
}

// --- the child's scenarios ---

QuellattoWindow *only_window()
{
    // Returns nullptr unless exactly one window is shown. Right after a switch, this is the window
    // that replaced the old one.
    const QList<QuellattoWindow *> shown = shown_windows();
    return shown.size() == 1 ? shown.first() : nullptr;
}

// Closes the window from the first event round of the pass about to start, and waits
// so that the pass runs another round after the close.
void close_in_pass(QuellattoWindow *window)
{
    // A zero-delay timer fires in the first event round the pass runs, with the window as its
    // context. The sleep lasts longer than the pump's interval, so the pass's next poll finds the
    // last round old enough and runs one more round after the close.
    QTimer::singleShot(0, window, [window] {
        window->close();
        QThread::msleep(counter::EventPump::interval_ms + 2);
    });
}

// Starts the given action once the event loop runs; the action ends with the close.
void act(const QString &scenario)
{
    QuellattoWindow *window = only_window();
    // Closes the counter window that start_program shows; nothing else is open.
    if (scenario == u"close") {
        window->close();
    } else if (scenario == u"switch-then-close") {
        // Goes counter, then comparison, then case conversion, fetching the shown window after
        // each switch, and closes the last one.
        item(window, "mnucomp")->trigger();
        item(only_window(), "mnucase")->trigger();
        only_window()->close();
    } else if (scenario == u"close-during-count") {
        // A long text keeps the count busy long enough to pump events. The close timer is set
        // before the click, so it fires inside the pass the click starts.
        set_box(window, "Text1", long_text(10'000));
        close_in_pass(window);
        click(window, "Command1");
    } else if (scenario == u"close-during-comparison") {
        // The comparison window must be fetched again after the switch; the counter window it
        // replaces is no longer shown.
        item(window, "mnucomp")->trigger();
        window = only_window();
        set_box(window, "Text1", long_text(10'000, u'a'));
        set_box(window, "Text2", long_text(10'000, u'b'));
        close_in_pass(window);
        click(window, "Command1");
    }
}

int run_scenario(int argc, char *argv[])
{
    // The child builds its own QApplication; main() returns through this function before it would
    // create one.
    QApplication app(argc, argv);
    counter::prepare_application(app);
    counter::start_program();
    // main() only calls this with argc == 3, so argv[2] is the scenario name.
    const QString scenario = QString::fromLocal8Bit(argv[2]);
    // The action waits until exec() is running, because each scenario ends in a close that has to
    // end the running event loop.
    QTimer::singleShot(0, &app, [scenario] { act(scenario); });
    // Should the program fail to end, the parent sees the child run past its limit.
    const int status = QApplication::exec();
    // Deletes windows queued with deleteLater that the loop did not reach before it stopped. A
    // window that remains after this step was never scheduled for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const bool windows_left = !QApplication::topLevelWidgets().isEmpty()
        && std::any_of(QApplication::topLevelWidgets().cbegin(),
                       QApplication::topLevelWidgets().cend(), [](QWidget *widget) {
                           return qobject_cast<QuellattoWindow *>(widget) != nullptr;
                       });
    // Exit code 3 means either a non-zero loop status or a window that is still alive; the parent
    // accepts only 0.
    return status == 0 && !windows_left ? 0 : 3;
}

}  // namespace

class TstSwitching : public QObject {
    Q_OBJECT
private slots:
    // The designed fonts are installed before any window is built, because the layout depends on
    // them.
    void initTestCase() { counter::install_designed_fonts(); }
    // Closing everything after each test keeps shown_windows() down to the windows of the next
    // test.
    void cleanup() { close_all(); }

    void start_shows_fresh_counter();
    void switch_replaces_window_data();
    void switch_replaces_window();
    void reopened_counter_counts_in_checked_mode();
    void program_ends_with_last_window_data();
    void program_ends_with_last_window();
};

void TstSwitching::start_shows_fresh_counter()
{
    // start_program returns the window it shows; it must be the only window shown, and a counter.
    QuellattoWindow *window = counter::start_program();
    QCOMPARE(shown_windows(), QList<QuellattoWindow *>{window});
    QVERIFY(is_kind(window, WindowKind::Counter));
    QCOMPARE(window->geometry().topLeft(), QPoint(4, 109));   // (60, 1635) twips
    verify_fresh(window);
}

void TstSwitching::switch_replaces_window_data()
{
    // The six rows are every ordered pair of two different kinds.
    QTest::addColumn<WindowKind>("from");
    QTest::addColumn<WindowKind>("to");
    QTest::newRow("counter to comparison") << WindowKind::Counter << WindowKind::Comparison;
    QTest::newRow("counter to case") << WindowKind::Counter << WindowKind::CaseConversion;
    QTest::newRow("comparison to counter") << WindowKind::Comparison << WindowKind::Counter;
    QTest::newRow("comparison to case") << WindowKind::Comparison << WindowKind::CaseConversion;
    QTest::newRow("case to counter") << WindowKind::CaseConversion << WindowKind::Counter;
    QTest::newRow("case to comparison") << WindowKind::CaseConversion << WindowKind::Comparison;
}

void TstSwitching::switch_replaces_window()
{
    QFETCH(WindowKind, from);
    QFETCH(WindowKind, to);

    // Each step goes to the target and back, so both windows are seen opened again.
    QPointer<QuellattoWindow> current = counter::create_window(from);
    // The window is placed at an arbitrary point, so the place check below shows that the new
    // window takes the old one's place.
    current->setGeometry(QRect(QPoint(37, 41), current->size()));
    current->show();
    QVERIFY(QTest::qWaitForWindowExposed(current));
    // For the row "counter to case", the steps are counter→case, case→counter and counter→case.
    // Each kind is therefore replaced at least once and opened at least twice.
    for (const WindowKind target : {to, from, to}) {
        use(current);
        const QPoint place = current->geometry().topLeft();
        QPointer<QuellattoWindow> old = current;
        // The switch is complete when trigger() returns: the old window is hidden and its
        // replacement is shown.
        item(old, switch_item(target))->trigger();

        const QList<QuellattoWindow *> shown = shown_windows();
        QCOMPARE(shown.size(), 1);
        current = shown.first();
        // Compared through a QPointer, so an equal pointer would mean the same object was shown
        // again.
        QVERIFY(current != old);
        QVERIFY(is_kind(current, target));
        QCOMPARE(current->geometry().topLeft(), place);
        verify_fresh(current);
        // A failing QCOMPARE inside verify_fresh returns only from that helper, so the test has to
        // stop here itself.
        if (QTest::currentTestFailed())
            return;
        // The old window is deleted later from the event loop, and QTRY_VERIFY keeps the loop
        // running until that happens.
        QTRY_VERIFY(old.isNull());
    }
}

void TstSwitching::reopened_counter_counts_in_checked_mode()
{
    // The first counter window is left in byte-counting mode. A round trip through the case window
    // then opens a second counter window.
    QuellattoWindow *counter1 = counter::start_program();
    item(counter1, "mnubite")->trigger();
    item(counter1, "mnucase")->trigger();
    item(only_window(), "mnucount")->trigger();

    QuellattoWindow *counter2 = only_window();
    // The new window shows mnuspace checked, and the count of "ab" below checks that counting uses
    // the mode it shows.
    QVERIFY(item(counter2, "mnuspace")->isChecked());
    set_box(counter2, "Text1", u"ab"_s);
    click(counter2, "Command1");
    QCOMPARE(control<QLineEdit>(counter2, "Text2")->text(), u"2"_s);
}

void TstSwitching::program_ends_with_last_window_data()
{
    // Each string must match a branch in act(); an unknown name makes the child act on nothing.
    QTest::addColumn<QString>("scenario");
    QTest::newRow("closing the counter window") << u"close"_s;
    QTest::newRow("closing the window shown after switches") << u"switch-then-close"_s;
    QTest::newRow("closing the counter window during a count") << u"close-during-count"_s;
    QTest::newRow("closing the comparison window during a comparison")
        << u"close-during-comparison"_s;
}

void TstSwitching::program_ends_with_last_window()
{
    QFETCH(QString, scenario);
    QProcess child;
    // The child's stderr passes through to the test output, so its warnings and QTest messages
    // stay visible.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs this same executable, which main() sends into run_scenario because of the two
    // arguments.
    child.start(QCoreApplication::applicationFilePath(), {u"--scenario"_s, scenario});
    QVERIFY(child.waitForStarted());
    // The limit in milliseconds; a child still running at that point counts as a program that did
    // not end.
    const bool ended = child.waitForFinished(20'000);
    if (!ended) {
        // Kills the child and reaps it, so a hung child neither outlives the test nor leaves its
        // exit state unread.
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end when its last window closed");
    // NormalExit rules out a crash. Exit code 0 means run_scenario saw a clean loop status and no
    // window left.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    // Exactly "--scenario NAME" selects the child mode. Any other command line runs the test
    // class, which is why main is written by hand instead of using QTEST_MAIN.
    if (argc == 3 && qstrcmp(argv[1], "--scenario") == 0)
        return run_scenario(argc, argv);
    QApplication app(argc, argv);
    TstSwitching test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_switching.moc"
