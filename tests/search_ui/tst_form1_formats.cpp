// Form1 and the formats of its files: the menu 文字コード, remembered across runs, and the
// tooltip of File1's entries.
#include "form1_fixture.h"
#include "text_format.h"
#include "window_frame.h"

#include <QAction>
#include <QHelpEvent>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QToolTip>

using namespace fixture;
using namespace Qt::StringLiterals;

class TstForm1Formats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void encoding_menu_applies_and_is_remembered();
    void remembered_value_that_names_no_item_is_ignored();
    void file1_tells_each_file_format_on_hover();

private:
    QTemporaryDir m_config;
};

static QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

void TstForm1Formats::initTestCase()
{
    // Never the user's own settings: a configuration folder of this test's own.
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QStandardPaths::setTestModeEnabled(true);
    const QString real = QDir::homePath() + u"/.config"_s;
    QVERIFY(!QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s)
                 .fileName().startsWith(real));
}

void TstForm1Formats::cleanup()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s).clear();
    set_chosen_encoding(std::nullopt);
}

void TstForm1Formats::encoding_menu_applies_and_is_remembered()
{
    Window w;
    w.write(u"work/a.txt"_s, utf8(u"東京都庁へ行く\n二行目\n"_s));
    Form1 *form = w.open();
    auto item = [&](const char *name) { return w.get<QAction>(name); };
    QVERIFY(form->frame()->menu_bar()->findChild<QMenu *>(u"mnuencoding"_s));
    QVERIFY(item("mnuauto")->isChecked());
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"東京都庁へ行く"_s, u"二行目"_s}));

    // Shift_JIS reads the UTF-8 bytes as code page 932: mojibake, lines still at each LF.
    item("mnusjis")->trigger();
    QVERIFY(item("mnusjis")->isChecked() && !item("mnuauto")->isChecked());
    w.file1()->set_selected(0);
    const QString as_cp932 = w.text2()->toPlainText();
    QVERIFY(!as_cp932.contains(u"東京"_s));
    QCOMPARE(as_cp932.count(u'\n'), 2);

    // The next run starts with the choice.
    w.form.reset();
    set_chosen_encoding(std::nullopt);
    form = w.open();
    QVERIFY(item("mnusjis")->isChecked());
    QCOMPARE(chosen_encoding(), std::optional<Encoding>(Encoding::Cp932));
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), as_cp932);

    item("mnuauto")->trigger();
    QCOMPARE(chosen_encoding(), std::nullopt);
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"東京都庁へ行く"_s, u"二行目"_s}));
}

void TstForm1Formats::remembered_value_that_names_no_item_is_ignored()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s)
        .setValue(QLatin1String(encoding_setting), u"KOI8-R"_s);
    Window w;
    w.open();
    QVERIFY(w.get<QAction>("mnuauto")->isChecked());
    QCOMPARE(chosen_encoding(), std::nullopt);
}

void TstForm1Formats::file1_tells_each_file_format_on_hover()
{
    Window w;
    w.write(u"work/a_utf8.txt"_s, utf8(u"東京\n"_s));
    QStringEncoder sjis("Shift_JIS");
    w.write(u"work/b_sjis.txt"_s, sjis.encode(u"東京\r\n"_s));
    QStringEncoder utf16("UTF-16LE");
    w.write(u"work/c_utf16.txt"_s, "\xff\xfe" + utf16.encode(u"東京\r\n"_s));
    w.open();
    const QStringList expected = {u"UTF-8 · LF"_s, u"Shift_JIS · CR LF"_s, u"UTF-16LE · CR LF"_s};
    QCOMPARE(w.file_names().size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QWidget *viewport = w.file1()->viewport();
        const QPoint at = w.file1()->visualItemRect(w.file1()->item(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &help);
        QCOMPARE(QToolTip::text(), expected.at(row));
    }
}

QTEST_MAIN(TstForm1Formats)
#include "tst_form1_formats.moc"
