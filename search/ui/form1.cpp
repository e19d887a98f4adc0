#include "form1.h"
#include "fonts.h"

#include "file_path.h"
#include "file_status.h"
#include "folded_search.h"
#include "folder_listing.h"
#include "folder_walk.h"
#include "hit_entry.h"
#include "hit_list_model.h"
#include "list_controls.h"
#include "format_tip.h"
#include "paced_search.h"
#include "page_view.h"
#include "paste_safe_box.h"
#include "program_icon.h"
#include "remembered_options.h"
#include "run_status.h"
#include "search.h"
#include "search_run.h"
#include "single_line.h"
#include "text_file.h"
#include "window_frame.h"
#include "window_rules.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <algorithm>
#include <cmath>
#include <utility>

namespace search {

namespace {

const QString program_title = QStringLiteral("Vornilex");
const QString subfolders_key = QStringLiteral("search/subfolders");

// A frame at 60 Hz: List1 shows new entries at most this often, and a search pauses for
// events inside a long file as often (m_pause_ms).
constexpr qint64 frame_ms = 16;
// The status bar's progress changes at most ten times a second: a person reads no more,
// and each repaint shapes its text anew, which a search of small files feels.
constexpr qint64 progress_ms = 100;

// The one drop the window takes: a single local folder or file.
QByteArray dropped_path(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    return host_path_of_url(mime->urls().first());
}

// The design is in twips: 15 of them are one logical pixel.
constexpr double twips_per_pixel = 15.0;

int pixels(double twips)
{
    return int(std::lround(twips / twips_per_pixel));
}

QRect twips_rect(int left, int top, int width, int height)
{
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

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

// The box holds paragraphs, the view text CR LF lines: each CR LF before `offset`
// is one position of the box.
qsizetype box_position(const QString &view_text, qsizetype offset)
{
    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < offset && i + 1 < view_text.size(); ++i) {
        if (view_text[i] == u'\r' && view_text[i + 1] == u'\n')
            ++pairs;
    }
    return offset - pairs;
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

Form1::Form1(DriveMap drives, QString program_folder, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_drives(std::move(drives)),
      m_program_folder(std::move(program_folder)),
      m_ask(show_message_box),
      m_open_url(open_with_desktop)
{
    setObjectName(QStringLiteral("Form1"));
    setAccessibleDescription(QStringLiteral("Form1"));
    setWindowTitle(program_title);

    setWindowIcon(desktop_look::program_icon(QStringLiteral("vornilex")));

    QPalette navy = palette();
    navy.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(navy);
    setAutoFillBackground(true);

    build_controls();
    resize(pixels(6630), pixels(5745));

    // The frame takes over the window: this widget becomes its client area, still of the
    // designed size, with every control where the design puts it.
    m_frame = new WindowFrame(this);
    m_frame->installEventFilter(this);
    build_menus();
    build_list1_menu();
    m_frame->fit_client();
    // A folder or file dropped anywhere on the window opens as from the command line.
    setAcceptDrops(true);
    m_frame->setAcceptDrops(true);
}

Form1::~Form1()
{
    m_closed = true;
    // The frame is this widget's parent: take this widget out of it before it goes, so
    // it does not delete its client a second time.
    WindowFrame *frame = std::exchange(m_frame, nullptr);
    setParent(nullptr);
    delete frame;
}

// Each menu of the bar is built by a unit of its own (search_menu.h and the like) and
// wired here; the menus stand left to right in the order they are built.
void Form1::build_menus()
{
    m_search_menu = build_search_menu(*m_frame, this);
    m_search_menu.mnusub->setChecked(remembered_flag(subfolders_key, false));
    connect(m_search_menu.mnusub, &QAction::toggled, this,
            [](bool on) { remember_flag(subfolders_key, on); });
    connect(m_search_menu.mnustop, &QAction::triggered, this, &Form1::stop_search);
    m_encoding_menu = build_encoding_menu(*m_frame, this, [this] { show_page_again(); });
    m_file_types_menu = build_file_types_menu(*m_frame, this, [this](const QString &pattern) {
        m_file1->set_pattern(pattern);
    });
}

void Form1::build_list1_menu()
{
    const auto item = [this](const char *name, const QString &caption, void (Form1::*slot)()) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_mnuopen = item("mnuopen", QStringLiteral("開く"), &Form1::open_hit_file);
    m_mnuopenfolder = item("mnuopenfolder", QStringLiteral("フォルダを開く"), &Form1::open_hit_folder);
    m_mnucopy = item("mnucopy", QStringLiteral("コピー"), &Form1::copy_hits);
    m_mnucopy->setShortcut(QKeySequence::Copy);
    m_mnucopy->setShortcutContext(Qt::WidgetShortcut);
    m_list1->addAction(m_mnucopy);   // Ctrl+C while List1 has the focus

    m_list1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex under = m_list1->indexAt(at);
        m_context_row = under.isValid() ? under.row() : -1;
        const bool entry = !context_entry().isEmpty();
        m_mnuopen->setEnabled(entry);
        m_mnuopenfolder->setEnabled(entry);
        m_mnucopy->setEnabled(entry);
        // No parent: the window may be closed and destroyed while the menu is open (a
        // search runs its events), and the menu on this stack must not go with it.
        QMenu menu;
        menu.addActions({m_mnuopen, m_mnuopenfolder});
        menu.addSeparator();
        menu.addAction(m_mnucopy);
        const QPointer<Form1> self(this);
        menu.exec(m_list1->viewport()->mapToGlobal(at));
        if (self) {
            m_context_row = -1;
            m_mnucopy->setEnabled(true);
        }
    });
}

void Form1::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (!m_frame)
        return;
    // Hiding the client area closes its window; the frame's close asks nothing again of
    // a client already hidden.
    if (visible)
        m_frame->show();
    else
        m_frame->close();
}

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

void Form1::set_message_handler(MessageHandler handler)
{
    m_ask = handler ? std::move(handler) : MessageHandler(show_message_box);
}

void Form1::set_url_opener(UrlOpener opener)
{
    m_open_url = opener ? std::move(opener) : UrlOpener(open_with_desktop);
}

// ---- Start-up, the lists, resize, delete, end ----

void Form1::start_up()
{
    const QPointer<Form1> self(this);
    // File1 was built with this pattern and has read its folder with it since.
    if (m_file1->pattern() != remembered_file_pattern())
        m_file1->set_pattern(remembered_file_pattern());
    const StartFolders starts = start_folders(m_program_folder);
    // Opening the folder runs the folder change, and with it the first page, in here.
    m_dir1->set_path(starts.directory_list);
    if (!self || m_closed)
        return;
    m_file1->set_path(starts.file_list);
}

void Form1::drive_change()
{
    const QChar letter = m_drive1->drive();
    const QString root = QString(letter) + QStringLiteral(":\\");
    const QString folder = m_drive_folders.value(letter, root);
    // A drive that cannot be read leaves the lists on the folder they show, and the
    // drive list on that folder's drive.
    if (!m_dir1->set_path(folder) && !m_dir1->set_path(root))
        m_drive1->restore_drive(m_dir1->path()[0]);
}

void Form1::folder_change()
{
    m_drive_folders.insert(m_dir1->path()[0], m_dir1->path());
    m_file1->set_path(m_dir1->path());
    // Selecting the first name runs the first page in here; an empty list selects none.
    m_file1->set_selected(0);
}

// ---- A folder or file from outside ----

void Form1::open_from_outside(const QByteArray &host_path)
{
    const std::optional<StartPath> start =
        resolve_start_path(m_drives, host_path, host_working_folder());
    if (start)
        open_start_path(*start);
    else
        tell_cannot_open(host_path);
}

void Form1::open_start_path(const StartPath &start)
{
    const QPointer<Form1> self(this);
    // The same folder raises no change of its own: open it all the same, as a user who
    // opens the folder shown sees its first file again.
    if (m_dir1->path() == start.folder)
        folder_change();
    else if (!m_dir1->set_path(start.folder))
        return ask({QStringLiteral("%1 を開けません").arg(shown_name(start.folder)), program_title}), void();
    if (!self || m_closed)
        return;
    m_drive1->restore_drive(m_dir1->path()[0]);
    if (start.file.isEmpty())
        return;
    for (int row = 0; row < m_file1->count(); ++row) {
        if (m_file1->name_at(row) == start.file) {
            if (row != 0 || m_file1->selected_name() != start.file)
                m_file1->set_selected(row);
            return;
        }
    }
    // A file the list does not show (its name does not match the pattern, or is hidden).
    ask({QStringLiteral("%1 はファイル一覧に表示されないファイルです").arg(shown_name(start.file)), program_title});
}

void Form1::tell_cannot_open(const QByteArray &host_path)
{
    ask({QStringLiteral("%1 を開けません").arg(shown_host_path(host_path)), program_title});
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!dropped_path(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QByteArray path = dropped_path(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: the file manager is not kept waiting on a message.
    QMetaObject::invokeMethod(this, [this, path] {
        if (!m_closed)
            open_from_outside(path);
    }, Qt::QueuedConnection);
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

void Form1::delete_selected()
{
    const QPointer<Form1> self(this);
    // The file confirmed is the one selected when the question is asked.
    const QString path = join_path(m_dir1->path(), m_file1->selected_name());
    const MessageAnswer answer =
        ask({QStringLiteral("削除しますか？"), QStringLiteral("ファイルの削除"), true});
    if (!self || m_closed || answer != MessageAnswer::Ok)
        return;
    delete_file(m_drives, path);
    m_file1->refresh();
}

void Form1::end()
{
    close();
    QCoreApplication::quit();
}

void Form1::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    event->accept();
}

// ---- The searches ----

void Form1::command1_click()
{
    const QPointer<Form1> self(this);
    const auto gone = [&] { return !self || m_closed; };
    clear_view();
    m_hits->clear();
    const QString phrase = m_text1->text();
    if (phrase.isEmpty()) {
        enable_search_buttons(true);
        return;
    }
    const std::optional<PhraseMatcher> matcher = prepare_phrase(phrase);
    if (gone())
        return;
    if (!matcher) {
        enable_search_buttons(true);
        return;
    }
    // Events run inside a long file now, so the buttons that would start another run or
    // end the program wait, as for the folder search.
    enable_search_buttons(false);
    SearchRun run(1);
    begin_run(run);
    const auto forget_run = qScopeGuard([self] {
        if (self)
            self->m_run = nullptr;
    });
    const QString name = m_file1->selected_name();
    const PacedFoldedResult result = search_file_paced(
        m_drives, m_dir1->path(), name, *matcher, [&](qint64 line) { m_hits->append(name, line); },
        [&] { return keep_going(run); });
    if (gone())
        return;
    run.figures.files = 1;
    end_run(run);
    if (result.stopped) {
        ask({QStringLiteral("検索を中止しました"), program_title});
    } else if (result.gave_up) {
        tell_gave_up(name, result.file.lines);
    } else {
        if (result.too_long_line > 0) {
            tell_too_long(name, result.too_long_line);
            if (gone())
                return;
        }
        if (result.file.not_found)
            ask({QStringLiteral("見つかりません"), program_title});
    }
    if (gone())
        return;
    enable_search_buttons(true);
}

std::optional<PhraseMatcher> Form1::prepare_phrase(const QString &phrase)
{
    QString reason;
    std::optional<PhraseMatcher> matcher = PhraseMatcher::make(phrase, m_search_menu.options(), &reason);
    if (!matcher)
        ask({QStringLiteral("正規表現が正しくありません: ") + reason, program_title});
    return matcher;
}

void Form1::tell_gave_up(const QString &name, qint64 line)
{
    ask({QStringLiteral("正規表現の照合が複雑すぎるため、%1 の %2 行目で検索を打ち切りました")
             .arg(shown_name(name), QString::number(line)),   // one pass: a "%2" in the name stays
         program_title});
}

void Form1::tell_too_long(const QString &name, qint64 line)
{
    ask({QStringLiteral("行が長すぎるため正規表現で検索できません: %1 の %2 行目").arg(name).arg(line),
         program_title});
}

void Form1::command3_click()
{
    const QPointer<Form1> self(this);
    const auto gone = [&] { return !self || m_closed; };
    m_command1->setEnabled(false);
    m_command3->setEnabled(false);
    m_command4->setEnabled(false);
    m_hits->clear();
    if (m_text1->text().isEmpty()) {
        enable_search_buttons(true);
        return;
    }
    // A pattern that does not compile searches nothing.
    std::optional<PhraseMatcher> matcher = prepare_phrase(m_text1->text());
    if (gone())
        return;
    if (!matcher) {
        enable_search_buttons(true);
        return;
    }
    // Telling List1 of new entries after every file cost more than searching a 1 MiB
    // file: the entries it can show without scrolling reach it at once, the rest once a
    // frame. Every way out shows them all.
    const int rows_in_sight = m_list1->viewport()->height() / std::max(1, m_list1->fontMetrics().height()) + 1;
    m_hits->pace_commits(rows_in_sight, int(frame_ms));
    const auto show_all = qScopeGuard([self] {
        if (self) {
            self->m_hits->pace_commits(0, 0);
            self->m_hits->commit();
        }
    });
    const bool subfolders = m_search_menu.mnusub->isChecked();
    // The positions are counted once; the list may change while the run goes on.
    const qsizetype positions = m_file1->count();
    SearchRun run(subfolders ? std::nullopt : std::optional<qint64>(positions));
    begin_run(run);
    const auto forget_run = qScopeGuard([self] {
        if (self)
            self->m_run = nullptr;
    });
    // The last pattern that did not compile, with its options.
    std::optional<std::pair<QString, SearchOptions>> refused;
    // A line too long for the expression is told once a run.
    bool told_too_long = false;
    // Searches one file; false when the window went away meanwhile.
    const auto search_one = [&](const QString &folder, const QString &name, const QString &shown_name) {
        // A stop that came in the pause before this file: the file is not begun.
        if (run.stopped())
            return true;
        // The phrase box and the options may change during the run: read for each file.
        // A pattern that no longer compiles is told once, and the last good one goes on.
        const QString typed = m_text1->text();
        const SearchOptions chosen = m_search_menu.options();
        if ((typed != matcher->phrase() || chosen != matcher->options())
            && refused != std::pair(typed, chosen)) {
            std::optional<PhraseMatcher> now = prepare_phrase(typed);
            if (gone())
                return false;
            if (now)
                matcher = std::move(now);
            else
                refused = std::pair(typed, chosen);
        }
        const PacedFoldedResult result = search_file_paced(
            m_drives, folder, name, *matcher, [&](qint64 line) { m_hits->append(shown_name, line); },
            [&] { return keep_going(run); });
        if (gone())
            return false;
        ++run.figures.files;
        run.figures.text_cut += result.file.text_cut ? 1 : 0;
        // The file was searched up to the line that gave up; the run goes on.
        if (result.gave_up) {
            tell_gave_up(shown_name, result.file.lines);
            if (gone())
                return false;
        }
        if (result.too_long_line > 0 && !told_too_long) {
            told_too_long = true;
            tell_too_long(shown_name, result.too_long_line);
            if (gone())
                return false;
        }
        return true;
    };
    const auto finish = [&](const QString &message) {
        end_run(run);
        ask({message, program_title});
        if (gone())
            return;
        enable_search_buttons(true);
    };

    for (qsizetype i = 0; i < positions && !run.stopped(); ++i) {
        if (!pump())
            return;
        const QString folder = m_dir1->path();
        const QString name = m_file1->name_at(i);
        // A position the refilled list no longer has names no file.
        if (!name.isEmpty() && !search_one(folder, name, name))
            return;
        if (!subfolders && !run.stopped() && i == m_file1->count() - 1 && m_hits->count() == 0)
            return finish(QStringLiteral("見つかりません"));
    }
    if (subfolders && !run.stopped()) {
        // Then every folder below Dir1's, each as it is reached; an entry names its file
        // by the path from Dir1's folder, which the jump joins to Dir1 as any name.
        FolderWalk walk(m_drives, m_dir1->path());
        const QString pattern = m_file1->pattern();
        while (!run.stopped()) {
            // A tree of empty folders still lets the window take input, Esc included.
            if (m_since_pump.elapsed() >= m_pause_ms && !pump())
                return;
            const std::optional<QString> relative = walk.next();
            if (!relative)
                break;
            run.figures.folder = *relative;
            const QString folder = walk.folder_path(*relative);
            for (const QString &name : list_files(m_drives, folder, pattern)) {
                if (!pump())
                    return;
                if (run.stopped())
                    break;
                if (!search_one(folder, name, *relative + u'\\' + name))
                    return;
            }
        }
        if (!run.stopped() && m_hits->count() == 0 && run.figures.files > 0)
            return finish(QStringLiteral("見つかりません"));
    }
    finish(run.stopped() ? QStringLiteral("検索を中止しました") : QStringLiteral("検索を終了しました"));
}

void Form1::stop_search()
{
    if (m_run)
        m_run->stop();
}

bool Form1::keep_going(const SearchRun &run)
{
    if (run.stopped())
        return false;
    if (m_since_pump.elapsed() < m_pause_ms)
        return true;
    if (!pump())
        return false;
    return !run.stopped();
}

void Form1::begin_run(SearchRun &run)
{
    m_run = &run;
    m_search_menu.mnustop->setEnabled(true);
    // The first pause inside a file comes a frame into the run, not at once.
    m_since_pump.start();
    show_progress(true);
}

void Form1::end_run(const SearchRun &run)
{
    m_run = nullptr;
    m_search_menu.mnustop->setEnabled(false);
    RunFigures figures = run.figures;
    figures.hits = m_hits->count();
    m_frame->set_status_text(summary_text(figures, run.elapsed_ms(), run.stopped()));
}

// Paced (progress_ms): a repaint of the status bar after every file would cost the folder
// search more than small files take to search.
void Form1::show_progress(bool now)
{
    if (!m_run || (!now && m_since_progress.isValid() && m_since_progress.elapsed() < progress_ms))
        return;
    m_since_progress.start();
    RunFigures figures = m_run->figures;
    figures.hits = m_hits->count();
    m_frame->set_status_text(progress_text(figures));
}

void Form1::enable_search_buttons(bool enabled)
{
    m_command1->setEnabled(enabled);
    m_command3->setEnabled(enabled);
    m_command4->setEnabled(enabled);
}

// ---- The page view ----

void Form1::first_page()
{
    m_flglist = 0;
    clear_view();
    if (!pump())
        return;
    show_page({1, 31, 30});
    set_label2(QStringLiteral("1"));
}

void Form1::line_up()
{
    clear_view();
    if (!pump())
        return;
    const QString caption = m_label2->text();
    const std::optional<double> top = top_line(caption);
    const double t = top.value_or(0);
    show_page({t - 1, t + 9, t + 10});
    if (top && t > 1)
        set_label2(format_number(caption_value(caption).value_or(t) - 1));
}

void Form1::line_down()
{
    clear_view();
    if (!pump())
        return;
    const QString caption = m_label2->text();
    const std::optional<double> top = top_line(caption);
    const double t = top.value_or(0);
    const PageWindow window = show_page({t + 1, t + 11, t + 10});
    if (top && t < double(window.count))
        set_label2(format_number(caption_value(caption).value_or(t) + 1));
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

void Form1::go_to_line()
{
    clear_view();
    if (!pump())
        return;
    const double n = leading_number(m_text3->text());
    show_page({n, n + 10, n + 10});
    set_label2(format_number(n));
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The window manager frames, moves, minimizes and restores the frame, not this widget;
    // drops onto the bars are drops onto the window.
    if (watched == m_frame && m_frame) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::WindowStateChange:
            follow_window_size();
            break;
        case QEvent::DragEnter:
            dragEnterEvent(static_cast<QDragEnterEvent *>(event));
            return event->isAccepted();
        case QEvent::Drop:
            dropEvent(static_cast<QDropEvent *>(event));
            return true;
        default:
            break;
        }
        return false;
    }
    if (watched == m_text3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The Enter key is used up here, so the box keeps its text as typed.
            go_to_line();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::list1_click()
{
    m_flglist = 1;
    clear_view();
    if (!pump())
        return;
    const QString entry = list1_selected_text();
    const std::optional<HitEntryParts> hit = parse_hit_entry(entry);
    // Only hit entries are ever listed; anything else shows nothing.
    if (!hit)
        return;
    const double k = double(hit->line);
    set_label2(QString::number(hit->line));
    show_page({k, k + 10, k + 10, true});
}

void Form1::select_in_view(const QString &view_text, const Selection &selection)
{
    QTextCursor cursor(m_text2->document());
    cursor.setPosition(int(box_position(view_text, selection.start)));
    cursor.setPosition(int(box_position(view_text, selection.start + selection.length)), QTextCursor::KeepAnchor);
    m_text2->setTextCursor(cursor);
}

void Form1::clear_view()
{
    m_text2->clear();
    m_page.reset();
}

PageWindow Form1::show_page(const PageLines &lines)
{
    if (lines.jump) {
        // The phrase's first occurrence selected; a hit line too long for the view is
        // shown around it.
        QString unused_reason;
        const std::optional<PhraseMatcher> matcher =
            PhraseMatcher::make(m_text1->text(), m_search_menu.options(), &unused_reason);
        const JumpWindow jump =
            read_jump_window(m_drives, shown_file_path(), qint64(lines.from), matcher ? &*matcher : nullptr);
        show_view(jump.window.text);
        m_page = lines;
        if (jump.selection)
            select_in_view(jump.window.text, *jump.selection);
        return jump.window;
    }
    // The file list's selection or the hit entry's file, whichever flglist names.
    const PageWindow window = read_window(m_drives, shown_file_path(), lines.from, lines.to, lines.stop);
    show_view(window.text);
    m_page = lines;
    return window;
}

// The reads have changed (the menu 文字コード): the page shown is read anew, the same
// lines of the same file, as the page moves read it; Label2 keeps its top line. Nothing
// pumps here, so a search that runs meanwhile finds the window as it left it, and a file
// it is inside goes on in the format it began with.
void Form1::show_page_again()
{
    if (m_closed || !m_page)
        return;
    show_page(*m_page);
}

void Form1::show_view(const QString &view_text)
{
    m_text2->setPlainText(view_text);
    // The status bar names the file shown and how it reads.
    const QString name = m_flglist == 0
        ? m_file1->selected_name()
        : parse_hit_entry(list1_selected_text()).value_or(HitEntryParts{}).name;
    m_frame->set_status_text(shown_file_status(m_drives, shown_file_path(), name));
}

// The file the page view moves in: the file list's selection or the selected hit entry's
// name, whichever flglist names, in the folder Dir1 shows now.
QString Form1::shown_file_path() const
{
    return page_path(m_flglist, m_dir1->path(), m_file1->selected_name(), list1_selected_text());
}

QString Form1::list1_selected_text() const
{
    return m_hits->text_at(m_list1->selected_row());
}

// ---- List1's context menu ----

QString Form1::context_entry() const
{
    return m_hits->text_at(m_context_row >= 0 ? m_context_row : m_list1->selected_row());
}

void Form1::open_hit_file()
{
    const QString entry = context_entry();
    if (!parse_hit_entry(entry))
        return;
    if (const std::optional<QByteArray> host = m_drives.to_host(page_path(1, m_dir1->path(), QString(), entry)))
        m_open_url(host_file_url(*host));
}

void Form1::open_hit_folder()
{
    const QString entry = context_entry();
    if (!parse_hit_entry(entry))
        return;
    const std::optional<QByteArray> host = m_drives.to_host(page_path(1, m_dir1->path(), QString(), entry));
    if (!host)
        return;
    // The folder that holds the file: for a subfolder's hit, that subfolder.
    const qsizetype slash = host->lastIndexOf('/');
    m_open_url(host_file_url(slash <= 0 ? QByteArray("/") : host->left(slash)));
}

void Form1::copy_hits()
{
    const QString entry = context_entry();
    if (entry.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(shown_hit_entry(entry));
}

// ---- Pumping and asking ----

bool Form1::pump()
{
    const QPointer<Form1> self(this);
    // The entries found so far are shown while events run (paced during a folder search).
    m_hits->commit_if_due();
    show_progress(false);
    m_since_pump.start();
    QCoreApplication::processEvents();
    return self && !self->m_closed;
}

MessageAnswer Form1::ask(const MessageRequest &request)
{
    m_hits->commit();
    // A copy: the handler may replace itself, or the window may go, while it asks.
    const MessageHandler handler = m_ask;
    return handler(this, request);
}

}  // namespace search
