// A file's whole text at once, as the counter takes a file in.
#include "document_lines.h"
#include "whole_text.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using documents::read_whole_text;

class TstWholeText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void plain_text_data();
    void plain_text();
    void documents_data();
    void documents();
    void limit_data();
    void limit();
    void not_files();

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QTemporaryDir m_dir;
};

// Each row gives the raw bytes, the text expected after reading and the expected description; an
// empty description marks a row that must be refused.
void TstWholeText::plain_text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");   // empty: not read

    // An empty file is read as an empty text, with the same description as the lone-bad-byte row
    // below.
    QTest::newRow("empty") << QByteArray() << QString() << u"Shift_JIS · CR LF"_s;
    QTest::newRow("Shift_JIS, CR LF: a lone CR or LF breaks the line in the box too")
        << QByteArray::fromHex("82A0 0D0A 82A2 0A 82A4 0D 82A6") << u"あ\r\nい\r\nう\r\nえ"_s
        << u"Shift_JIS · CR LF"_s;
    // The description names the first break's style (LF here), while the text has every break, the
    // last one too, written CR LF.
    QTest::newRow("UTF-8, LF first: CR LF is still one break")
        << "\xE3\x81\x82\n\xE3\x81\x84\r\n\xE3\x81\x86\n"_ba << u"あ\r\nい\r\nう\r\n"_s << u"UTF-8 · LF"_s;
    QTest::newRow("UTF-16LE with its mark")
        << QByteArray::fromHex("FFFE 4230 0D00 0A00 4430") << u"あ\r\nい"_s << u"UTF-16LE · CR LF"_s;
    QTest::newRow("EUC-JP") << QByteArray::fromHex("A4A2 A4A4 A4A6 0A") << u"あいう\r\n"_s << u"EUC-JP · LF"_s;
    // Detection looks past an ASCII start, as it does for every read.
    QTest::newRow("UTF-8 after 70 KiB of ASCII")
        << QByteArray(70 * 1024, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC"_ba << QString(70 * 1024, u'a') + u"日本"_s
        << u"UTF-8 · CR LF"_s;
    // A byte that cannot be decoded does not refuse the file; it becomes U+FFFD and the rest is
    // kept.
    QTest::newRow("a bad byte is U+FFFD") << "a\xFF"_ba << u"a\uFFFD"_s << u"Shift_JIS · CR LF"_s;
    // NUL bytes make the file not text: the empty description sends plain_text to expect no text
    // and the fixed problem message.
    QTest::newRow("zero bytes: no text") << "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"_ba << QString() << QString();
}

// Every row writes to the same name, plain.txt, so each row replaces the previous row's file.
void TstWholeText::plain_text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, description);
    const documents::WholeText read = read_whole_text(write(u"plain.txt"_s, bytes));
    if (description.isEmpty()) {
        QVERIFY(!read.text);
        QCOMPARE(read.problem, u"テキストファイルではありません"_s);
        return;
    }
    // On a refusal the problem message is printed as the failure text, so a wrongly refused row
    // shows why.
    QVERIFY2(read.text, qPrintable(read.problem));
    QCOMPARE(*read.text, text);
    QCOMPARE(read.description, description);
}

void TstWholeText::documents_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("problem");   // empty: read

    QTest::newRow("RTF") << u"writer.rtf"_s << u"RTF · windows-1252"_s << QString();
    QTest::newRow("OpenDocument") << u"writer.odt"_s << u"OpenDocument テキスト"_s << QString();
    QTest::newRow("PDF") << u"writer.pdf"_s << u"PDF · 1 ページ"_s << QString();
    QTest::newRow("gzip of RTF") << u"writer.rtf.gz"_s << u"gzip · RTF · windows-1252"_s << QString();
    // The inner text's description depends on its detected encoding, so this row only checks the
    // "gzip · " prefix.
    QTest::newRow("gzip of text") << u"text.txt.gz"_s << QString() << QString();
    QTest::newRow("encrypted PDF") << u"locked.pdf"_s << QString() << u"暗号化されています"_s;
}

void TstWholeText::documents()
{
    QFETCH(QString, file);
    QFETCH(QString, description);
    QFETCH(QString, problem);
    // FIXTURES is a string literal pasted before "/", giving the fixture folder's path.
    const documents::WholeText read = read_whole_text(QStringLiteral(FIXTURES "/") + file);
    // The problem is compared for every row, so a document that is read must report an empty
    // problem.
    QCOMPARE(read.problem, problem);
    if (!problem.isEmpty()) {
        QVERIFY(!read.text);
        return;
    }
    QVERIFY(read.text);
    if (!description.isEmpty())
        QCOMPARE(read.description, description);
    else
        QVERIFY2(read.description.startsWith(u"gzip · "_s), qPrintable(read.description));
    // Every break CR LF; a document's lines have none after the last (a text file keeps
    // its own).
    QVERIFY(!read.text->contains(QRegularExpression(u"\r(?!\n)|(?<!\r)\n"_s)));
    // Only the gzipped text file may end in a break, since a text file keeps its own last break.
    if (file != u"text.txt.gz"_s)
        QVERIFY(!read.text->endsWith(u'\n'));
    // The plain and gzipped RTF fixtures and the ODT fixture hold the same two paragraphs, checked
    // here as consecutive CR LF lines.
    if (file.startsWith(u"writer.rtf"_s) || file == u"writer.odt"_s)
        QVERIFY2(read.text->contains(u"吾輩は猫である。名前はまだ無い。\r\n東京の空は青い。\r\n"_s), qPrintable(*read.text));
}

void TstWholeText::limit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("read");

    // With 100 bytes read at limit 100 and 101 refused, the limit is inclusive.
    QTest::newRow("text at the limit") << QByteArray(100, 'a') << qint64(100) << true;
    QTest::newRow("text over it") << QByteArray(101, 'a') << qint64(100) << false;
    // A document is measured by its text, not its bytes.
    QTest::newRow("document whose text fits")
        << "{\\rtf1 "_ba + "{\\b}"_ba.repeated(100) + "abc}"_ba << qint64(100) << true;
    // The row before is 7 + 100 × 4 + 4 = 411 bytes but only three characters of text, so it is
    // read; here 101 characters of text exceed 100.
    QTest::newRow("document whose text does not")
        << "{\\rtf1 "_ba + QByteArray(101, 'a') + "}"_ba << qint64(100) << false;
    // The limit is half the compressed size, so this row expects the inflated text to be refused.
    const QByteArray gzip = test::fixture(u"text.txt.gz"_s);
    QTest::newRow("gzip inflating past it") << gzip << qint64(gzip.size() / 2) << false;
}

void TstWholeText::limit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, limit);
    QFETCH(bool, read);
    const documents::WholeText result = read_whole_text(write(u"limit"_s, bytes), limit);
    // A refusal's message must end with the MiB phrase, whatever number comes before it.
    QCOMPARE(bool(result.text), read);
    if (!read)
        QVERIFY2(result.problem.endsWith(u"MiB を超えています"_s), qPrintable(result.problem));
}

void TstWholeText::not_files()
{
    QCOMPARE(read_whole_text(m_dir.filePath(u"none"_s)).problem, u"ファイルが見つかりません"_s);
    // An empty path gets the same problem as a missing one.
    QCOMPARE(read_whole_text(QString()).problem, u"ファイルが見つかりません"_s);
    QCOMPARE(read_whole_text(m_dir.path()).problem, u"フォルダです"_s);
    // A FIFO with no writer would block a plain open: it is refused at once.
    const QString fifo = m_dir.filePath(u"fifo"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(read_whole_text(fifo).problem, u"普通のファイルではありません"_s);
    // The elapsed check runs only once the read has returned, so it passes only if the FIFO was
    // refused without waiting.
    QVERIFY(timer.elapsed() < 5000);
    // Unreadable for its owner (unless the tests run as root, who reads anything).
    const QString locked = write(u"locked.txt"_s, "a"_ba);
    // Keeping only the owner's write bit takes away read permission.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    if (::geteuid() != 0)
        QCOMPARE(read_whole_text(locked).problem, u"読む権限がありません"_s);
}

QTEST_MAIN(TstWholeText)
#include "tst_whole_text.moc"
