/*
 * Builds a map from each glyph to its vertical form by walking the face's GSUB table. The feature
 * list picks out the lookups that the `vert` and `vrt2` features name. Each single-substitution
 * subtable of those lookups, reached directly or through an extension subtable, adds its pairs
 * through read_single_substitution. Every offset is read through Table, so a truncated or damaged
 * table reads as zeros and gives fewer forms.
 */
#include "vertical_glyphs.h"

#include <QByteArray>
#include <QRawFont>

#include <vector>

namespace counter {

namespace {

// A big-endian view of a font table: every read is bounds-checked, and a read outside the
// table gives 0, so a damaged table yields fewer forms, never a fault.
class Table {
public:
    explicit Table(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    quint16 u16(qsizetype at) const
    {
        // Checking `at + 2` against the size lets a read of the last two bytes through but not one
        // starting on the last byte; a negative offset from a bad sum also reads 0.
        if (at < 0 || at + 2 > m_bytes.size())
            return 0;
        return quint16((quint8(m_bytes[at]) << 8) | quint8(m_bytes[at + 1]));
    }
    // A 32-bit read that lies partly outside the table keeps whichever half lies inside.
    quint32 u32(qsizetype at) const { return (quint32(u16(at)) << 16) | u16(at + 2); }
    qsizetype size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

// The glyphs a coverage table lists, in coverage order.
std::vector<quint16> coverage(const Table &t, qsizetype at)
{
    std::vector<quint16> glyphs;
    const quint16 format = t.u16(at);
    if (format == 1) {
        // Format 1 lists the glyphs one by one: a count at +2, then two-byte glyph ids from +4.
        const quint16 count = t.u16(at + 2);
        for (quint16 i = 0; i < count; ++i)
            glyphs.push_back(t.u16(at + 4 + 2 * i));
    } else if (format == 2) {
        const quint16 ranges = t.u16(at + 2);
        for (quint16 i = 0; i < ranges; ++i) {
            // Format 2 records are six bytes, a first and a last glyph and a third field that is
            // not read, since the glyphs come out in order anyway.
            const qsizetype record = at + 4 + 6 * i;
            const quint16 first = t.u16(record), last = t.u16(record + 2);
            // The counter is 32-bit, so a range ending at 65535 stops instead of wrapping; the
            // 65536 cap bounds the list when damaged ranges repeat or overlap.
            for (quint32 g = first; g <= last && glyphs.size() < 65536; ++g)
                glyphs.push_back(quint16(g));
        }
    }
    return glyphs;
}

// The coverage offset at +2 counts from the subtable's start. Because insert replaces an existing
// value, a later subtable or lookup wins for a glyph that two of them cover.
void read_single_substitution(const Table &t, qsizetype at, QHash<quint32, quint32> &forms)
{
    const quint16 format = t.u16(at);
    const std::vector<quint16> covered = coverage(t, at + t.u16(at + 2));
    if (format == 1) {
        // The delta is read as signed, so 0xFFFB is -5 and glyph 100 maps to 95; the sum is cut to
        // 16 bits and wraps.
        const qint16 delta = qint16(t.u16(at + 4));
        for (quint16 g : covered)
            forms.insert(g, quint16(g + delta));
    } else if (format == 2) {
        const quint16 count = t.u16(at + 4);
        // Format 2 pairs covered glyphs with substitutes index by index, and the shorter of the
        // two lists sets the count.
        for (std::size_t i = 0; i < covered.size() && i < count; ++i)
            forms.insert(covered[i], t.u16(at + 6 + 2 * qsizetype(i)));
    }
}

}  // namespace

VerticalGlyphs::VerticalGlyphs(const QRawFont &face)
{
    const Table gsub(face.fontTable("GSUB"));
    // Below 10 bytes the offsets to the feature and lookup lists, at 6 and 8, are not all there,
    // and the map stays empty.
    if (gsub.size() < 10)
        return;
    const qsizetype features = gsub.u16(6);
    const qsizetype lookups = gsub.u16(8);
    const quint16 feature_count = gsub.u16(features);
    const quint16 lookup_count = gsub.u16(lookups);
    // Lookups are marked first, so a lookup that several feature records name is read only once.
    std::vector<bool> wanted(lookup_count, false);
    for (quint16 i = 0; i < feature_count; ++i) {
        // Feature records are six bytes: the four-byte tag, then the feature's offset from the
        // feature list.
        const qsizetype record = features + 2 + 6 * i;
        const quint32 tag = gsub.u32(record);
        if (tag != 0x76657274 && tag != 0x76727432)   // 'vert', 'vrt2'
            continue;
        const qsizetype feature = features + gsub.u16(record + 4);
        const quint16 count = gsub.u16(feature + 2);
        for (quint16 k = 0; k < count; ++k) {
            const quint16 index = gsub.u16(feature + 4 + 2 * k);
            if (index < lookup_count)
                wanted[index] = true;
        }
    }
    for (quint16 i = 0; i < lookup_count; ++i) {
        if (!wanted[i])
            continue;
        // Lookup offsets count from the lookup list, and subtable offsets count from their lookup.
        const qsizetype lookup = lookups + gsub.u16(lookups + 2 + 2 * i);
        const quint16 type = gsub.u16(lookup);
        const quint16 subtables = gsub.u16(lookup + 4);
        for (quint16 k = 0; k < subtables; ++k) {
            qsizetype subtable = lookup + gsub.u16(lookup + 6 + 2 * k);
            if (type == 7 && gsub.u16(subtable) == 1) {   // an extension: its real type
                // Only extensions that wrap type 1 are read; their 32-bit offset counts from the
                // extension subtable itself.
                if (gsub.u16(subtable + 2) != 1)
                    continue;
                subtable += qsizetype(gsub.u32(subtable + 4));
            } else if (type != 1) {
                continue;
            }
            read_single_substitution(gsub, subtable, m_forms);
        }
    }
}

}  // namespace counter
