#pragma once
// The vertical forms a face carries for vertical writing: its OpenType `vert` (and
// `vrt2`) single substitutions, read from the face's GSUB table. The toolkit's QFont sets
// no OpenType feature in this Qt version, so the manuscript view reads the substitutions
// itself and draws the substituted glyphs.
#include <QHash>

class QRawFont;

namespace counter {

class VerticalGlyphs {
public:
    VerticalGlyphs() = default;
    explicit VerticalGlyphs(const QRawFont &face);

    // The glyph of `glyph` in vertical writing, or `glyph` itself where the face has none.
    quint32 vertical(quint32 glyph) const { return m_forms.value(glyph, glyph); }
    bool has_vertical(quint32 glyph) const { return m_forms.contains(glyph); }
    bool empty() const { return m_forms.isEmpty(); }

private:
    QHash<quint32, quint32> m_forms;
};

}  // namespace counter
