#pragma once
// The comparison window. 比較 empties List1, reads Text1 and Text2 (box_text) and lists
// the entries of compare_texts, or of compare_texts_aligned when オプション has
// ずれをそろえて比較 checked (remembered_options.h), as they are found, its pass pumped by
// EventPump; クリア empties both boxes and the list. The "change" menu switches windows
// (switching.h).
#include "quellatto_window.h"
#include "remembered_options.h"

class QActionGroup;
class QListView;
class QPlainTextEdit;
class QPushButton;

namespace counter {

class EntryListModel;

class Form2 : public QuellattoWindow {
    Q_OBJECT
public:
    Form2();

    // List1's entries.
    const EntryListModel *entries() const { return m_entries; }
    // How 比較 compares: the item checked in オプション.
    ComparisonKind comparison_kind() const { return m_kind; }

private:
    void build_options_menu();
    void command1_click();   // 比較
    void command2_click();   // クリア
    void select_kind(QAction *item);

    QPlainTextEdit *m_text1;
    QPushButton *m_command1;
    QPlainTextEdit *m_text2;
    QListView *m_list1;
    QPushButton *m_command2;
    EntryListModel *m_entries;
    QActionGroup *m_kinds = nullptr;
    ComparisonKind m_kind = ComparisonKind::Positions;
};

}  // namespace counter
