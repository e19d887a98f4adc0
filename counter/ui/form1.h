#pragma once
// The counter window. 測定 reads Text1 and Text4 (box_text), counts under the mode that
// flagt holds (measure_text, its pass pumped by EventPump) and writes the edited text,
// the result and the unit back; クリア empties Text1 and shows 0; the nine items of
// オプション set flagt. The "change" menu switches windows (switching.h). The status line
// below the client area (status_line.h) follows every edit of Text1 by itself. The menu
// 原稿用紙 (manuscript_menu.h) sets the paper and rules its pages are counted under, and
// opens the manuscript view (manuscript_view.h), which follows Text1 as well. A file
// dropped on the window, or chosen with ファイルを開く… (menu ファイル, Ctrl+O), puts its text
// into Text1 as a paste would; one that cannot be taken in leaves Text1 as it was, and the
// title says why.
#include "manuscript_view.h"
#include "measure.h"
#include "quellatto_window.h"

#include <QPointer>

#include <functional>

class QActionGroup;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace counter {

class EventPump;
class ManuscriptMenu;
class StatusLine;

class Form1 : public QuellattoWindow {
    Q_OBJECT
public:
    Form1();

    // The counting mode; it lives and dies with the window, so a reopened counter window
    // counts in スペース有り, which is what its menu then shows checked.
    Mode flagt() const { return m_flagt; }
    // The status line's figures.
    const StatusLine *status_line() const { return m_status; }
    // The manuscript view, once 原稿用紙で表示… opened it.
    ManuscriptView *manuscript_view() const { return m_view; }

    // Puts the text of the file at `path` into Text1 (one edit the user can undo), or
    // leaves Text1 as it was; either way the title tells what happened. False when the
    // file was not taken in, or a pass is running.
    bool open_file(const QString &path);
    // What ファイルを開く… asks for the file with: the desktop's dialog at first; a test
    // hands its own. An empty answer opens nothing.
    void set_file_chooser(std::function<QString()> chooser) { m_choose_file = std::move(chooser); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void build_controls();
    void build_menus();
    void build_status_line();
    bool announce_count(EventPump &pump);  // 測定's status text, then pending events
    void command1_click();                // 測定
    void count_chosen(Mode mode, const QString &chosen);   // 測定 in 指定文字以外 and 指定文字計数
    void command2_click();                // クリア
    void select_mode(QAction *item);      // one of the nine mode items
    void show_manuscript();               // 原稿用紙で表示…
    void choose_file();                   // ファイルを開く…
    bool take_drop(QDropEvent *event);    // a dropped file: true when the drop was one

    QPlainTextEdit *m_text1;
    QPushButton *m_command1;
    QLineEdit *m_text2;
    QLabel *m_label1;
    QPushButton *m_command2;
    QLineEdit *m_text4;
    QLabel *m_label3;
    StatusLine *m_status = nullptr;
    QActionGroup *m_modes = nullptr;
    ManuscriptMenu *m_manuscript = nullptr;
    QPointer<ManuscriptView> m_view;
    Mode m_flagt = Mode::Space;
    std::function<QString()> m_choose_file;
};

}  // namespace counter
