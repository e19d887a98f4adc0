// Form1's controls where the design places them, and the view box following the window's size.
#include "form1.h"
#include "form1_parts.h"

#include "fonts.h"
#include "format_tip.h"
#include "hit_list_model.h"
#include "host_name.h"
#include "list_controls.h"
#include "paste_safe_box.h"
#include "single_line.h"
#include "window_frame.h"
#include "window_rules.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace search {

using namespace form1_parts;

namespace {

// Label2's designed box.
QRect label2_rect()
{
    return twips_rect(3600, 3960, 975, 405);
}

QFont gothic(double points)
{
    QFont font;
    font.setFamilies(gothic_families());
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Where the window starts: the working directory, or the first drive's root when the
// working directory lies on no drive.
QString working_folder(const DriveMap &drives)
{
    if (const auto path = drives.to_drive_path(host_working_folder()))
        return *path;
    const QList<QChar> letters = drives.letters();
    return QString(letters.isEmpty() ? QChar(u'C') : letters.first()) + QStringLiteral(":\\");
}

}  // namespace

void Form1::build_controls()
{
    const QString start = working_folder(m_drives);

    QPalette grey_face = palette();
    grey_face.setColor(QPalette::Button, QColor(224, 224, 224));
    grey_face.setColor(QPalette::ButtonText, Qt::black);
    const auto button = [&](const char *name, const QString &caption, QRect twips) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleDescription(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setPalette(grey_face);
        b->setAutoDefault(false);
        b->setGeometry(twips);
        return b;
    };
    QPalette white_text = palette();
    white_text.setColor(QPalette::WindowText, Qt::white);
    const auto label = [&](const char *name, const QString &caption, QRect twips) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        // No accessible name: it would hide the label's live text from the bus.
        l->setAccessibleDescription(QLatin1String(name));
        l->setPalette(white_text);
        l->setAutoFillBackground(false);
        l->setFont(gothic(11.25));
        l->setGeometry(twips);
        return l;
    };
    const auto named = [](QWidget *w, const char *name, const QString &spoken, QRect twips) {
        w->setObjectName(QLatin1String(name));
        w->setAccessibleDescription(QLatin1String(name));
        w->setAccessibleName(spoken);
        w->setGeometry(twips);
    };

    // Created in tab order.
    m_drive1 = new DriveList(m_drives, start[0], this);
    named(m_drive1, "Drive1", QStringLiteral("ドライブ"), twips_rect(240, 120, 1695, 300));
    // Listed with the load's pattern at once: the start folder is read once, not first
    // for every file and again at the load.
    m_file1 = new FileList(m_drives, start, this, remembered_file_pattern());
    named(m_file1, "File1", QStringLiteral("ファイル一覧"), twips_rect(240, 1920, 1695, 2250));
    new FormatTip(m_file1, m_drives);
    m_dir1 = new DirList(m_drives, start, this);
    named(m_dir1, "Dir1", QStringLiteral("フォルダ一覧"), twips_rect(240, 480, 1695, 1350));
    // The first control that lays out its text: the fonts' configuration must be read.
    desktop_look::wait_for_font_configuration();
    m_text1 = new QLineEdit(this);
    named(m_text1, "Text1", QStringLiteral("検索語句"), twips_rect(3360, 360, 2895, 375));
    keep_single_line(m_text1);
    m_command1 = button("Command1", QStringLiteral("検索"), twips_rect(2400, 1080, 735, 495));
    m_command3 = button("Command3", QStringLiteral("フォルダ検索"), twips_rect(3240, 1080, 1215, 495));
    m_command4 = button("Command4", QStringLiteral("終了"), twips_rect(5400, 1080, 735, 495));
    m_label1 = label("Label1", QStringLiteral("検索語句"), twips_rect(2280, 440, 975, 405));
    m_hits = new HitListModel(this);
    m_list1 = new HitListView(this);
    m_list1->setModel(m_hits);
    named(m_list1, "List1", QStringLiteral("ヒット一覧"), twips_rect(2160, 1800, 4335, 2040));
    // The view box takes pastes: no clipboard, whatever its owner left, can crash it.
    m_text2 = new PasteSafeBox(this);
    named(m_text2, "Text2", QStringLiteral("表示内容"), twips_rect(240, 4320, 6255, 1215));
    m_text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view is read by eye; Tab moves on to the controls after it.
    m_text2->setTabChangesFocus(true);
    // The jump selects the phrase while the focus stays in List1: keep it visible.
    QPalette selection = m_text2->palette();
    selection.setColor(QPalette::Inactive, QPalette::Highlight,
                       selection.color(QPalette::Active, QPalette::Highlight));
    selection.setColor(QPalette::Inactive, QPalette::HighlightedText,
                       selection.color(QPalette::Active, QPalette::HighlightedText));
    m_text2->setPalette(selection);
    m_command2 = button("Command2", QStringLiteral("削除"), twips_rect(4560, 1080, 735, 495));
    m_command5 = button("Command5", QStringLiteral("▲"), twips_rect(2280, 3960, 495, 375));
    m_command6 = button("Command6", QStringLiteral("▼"), twips_rect(2880, 3960, 495, 375));
    m_label2 = label("Label2", QString(), label2_rect());
    m_text3 = new QLineEdit(this);
    named(m_text3, "Text3", QStringLiteral("行番号"), twips_rect(4200, 3960, 615, 270));
    m_text3->setFont(gothic(9));
    m_text3->installEventFilter(this);
    keep_single_line(m_text3);

    const QList<QWidget *> tab_order{m_drive1, m_file1, m_dir1, m_text1, m_command1, m_command3,
                                     m_command4, m_list1, m_text2, m_command2, m_command5,
                                     m_command6, m_text3};
    for (qsizetype i = 0; i + 1 < tab_order.size(); ++i)
        setTabOrder(tab_order[i], tab_order[i + 1]);
    m_drive1->setFocus();

    connect(m_drive1, &DriveList::changed, this, &Form1::drive_change);
    connect(m_dir1, &DirList::changed, this, &Form1::folder_change);
    connect(m_file1, &FileList::clicked_file, this, &Form1::first_page);
    connect(m_list1, &HitListView::clicked_entry, this, &Form1::list1_click);
    connect(m_command1, &QPushButton::clicked, this, &Form1::command1_click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::delete_selected);
    connect(m_command3, &QPushButton::clicked, this, &Form1::command3_click);
    connect(m_command4, &QPushButton::clicked, this, &Form1::end);
    connect(m_command5, &QPushButton::clicked, this, &Form1::line_up);
    connect(m_command6, &QPushButton::clicked, this, &Form1::line_down);

    m_drive_folders.insert(start[0].toUpper(), m_dir1->path());
}

// Label2's designed box runs under Text3, which hides what passes its left edge. A number
// too long for the visible part takes room to the left, up to ▼, and then a smaller font:
// every digit stays in sight.
void Form1::set_label2(const QString &caption)
{
    m_label2->setText(caption);
    const QRect designed = label2_rect();
    const QFont font = gothic(11.25);
    const int right = m_text3->geometry().left();
    const int leftmost = m_command6->geometry().right() + 2;
    const int needed = QFontMetrics(font).horizontalAdvance(caption) + 2 * m_label2->margin() + 2;
    if (needed <= right - designed.left()) {
        m_label2->setFont(font);
        m_label2->setGeometry(designed);
        return;
    }
    const int left = std::max(leftmost, right - needed);
    m_label2->setGeometry(left, designed.top(), right - left, designed.height());
    QFont smaller = font;
    for (qreal size = font.pointSizeF(); size > 1; size -= 0.25) {
        smaller.setPointSizeF(size);
        if (QFontMetrics(smaller).horizontalAdvance(caption) + 2 * m_label2->margin() + 2 <= right - left)
            break;
    }
    m_label2->setFont(smaller);
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Sizing the client area from the program sizes the window around it; a size the
    // frame's layout gave is the frame's own already.
    if (m_frame)
        m_frame->fit_client();
    follow_window_size();
}

void Form1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is shown, and moves rather than resizes
    // it: the outer size has only then its frame.
    follow_window_size();
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Restoring a minimized window sizes the view box again.
    if (event->type() == QEvent::WindowStateChange)
        follow_window_size();
}

void Form1::follow_window_size()
{
    if (isMinimized() || window()->isMinimized())
        return;
    // The outer size less the bars' heights: this client area's own outer size. (The
    // desktop's frame and title bar now belong to the frame window around it.)
    const QSize outer = frameGeometry().size();
    resize_view_box(float(outer.width() * twips_per_pixel), float(outer.height() * twips_per_pixel));
}

void Form1::resize_view_box(float outer_width, float outer_height)
{
    const auto [width, height] = view_box_size(outer_width, outer_height);
    // A window too small for the box leaves it no size rather than a negative one.
    const int w = std::max(0, pixels(width));
    const int h = std::max(0, pixels(height));
    m_text2->resize(w, m_text2->height());
    m_text2->resize(w, h);
}

}  // namespace search
