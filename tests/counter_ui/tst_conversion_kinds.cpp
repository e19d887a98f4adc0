// The conversion window's kinds: the menu 変換の種類, each kind's conversion and captions
// as the button alternates, and the choice remembered across windows (runs).
#include "form3.h"
#include "window_driver.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::ConversionKind;
using counter::Form3;

// Lets ConversionKind be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ConversionKind)

namespace {

// Command1's text names the direction of the next click.
QString caption(const Form3 *window) { return control<QPushButton>(window, "Command1")->text(); }

// Maps a kind to its menu item's object name; Case breaks out of the switch to the final return,
// which also catches any value not listed.
const char *item_name(ConversionKind kind)
{
    switch (kind) {
    case ConversionKind::Width: return "mnukindwidth";
    case ConversionKind::Kana: return "mnukindkana";
    case ConversionKind::Case: break;
    }
    return "mnukindcase";
}

void choose(Form3 *window, ConversionKind kind) { item(window, item_name(kind))->trigger(); }

// Object names of the checked items under mnukind, in menu order; with radio items the tests
// expect exactly one.
QStringList checked_items(const Form3 *window)
{
    QStringList checked;
    for (QAction *action : control<QMenu>(window, "mnukind")->actions()) {
        if (action->isChecked())
            checked.append(action->objectName());
    }
    return checked;
}

}  // namespace

class TstConversionKinds : public QObject {
    Q_OBJECT
private slots:
    // Settings go to XDG_CONFIG_HOME, a folder of this test's own (never Qt's test mode,
    // whose one folder the tests running at the same time would share).
    void initTestCase() {}
    // Settings are cleared before each test so no remembered kind leaks from the previous one;
    // cleanupTestCase reuses this to leave none behind.
    void init() { QSettings(u"quellatto"_s, u"quellatto"_s).clear(); }
    void cleanup() { close_all(); }
    void cleanupTestCase() { init(); }

    void menu_offers_three_kinds_case_first();
    void kinds_convert_and_alternate_data();
    void kinds_convert_and_alternate();
    void change_of_kind_keeps_direction();
    void choice_is_remembered();
    void unknown_remembered_value_is_case();
    void long_captions_fit_their_button();
};

// Checks the three items, all checkable and in this order, with case checked and its caption, then
// the menu's place on the bar, its Alt+K shortcut and its radio behaviour.
void TstConversionKinds::menu_offers_three_kinds_case_first()
{
    Form3 *window = show_new<Form3>();
    QStringList items;
    for (QAction *action : control<QMenu>(window, "mnukind")->actions()) {
        QVERIFY(action->isCheckable());
        items.append(action->text());
    }
    QCOMPARE(items, (QStringList{u"大文字・小文字"_s, u"全角・半角"_s, u"ひらがな・カタカナ"_s}));
    QCOMPARE(checked_items(window), QStringList{u"mnukindcase"_s});
    QCOMPARE(window->kind(), ConversionKind::Case);
    QCOMPARE(caption(window), u"小→大"_s);

    // The menu is the bar's own, before "change".
    QStringList bar;
    for (QAction *action : window->menuBar()->actions())
        bar.append(action->objectName());
    QCOMPARE(bar, (QStringList{u"mnukind"_s, u"mnuchange"_s}));
    QCOMPARE(window->menuBar()->actions().first()->menu(), control<QMenu>(window, "mnukind"));

    // Alt+K opens it from the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_K, Qt::AltModifier);
    // The popup opens through the event loop, so QTRY_COMPARE polls until it becomes the active
    // popup.
    QTRY_COMPARE(QApplication::activePopupWidget(), control<QMenu>(window, "mnukind"));
    // Closed so the open popup does not take later input.
    control<QMenu>(window, "mnukind")->close();

    // Radio items: choosing one unchecks the others.
    choose(window, ConversionKind::Kana);
    QCOMPARE(checked_items(window), QStringList{u"mnukindkana"_s});
}

// captions holds one more item than converted: the caption before the first click, then one after
// each. Width joins a half-width kana and its sound mark (ｶﾞ) into one full-width character (ガ)
// and splits it again on the way back, so 半→全 leaves an already full-width text as it is. The last
// row keeps lone sound marks, an unpaired surrogate, \r\n and an emoji through both directions,
// only the marks changing width.
void TstConversionKinds::kinds_convert_and_alternate_data()
{
    QTest::addColumn<ConversionKind>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("captions");    // before the first click, then after each
    QTest::addColumn<QStringList>("converted");   // after each click

    QTest::newRow("case") << ConversionKind::Case << u"Abc あ"_s
                          << QStringList{u"小→大"_s, u"大→小"_s, u"小→大"_s}
                          << QStringList{u"ABC あ"_s, u"abc あ"_s};
    QTest::newRow("width from half") << ConversionKind::Width << u"ABC ｶﾞｷﾞ"_s
                                     << QStringList{u"半→全"_s, u"全→半"_s, u"半→全"_s}
                                     << QStringList{u"ＡＢＣ　ガギ"_s, u"ABC ｶﾞｷﾞ"_s};
    QTest::newRow("width from full") << ConversionKind::Width << u"ＡＢＣ　ガギ"_s
                                     << QStringList{u"半→全"_s, u"全→半"_s, u"半→全"_s}
                                     << QStringList{u"ＡＢＣ　ガギ"_s, u"ABC ｶﾞｷﾞ"_s};
    // The long sound mark ー stays as it is in both directions.
    QTest::newRow("kana") << ConversionKind::Kana << u"りんごジュース"_s
                          << QStringList{u"ひら→カタ"_s, u"カタ→ひら"_s, u"ひら→カタ"_s}
                          << QStringList{u"リンゴジュース"_s, u"りんごじゅーす"_s};
    QTest::newRow("width, lone marks and surrogates")
        << ConversionKind::Width << u"ﾞ\xD800ﾟ\r\n😀"_s
        << QStringList{u"半→全"_s, u"全→半"_s, u"半→全"_s}
        << QStringList{u"゛\xD800゜\r\n😀"_s, u"ﾞ\xD800ﾟ\r\n😀"_s};
}

// Chooses the kind first, then clicks once per expected result, checking Text2, the caption and
// that Text1 is never touched.
void TstConversionKinds::kinds_convert_and_alternate()
{
    QFETCH(ConversionKind, kind);
    QFETCH(QString, source);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, converted);

    Form3 *window = show_new<Form3>();
    choose(window, kind);
    QCOMPARE(caption(window), captions[0]);
    set_box(window, "Text1", source);
    for (qsizetype i = 0; i < converted.size(); ++i) {
        click(window, "Command1");
        QCOMPARE(box(window, "Text2"), converted[i]);
        QCOMPARE(caption(window), captions[i + 1]);
        QCOMPARE(box(window, "Text1"), source);
    }
}

// The direction is one flag shared by all kinds: after one case click it is false, so Width starts
// on its second direction, 全→半, which leaves the already half-width ｱ and A alone.
void TstConversionKinds::change_of_kind_keeps_direction()
{
    Form3 *window = show_new<Form3>();
    set_box(window, "Text1", u"ｱいA"_s);
    click(window, "Command1");                       // to upper; next: to lower
    choose(window, ConversionKind::Width);
    QVERIFY(!window->flg());
    QCOMPARE(caption(window), u"全→半"_s);
    click(window, "Command1");
    QCOMPARE(box(window, "Text2"), u"ｱいA"_s);
    // The click before this flipped the flag back, so Kana starts on ひら→カタ and turns い into イ
    // while the half-width ｱ stays.
    choose(window, ConversionKind::Kana);
    QCOMPARE(caption(window), u"ひら→カタ"_s);
    click(window, "Command1");
    QCOMPARE(box(window, "Text2"), u"ｱイA"_s);
}

// Each new window reads back the kind chosen in the last one; switching to Case in the second
// window is remembered for the third as well.
void TstConversionKinds::choice_is_remembered()
{
    Form3 *first = show_new<Form3>();
    choose(first, ConversionKind::Width);
    first->close();

    Form3 *second = show_new<Form3>();
    QCOMPARE(second->kind(), ConversionKind::Width);
    QCOMPARE(checked_items(second), QStringList{u"mnukindwidth"_s});
    QCOMPARE(caption(second), u"半→全"_s);   // the direction is not remembered
    choose(second, ConversionKind::Case);
    second->close();

    Form3 *third = show_new<Form3>();
    QCOMPARE(third->kind(), ConversionKind::Case);
}

void TstConversionKinds::unknown_remembered_value_is_case()
{
    // A stored value that names no kind falls back to Case with its item checked.
    QSettings(u"quellatto"_s, u"quellatto"_s).setValue(u"conversion/kind"_s, u"rot13"_s);
    Form3 *window = show_new<Form3>();
    QCOMPARE(window->kind(), ConversionKind::Case);
    QCOMPARE(checked_items(window), QStringList{u"mnukindcase"_s});
}

// The kana captions are longer than the designed button: it widens to the left and
// stays clear of クリア; back at case it has its designed place again.
void TstConversionKinds::long_captions_fit_their_button()
{
    // The designed geometry is recorded before any kind is chosen, so it is what Case has to
    // return to.
    Form3 *window = show_new<Form3>();
    auto *command1 = control<QPushButton>(window, "Command1");
    const QRect designed = command1->geometry();
    const QRect clear = control<QPushButton>(window, "Command2")->geometry();
    for (ConversionKind kind : {ConversionKind::Width, ConversionKind::Kana}) {
        choose(window, kind);
        // Two passes per kind cover both captions, the one shown on choosing and the one after a
        // click; each must fit inside the button, which keeps its right edge, does not overlap クリア
        // (Command2) and stays within its parent on the left.
        for (int i = 0; i < 2; ++i) {
            const QFontMetrics metrics(command1->font());
            QVERIFY2(metrics.horizontalAdvance(command1->text()) < command1->width(),
                     qPrintable(command1->text()));
            QCOMPARE(command1->geometry().right(), designed.right());
            QVERIFY(!command1->geometry().intersects(clear));
            QVERIFY(command1->geometry().left() >= 0);
            click(window, "Command1");
        }
    }
    choose(window, ConversionKind::Case);
    QCOMPARE(command1->geometry(), designed);
}

QTEST_MAIN(TstConversionKinds)
#include "tst_conversion_kinds.moc"
