/*
 * Builds the conversion window and switches what its Command1 converts. A table of three designs
 * gives each ConversionKind its menu item and its pair of captions; convert sends the text to
 * case, width or kana conversion, with the flag choosing the first or second direction. The
 * constructor builds the controls and the 変換の種類 menu, then reads the remembered kind and calls
 * show_kind, which checks the item, sets the caption and gives Command1 room for it. Each click of
 * Command1 converts Text1 into Text2 and then flips the direction and the caption.
 */
#include "form3.h"

#include "convert_case.h"
#include "convert_kana.h"
#include "convert_width.h"
#include "paragraph_text.h"
#include "window_look.h"

#include <QActionGroup>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

struct KindDesign {
    ConversionKind kind;
    const char *item_name;     // the menu item's object name
    QString item_caption;
    QString first_caption;     // Command1 while flg is true
    QString second_caption;
};

// design_of and m_kind_items both index by int(kind), so each design must sit at its kind's value
// in this table.
const KindDesign kind_designs[] = {
    {ConversionKind::Case, "mnukindcase", u"大文字・小文字"_s, u"小→大"_s, u"大→小"_s},
    {ConversionKind::Width, "mnukindwidth", u"全角・半角"_s, u"半→全"_s, u"全→半"_s},
    {ConversionKind::Kana, "mnukindkana", u"ひらがな・カタカナ"_s, u"ひら→カタ"_s, u"カタ→ひら"_s},
};

const KindDesign &design_of(ConversionKind kind) { return kind_designs[int(kind)]; }

// show_kind starts from this rectangle every time, so going back to a kind with short captions
// restores the designed width.
const QRect command1_designed = twips_rect(2160, 1800, 855, 495);

// first true means the first direction of the pair; Case, and any value the switch does not name,
// falls through to convert_case.
QString convert(const QString &text, ConversionKind kind, bool first)
{
    switch (kind) {
    case ConversionKind::Width:
        return convert_width(text, first ? WidthDirection::ToFull : WidthDirection::ToHalf);
    case ConversionKind::Kana:
        return convert_kana(text, first ? KanaDirection::ToKatakana : KanaDirection::ToHiragana);
    case ConversionKind::Case:
        break;
    }
    return convert_case(text, first ? CaseDirection::ToUpper : CaseDirection::ToLower);
}

}  // namespace

Form3::Form3()
    : QuellattoWindow({"Form3", u"変換"_s, QSize(6570, 2430), QColor(224, 224, 224),
                       QColor(0, 128, 0), Qt::VerPattern, QSize(6735, 2535)})
{
    QWidget *area = client();

    m_text1 = new_paragraph_box(area);
    name_control(m_text1, "Text1", u"変換する文字列"_s);
    m_text1->setGeometry(twips_rect(240, 120, 6135, 735));
    m_text1->setFont(gothic_font(11.25));

    m_command2 = new QPushButton(u"クリア"_s, area);
    name_control(m_command2, "Command2");
    m_command2->setGeometry(twips_rect(3360, 1800, 735, 495));
    m_command2->setFont(gothic_font(9));
    set_face_colour(m_command2, QColor(192, 192, 255));

    // m_kind is still its default Case here; show_kind resets the caption once the remembered kind
    // is read.
    m_command1 = new QPushButton(design_of(m_kind).first_caption, area);
    name_control(m_command1, "Command1");
    m_command1->setGeometry(command1_designed);
    m_command1->setFont(gothic_font(9));
    set_face_colour(m_command1, QColor(255, 224, 192));

    m_text2 = new_paragraph_box(area);
    name_control(m_text2, "Text2", u"変換した文字列"_s);
    m_text2->setGeometry(twips_rect(240, 960, 6135, 735));
    m_text2->setFont(gothic_font(11.25));

    setTabOrder(m_text1, m_command2);
    setTabOrder(m_command2, m_command1);
    setTabOrder(m_command1, m_text2);

    connect(m_command1, &QPushButton::clicked, this, &Form3::command1_click);
    connect(m_command2, &QPushButton::clicked, this, &Form3::command2_click);

    add_kind_menu();
    add_change_menu({"mnucount", "count", WindowKind::Counter},
                    {"mnucomp", "compare", WindowKind::Comparison});
    // Must follow add_kind_menu: show_kind dereferences m_kind_items[int(m_kind)], which stays
    // null until the menu is built.
    m_kind = remembered_conversion_kind();
    show_kind();
    fix_size();
}

void Form3::add_kind_menu()
{
    // Alt+K (kind) opens it from the keyboard, as Alt opens the bar's own menus.
    QMenu *menu = add_option_menu("mnukind", u"変換の種類"_s, Qt::Key_K);
    // The group belongs to the menu and lets only one kind item be checked at a time.
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const KindDesign &design : kind_designs) {
        QAction *item = menu->addAction(design.item_caption);
        item->setObjectName(QString::fromLatin1(design.item_name));
        item->setCheckable(true);
        group->addAction(item);
        m_kind_items[int(design.kind)] = item;
        const ConversionKind kind = design.kind;
        connect(item, &QAction::triggered, this, [this, kind] { choose_kind(kind); });
    }
}

void Form3::choose_kind(ConversionKind kind)
{
    m_kind = kind;
    // The kind is remembered at once, even when the same kind is picked again.
    remember_conversion_kind(kind);
    show_kind();
}

void Form3::show_kind()
{
    const KindDesign &design = design_of(m_kind);
    m_kind_items[int(m_kind)]->setChecked(true);
    m_command1->setText(m_flg ? design.first_caption : design.second_caption);

    // The designed button holds 小→大; a longer pair of captions widens it to the left,
    // into the empty space there, so its right edge stays clear of クリア.
    const QFontMetrics metrics(m_command1->font());
    const int margins = 2 * (m_command1->style()->pixelMetric(QStyle::PM_ButtonMargin)
                             + m_command1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    const int needed = std::max(metrics.horizontalAdvance(design.first_caption),
                                metrics.horizontalAdvance(design.second_caption)) + margins;
    QRect place = command1_designed;
    // right() is left + width − 1, so the new width is exactly needed with the right edge unmoved.
    // For a button spanning x 100..156 (width 57) and needed 70, left becomes 156 + 1 − 70 = 87.
    if (needed > place.width())
        place.setLeft(place.right() + 1 - needed);
    m_command1->setGeometry(place);
}

void Form3::command1_click()
{
    // Text1 stays as it is; the flip that follows makes the caption name the next click's
    // direction.
    set_box_text(m_text2, convert(box_text(m_text1), m_kind, m_flg));
    m_flg = !m_flg;
    const KindDesign &design = design_of(m_kind);
    // Only the caption changes here; show_kind already sized the button for both captions of the
    // kind.
    m_command1->setText(m_flg ? design.first_caption : design.second_caption);
}

void Form3::command2_click()
{
    set_box_text(m_text1, QString());
    set_box_text(m_text2, QString());
}

}  // namespace counter
