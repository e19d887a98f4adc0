// Form1 and documents: the lines of an RTF or Word file, as an office suite wrote them,
// are found by both searches, shown, and jumped to as a text file's are; the status bar
// and File1's tooltip name the document's kind.
#include "file_types_menu.h"
#include "form1_fixture.h"
#include "text_file.h"
#include "window_frame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHelpEvent>
#include <QSettings>
#include <QScopeGuard>
#include <QToolTip>
#include <cstring>
#include <zlib.h>

using namespace fixture;
using namespace Qt::StringLiterals;

class TstForm1Documents : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void found_shown_and_jumped_to_data();
    void found_shown_and_jumped_to();
    void kind_told_by_first_bytes_not_name();
    void encrypted_document_says_so();
    void document_read_in_part_is_told();
    void file_types_menu_lists_and_reads();
    void typed_patterns_and_the_choice_remembered();
    void cleanup();

private:
    QTemporaryDir m_config;
};

static QByteArray fixture_bytes(const QString &name)
{
    QFile file(QStringLiteral(FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The suite's text document, as its lines read: a table row is one line.
static const QStringList document_lines{
    u"猫の手帳"_s, u"吾輩は猫である。名前はまだ無い。"_s, u"東京の空は青い。"_s, u"品名\t産地\t価格"_s,
    u"りんご\t青森\t百円"_s, u"一行目"_s, u"二行目"_s, u"Hello, 世界 – ①㈱髙﨑"_s, QString(), u"最後の段落です。"_s};

void TstForm1Documents::initTestCase()
{
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
}

void TstForm1Documents::found_shown_and_jumped_to_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("option");   // a search option of the menu 検索, or none

    QTest::newRow("Word 97-2003") << u"writer.doc"_s << u"Word 文書"_s << u"りんご"_s << QString();
    QTest::newRow("RTF") << u"writer.rtf"_s << u"RTF · windows-1252"_s << u"りんご"_s << QString();
    QTest::newRow("Word, kana folded") << u"writer.doc"_s << u"Word 文書"_s << u"リンゴ"_s << u"mnukana"_s;
    QTest::newRow("RTF, kana folded") << u"writer.rtf"_s << u"RTF · windows-1252"_s << u"リンゴ"_s << u"mnukana"_s;
}

void TstForm1Documents::found_shown_and_jumped_to()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, phrase);
    QFETCH(QString, option);

    Window w;
    w.write(u"work/"_s + file, fixture_bytes(file));
    w.write(u"work/zz.txt"_s, "no match\r\n");
    Form1 *form = w.open();
    if (!option.isEmpty())
        w.get<QAction>(option.toLatin1().constData())->setChecked(true);
    QCOMPARE(w.file_names(), (QStringList{file, u"zz.txt"_s}));

    // The page of File1's document: its lines from the first.
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown(document_lines));
    QCOMPARE(form->frame()->status_text(), file + u" · "_s + kind);

    // Found by the folder search, at its line; the jump shows the page there, selected.
    w.text1()->setText(phrase);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), QStringList{file + u" 5 行目に見つかりました"_s});
    QAbstractItemView *list = w.list1();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    QCOMPARE(w.label2()->text(), u"5"_s);
    QCOMPARE(w.text2()->toPlainText(), shown(document_lines.mid(4)));
    QCOMPARE(w.text2()->textCursor().selectedText(), u"りんご"_s);

    // ▲ moves the page by a line, as in a text file.
    QTest::mouseClick(w.button("Command5"), Qt::LeftButton);
    QCOMPARE(w.label2()->text(), u"4"_s);

    // File1's tooltip names the kind.
    QWidget *viewport = w.file1()->viewport();
    const QPoint at = w.file1()->visualItemRect(w.file1()->item(0)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    QCOMPARE(QToolTip::text(), kind);
}

void TstForm1Documents::kind_told_by_first_bytes_not_name()
{
    Window w;
    w.write(u"work/memo.doc"_s, "{\\rtf1\\ansi\\ansicpg932 \\'94\\'4c\\'82\\'aa\\'82\\'a2\\'82\\'e9\\par}");
    w.write(u"work/page.doc"_s, "<html><body>\x94\x4c</body></html>\r\n");
    Form1 *form = w.open();
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), shown({u"猫がいる"_s}));
    QCOMPARE(form->frame()->status_text(), u"memo.doc · RTF · Shift_JIS"_s);
    w.file1()->set_selected(1);
    QCOMPARE(w.text2()->toPlainText(), shown({u"<html><body>猫</body></html>"_s}));
    QCOMPARE(form->frame()->status_text(), u"page.doc · Shift_JIS · CR LF"_s);
}

void TstForm1Documents::encrypted_document_says_so()
{
    QByteArray doc = fixture_bytes(u"writer.doc"_s);
    // Word marks an encrypted document in its file information block.
    for (qsizetype at = 512; at + 12 < doc.size(); at += 512) {
        if (doc.mid(at, 2) == "\xEC\xA5") {
            doc[at + 0x0B] = char(doc[at + 0x0B] | 0x01);
            break;
        }
    }
    Window w;
    w.write(u"work/locked.doc"_s, doc);
    Form1 *form = w.open();
    w.file1()->set_selected(0);
    QCOMPARE(w.text2()->toPlainText(), QString());
    QCOMPARE(form->frame()->status_text(), u"locked.doc · Word 文書 · 暗号化されています"_s);
    w.text1()->setText(u"猫"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY(w.entries().isEmpty());
}

// gzip of `count` copies of `chunk`, deflated a copy at a time.
static QByteArray gzip_of_copies(const QByteArray &chunk, int count)
{
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    char buffer[1 << 16];
    for (int i = 0; i <= count; ++i) {
        const bool last = i == count;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        z.avail_in = last ? 0 : uInt(chunk.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// A document whose text passes the 256 MiB read from one: the hit before the limit is
// kept, the one past it is not read, the run goes on to the next file, and the summary
// in the status bar says that a document was read only in part.
void TstForm1Documents::document_read_in_part_is_told()
{
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", saved); });

    const QByteArray line = QByteArray(1023, 'a') + '\n';
    const QByteArray chunk = line.repeated(1024);   // 1 MiB of text
    QByteArray first = "猫 first\n" + chunk;
    first.chop(int(strlen("猫 first\n")));
    Window w;
    w.write(u"work/big.txt.gz"_s, gzip_of_copies(first, 1) + gzip_of_copies(chunk, 256) + gzip_of_copies("猫 past\n", 1));
    w.write(u"work/small.txt"_s, "猫\r\n");
    Form1 *form = w.open();
    w.get<QAction>("mnuallfiles")->trigger();
    QCOMPARE(w.file_names(), (QStringList{u"big.txt.gz"_s, u"small.txt"_s}));
    w.text1()->setText(u"猫"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QCOMPARE(w.entries(), (QStringList{u"big.txt.gz 1 行目に見つかりました"_s, u"small.txt 1 行目に見つかりました"_s}));
    const QString status = form->frame()->status_text();
    QVERIFY2(status.startsWith(u"2 件 · 2 ファイル · "_s), qPrintable(status));
    QVERIFY2(status.endsWith(u" · 1 文書は 256 MiB を超える分を読んでいません"_s), qPrintable(status));
}

void TstForm1Documents::cleanup()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"vornilex"_s, u"vornilex"_s).clear();
    set_binary_files_have_no_lines(false);
    set_pattern_question({});
}

static QString status3(Form1 *form)
{
    return form->frame()->findChild<QLabel *>(u"Status3"_s)->text();
}

// 標準 lists the designed four; 文書ファイル adds the documents, read by their text;
// すべてのファイル lists every file, a binary one with no lines.
void TstForm1Documents::file_types_menu_lists_and_reads()
{
    Window w;
    w.write(u"work/a.txt"_s, "plain\r\n");
    for (const QString &name : {u"writer.docx"_s, u"writer.pdf"_s, u"writer.epub"_s, u"calc.ods"_s})
        w.write(u"work/"_s + name, fixture_bytes(name));
    w.write(u"work/notes.txt.gz"_s, fixture_bytes(u"text.txt.gz"_s));
    w.write(u"work/readme.md"_s, "りんご\n");
    w.write(u"work/tool.bin"_s, QByteArray("\x7f" "ELF\0\0りんご", 15));
    Form1 *form = w.open();
    QCOMPARE(w.file_names(), QStringList{u"a.txt"_s});
    QVERIFY(w.get<QAction>("mnustandard")->isChecked());
    QCOMPARE(status3(form), QString());

    w.get<QAction>("mnudocuments")->trigger();
    QCOMPARE(w.file_names(), (QStringList{u"a.txt"_s, u"calc.ods"_s, u"notes.txt.gz"_s, u"readme.md"_s,
                                          u"writer.docx"_s, u"writer.epub"_s, u"writer.pdf"_s}));
    QCOMPARE(status3(form), u"文書ファイル"_s);
    w.text1()->setText(u"りんご"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    const QStringList hits = w.entries();
    for (const QString &hit : {u"calc.ods 2 行目に見つかりました"_s, u"notes.txt.gz 7 行目に見つかりました"_s,
                               u"readme.md 1 行目に見つかりました"_s, u"writer.docx 5 行目に見つかりました"_s,
                               u"writer.epub 5 行目に見つかりました"_s})
        QVERIFY2(hits.contains(hit), qPrintable(hits.join(u" / ")));
    QVERIFY(std::any_of(hits.begin(), hits.end(), [](const QString &h) { return h.startsWith(u"writer.pdf "); }));

    w.file1()->set_selected(2);
    QCOMPARE(form->frame()->status_text(), u"notes.txt.gz · gzip · UTF-8 · LF"_s);
    w.file1()->set_selected(6);
    QCOMPARE(form->frame()->status_text(), u"writer.pdf · PDF · 1 ページ"_s);

    w.get<QAction>("mnuallfiles")->trigger();
    QVERIFY(w.file_names().contains(u"tool.bin"_s));
    QCOMPARE(status3(form), u"すべてのファイル"_s);
    w.file1()->set_selected(int(w.file_names().indexOf(u"tool.bin"_s)));
    QCOMPARE(w.text2()->toPlainText(), QString());
    QCOMPARE(form->frame()->status_text(), u"tool.bin · バイナリファイル"_s);
    QTest::mouseClick(w.button("Command3"), Qt::LeftButton);
    QVERIFY(!w.entries().join(u' ').contains(u"tool.bin"_s));

    // Back to 標準: the designed list, a file with zero bytes read as designed.
    w.get<QAction>("mnustandard")->trigger();
    QCOMPARE(w.file_names(), QStringList{u"a.txt"_s});
    QVERIFY(!binary_files_have_no_lines());
}

void TstForm1Documents::typed_patterns_and_the_choice_remembered()
{
    Window w;
    for (const char *name : {"a.txt", "b.md", "c.CSV", "d.log"})
        w.write(u"work/"_s + QLatin1String(name), "x\n");
    Form1 *form = w.open();
    QString shown_to_user;
    QString answer = u" *.md  *.csv; "_s;
    set_pattern_question([&](QWidget *, const QString &current) -> std::optional<QString> {
        shown_to_user = current;
        return answer;
    });
    w.get<QAction>("mnupatterns")->trigger();
    QCOMPARE(w.file_names(), (QStringList{u"b.md"_s, u"c.CSV"_s}));
    QCOMPARE(status3(form), u"指定: *.md;*.csv"_s);

    // An empty line changes nothing.
    answer = u"  "_s;
    w.get<QAction>("mnupatterns")->trigger();
    QCOMPARE(shown_to_user, u"*.md;*.csv"_s);
    QCOMPARE(w.file_names(), (QStringList{u"b.md"_s, u"c.CSV"_s}));
    QVERIFY(w.get<QAction>("mnupatterns")->isChecked());

    // The next run starts with the choice and its patterns.
    w.form.reset();
    form = w.open();
    QVERIFY(w.get<QAction>("mnupatterns")->isChecked());
    QCOMPARE(w.file_names(), (QStringList{u"b.md"_s, u"c.CSV"_s}));
    QCOMPARE(status3(form), u"指定: *.md;*.csv"_s);

    // Cancelled from 標準: 標準 stays.
    w.get<QAction>("mnustandard")->trigger();
    set_pattern_question([](QWidget *, const QString &) { return std::nullopt; });
    w.get<QAction>("mnupatterns")->trigger();
    QVERIFY(w.get<QAction>("mnustandard")->isChecked());
    QCOMPARE(w.file_names(), QStringList{u"a.txt"_s});
}

QTEST_MAIN(TstForm1Documents)
#include "tst_form1_documents.moc"
