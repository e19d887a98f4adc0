#pragma once
// List1 of the comparison window: the entries in the order added.
//
// A character entry (a difference, and the aligned comparison's missing and inserted
// entries) is kept as its position number and its characters, not as text, so comparing
// two long, wholly different texts does not hold millions of strings; the entry is built
// again (make_difference_entry, make_missing_entry, make_inserted_entry) when the view
// asks for it. A character there is one code unit, a surrogate pair or a CR LF line
// break. Any other entry, the same-text entry and an entry of a character with its
// variation selector included, is kept as it is.
//
// The view shows a CR, an LF or another control character of an entry as a visible
// mark (← for CR, ↓ for LF, → for a tab, a control picture for the rest), while entry()
// and Qt::UserRole give the real characters. A character entry's tooltip names the first
// text's character and the second's by code point (U+1F600, not its two halves; each
// code point of a character with its selector), "なし" for the one an entry has not: a
// mark against the arrow it looks like, or U+3000 against U+0020, would otherwise be told
// apart by nobody.
//
// Added entries reach the view in batches (flush), since telling a view about each row
// costs more than the comparison that found it, and QListView lays out every row again
// on each batch.
#include <QAbstractListModel>
#include <QStringList>
#include <optional>
#include <vector>

namespace counter {

class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Adds `entry` at the end, shown at the next flush.
    void add(const QString &entry);
    // Shows the entries added since the last flush.
    void flush();
    // The same, during a comparison: on a long list only once the entries waiting are as
    // many as those shown, so the list fills in batches that double.
    void flush_batch();
    void clear();

    // Entries held, shown or not yet.
    qsizetype count() const { return qsizetype(m_rows.size()); }
    // The entry's real text; empty for a row that does not exist.
    QString entry(qsizetype row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    enum class Kind : quint8 { Verbatim, Difference, Missing, Inserted };
    // 16 bytes: a long comparison holds millions of these.
    struct Row {
        qint64 position;         // a character entry's position number; otherwise: index in m_texts
        quint64 first : 21;      // the first text's code point (if has_first; CR if first_break)
        quint64 second : 21;     // the second text's code point (if has_second; CR if second_break)
        quint64 kind : 2;        // a Kind
        quint64 has_first : 1;
        quint64 has_second : 1;
        quint64 first_break : 1;    // the character is the line break CR LF
        quint64 second_break : 1;

        Kind row_kind() const { return Kind(kind); }
    };
    static_assert(sizeof(Row) == 16);
    // A character entry taken apart: its kind, number and characters (views of the entry).
    struct Parts {
        Kind kind;
        qint64 position;
        QStringView first;
        QStringView second;
    };
    static std::optional<Parts> split(const QString &entry);
    static Row parse(const QString &entry, const QStringList &texts);
    QString tooltip(const Row &row) const;

    std::vector<Row> m_rows;
    QStringList m_texts;      // entries that are not difference entries
    qsizetype m_shown = 0;    // rows the view knows of: 0 <= m_shown <= count()
};

// The entry as List1 shows it: control characters as visible marks.
QString shown_entry(const QString &entry);

}  // namespace counter
