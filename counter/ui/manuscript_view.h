#pragma once
// The manuscript view: the counter's text on manuscript paper, a page at a time, as the
// status line counts it. It follows the text box with no click (the page that holds the
// edit comes into view), and the paper and rules of the menu 原稿用紙.
//
// Its menus: 表示 (縦書き or 横書き; red or green ruling) and PDF (A4 or B4; PDFとして
// 保存…, every page written with QPdfWriter into the file the desktop's file dialog
// names, in the view's direction). ◀ ▶ and PageUp/PageDown turn the pages, and a label
// reads 「N / M 枚」. All of the view's choices are remembered.
#include "manuscript_page.h"
#include "manuscript_pages.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QTextDocument;
class QTimer;

namespace counter {

class StatusLine;

// Writes every page of `document` under `rules` drawn with `look` to a PDF at `path`, one
// sheet a page; false when the file cannot be written.
bool write_manuscript_pdf(const QString &path, const QTextDocument *document, const ManuscriptRules &rules,
                          const PageLook &look, PdfPaper paper);

class ManuscriptView : public QWidget {
    Q_OBJECT
public:
    ManuscriptView(QPlainTextEdit *box, StatusLine *status, QWidget *owner);

    void set_rules(const ManuscriptRules &rules);
    qint64 page() const { return m_page; }
    qint64 page_count() const { return m_pages; }
    const PageLook &look() const { return m_look; }

    // The file PDFとして保存… writes to: asks the desktop's dialog unless a test has set
    // this seam, which gives the path (empty: cancelled).
    void set_file_chooser(std::function<QString()> chooser) { m_choose_file = std::move(chooser); }
    void save_pdf();

    // Draws the page on view into `image` (a picture of the view's sheet).
    QImage page_picture(const QSize &size) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Sheet;
    void build_menus(QMenuBar *bar);
    void follow_text();
    void refresh(bool follow_edit);
    void turn(qint64 by);

    QPointer<QPlainTextEdit> m_box;
    ManuscriptRules m_rules;
    PageLook m_look;
    PdfPaper m_pdf_paper = PdfPaper::A4;
    qint64 m_page = 0;
    qint64 m_pages = 0;
    int m_edit_position = -1;   // where the last edit ended, until the view catches up
    // The rows of the box's paragraphs, kept through its edits while the view is shown;
    // counted afresh when it is shown again.
    ParagraphRows m_rows;
    bool m_rows_kept = false;
    ManuscriptPage m_shown;
    mutable ManuscriptPainter m_painter;
    Sheet *m_sheet;
    QPushButton *m_back;
    QPushButton *m_next;
    QLabel *m_count;
    QTimer *m_catch_up;
    std::function<QString()> m_choose_file;
};

}  // namespace counter
