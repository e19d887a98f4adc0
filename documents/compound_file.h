#pragma once
// A compound file (the container of Word 97-2003 documents and of encrypted Office Open
// XML ones): its streams by name. Every offset, count and chain it holds is checked
// against the bytes there are: a chain that loops or leaves the file ends the stream
// there, and the stream is marked damaged.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace documents {

class CompoundFile {
public:
    // The compound file `bytes` hold (kept by reference: they must outlive it), or
    // nothing when its header is not one.
    static std::optional<CompoundFile> open(QByteArrayView bytes);

    struct Stream {
        QByteArray bytes;
        bool damaged = false;   // its chain ended early, looped, or left the file
    };

    // The stream `name` (compared without case) among the root storage's children, or
    // nothing when there is none.
    std::optional<Stream> stream(QStringView name) const;
    bool has_stream(QStringView name) const;

    // The directory or allocation table could not be read whole.
    bool damaged() const { return m_damaged; }

private:
    struct Entry {
        QString name;
        std::uint8_t type = 0;          // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };
    explicit CompoundFile(QByteArrayView bytes) : m_bytes(bytes) {}
    bool read_header();
    std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t> &table, bool *damaged) const;
    QByteArray read_chain(std::uint32_t start, std::uint64_t size, bool *damaged) const;
    const Entry *find(QStringView name) const;

    QByteArrayView m_bytes;
    unsigned m_sector_shift = 9;
    unsigned m_mini_shift = 6;
    std::uint32_t m_mini_cutoff = 4096;
    std::vector<std::uint32_t> m_fat;       // next sector of each sector
    std::vector<std::uint32_t> m_mini_fat;  // next mini sector of each mini sector
    std::vector<Entry> m_entries;
    QByteArray m_mini_stream;
    bool m_damaged = false;
};

}  // namespace documents
