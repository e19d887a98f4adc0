/*
 * Builds the 原稿用紙 menu on the given bar and turns its items into ManuscriptRules: the radio pair
 * picks the paper, the checkable item sets the line rules, and any trigger reads both back, stores
 * them and signals only when they differ from the rules held.
 */
#include "manuscript_menu.h"

#include "remembered_options.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace counter {

ManuscriptMenu::ManuscriptMenu(QMenuBar *bar)
    : QObject(bar), m_rules(remembered_manuscript_rules())
{
    QMenu *menu = bar->addMenu(u"原稿用紙"_s);
    menu->setObjectName(u"mnumanuscript"_s);
    menu->menuAction()->setObjectName(u"mnumanuscript"_s);

    auto *papers = new QActionGroup(menu);
    papers->setExclusive(true);
    m_paper400 = menu->addAction(u"400字詰め (20×20)"_s);
    m_paper400->setObjectName(u"mnupaper400"_s);
    m_paper200 = menu->addAction(u"200字詰め (20×10)"_s);
    m_paper200->setObjectName(u"mnupaper200"_s);
    for (QAction *paper : {m_paper400, m_paper200}) {
        paper->setCheckable(true);
        papers->addAction(paper);
    }
    (m_rules.paper == ManuscriptPaper::Rows10 ? m_paper200 : m_paper400)->setChecked(true);

    menu->addSeparator();
    m_line_rules = menu->addAction(u"禁則処理"_s);
    m_line_rules->setObjectName(u"mnukinsoku"_s);
    m_line_rules->setCheckable(true);
    m_line_rules->setChecked(m_rules.line_rules);

    menu->addSeparator();
    QAction *view = menu->addAction(u"原稿用紙で表示…"_s);
    view->setObjectName(u"mnumanuscriptview"_s);

    // Both the paper group and the line-rules item lead to read_items, which rebuilds the whole
    // rules from the items' checked states, not from the triggered action alone.
    connect(papers, &QActionGroup::triggered, this, &ManuscriptMenu::read_items);
    connect(m_line_rules, &QAction::triggered, this, &ManuscriptMenu::read_items);
    connect(view, &QAction::triggered, this, &ManuscriptMenu::view_asked);
}

void ManuscriptMenu::read_items()
{
    ManuscriptRules rules;
    rules.paper = m_paper200->isChecked() ? ManuscriptPaper::Rows10 : ManuscriptPaper::Rows20;
    rules.line_rules = m_line_rules->isChecked();
    // Equal rules stop here, so choosing the already checked paper again neither writes the
    // remembered rules nor emits rules_changed.
    if (rules == m_rules)
        return;
    m_rules = rules;
    remember_manuscript_rules(rules);
    emit rules_changed(rules);
}

}  // namespace counter
