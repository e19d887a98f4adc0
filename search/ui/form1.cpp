#include "form1.h"
#include "form1_parts.h"
#include "fonts.h"

#include "file_path.h"
#include "file_status.h"
#include "folded_search.h"
#include "folder_run.h"
#include "hit_entry.h"
#include "hit_list_model.h"
#include "list_controls.h"
#include "page_view.h"
#include "program_icon.h"
#include "remembered_options.h"
#include "text_file.h"
#include "window_frame.h"
#include "window_rules.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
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
#include <QTextCursor>
#include <utility>

namespace search {

using namespace form1_parts;

namespace {

const QString subfolders_key = QStringLiteral("search/subfolders");

// The one drop the window takes: a single local folder or file.
QByteArray dropped_path(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    return host_path_of_url(mime->urls().first());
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

void Form1::delete_selected()
{
    const QPointer<Form1> self(this);
    // The file confirmed is the one selected when the question is asked.
    const QString path = join_path(m_dir1->path(), m_file1->selected_name());
    const int row = m_file1->selected_row();
    const QString folder = m_file1->path();
    const MessageAnswer answer =
        ask({QStringLiteral("削除しますか？"), QStringLiteral("ファイルの削除"), true});
    if (!self || m_closed || answer != MessageAnswer::Ok)
        return;
    const bool deleted = delete_file(m_drives, path);
    m_file1->refresh();
    // A folder search going on keeps its place in the list that lost a name.
    if (deleted && m_run && m_file1->path() == folder)
        m_run->removed(row);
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

// The file the page view moves in: the file list's selection in the folder Dir1 shows now,
// or the selected hit entry's file in the folder it was found in, whichever flglist names.
QString Form1::shown_file_path() const
{
    const QString folder = m_flglist == 0 ? m_dir1->path() : entry_folder(m_list1->selected_row());
    return page_path(m_flglist, folder, m_file1->selected_name(), list1_selected_text());
}

QString Form1::entry_folder(qsizetype row) const
{
    const QString folder = m_hits->folder_at(row);
    return folder.isEmpty() ? m_dir1->path() : folder;
}

QString Form1::list1_selected_text() const
{
    return m_hits->text_at(m_list1->selected_row());
}

// ---- List1's context menu ----

int Form1::context_row() const
{
    return m_context_row >= 0 ? m_context_row : m_list1->selected_row();
}

QString Form1::context_entry() const
{
    return m_hits->text_at(context_row());
}

void Form1::open_hit_file()
{
    const QString entry = context_entry();
    if (!parse_hit_entry(entry))
        return;
    if (const std::optional<QByteArray> host =
            m_drives.to_host(page_path(1, entry_folder(context_row()), QString(), entry)))
        m_open_url(host_file_url(*host));
}

void Form1::open_hit_folder()
{
    const QString entry = context_entry();
    if (!parse_hit_entry(entry))
        return;
    const std::optional<QByteArray> host =
        m_drives.to_host(page_path(1, entry_folder(context_row()), QString(), entry));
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
