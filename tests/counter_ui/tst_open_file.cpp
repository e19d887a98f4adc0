// The counter window takes in a file: dropped on it, or chosen with ファイルを開く… (Ctrl+O).
#include "app_setup.h"
#include "form1.h"
#include "status_line.h"
#include "window_driver.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace driver;
using counter::Form1;

namespace {

const QString before = u"元の文章\r\nそのまま"_s;

enum class Way { Menu, DropOnText1, DropOnWindow };

// Drags `path` over `target` and drops it there, as a file manager does.
bool drop_file(QWidget *target, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // A file manager offers the path as text too: the box must not take it.
    data.setText(QUrl::fromLocalFile(path).toString());
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void take_in(Form1 *window, Way way, const QString &path)
{
    switch (way) {
    case Way::Menu:
        window->set_file_chooser([path] { return path; });
        window->activateWindow();
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        break;
    case Way::DropOnText1:
        QVERIFY(drop_file(control<QPlainTextEdit>(window, "Text1")->viewport(), path));
        break;
    case Way::DropOnWindow:
        QVERIFY(drop_file(control<QWidget>(window, "Label1"), path));
        break;
    }
}

}  // namespace

class TstOpenFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { close_all(); }

    void file_into_text1_data();
    void file_into_text1();
    void menu_item();
    void read_is_one_undoable_edit();
    void text_drag_still_drops_text();
    void held_during_pass();

private:
    QTemporaryDir m_dir;
};

void TstOpenFile::initTestCase()
{
    counter::install_designed_fonts();
    QVERIFY(m_dir.isValid());
    // Where a document's text would be cached, were any kept: a folder of the test's own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
    auto write = [this](const char *name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // 「吾輩は猫。」 CR LF 「名前は無い」 in code page 932.
    write("sjis.txt", QByteArray::fromHex("8CE1 94 79 82CD 944C 8142 0D0A 96BC 914F 82CD 96B3 82A2"));
    write("utf8.txt", "一行目\n二行目\n"_ba);
    // Sparse: larger than the limit, and no disk taken.
    QFile large(m_dir.filePath(u"large.txt"_s));
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.resize((qint64(64) << 20) + 1));
}

void TstOpenFile::file_into_text1_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");    // Text1 after, as read with CR LF
    QTest::addColumn<QString>("title");

    const QString fixtures = QStringLiteral(FIXTURES);
    const struct {
        const char *name;
        QString file;
        QString text;
        QString title;
    } cases[] = {
        {"Shift_JIS CR LF", u"sjis.txt"_s, u"吾輩は猫。\r\n名前は無い"_s, u"Quellatto — sjis.txt（Shift_JIS · CR LF）"_s},
        {"UTF-8 LF", u"utf8.txt"_s, u"一行目\r\n二行目\r\n"_s, u"Quellatto — utf8.txt（UTF-8 · LF）"_s},
        {"Word document", fixtures + u"/writer.docx"_s, QString(), u"Quellatto — writer.docx（Word 文書）"_s},
        {"missing", u"none.txt"_s, before, u"Quellatto — none.txt を読めませんでした（ファイルが見つかりません）"_s},
        {"too large", u"large.txt"_s, before, u"Quellatto — large.txt を読めませんでした（64 MiB を超えています）"_s},
        {"encrypted", fixtures + u"/locked.pdf"_s, before, u"Quellatto — locked.pdf を読めませんでした（暗号化されています）"_s},
    };
    for (Way way : {Way::Menu, Way::DropOnText1, Way::DropOnWindow}) {
        const char *how = way == Way::Menu ? "Ctrl+O" : way == Way::DropOnText1 ? "drop on Text1" : "drop on window";
        for (const auto &c : cases) {
            const QString file = c.file.startsWith(u'/') ? c.file : m_dir.filePath(c.file);
            QTest::addRow("%s, %s", how, c.name) << way << file << c.text << c.title;
        }
    }
}

void TstOpenFile::file_into_text1()
{
    QFETCH(Way, way);
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, title);

    auto *window = show_new<Form1>();
    set_box(window, "Text1", before);
    take_in(window, way, file);
    QCOMPARE(window->windowTitle(), title);
    if (file.endsWith(u".docx"_s)) {
        const QString read = box(window, "Text1");
        QVERIFY2(read.startsWith(u"猫の手帳\r\n吾輩は猫である。名前はまだ無い。\r\n"_s), qPrintable(read.left(40)));
        QVERIFY(read.contains(u"品名\t産地\t価格\r\nりんご\t青森\t百円\r\n"_s));
        // The last paragraph ends the text: no line break is added after it.
        QVERIFY(read.endsWith(u"最後の段落です。"_s));
    } else {
        QCOMPARE(box(window, "Text1"), text);
    }
    // The status line counts what Text1 holds now.
    QCOMPARE(window->status_line()->figures().characters,
             qint64(box(window, "Text1").remove(u"\r\n"_s).size()));
    // Nothing is written: not even the cache Vornilex keeps of documents' text.
    const QDir cache(m_dir.filePath(u"cache"_s));
    QVERIFY(!cache.exists() || cache.isEmpty());
}

void TstOpenFile::menu_item()
{
    auto *window = show_new<Form1>();
    QAction *open = item(window, "mnuopen");
    QCOMPARE(open->text(), u"ファイルを開く…"_s);
    QCOMPARE(open->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(control<QMenu>(window, "mnufile")->title(), u"ファイル"_s);
    // A dialog closed without a file opens nothing and says nothing.
    set_box(window, "Text1", before);
    window->set_file_chooser([] { return QString(); });
    open->trigger();
    QCOMPARE(box(window, "Text1"), before);
    QCOMPARE(window->windowTitle(), u"Quellatto"_s);
}

void TstOpenFile::read_is_one_undoable_edit()
{
    auto *window = show_new<Form1>();
    set_box(window, "Text1", before);
    QVERIFY(window->open_file(m_dir.filePath(u"utf8.txt"_s)));
    auto *text1 = control<QPlainTextEdit>(window, "Text1");
    text1->undo();
    QCOMPARE(box(window, "Text1"), before);
    // A later failure leaves the text alone, and its title replaces the success's.
    QVERIFY(!window->open_file(m_dir.path()));
    QCOMPARE(box(window, "Text1"), before);
    QCOMPARE(window->windowTitle(), u"Quellatto — %1 を読めませんでした（フォルダです）"_s.arg(QDir(m_dir.path()).dirName()));
}

void TstOpenFile::text_drag_still_drops_text()
{
    // Text dragged from another program, with no file, goes into the box as before.
    auto *window = show_new<Form1>();
    auto *text1 = control<QPlainTextEdit>(window, "Text1");
    QMimeData data;
    data.setText(u"ドロップ"_s);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text1->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text1->viewport(), &drop);
    QCOMPARE(box(window, "Text1"), u"ドロップ"_s);
    QCOMPARE(window->windowTitle(), u"Quellatto"_s);
}

void TstOpenFile::held_during_pass()
{
    // A count reads Text1 as it was at the click: no file replaces it meanwhile.
    auto *window = show_new<Form1>();
    set_box(window, "Text1", u"ab"_s);
    control<QLineEdit>(window, "Text4")->setText(u"a"_s);
    item(window, "mnumojic")->trigger();
    const QString file = m_dir.filePath(u"utf8.txt"_s);
    bool opened = true;
    bool dropped = true;
    QTimer::singleShot(0, window, [&] {
        opened = window->open_file(file);
        dropped = drop_file(control<QPlainTextEdit>(window, "Text1")->viewport(), file);
        window->set_file_chooser([&file] { return file; });
        item(window, "mnuopen")->trigger();
    });
    click(window, "Command1");
    QVERIFY(!opened);
    QVERIFY(!dropped);
    QCOMPARE(box(window, "Text1"), u"ab"_s);
    QCOMPARE(control<QLineEdit>(window, "Text2")->text(), u"1"_s);
    QCOMPARE(window->windowTitle(), u"Quellatto"_s);
    // After the count a file is taken in again.
    QVERIFY(window->open_file(file));
}

QTEST_MAIN(TstOpenFile)
#include "tst_open_file.moc"
