#pragma once
// The counter's engine: nine ways to count (or edit) a text.
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace counter {

namespace detail {
class OccurrenceFinder;
}

// The counting modes, numbered as the window's variable flagt holds them.
enum class Mode { Space = 0, Trim = 1, NoSpace = 2, NotChosen = 3, CountChosen = 4,
                  DeleteSpace = 5, DeleteChosen = 6, KeepChosen = 7, Bytes = 8 };

struct Measurement {
    qint64 result = 0;
    std::optional<QString> new_text;   // set by the modes that edit the text (5, 6, 7)
    QString unit;                      // "個の文字列です", or "バイトです" in mode 8
};

// The number of CR LF pairs of `text`.
qint64 count_line_breaks(QStringView text);

// Counts `text` (UTF-16 code units as characters, CR LF the line break, U+0020 and
// U+3000 the blanks) under `mode`. Occurrences of `chosen` are found left to right
// without overlap, and never split a CR LF pair of the text (a lone CR or LF at an end
// of `chosen` matches no line break); an empty chosen string has no occurrences, so
// modes 6 and 7 then give the text back as it was. Modes 3 and 6 count the characters
// of the text outside the occurrences, its line breaks there as no character: never
// below zero, and the line breaks inside an occurrence are not taken off again. Modes
// 0, 1, 2, 5 and 8 take off L of `text` as given, also where the new text has lost or
// gained a CR LF pair.
Measurement measure_text(const QString &text, Mode mode, const QString &chosen);

// The same pass, asking `keep_going` after every few thousand characters: that is where
// the window lets pending events run. When it answers false the pass stops at once and
// gives no measurement. The pass holds its own reference to `text` and `chosen`, so the
// caller may reassign its variables while events run without disturbing the count.
std::optional<Measurement> measure_text(const QString &text, Mode mode, const QString &chosen,
                                        const std::function<bool()> &keep_going);

// The occurrences of a chosen string in a text handed over in consecutive pieces: the
// ones measure_text's 指定文字計数 finds in the pieces joined. A text kept in pieces (a
// text box's own storage) is then read where it lies, not copied out whole first.
//
// The chosen string holds no CR or LF: whether a run splits a CR LF pair is then never in
// question, and an occurrence may begin in one piece and end in a later one.
class PieceCount {
public:
    explicit PieceCount(const QString &chosen);
    ~PieceCount();
    PieceCount(const PieceCount &) = delete;
    PieceCount &operator=(const PieceCount &) = delete;

    // The next piece of the text: store[from, to). A store may hold pieces of the text
    // out of order, and other text between them.
    void feed(QStringView store, qsizetype from, qsizetype to)
    {
        // One unit: most pieces of a box's text take a few instructions each. A piece
        // shortly after the sweep takes it on to the piece's end, the units between
        // taken off; a piece of one unit (a paragraph break is one) is counted as it is,
        // and the sweep goes on past it.
        if (m_unit_only) {
            const char16_t *units = store.utf16();
            const qsizetype gap = from - m_sweep_to;
            if (units == m_sweep_units && std::size_t(gap) <= std::size_t(short_gap)) {
                // Mostly the CR LF of a typed or pasted line break, which the box's store
                // keeps between the texts of two paragraphs: never the chosen unit.
                const bool line_break = gap == 2 && units[from - 2] == u'\r' && units[from - 1] == u'\n';
                if (gap > 0 && !line_break)
                    m_occurrences -= count_between(units + m_sweep_to, units + from);
                m_sweep_to = to;
                return;
            }
            if (to - from == 1) {
                m_occurrences += units[from] == m_unit;
                return;
            }
        }
        feed_apart(store, from, to);
    }
    qint64 occurrences() const;

private:
    static constexpr qsizetype short_gap = 64;

    // The units equal to the chosen one in [from, to), a short range: one at a time.
    qint64 count_between(const char16_t *from, const char16_t *to) const
    {
        qint64 found = 0;
        for (; from != to; ++from) {
            if (*from == m_unit)
                ++found;
        }
        return found;
    }

    // A piece that no sweep takes on, or any piece of a longer chosen string.
    void feed_apart(QStringView store, qsizetype from, qsizetype to);

    const QString m_chosen;
    std::unique_ptr<detail::OccurrenceFinder> m_finder;   // for two units or more
    const bool m_unit_only;                               // the chosen string is one unit
    const char16_t m_unit;                                // that unit
    qint64 m_occurrences = 0;   // in the pieces before the sweep, the units between taken off
    // One unit: pieces that follow each other closely in one store are counted in one
    // sweep over store[m_sweep_from, m_sweep_to), which goes at the speed of memory
    // however short the pieces are.
    const char16_t *m_sweep_units = nullptr;
    qsizetype m_sweep_from = 0;
    qsizetype m_sweep_to = 0;
};

}  // namespace counter
