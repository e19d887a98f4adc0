/*
 * Reads a zip held in memory through libzip, finding members by name, always below m_root, which
 * set_root fills, usually from wrapping_folder. read inflates a member in 256 KiB chunks, asking
 * each time for no more than the budget left and taking what it got off that budget, then hands
 * each chunk to the caller. read_all gathers a small member into one array on top of read.
 */
#include "zip_archive.h"

#include <zip.h>

#include <limits>
#include <memory>
#include <optional>

namespace documents {

std::optional<ZipArchive> ZipArchive::open(QByteArrayView bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 means libzip never frees `bytes`, so they must outlive the archive.
    zip_source_t *source = zip_source_buffer_create(bytes.data(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // The source still belongs to the caller when opening fails; once opened, the archive owns
        // it.
        zip_source_free(source);
        return std::nullopt;
    }
    return ZipArchive(archive);
}

ZipArchive::ZipArchive(ZipArchive &&other) noexcept
    : m_zip(std::exchange(other.m_zip, nullptr)), m_root(std::move(other.m_root))
{
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

qint64 ZipArchive::member_count() const
{
    return zip_get_num_entries(m_zip, 0);
}

qint64 ZipArchive::locate(const QString &name) const
{
    // The root is prepended as UTF-8, and the lookup is exact and case-sensitive; -1 when absent.
    return zip_name_locate(m_zip, (m_root + name.toUtf8()).constData(), 0);
}

bool ZipArchive::has(const QString &name) const
{
    return locate(name) >= 0;
}

QString ZipArchive::wrapping_folder() const
{
    // The longest folder every member's name starts with; folders' own entries ("epub/")
    // are passed by, as they may name any folder above.
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    std::optional<QByteArrayView> folder;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), 0);
        if (!name)
            return QString();
        const QByteArrayView member(name);
        if (member.endsWith('/'))
            continue;
        if (!folder)
            folder = member.first(member.lastIndexOf('/') + 1);
        // Shortens to the next folder up until the member fits: "a/b/" becomes "a/", then "". With
        // "book/a.xml" and "book/img/b.png" the folder stays "book/"; a member without any slash
        // empties it.
        while (!folder->isEmpty() && !member.startsWith(*folder))
            folder = folder->first(folder->chopped(1).lastIndexOf('/') + 1);
        if (folder->isEmpty())
            return QString();
    }
    return folder ? QString::fromUtf8(*folder) : QString();
}

qint64 ZipArchive::claimed_size(const QString &name) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_int64_t index = locate(name);
    // -1 also when the size is unknown or does not fit qint64.
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || st.size > zip_uint64_t(std::numeric_limits<qint64>::max()))
        return -1;
    return qint64(st.size);
}

ZipArchive::Read ZipArchive::read(const QString &name, const std::function<bool(QByteArrayView)> &chunk,
                                  qint64 &budget) const
{
    const zip_int64_t index = locate(name);
    if (index < 0)
        return Read::Missing;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
        return Read::Damaged;
    // An encrypted member is refused before it is opened.
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return Read::Encrypted;
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> file(zip_fopen_index(m_zip, zip_uint64_t(index), 0),
                                                                 zip_fclose);
    if (!file)
        return Read::Damaged;
    constexpr qsizetype chunk_size = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[chunk_size]);
    for (;;) {
        if (budget <= 0)
            return Read::OverBudget;
        // Asking for at most the budget left keeps it from going below zero.
        const zip_int64_t n = zip_fread(file.get(), buffer.get(), zip_uint64_t(std::min<qint64>(chunk_size, budget)));
        if (n < 0)
            return Read::Damaged;
        if (n == 0)
            return Read::Complete;
        budget -= n;
        if (!chunk(QByteArrayView(buffer.get(), qsizetype(n))))
            return Read::Stopped;
    }
}

std::optional<QByteArray> ZipArchive::read_all(const QString &name, qint64 max, qint64 &budget, Read *how) const
{
    QByteArray all;
    const Read result = read(name, [&](QByteArrayView bytes) {
        // A member larger than `max` stops the read, so the answer is nothing and `how` says
        // Stopped.
        if (all.size() + bytes.size() > max)
            return false;
        all.append(bytes);
        return true;
    }, budget);
    if (how)
        *how = result;
    if (result != Read::Complete)
        return std::nullopt;
    return all;
}

}  // namespace documents
