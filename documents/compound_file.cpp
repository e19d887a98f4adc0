/*
 * Reads a compound file from the bytes given to open(). read_header checks the header, gathers the
 * allocation table from the header's list and the DIFAT chain, then reads the directory entries,
 * the mini allocation table and the mini stream. stream() looks a name up among the first entry's
 * children. It takes the bytes from the mini stream when the size is under the header's cutoff,
 * and otherwise from the file's sectors through read_chain. Each reader stops at the first sector
 * it cannot follow and sets a damaged flag instead of failing, so a damaged file still gives what
 * can be reached.
 */
#include "compound_file.h"

#include <QtEndian>
#include <algorithm>

namespace documents {

namespace compound_detail {

// Sector numbers above max_regular_sector are marks, not sectors; end_of_chain is the mark that
// ends a chain normally.
constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t max_regular_sector = 0xFFFFFFFA;

// No bounds check: the caller must keep `at` plus the width inside `b`.
std::uint16_t u16_at(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<std::uint16_t>(b.data() + at);
}

std::uint32_t u32_at(QByteArrayView b, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(b.data() + at);
}

}  // namespace compound_detail

using compound_detail::u16_at;
using compound_detail::u32_at;

// Gives nullopt only when the header or the directory is unusable; a file that is merely damaged
// still opens, with its flag set.
std::optional<CompoundFile> CompoundFile::open(QByteArrayView bytes)
{
    CompoundFile file(bytes);
    if (!file.read_header())
        return std::nullopt;
    return file;
}

// The sectors of the chain from `start`, following `table`. A chain that comes back to a
// sector it passed loops; one that names a sector beyond the table leaves it: either ends
// the chain there, marked damaged.
std::vector<std::uint32_t> CompoundFile::chain(std::uint32_t start, const std::vector<std::uint32_t> &table,
                                               bool *damaged) const
{
    std::vector<std::uint32_t> sectors;
    // Since each sector may appear once, a chain is never longer than the table. With the table
    // {1, 0} and start 0, the chain is {0, 1}, and then the repeated 0 marks it damaged.
    std::vector<bool> seen(table.size());
    std::uint32_t sector = start;
    while (sector != compound_detail::end_of_chain) {
        if (sector > compound_detail::max_regular_sector || sector >= table.size() || seen[sector]) {
            *damaged = true;
            break;
        }
        seen[sector] = true;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

QByteArray CompoundFile::read_chain(std::uint32_t start, std::uint64_t size, bool *damaged) const
{
    const qsizetype sector_size = qsizetype(1) << m_sector_shift;
    QByteArray out;
    const std::vector<std::uint32_t> sectors = chain(start, m_fat, damaged);
    // The size asked for is capped by what the chain's sectors hold: asking for 1000 bytes over
    // one 512-byte sector gives 512 bytes and marks damage.
    const std::uint64_t wanted = std::min<std::uint64_t>(size, std::uint64_t(sectors.size()) * sector_size);
    if (wanted < size)
        *damaged = true;
    out.reserve(qsizetype(wanted));
    for (const std::uint32_t sector : sectors) {
        if (std::uint64_t(out.size()) >= wanted)
            break;
        // The header fills the first sector-sized block, so with 512-byte sectors sector 0 starts
        // at byte 512.
        const qint64 offset = (qint64(sector) + 1) << m_sector_shift;
        // Only the last sector is cut: 1000 bytes over 512-byte sectors take 512, then 488.
        const qint64 take = std::min<qint64>(sector_size, qint64(wanted) - out.size());
        if (offset >= m_bytes.size()) {
            *damaged = true;
            break;
        }
        const qint64 there = std::min<qint64>(take, m_bytes.size() - offset);
        out.append(m_bytes.sliced(qsizetype(offset), qsizetype(there)));
        if (there < take) {
            *damaged = true;   // the file ends inside the sector
            break;
        }
    }
    return out;
}

bool CompoundFile::read_header()
{
    if (m_bytes.size() < 512 || !m_bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return false;
    m_sector_shift = u16_at(m_bytes, 0x1E);
    m_mini_shift = u16_at(m_bytes, 0x20);
    // Sectors may be 128 bytes to 64 KiB, and mini sectors at least 4 bytes and smaller than a
    // sector.
    if (m_sector_shift < 7 || m_sector_shift > 16 || m_mini_shift < 2 || m_mini_shift >= m_sector_shift)
        return false;
    m_mini_cutoff = u32_at(m_bytes, 0x38);
    const qsizetype sector_size = qsizetype(1) << m_sector_shift;
    // Rounded up, and counting the header's block: a 1536-byte file with 512-byte sectors gives 3.
    const qint64 sectors_in_file = (m_bytes.size() + sector_size - 1) / sector_size;   // the header counts one
    const std::uint32_t fat_sectors = u32_at(m_bytes, 0x2C);
    const std::uint32_t first_directory = u32_at(m_bytes, 0x30);
    const std::uint32_t first_mini_fat = u32_at(m_bytes, 0x3C);
    std::uint32_t difat_sector = u32_at(m_bytes, 0x44);
    const std::uint32_t difat_sectors = u32_at(m_bytes, 0x48);

    // The sectors of the allocation table: 109 in the header, the rest in a chain of
    // DIFAT sectors. No more of them than the file has sectors.
    std::vector<std::uint32_t> fat_list;
    // Capping the header's count keeps a huge figure from driving the loops past anything the file
    // could hold.
    const std::uint64_t fat_wanted = std::min<std::uint64_t>(fat_sectors, std::uint64_t(sectors_in_file));
    // The 109 four-byte slots from 0x4C end at byte 508 of the 512-byte header.
    for (int i = 0; i < 109 && fat_list.size() < fat_wanted; ++i)
        fat_list.push_back(u32_at(m_bytes, 0x4C + 4 * i));
    // A DIFAT sector's last entry names the next DIFAT sector, so a 512-byte sector gives 127
    // table sectors.
    const qsizetype per_difat = sector_size / 4 - 1;
    for (std::uint32_t n = 0; n < difat_sectors && fat_list.size() < fat_wanted; ++n) {
        const qint64 offset = (qint64(difat_sector) + 1) << m_sector_shift;
        if (difat_sector > compound_detail::max_regular_sector || offset + sector_size > m_bytes.size()) {
            m_damaged = true;
            break;
        }
        for (qsizetype i = 0; i < per_difat && fat_list.size() < fat_wanted; ++i)
            fat_list.push_back(u32_at(m_bytes, qsizetype(offset + 4 * i)));
        difat_sector = u32_at(m_bytes, qsizetype(offset + 4 * per_difat));
    }
    // Fewer sectors than the header claims, whether from the cap or from a DIFAT sector outside
    // the file, marks damage.
    if (fat_list.size() < fat_sectors)
        m_damaged = true;
    m_fat.reserve(fat_list.size() * std::size_t(sector_size / 4));
    for (const std::uint32_t sector : fat_list) {
        const qint64 offset = (qint64(sector) + 1) << m_sector_shift;
        if (sector > compound_detail::max_regular_sector || offset + sector_size > m_bytes.size()) {
            m_damaged = true;
            break;
        }
        for (qsizetype i = 0; i < sector_size / 4; ++i)
            m_fat.push_back(u32_at(m_bytes, qsizetype(offset + 4 * i)));
    }

    // The directory: 128-byte entries.
    bool damaged = false;
    // Asking for the largest size reads the chain to its end.
    const QByteArray directory = read_chain(first_directory, std::uint64_t(-1) >> 1, &damaged);
    // A chain read to its end is "short" of the huge size asked for; only a fault counts.
    damaged = false;
    // The chain is walked again only to learn whether it broke, since the read above always
    // reports a shortfall.
    chain(first_directory, m_fat, &damaged);
    m_damaged = m_damaged || damaged;
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const QByteArrayView e(directory.constData() + at, 128);
        Entry entry;
        // `name_bytes / 2 - 1` UTF-16 units are read, so a length of 12 gives 5; the clamp keeps
        // the read inside the entry's first 64 bytes.
        const int name_bytes = std::clamp<int>(u16_at(e, 0x40), 2, 64);
        QString name;
        for (int i = 0; i < name_bytes / 2 - 1; ++i)
            name.append(QChar(u16_at(e, 2 * i)));
        entry.name = name;
        entry.type = std::uint8_t(e[0x42]);
        entry.left = u32_at(e, 0x44);
        entry.right = u32_at(e, 0x48);
        entry.child = u32_at(e, 0x4C);
        entry.start = u32_at(e, 0x74);
        entry.size = qFromLittleEndian<std::uint64_t>(e.data() + 0x78);
        if (m_sector_shift == 9)
            entry.size &= 0xFFFFFFFFu;   // version 3 files leave the high half undefined
        m_entries.push_back(entry);
    }
    // Entry 0 must have type 5: find() starts from its child, and its start and size locate the
    // mini stream.
    if (m_entries.empty() || m_entries[0].type != 5)
        return false;

    // The mini stream (the root's data) and its allocation table.
    const std::uint32_t mini_fat_sectors = u32_at(m_bytes, 0x40);
    // With no mini table sectors the mini table and stream stay empty, so any stream under the
    // cutoff then reads as damaged.
    if (mini_fat_sectors > 0) {
        bool mini_damaged = false;
        const QByteArray table = read_chain(first_mini_fat, std::uint64_t(mini_fat_sectors) << m_sector_shift, &mini_damaged);
        m_damaged = m_damaged || mini_damaged;
        for (qsizetype at = 0; at + 4 <= table.size(); at += 4)
            m_mini_fat.push_back(u32_at(table, at));
        bool stream_damaged = false;
        m_mini_stream = read_chain(m_entries[0].start, m_entries[0].size, &stream_damaged);
        m_damaged = m_damaged || stream_damaged;
    }
    return true;
}

const CompoundFile::Entry *CompoundFile::find(QStringView name) const
{
    // The root's children form a tree through their left and right siblings. Walked
    // with a stack and a mark per entry: a tree that loops is walked once.
    std::vector<bool> seen(m_entries.size());
    // Only the root's direct children are searched, since an entry's own child is never pushed;
    // indices beyond the entries are skipped below.
    std::vector<std::uint32_t> stack{m_entries[0].child};
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        if (i >= m_entries.size() || seen[i])
            continue;
        seen[i] = true;
        const Entry &e = m_entries[i];
        // Only entries of type 2 match, and their names are compared without regard to case.
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
        stack.push_back(e.left);
        stack.push_back(e.right);
    }
    return nullptr;
}

bool CompoundFile::has_stream(QStringView name) const
{
    return find(name) != nullptr;
}

std::optional<CompoundFile::Stream> CompoundFile::stream(QStringView name) const
{
    const Entry *e = find(name);
    if (!e)
        return std::nullopt;
    Stream s;
    // An empty stream gives no bytes and no damage, whatever its start sector.
    if (e->size == 0)
        return s;
    if (e->size < m_mini_cutoff) {
        const qsizetype mini_size = qsizetype(1) << m_mini_shift;
        const std::vector<std::uint32_t> sectors = chain(e->start, m_mini_fat, &s.damaged);
        for (const std::uint32_t sector : sectors) {
            if (std::uint64_t(s.bytes.size()) >= e->size)
                break;
            // Mini sectors have no header offset: with 64-byte mini sectors, sector 3 starts at
            // byte 192 of the mini stream.
            const qint64 offset = qint64(sector) << m_mini_shift;
            const qint64 take = std::min<qint64>(mini_size, qint64(e->size) - s.bytes.size());
            if (offset + take > m_mini_stream.size()) {
                s.damaged = true;
                break;
            }
            s.bytes.append(m_mini_stream.constData() + offset, qsizetype(take));
        }
        // A chain that ends before the entry's size marks damage.
        if (std::uint64_t(s.bytes.size()) < e->size)
            s.damaged = true;
    } else {
        s.bytes = read_chain(e->start, e->size, &s.damaged);
    }
    return s;
}

}  // namespace documents
