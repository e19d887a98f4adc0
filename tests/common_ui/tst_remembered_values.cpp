// The one rule both programs read a remembered menu option by: what a value written by
// hand, by another version or of another type means, and that what is written reads back
// in the file's own form.
#include "program_icon.h"
#include "remembered_values.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

enum class Paper { A4, B5, Letter };
const desktop_look::Named<Paper> papers[] = {{Paper::A4, "A4"}, {Paper::B5, "B5"}, {Paper::Letter, "letter"}};

// A settings file in a folder of the test's own, holding the given text.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(u"program.conf"_s);

    explicit SettingsFile(const QByteArray &text = {})
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    desktop_look::RememberedOptions options() const
    {
        const QString at = path;
        return desktop_look::RememberedOptions([at] { return std::make_unique<QSettings>(at, QSettings::IniFormat); });
    }
    QByteArray text() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace

class TstRememberedValues : public QObject {
    Q_OBJECT
private slots:
    void flag_data();
    void flag();
    void choice_data();
    void choice();
    void written_values_read_back();
    void held_options_open_once();
    void unknown_program_has_no_icon();
};

void TstRememberedValues::flag_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << "mnucase=true"_ba << false << true;
    QTest::newRow("false over a true fallback") << "mnucase=false"_ba << true << false;
    QTest::newRow("nothing stored") << QByteArray() << true << true;
    QTest::newRow("empty") << "mnucase="_ba << true << true;
    QTest::newRow("another word") << "mnucase=maybe"_ba << false << false;
    QTest::newRow("another word, fallback on") << "mnucase=maybe"_ba << true << true;
    QTest::newRow("a number") << "mnucase=1"_ba << false << false;
    QTest::newRow("capitals") << "mnucase=TRUE"_ba << false << false;
    QTest::newRow("a list") << "mnucase=true, false"_ba << false << false;
    QTest::newRow("another key") << "mnukana=true"_ba << false << false;
}

void TstRememberedValues::flag()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, fallback);
    QFETCH(bool, expected);
    const SettingsFile file("[search]\n" + line + '\n');
    QCOMPARE(file.options().flag(u"search/mnucase"_s, fallback), expected);
}

void TstRememberedValues::choice_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");   // by the names
    QTest::addColumn<int>("paper");          // by the table, A4 the fallback
    QTest::newRow("one of them") << "size=B5"_ba << u"B5"_s << int(Paper::B5);
    QTest::newRow("the last") << "size=letter"_ba << u"letter"_s << int(Paper::Letter);
    QTest::newRow("nothing stored") << QByteArray() << u"A4"_s << int(Paper::A4);
    QTest::newRow("empty") << "size="_ba << u"A4"_s << int(Paper::A4);
    QTest::newRow("other case") << "size=LETTER"_ba << u"A4"_s << int(Paper::A4);
    QTest::newRow("no longer offered") << "size=A3"_ba << u"A4"_s << int(Paper::A4);
    QTest::newRow("a list") << "size=B5, A4"_ba << u"A4"_s << int(Paper::A4);
    QTest::newRow("a flag's value") << "size=true"_ba << u"A4"_s << int(Paper::A4);
}

void TstRememberedValues::choice()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QFETCH(int, paper);
    const SettingsFile file("[paper]\n" + line + '\n');
    const desktop_look::RememberedOptions options = file.options();
    QCOMPARE(options.choice(u"paper/size"_s, {u"A4"_s, u"B5"_s, u"letter"_s}, u"A4"_s), expected);
    QCOMPARE(int(options.choice(u"paper/size"_s, papers, Paper::A4)), paper);
}

void TstRememberedValues::written_values_read_back()
{
    // What is written is the plain text the programs have always written, so a file from
    // an earlier run reads the same and a later run reads this one.
    const SettingsFile file;
    const desktop_look::RememberedOptions options = file.options();
    options.set_flag(u"search/mnuregex"_s, true);
    options.set_flag(u"search/mnucase"_s, false);
    options.set_choice(u"paper/size"_s, papers, Paper::Letter);
    options.set_choice(u"reading/encoding"_s, u"UTF-8"_s);
    const QByteArray text = file.text();
    QVERIFY2(text.contains("mnuregex=true\n"), text.constData());
    QVERIFY2(text.contains("mnucase=false\n"), text.constData());
    QVERIFY2(text.contains("size=letter\n"), text.constData());
    QVERIFY2(text.contains("encoding=UTF-8\n"), text.constData());

    QVERIFY(options.flag(u"search/mnuregex"_s, false));
    QVERIFY(!options.flag(u"search/mnucase"_s, true));
    QCOMPARE(options.choice(u"paper/size"_s, papers, Paper::A4), Paper::Letter);
    QCOMPARE(options.choice(u"reading/encoding"_s, {u"auto"_s, u"UTF-8"_s}, u"auto"_s), u"UTF-8"_s);

    // A later choice replaces the earlier one.
    options.set_choice(u"paper/size"_s, papers, Paper::B5);
    QCOMPARE(options.choice(u"paper/size"_s, papers, Paper::A4), Paper::B5);
}

void TstRememberedValues::held_options_open_once()
{
    // While held (holds nest), reads and writes go through one opening and see each
    // other; once let go, what was written is in the file and each read opens the
    // settings again, so a folder pointed elsewhere meanwhile is followed.
    const SettingsFile file("mnucase=true\n");
    const SettingsFile elsewhere("mnucase=false\n");
    int opened = 0;
    QString at = file.path;
    const desktop_look::RememberedOptions options([&opened, &at] {
        ++opened;
        return std::make_unique<QSettings>(at, QSettings::IniFormat);
    });
    {
        const desktop_look::RememberedOptions::Held held(options);
        {
            const desktop_look::RememberedOptions::Held inner(options);
            QVERIFY(options.flag(u"mnucase"_s, false));
        }
        options.set_flag(u"mnuwidth"_s, true);
        QVERIFY(options.flag(u"mnuwidth"_s, false));
        QCOMPARE(options.choice(u"paper/size"_s, papers, Paper::B5), Paper::B5);
        QCOMPARE(opened, 1);
    }
    QVERIFY2(file.text().contains("mnuwidth=true\n"), file.text().constData());
    at = elsewhere.path;
    QVERIFY(!options.flag(u"mnucase"_s, true));
    QCOMPARE(opened, 2);
}

void TstRememberedValues::unknown_program_has_no_icon()
{
    // This test carries no icon images: a program without them gets a null icon, which
    // leaves the desktop's own in place, and nothing is read.
    QVERIFY(desktop_look::program_icon(u"vornilex"_s).isNull());
}

QTEST_MAIN(TstRememberedValues)
#include "tst_remembered_values.moc"
