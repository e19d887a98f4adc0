// A process whose PDF and zip readers cannot be opened: such documents read as
// unavailable, with a note saying so and no cache entry (the next process may have them),
// and every other document and text reads as ever.
#include "document_file.h"
#include "format_readers.h"
#include "text_cache.h"
#include "whole_text.h"

#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstMissingFormatReaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void documents_read_as_unavailable_data();
    void documents_read_as_unavailable();

private:
    QTemporaryDir m_dir;
};

void TstMissingFormatReaders::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(u"cache"_s)));
    // Before anything reads a document: the module is looked for there alone.
    documents::use_format_readers_file(QFile::encodeName(m_dir.filePath(u"gone/document_formats.so"_s)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^PDF and zip documents cannot be read: .*gone/document_formats.so"_s));
    QVERIFY(!documents::format_readers_available());
}

void TstMissingFormatReaders::documents_read_as_unavailable_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("readable");

    QTest::newRow("PDF") << u"writer.pdf"_s << false;
    QTest::newRow("Office Open XML") << u"writer.docx"_s << false;
    QTest::newRow("EPUB") << u"writer.epub"_s << false;
    QTest::newRow("RTF") << u"writer.rtf"_s << true;
    QTest::newRow("Word 97-2003") << u"writer.doc"_s << true;
    QTest::newRow("gzip of RTF") << u"writer.rtf.gz"_s << true;
}

void TstMissingFormatReaders::documents_read_as_unavailable()
{
    QFETCH(QString, fixture);
    QFETCH(bool, readable);
    const QString path = QStringLiteral(FIXTURES "/") + fixture;

    // The counter's whole read: no text, and the note says why.
    const documents::WholeText whole = documents::read_whole_text(path);
    QCOMPARE(whole.text.has_value(), readable);
    QCOMPARE(whole.problem, readable ? QString() : u"この形式を読む部品を読み込めません"_s);

    // The search's read: the status, and no entry left in the cache.
    const QByteArray host = QFile::encodeName(path);
    const int fd = ::open(host.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    struct stat st;
    QCOMPARE(::fstat(fd, &st), 0);
    const std::optional<documents::DocumentText> text = documents::open_document_text(fd, host, st);
    ::close(fd);
    QVERIFY(text);
    ::close(text->fd);
    QCOMPARE(text->info.status == documents::ReadStatus::Unavailable, !readable);
    const std::optional<documents::CachedText> cached = documents::find_cached(documents::FileIdentity::of(host, st));
    if (cached)
        ::close(cached->fd);
    QCOMPARE(cached.has_value(), readable);
}

QTEST_GUILESS_MAIN(TstMissingFormatReaders)
#include "tst_missing_format_readers.moc"
