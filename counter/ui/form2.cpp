/*
 * Builds the comparison window from two paragraph boxes, a read-only list over an EntryListModel
 * and two buttons, placed in twips. The オプション menu holds the two comparison kinds as exclusive
 * checkable items, starting from the remembered kind. 比較 takes both texts at the moment of the
 * click and runs compare_texts or compare_texts_aligned under an EventPump, which flushes the
 * model's batch of found entries before each round of events. Both buttons and the kind items do
 * nothing while a pass runs.
 */
#include "form2.h"

#include "aligned_compare.h"
#include "compare.h"
#include "entry_list_model.h"
#include "event_pump.h"
#include "paragraph_text.h"
#include "window_look.h"

#include <QActionGroup>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace counter {

Form2::Form2()
    : QuellattoWindow({"Form2", u"比較"_s, QSize(6690, 3360), QColor(255, 255, 192),
                       QColor(0, 0, 255), Qt::CrossPattern, QSize(6735, 3375)})
{
    QWidget *area = client();

    m_text1 = new_paragraph_box(area);
    name_control(m_text1, "Text1", u"1つ目の文字列"_s);
    m_text1->setGeometry(twips_rect(600, 240, 5415, 855));

    m_command1 = new QPushButton(u"比較"_s, area);
    name_control(m_command1, "Command1");
    m_command1->setGeometry(twips_rect(480, 2160, 735, 495));
    m_command1->setFont(gothic_font(9));
    set_face_colour(m_command1, QColor(255, 224, 192));

    m_text2 = new_paragraph_box(area);
    name_control(m_text2, "Text2", u"2つ目の文字列"_s);
    m_text2->setGeometry(twips_rect(600, 1200, 5415, 855));

    m_entries = new EntryListModel(this);
    m_list1 = new QListView(area);
    name_control(m_list1, "List1", u"比較の結果"_s);
    m_list1->setGeometry(twips_rect(1320, 2160, 4695, 1140));
    // Every entry is one line of the same height: the view need not measure each.
    m_list1->setUniformItemSizes(true);
    // Entries come only from a comparison; the user cannot edit them in place.
    m_list1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list1->setModel(m_entries);

    m_command2 = new QPushButton(u"クリア"_s, area);
    name_control(m_command2, "Command2");
    m_command2->setGeometry(twips_rect(480, 2760, 735, 495));
    m_command2->setFont(gothic_font(9));
    set_face_colour(m_command2, QColor(192, 192, 255));

    setTabOrder(m_text1, m_command1);
    setTabOrder(m_command1, m_text2);
    setTabOrder(m_text2, m_list1);
    setTabOrder(m_list1, m_command2);

    connect(m_command1, &QPushButton::clicked, this, &Form2::command1_click);
    connect(m_command2, &QPushButton::clicked, this, &Form2::command2_click);

    build_options_menu();
    add_change_menu({"mnucount", "count", WindowKind::Counter},
                    {"mnucase", "case", WindowKind::CaseConversion});
    fix_size();
}

void Form2::build_options_menu()
{
    // Read before the items are built, so the loop below can check the matching item from the
    // start.
    m_kind = remembered_comparison_kind();
    QMenu *options = add_option_menu("mnuopt", u"オプション"_s, Qt::Key_O);
    struct KindItem {
        const char *name;
        const char *caption;
        ComparisonKind kind;
    };
    static constexpr KindItem items[] = {
        {"mnupos", "位置ごとに比較", ComparisonKind::Positions},
        {"mnualign", "ずれをそろえて比較", ComparisonKind::Aligned},
    };
    m_kinds = new QActionGroup(this);
    m_kinds->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const KindItem &item : items) {
        QAction *action = options->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        action->setChecked(item.kind == m_kind);
        // The kind travels as an int in the action's data; select_kind casts it back to
        // ComparisonKind.
        action->setData(int(item.kind));
        m_kinds->addAction(action);
    }
    connect(m_kinds, &QActionGroup::triggered, this, &Form2::select_kind);
}

void Form2::select_kind(QAction *item)
{
    // While a pass runs, or when the checked kind is picked again, neither m_kind nor the
    // remembered choice changes.
    if (!pass_running() && ComparisonKind(item->data().toInt()) != m_kind) {
        m_kind = ComparisonKind(item->data().toInt());
        remember_comparison_kind(m_kind);
    }
    // The check mark shows how 比較 compares, also when a change was refused.
    for (QAction *action : m_kinds->actions())
        action->setChecked(ComparisonKind(action->data().toInt()) == m_kind);
}

void Form2::command1_click()
{
    // A second click during a pass is ignored, so passes never run inside one another's event
    // pumping.
    if (pass_running())
        return;
    m_entries->clear();
    // The comparison is of the texts at the moment of the click; they live on this
    // stack frame, which outlasts the pass even if the window goes during it.
    const QString first = box_text(m_text1);
    const QString second = box_text(m_text2);

    EventPump pump(this);
    // The lambdas capture the model pointer, not this, so neither needs the window object itself.
    EntryListModel *entries = m_entries;
    // Entries are batched: before each round of pending events, the ones found so far reach the
    // list, so it fills while the comparison runs.
    pump.set_before_events([entries] { entries->flush_batch(); });
    // Pending events are pumped once before any comparing; if that reports the pass cannot go on,
    // nothing is compared.
    if (!pump.run_events())
        return;
    // An entry is only ever added between two polls that found the window alive.
    const auto add = [entries](const QString &entry) { entries->add(entry); };
    // The kind is read once, here, so the whole pass compares one way. Both functions stop when
    // keep_going says so and return whether they reached the end.
    const bool finished = m_kind == ComparisonKind::Aligned
        ? compare_texts_aligned(first, second, add, pump.keep_going())
        : compare_texts(first, second, add, pump.keep_going());
    // Only a finished pass in a live window flushes the entries still batched; a stopped pass
    // skips this.
    if (finished && pump.alive())
        entries->flush();
}

void Form2::command2_click()
{
    // クリア is ignored during a pass as well, so the list is never emptied under a running
    // comparison.
    if (pass_running())
        return;
    set_box_text(m_text1, QString());
    set_box_text(m_text2, QString());
    m_entries->clear();
}

}  // namespace counter
