// The cache of extracted text: a second read comes from it, a changed document or a
// damaged entry is read again, a cache that cannot be written is passed by, and the least
// recently used entries go first.
#include "document_file.h"
#include "text_cache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstTextCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void second_read_comes_from_the_cache();
    void changed_document_read_again();
    void damaged_entries_are_misses_data();
    void damaged_entries_are_misses();
    void unwritable_cache_passed_by();
    void least_recently_used_go_first();
    void left_overs_of_unfinished_writes_go();

private:
    QByteArray write(const QString &name, const QByteArray &content);
    QByteArray read(const QString &name, documents::DocumentInfo *info = nullptr);
    QStringList entries() const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

static const QByteArray rtf = "{\\rtf1\\ansicpg932 \\'94\\'4c\\par two}"_ba;

void TstTextCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(u"cache"_s)));
}

QByteArray TstTextCache::write(const QString &name, const QByteArray &content)
{
    QFile file(m_dir->filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return QFile::encodeName(file.fileName());
}

// The text a search reads from document `name`.
QByteArray TstTextCache::read(const QString &name, documents::DocumentInfo *info)
{
    const QByteArray path = QFile::encodeName(m_dir->filePath(name));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open)";
    struct stat st;
    ::fstat(fd, &st);
    const std::optional<documents::DocumentText> text = documents::open_document_text(fd, path, st);
    ::close(fd);
    if (!text)
        return "(no document)";
    if (info)
        *info = text->info;
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(text->fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    ::close(text->fd);
    return bytes;
}

QStringList TstTextCache::entries() const
{
    return QDir(documents::cache_folder()).entryList({u"*.meta"_s}, QDir::Files, QDir::Name);
}

void TstTextCache::second_read_comes_from_the_cache()
{
    write(u"a.rtf"_s, rtf);
    documents::DocumentInfo info;
    QCOMPARE(read(u"a.rtf"_s, &info), "猫\ntwo\n"_ba);
    QCOMPARE(info.code_page, u"Shift_JIS"_s);
    QCOMPARE(entries().size(), 1);
    QVERIFY(documents::cache_folder().startsWith(m_dir->path()));
    // The entry's text, changed in place, is what the next read gives: it came from there.
    const QString text = documents::cache_folder() + u'/' + entries().first().chopped(5) + u".txt"_s;
    QFile entry(text);
    QVERIFY(entry.open(QIODevice::ReadWrite));
    entry.write("猫\nTWO\n");
    entry.close();
    documents::DocumentInfo cached;
    QCOMPARE(read(u"a.rtf"_s, &cached), "猫\nTWO\n"_ba);
    QCOMPARE(cached, info);
}

void TstTextCache::changed_document_read_again()
{
    write(u"a.rtf"_s, rtf);
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);
    // Rewritten with text of the same length: the modification time tells it.
    write(u"a.rtf"_s, "{\\rtf1\\ansicpg932 \\'94\\'4c\\par TWO}"_ba);
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(m_dir->filePath(u"a.rtf"_s)).constData(), times, 0) == 0);
    QCOMPARE(read(u"a.rtf"_s), "猫\nTWO\n"_ba);
    // Another file of the same content has an entry of its own.
    write(u"b.rtf"_s, rtf);
    QCOMPARE(read(u"b.rtf"_s), "猫\ntwo\n"_ba);
    QCOMPARE(entries().size(), 3);
}

void TstTextCache::damaged_entries_are_misses_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("record of garbage") << u"meta"_s << "\xFF\xFE garbage\n\n\n"_ba;
    QTest::newRow("record emptied") << u"meta"_s << QByteArray();
    QTest::newRow("text cut short") << u"txt"_s << "猫"_ba;
    QTest::newRow("text gone") << u"txt"_s << "(remove)"_ba;
}

void TstTextCache::damaged_entries_are_misses()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    write(u"a.rtf"_s, rtf);
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);
    const QString path = documents::cache_folder() + u'/' + entries().first().chopped(5) + u'.' + file;
    QFile::remove(path);
    if (content != "(remove)") {
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(content);
    }
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);   // and the entry was written again
}

void TstTextCache::unwritable_cache_passed_by()
{
    // A file where the cache folder would be: nothing can be made there.
    const QByteArray blocker = write(u"blocker"_s, "x");
    qputenv("XDG_CACHE_HOME", blocker);
    write(u"a.rtf"_s, rtf);
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);
    QCOMPARE(read(u"a.rtf"_s), "猫\ntwo\n"_ba);
    QVERIFY(entries().isEmpty());
}

void TstTextCache::least_recently_used_go_first()
{
    for (const QString &name : {u"a.rtf"_s, u"b.rtf"_s, u"c.rtf"_s}) {
        write(name, rtf);
        read(name);
    }
    const QStringList keys = entries();
    QCOMPARE(keys.size(), 3);
    // Their last uses a, b, c in this order, long ago; then a is read again.
    const QStringList order{u"a.rtf"_s, u"b.rtf"_s, u"c.rtf"_s};
    QHash<QString, QString> key_of;
    for (const QString &key : keys) {
        QFile meta(documents::cache_folder() + u'/' + key);
        meta.open(QIODevice::ReadOnly);
        const QString path = QString::fromUtf8(QByteArray::fromPercentEncoding(meta.readAll().split('\n').value(1)));
        key_of.insert(QFileInfo(path).fileName(), key);
    }
    for (int i = 0; i < 3; ++i) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, {1000 + i, 0}};
        const QByteArray meta = QFile::encodeName(documents::cache_folder() + u'/' + key_of[order[i]]);
        QVERIFY(::utimensat(AT_FDCWD, meta.constData(), times, 0) == 0);
    }
    read(u"a.rtf"_s);
    // One entry is "猫\ntwo\n" and its record: room for two of them, not three.
    const qint64 total = documents::trim_cache(std::numeric_limits<qint64>::max());
    const qint64 kept = documents::trim_cache(total * 4 / 5);
    QVERIFY(kept <= total * 4 / 5 * 9 / 10);
    const QStringList left = entries();
    QCOMPARE(left.size(), 2);
    QVERIFY(left.contains(key_of[u"a.rtf"_s]));
    QVERIFY(left.contains(key_of[u"c.rtf"_s]));
    QVERIFY(!QFile::exists(documents::cache_folder() + u'/' + key_of[u"b.rtf"_s].chopped(5) + u".txt"_s));
}

// A text without its record, or a temporary file, that an interrupted write left: gone
// once an hour old, kept while a write may still be under way.
void TstTextCache::left_overs_of_unfinished_writes_go()
{
    QVERIFY(QDir().mkpath(documents::cache_folder()));
    const QStringList names{u"0123.txt"_s, u"tmp-abcdef"_s, u"4567.txt"_s, u"tmp-ghijkl"_s};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = documents::cache_folder() + u'/' + names[i];
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (i < 2) {
            const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
        }
    }
    documents::trim_cache(std::numeric_limits<qint64>::max());
    QCOMPARE(QDir(documents::cache_folder()).entryList(QDir::Files, QDir::Name),
             (QStringList{u"4567.txt"_s, u"tmp-ghijkl"_s}));
}

QTEST_GUILESS_MAIN(TstTextCache)
#include "tst_text_cache.moc"
