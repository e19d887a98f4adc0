#pragma once
// Small containers built by the tests: zip archives through libzip, and compound files
// byte by byte, so that a test can make exactly the fault it is about.
#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QtEndian>
#include <utility>
#include <zip.h>
#include <zlib.h>

namespace test {

using Members = QList<std::pair<QByteArray, QByteArray>>;

// A zip archive of `members` (name, content), deflated.
inline QByteArray make_zip(const Members &members)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto &[name, content] : members) {
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(QFile::decodeName(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The same, its members stored, written here byte by byte: libzip checks each added name
// against all before it, which a hundred thousand members make slow.
inline QByteArray make_stored_zip(const Members &members)
{
    QByteArray out, directory;
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); };
    for (const auto &[name, content] : members) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
        const quint32 offset = quint32(out.size());
        u32(out, 0x04034b50); u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0);
        u32(out, crc); u32(out, quint32(content.size())); u32(out, quint32(content.size()));
        u16(out, quint16(name.size())); u16(out, 0);
        out.append(name).append(content);
        u32(directory, 0x02014b50); u16(directory, 20); u16(directory, 20); u16(directory, 0); u16(directory, 0);
        u16(directory, 0); u16(directory, 0); u32(directory, crc); u32(directory, quint32(content.size()));
        u32(directory, quint32(content.size())); u16(directory, quint16(name.size())); u16(directory, 0);
        u16(directory, 0); u16(directory, 0); u16(directory, 0); u32(directory, 0); u32(directory, offset);
        directory.append(name);
    }
    const quint32 directory_at = quint32(out.size());
    out.append(directory);
    auto u64 = [&](QByteArray &b, quint64 v) { u32(b, quint32(v)); u32(b, quint32(v >> 32)); };
    if (members.size() > 0xFFFF) {
        // More members than the end record counts: the zip64 end record holds the counts.
        const quint64 record_at = quint64(out.size());
        u32(out, 0x06064b50); u64(out, 44); u16(out, 45); u16(out, 45); u32(out, 0); u32(out, 0);
        u64(out, quint64(members.size())); u64(out, quint64(members.size()));
        u64(out, quint64(directory.size())); u64(out, directory_at);
        u32(out, 0x07064b50); u32(out, 0); u64(out, record_at); u32(out, 1);
    }
    u32(out, 0x06054b50); u16(out, 0); u16(out, 0);
    const quint16 count = members.size() > 0xFFFF ? 0xFFFF : quint16(members.size());
    u16(out, count); u16(out, count); u32(out, quint32(directory.size())); u32(out, directory_at); u16(out, 0);
    return out;
}

// A word-processing package whose main part is `document` (word/document.xml).
inline QByteArray make_docx(const QByteArray &document)
{
    return make_zip({
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
         " Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", document},
    });
}

inline QByteArray word_body(const QByteArray &inside)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>" + inside + "</w:body></w:document>";
}

// A compound file of 512-byte sectors: sector 0 holds the allocation table `fat`,
// sector 1 the directory `entries`, and the sectors after them `data`.
struct CompoundEntry {
    QString name;
    quint8 type;          // 2 stream, 5 root
    quint32 left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    quint32 start = 0xFFFFFFFE;
    quint32 size = 0;
};

inline QByteArray make_compound(const QList<quint32> &fat, const QList<CompoundEntry> &entries, const QByteArray &data)
{
    QByteArray file(512 * 2, '\0');
    char *h = file.data();
    memcpy(h, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x3E, h + 0x18);
    qToLittleEndian<quint16>(3, h + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, h + 0x1C);
    qToLittleEndian<quint16>(9, h + 0x1E);
    qToLittleEndian<quint16>(6, h + 0x20);
    qToLittleEndian<quint32>(1, h + 0x2C);            // one allocation table sector
    qToLittleEndian<quint32>(1, h + 0x30);            // the directory's first sector
    qToLittleEndian<quint32>(4096, h + 0x38);
    qToLittleEndian<quint32>(0xFFFFFFFE, h + 0x3C);   // no mini table
    qToLittleEndian<quint32>(0xFFFFFFFE, h + 0x44);   // no DIFAT sectors
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i == 0 ? 0 : 0xFFFFFFFF, h + 0x4C + 4 * i);
    // Sector 0 (file offset 512): the allocation table.
    QByteArray table(512, '\xFF');
    for (int i = 0; i < fat.size() && i < 128; ++i)
        qToLittleEndian<quint32>(fat[i], table.data() + 4 * i);
    file.replace(512, 512, table);
    // Sector 1: the directory.
    QByteArray directory(512, '\0');
    for (int i = 0; i < entries.size() && i < 4; ++i) {
        char *e = directory.data() + 128 * i;
        const CompoundEntry &entry = entries[i];
        for (int k = 0; k < entry.name.size(); ++k)
            qToLittleEndian<quint16>(entry.name[k].unicode(), e + 2 * k);
        qToLittleEndian<quint16>(quint16(2 * (entry.name.size() + 1)), e + 0x40);
        e[0x42] = char(entry.type);
        qToLittleEndian<quint32>(entry.left, e + 0x44);
        qToLittleEndian<quint32>(entry.right, e + 0x48);
        qToLittleEndian<quint32>(entry.child, e + 0x4C);
        qToLittleEndian<quint32>(entry.start, e + 0x74);
        qToLittleEndian<quint32>(entry.size, e + 0x78);
    }
    file.append(directory);
    file.append(data);
    return file;
}

}  // namespace test
