#pragma once
// Vornilex's window. Each slot reads its controls, calls one operation of search/core or
// search/platform, and writes the results back:
//   start_up, drive_change, folder_change  -> start_folders, DirList/FileList (folder_listing)
//   resize                                 -> view_box_size
//   delete_selected                        -> join_path, delete_file
//   command1_click, command3_click         -> FolderRun (folder_run.h), whose entries go
//                                             to List1 (HitListModel)
//   first_page, line_up, line_down, go_to_line -> page_path, read_window, top_line,
//                                             caption_value, leading_number, format_number
//   list1_click                            -> parse_hit_entry, page_path, read_jump_window
// and beyond the design, in the frame around it (WindowFrame):
//   command1_click, command3_click         -> run_status texts; Esc stops the run
//   open_start_path, drops                 -> resolve_start_path, then the lists' own chain
//   List1's context menu, Ctrl+C           -> page_path, the UrlOpener, the clipboard
//   (with an option of the menu 検索 on, the searches and the jump go through
//    PhraseMatcher and search_file of folded_search.h)
//
// Pending events run at the points the operations name (pump()), and inside a long file
// of a search about once a frame; a handler that pumps stops at once when the window has
// gone meanwhile.
#include "desktop_open.h"
#include "drive_map.h"
#include "message_box.h"
#include "page_view.h"
#include "encoding_menu.h"
#include "file_types_menu.h"
#include "folder_run.h"
#include "search_menu.h"
#include "start_path.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QWidget>

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace search {

class DirList;
class DriveList;
class FileList;
class HitListModel;
class HitListView;
class FolderRun;
class WindowFrame;

class Form1 : public QWidget {
    Q_OBJECT
public:
    // `program_folder` is the folder that holds the program, in the drive-letter model
    // ("C:\Tools"), from which start-up takes its start folder.
    Form1(DriveMap drives, QString program_folder, QWidget *parent = nullptr);
    ~Form1() override;

    // The window's load: the file pattern and the start folder, before it is first shown.
    void start_up();

    // Replaces how the window asks its questions (the default shows a modal box).
    void set_message_handler(MessageHandler handler);
    // Replaces how the window opens a hit's file or folder (the default asks the desktop).
    void set_url_opener(UrlOpener opener);

    // Opens a folder or file handed from outside, as if the user had opened it: Dir1 on
    // the folder (File1 refills and its first file shows), then the file selected and
    // its first page shown. Nothing changes for a path that cannot be opened, and the
    // window says so once. The command line and drops come here.
    void open_from_outside(const QByteArray &host_path);
    void open_start_path(const StartPath &start);
    // The one message for a path from outside that cannot be opened.
    void tell_cannot_open(const QByteArray &host_path);

    // Whether a search runs now (either kind), and the stop (Esc, 検索を中止).
    bool search_running() const { return m_run != nullptr; }
    void stop_search();
    // How long a search reads on between two pauses for events (a frame by default; a
    // file pauses only after its first buffer). 0 pauses before every later read: tests
    // do, so that what happens inside a file is not left to time.
    void set_pause_interval_ms(qint64 ms) { m_pause_ms = ms; }

    // Where the page view's file comes from: 0 File1's selection, 1 List1's entry.
    qint16 flglist() const { return m_flglist; }
    HitListModel *hit_list() const { return m_hits; }

    // The resize with the window's outer size in twips (frame and title bar included),
    // less the heights of the menu bar and the status bar around the client area.
    void resize_view_box(float outer_width, float outer_height);

    // The top-level window around this client area: the menu bar and the status bar.
    WindowFrame *frame() const { return m_frame; }

    // Shows or hides the frame with the client area: the window is shown as one.
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build_controls();
    void build_menus();
    void build_list1_menu();
    void follow_window_size();

    void drive_change();
    void folder_change();
    void delete_selected();
    void end();
    void command1_click();
    void command3_click();
    void first_page();
    void line_up();
    void line_down();
    void go_to_line();
    void list1_click();
    void open_hit_file();
    void open_hit_folder();
    void copy_hits();

    // Lets pending events run once. False when the window was closed or destroyed
    // meanwhile: the caller then returns at once, touching nothing of the window.
    [[nodiscard]] bool pump();
    // What a run reads from the window and tells it (folder_run.h).
    class RunFeed;
    friend class RunFeed;
    // Runs `run` with the buttons that would start another run or end the program
    // disabled; false when the window went away meanwhile.
    [[nodiscard]] bool go(FolderRun &run, RunOutcome &outcome);
    void begin_run(FolderRun &run);
    void end_run();
    void show_progress(bool now);
    // The hit entry that List1's context menu acts on: the one under the pointer when
    // the menu opened on one, else the selected one.
    QString context_entry() const;
    int context_row() const;
    // The folder a hit entry's name is joined to: where it was found (Dir1's folder for
    // an entry that keeps none).
    QString entry_folder(qsizetype row) const;
    // The phrase prepared for the options of the menu 検索; nothing, after telling why,
    // when it is no valid regular expression.
    std::optional<PhraseMatcher> prepare_phrase(const QString &phrase);
    // Text1's phrase for a run about to start; nothing when it is empty or refused, the
    // search buttons then enabled again (unless the window went away meanwhile).
    std::optional<PhraseMatcher> prepare_run();
    void tell_refused(const QString &reason);
    void tell_gave_up(const QString &name, qint64 line);
    // "行が長すぎるため正規表現で検索できません: NAME の N 行目"
    void tell_too_long(const QString &name, qint64 line);
    MessageAnswer ask(const MessageRequest &request);
    void enable_search_buttons(bool enabled);
    QString list1_selected_text() const;
    QString shown_file_path() const;
    void show_view(const QString &view_text);

    // The lines a page shows (read_window's from, to and stop), and whether the phrase is
    // selected in them, as after a jump.
    struct PageLines {
        double from = 0;
        double to = 0;
        double stop = 0;
        bool jump = false;
    };
    // Reads the lines from the page view's file (shown_file_path) and shows them.
    PageWindow show_page(const PageLines &lines);
    void clear_view();
    // Shows the page on view again, read as the reads now go.
    void show_page_again();
    // Sets Label2's caption, fitting the whole number into sight.
    void set_label2(const QString &caption);
    // Selects `selection` of the view text shown.
    void select_in_view(const QString &view_text, const Selection &selection);

    WindowFrame *m_frame = nullptr;   // owned: deleted with this window
    SearchMenu m_search_menu;
    QAction *m_mnuopen = nullptr;         // List1's context menu: 開く
    QAction *m_mnuopenfolder = nullptr;   // フォルダを開く
    QAction *m_mnucopy = nullptr;         // コピー, also Ctrl+C in List1
    int m_context_row = -1;               // the row the context menu opened on, -1 none
    FolderRun *m_run = nullptr;           // the run going on, owned by the click running it
    QElapsedTimer m_since_pump;           // since pending events last ran
    qint64 m_pause_ms = 16;               // a search pauses for events at most this often
    QElapsedTimer m_since_progress;       // since the status bar last showed progress
    EncodingMenu m_encoding_menu;
    FileTypesMenu m_file_types_menu;

    DriveMap m_drives;
    QString m_program_folder;
    MessageHandler m_ask;
    UrlOpener m_open_url;
    qint16 m_flglist = 0;   // the page view's source, 0 or 1
    std::optional<PageLines> m_page;   // the lines Text2 shows; none while it is cleared
    bool m_closed = false;  // the window has been closed: running operations stop
    QHash<QChar, QString> m_drive_folders;   // each drive's current folder, as a desktop keeps it

    DriveList *m_drive1 = nullptr;
    FileList *m_file1 = nullptr;
    DirList *m_dir1 = nullptr;
    QLineEdit *m_text1 = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QLabel *m_label1 = nullptr;
    HitListView *m_list1 = nullptr;
    HitListModel *m_hits = nullptr;
    QPlainTextEdit *m_text2 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_text3 = nullptr;
};

}  // namespace search
