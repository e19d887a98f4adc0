#include "form1.h"

#include "event_pump.h"
#include "manuscript_menu.h"
#include "manuscript_view.h"
#include "paragraph_text.h"
#include "status_line.h"
#include "window_look.h"
#include "whole_text.h"

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>
#include <QTextDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

// A CR, an LF, or the box's own paragraph separator: what a line end is made of, read
// out of the box with CR LF or as the box holds it.
bool holds_line_break(QStringView chosen)
{
    return std::any_of(chosen.begin(), chosen.end(), [](QChar c) {
        return c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator;
    });
}

// The file a drag carries: its first local file, or nothing. Text dragged from another
// program carries none, and is dropped into the box as before.
QString dragged_file(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

const QColor measure_face(255, 224, 192);
const QColor clear_face(192, 192, 255);

}  // namespace

Form1::Form1()
    : QuellattoWindow({"Form1", u"Quellatto"_s, QSize(5220, 1815), QColor(255, 255, 192),
                       QColor(0, 192, 192), Qt::DiagCrossPattern, QSize(5295, 1935)})
{
    build_controls();
    build_menus();
    build_status_line();
    fix_size();

    // A file dropped anywhere on the window is taken in, on the boxes too: they would
    // otherwise take the file's name as text.
    setAcceptDrops(true);
    for (QWidget *box : {m_text1->viewport(), static_cast<QWidget *>(m_text2), static_cast<QWidget *>(m_text4)})
        box->installEventFilter(this);
    m_choose_file = [this] {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QFileDialog::getOpenFileName(this, u"ファイルを開く"_s, start);
    };
}

void Form1::build_controls()
{
    QWidget *area = client();

    m_text1 = new_paragraph_box(area);
    name_control(m_text1, "Text1", u"数える文字列"_s);
    m_text1->setGeometry(twips_rect(240, 120, 4815, 855));

    m_command1 = new QPushButton(u"測定"_s, area);
    name_control(m_command1, "Command1");
    m_command1->setGeometry(twips_rect(3480, 1080, 735, 495));
    m_command1->setFont(gothic_font(9));
    set_face_colour(m_command1, measure_face);

    m_text2 = new QLineEdit(area);
    name_control(m_text2, "Text2", u"結果"_s);
    m_text2->setGeometry(twips_rect(240, 1050, 1095, 330));
    m_text2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_text2->setFont(gothic_font(11.25));

    m_label1 = new QLabel(u"個の文字列です"_s, area);
    name_control(m_label1, "Label1");
    m_label1->setGeometry(twips_rect(1440, 1080, 2655, 375));
    m_label1->setFont(system_font(13.5));

    m_command2 = new QPushButton(u"クリア"_s, area);
    name_control(m_command2, "Command2");
    m_command2->setGeometry(twips_rect(4320, 1080, 735, 495));
    m_command2->setFont(gothic_font(9));
    set_face_colour(m_command2, clear_face);

    m_text4 = new QLineEdit(area);
    name_control(m_text4, "Text4", u"指定文字"_s);
    m_text4->setGeometry(twips_rect(1440, 1440, 1815, 330));
    m_text4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_text4->setFont(gothic_font(11.25));

    m_label3 = new QLabel(u"指定文字"_s, area);
    name_control(m_label3, "Label3");
    m_label3->setGeometry(twips_rect(240, 1500, 1095, 375));
    m_label3->setFont(system_font(13.5));

    // The label overlaps the measure button's row: the buttons stay clickable above it.
    m_command1->raise();
    m_command2->raise();

    setTabOrder(m_text1, m_command1);
    setTabOrder(m_command1, m_text2);
    setTabOrder(m_text2, m_command2);
    setTabOrder(m_command2, m_text4);

    connect(m_command1, &QPushButton::clicked, this, &Form1::command1_click);
    connect(m_command2, &QPushButton::clicked, this, &Form1::command2_click);
}

void Form1::build_status_line()
{
    // Below the designed client area, as a desktop window frames it: no control moves.
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    m_status = new StatusLine(m_text1->document(), bar);
    name_control(m_status, "StatusLine");
    m_status->set_rules(m_manuscript->rules());
    // As wide as the client area; as high as its figures' rows, growing with them.
    m_status->setFixedWidth(client()->width() - 8);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bar->addWidget(m_status, 1);
    connect(m_manuscript, &ManuscriptMenu::rules_changed, m_status, &StatusLine::set_rules);
}

void Form1::show_manuscript()
{
    if (!m_view) {
        m_view = new ManuscriptView(m_text1, m_status, this);
        connect(m_manuscript, &ManuscriptMenu::rules_changed, m_view, &ManuscriptView::set_rules);
    }
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

void Form1::build_menus()
{
    QMenu *options = menuBar()->addMenu(u"オプション"_s);
    options->setObjectName(u"mnuopt"_s);
    options->menuAction()->setObjectName(u"mnuopt"_s);

    struct ModeItem {
        const char *name;
        const char *caption;
        Mode mode;
    };
    static constexpr ModeItem items[] = {
        {"mnutrim", "先頭末尾スペース無し", Mode::Trim},
        {"mnuspace", "スペース有り", Mode::Space},
        {"mnunospace", "スペース無し", Mode::NoSpace},
        {"mnubite", "バイト計数", Mode::Bytes},
        {"mnumojic", "指定文字計数", Mode::CountChosen},
        {"mnumojid", "指定文字以外", Mode::NotChosen},
        {"mnusdel", "スペース削除", Mode::DeleteSpace},
        {"mnudel", "指定文字削除", Mode::DeleteChosen},
        {"mnuedel", "指定文字以外削除", Mode::KeepChosen},
    };
    m_modes = new QActionGroup(this);
    m_modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const ModeItem &item : items) {
        QAction *action = options->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setCheckable(true);
        action->setChecked(item.mode == m_flagt);
        action->setData(int(item.mode));
        m_modes->addAction(action);
    }
    connect(m_modes, &QActionGroup::triggered, this, &Form1::select_mode);

    add_change_menu({"mnucomp", "compare", WindowKind::Comparison},
                    {"mnucase", "case", WindowKind::CaseConversion});

    // Beyond the design: after the designed menus, which keep their places.
    m_manuscript = new ManuscriptMenu(menuBar());
    connect(m_manuscript, &ManuscriptMenu::view_asked, this, &Form1::show_manuscript);

    QMenu *file = menuBar()->addMenu(u"ファイル"_s);
    file->setObjectName(u"mnufile"_s);
    file->menuAction()->setObjectName(u"mnufile"_s);
    QAction *open = file->addAction(u"ファイルを開く…"_s);
    open->setObjectName(u"mnuopen"_s);
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &Form1::choose_file);
}

void Form1::choose_file()
{
    if (pass_running())
        return;
    const QString path = m_choose_file ? m_choose_file() : QString();
    if (!path.isEmpty())
        open_file(path);
}

bool Form1::open_file(const QString &path)
{
    // A pass reads Text1 as it was when 測定 was clicked; a file waits until it is done.
    if (pass_running())
        return false;
    const QString name = QFileInfo(path).fileName();
    const documents::WholeText read = documents::read_whole_text(path);
    // Quellatto shows no message boxes: the title says what became of the file, until the
    // next one.
    if (!read.text) {
        setWindowTitle(u"Quellatto — %1 を読めませんでした（%2）"_s.arg(name, read.problem));
        return false;
    }
    set_box_text(m_text1, *read.text);
    setWindowTitle(u"Quellatto — %1（%2）"_s.arg(name, read.description));
    return true;
}

bool Form1::take_drop(QDropEvent *event)
{
    const QString path = dragged_file(event->mimeData());
    if (path.isEmpty())
        return false;
    event->acceptProposedAction();
    open_file(path);
    return true;
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (dragged_file(drag->mimeData()).isEmpty())
            break;
        if (pass_running())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop:
        if (take_drop(static_cast<QDropEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QuellattoWindow::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!pass_running() && !dragged_file(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!pass_running() && !dragged_file(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    take_drop(event);
}

void Form1::select_mode(QAction *item)
{
    if (!pass_running())
        m_flagt = Mode(item->data().toInt());
    // The check mark shows the mode that counts, also when a change was refused.
    for (QAction *action : m_modes->actions())
        action->setChecked(Mode(action->data().toInt()) == m_flagt);
}

bool Form1::announce_count(EventPump &pump)
{
    // Shown at once, then the events waiting run before the pass: false when they closed
    // the window.
    m_label1->setText(u"計算中です・・・"_s);
    m_label1->repaint();
    return pump.run_events();
}

void Form1::command1_click()
{
    if (pass_running())
        return;
    const Mode mode = m_flagt;
    if (mode == Mode::Space || mode == Mode::NoSpace) {
        // The status line keeps these two counts already, line by line: no need to read
        // the text out of the box and pass over it.
        const TextFigures figures = m_status->figures();
        EventPump pump(this);
        if (!announce_count(pump))
            return;
        m_text2->setText(QString::number(mode == Mode::Space ? figures.characters : figures.non_blanks));
        m_label1->setText(u"個の文字列です"_s);
        return;
    }

    // The count is of the texts and the mode at the moment of the click.
    const QString chosen = m_text4->text();
    if ((mode == Mode::NotChosen || mode == Mode::CountChosen) && !holds_line_break(chosen)) {
        count_chosen(mode, chosen);
        return;
    }
    const QString text = box_text(m_text1);

    EventPump pump(this);
    if (!announce_count(pump))
        return;

    const std::optional<Measurement> measured = measure_text(text, mode, chosen, pump.keep_going());
    if (!measured || !pump.alive())
        return;   // the window was closed during the pass: nothing left to show it in

    if (measured->new_text)
        set_box_text(m_text1, *measured->new_text);
    m_text2->setText(QString::number(measured->result));
    m_label1->setText(measured->unit);
}

void Form1::count_chosen(Mode mode, const QString &chosen)
{
    // A chosen string without a line break never takes in a line end: its occurrences
    // are the same in the box's own text, whose lines end in one paragraph separator, as
    // in the text with CR LF. So they are counted where the box keeps its text, with no
    // copy of it and no line end widened, and the characters come from the status line,
    // which keeps them. The pump holds the user's input from here on: the text counted
    // is the one of the click.
    EventPump pump(this);
    if (!announce_count(pump))
        return;

    const qint64 occurrences = count_in_box(m_text1, chosen);
    const qint64 characters = m_status->figures().characters;
    m_text2->setText(QString::number(mode == Mode::CountChosen ? occurrences
                                                               : characters - occurrences * chosen.size()));
    m_label1->setText(u"個の文字列です"_s);
}

void Form1::command2_click()
{
    if (pass_running())
        return;
    set_box_text(m_text1, QString());
    m_text2->setText(u"0"_s);
}

}  // namespace counter
