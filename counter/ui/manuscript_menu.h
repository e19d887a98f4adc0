#pragma once
// The counter window's menu 原稿用紙: the paper (400字詰め or 200字詰め, radio items),
// the line rules (禁則処理, checked at first) and 原稿用紙で表示…, which asks for the
// manuscript view. The paper and the rules are remembered across runs.
#include "manuscript_layout.h"

#include <QObject>

class QAction;
class QMenuBar;

namespace counter {

class ManuscriptMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu (mnumanuscript) at the end of `bar`.
    explicit ManuscriptMenu(QMenuBar *bar);

    const ManuscriptRules &rules() const { return m_rules; }

signals:
    void rules_changed(const counter::ManuscriptRules &rules);
    void view_asked();

private:
    void read_items();

    ManuscriptRules m_rules;
    QAction *m_paper400;
    QAction *m_paper200;
    QAction *m_line_rules;
};

}  // namespace counter
