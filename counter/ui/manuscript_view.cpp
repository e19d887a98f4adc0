/*
 * Shows the text box's text as manuscript pages in a window of its own, one page at a time, and
 * writes every page to a PDF. The constructor builds the menu bar, the Sheet that paints the
 * current page, and the back and next row. It also ties the box document's contentsChange to a
 * zero-interval single-shot timer. refresh lays out pages through DocumentPages, using the
 * paragraph rows kept in m_rows, clamps m_page, stores that page in m_shown, and updates the label
 * and buttons. turn, the page keys, set_rules and showEvent all go through refresh. Menu choices
 * change m_look or m_pdf_paper and are remembered at once.
 */
#include "manuscript_view.h"

#include "manuscript_pages.h"
#include "remembered_options.h"
#include "status_line.h"
#include "window_look.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace counter {

namespace {

// This margin is taken off each side of the Sheet, so at the minimum 320×240 size the page gets
// 300×220.
constexpr int sheet_margin = 10;   // pixels of desk around the sheet

}  // namespace

// The page on view, drawn on a grey desk.
class ManuscriptView::Sheet : public QWidget {
public:
    // Sheet owns no page of its own: it reads the view's m_painter, m_shown and m_look, so refresh
    // must set m_shown before it asks for an update.
    explicit Sheet(ManuscriptView *view) : QWidget(view), m_view(view)
    {
        setMinimumSize(320, 240);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The paint event fills every pixel with the desk colour first, so Qt need not clear the
        // background.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(200, 200, 196));
        m_view->m_painter.draw(painter, QRectF(rect()).adjusted(sheet_margin, sheet_margin, -sheet_margin, -sheet_margin),
                               m_view->m_shown, m_view->m_look);
    }

private:
    ManuscriptView *m_view;
};

// Each page is drawn at full size on its own PDF page, at 300 dpi with no margins. The PDF page is
// landscape when page_aspect of the rules' paper and the look is above 1. The result is
// painter.end(), or false when begin fails.
bool write_manuscript_pdf(const QString &path, const QTextDocument *document, const ManuscriptRules &rules,
                          const PageLook &look, PdfPaper paper)
{
    QPdfWriter writer(path);
    writer.setTitle(u"原稿用紙"_s);
    writer.setCreator(u"Quellatto"_s);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(paper == PdfPaper::B4 ? QPageSize::JisB4 : QPageSize::A4));
    writer.setPageOrientation(page_aspect(rules.paper, look) > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    ManuscriptPainter pages_painter;
    const QRectF sheet(0, 0, writer.width(), writer.height());
    bool first = true;
    // first is shared with the blank case below: newPage runs before every page but the first, so
    // N laid-out pages give exactly N PDF pages.
    const auto draw = [&](const ManuscriptPage &page) {
        if (!first)
            writer.newPage();
        first = false;
        pages_painter.draw(painter, sheet, page, look);
        return true;
    };
    DocumentPages pages(document, rules);
    pages.for_each_page(draw);
    if (first) {   // an empty text: one blank sheet of paper
        ManuscriptPage blank;
        blank.paper = rules.paper;
        draw(blank);
    }
    return painter.end();
}

// m_rules is copied from the status line only here; later rule changes arrive through set_rules.
// Direction, colour and paper are read before build_menus, which checks the remembered item.
ManuscriptView::ManuscriptView(QPlainTextEdit *box, StatusLine *status, QWidget *owner)
    : QWidget(owner, Qt::Window), m_box(box), m_rules(status->rules())
{
    setObjectName(u"ManuscriptView"_s);
    setAccessibleDescription(u"ManuscriptView"_s);
    setWindowTitle(u"原稿用紙"_s);
    setWindowIcon(quellatto_icon());
    // Closing hides it; it goes with the counter window, and shows again as it was left.
    m_look.direction = remembered_writing_direction();
    m_look.colour = remembered_ruling_colour();
    m_pdf_paper = remembered_pdf_paper();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    auto *bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    m_sheet = new Sheet(this);
    name_control(m_sheet, "Sheet", u"原稿用紙の1枚"_s);
    layout->addWidget(m_sheet, 1);

    auto *row = new QHBoxLayout;
    m_back = new QPushButton(u"◀"_s, this);
    name_control(m_back, "Back", u"前の枚"_s);
    m_count = new QLabel(this);
    m_count->setObjectName(u"PageCount"_s);
    m_count->setAccessibleDescription(u"PageCount"_s);
    m_count->setAlignment(Qt::AlignCenter);
    m_count->setMinimumWidth(120);
    m_next = new QPushButton(u"▶"_s, this);
    name_control(m_next, "Next", u"次の枚"_s);
    for (QPushButton *button : {m_back, m_next})
        button->setFocusPolicy(Qt::TabFocus);
    row->addStretch(1);
    row->addWidget(m_back);
    row->addWidget(m_count);
    row->addWidget(m_next);
    row->addStretch(1);
    layout->addLayout(row);
    build_menus(bar);

    connect(m_back, &QPushButton::clicked, this, [this] { turn(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { turn(1); });

    // Every contentsChange restarts this timer, so all the edits handled in one pass of the event
    // loop lead to a single refresh(true).
    m_catch_up = new QTimer(this);
    m_catch_up->setSingleShot(true);
    m_catch_up->setInterval(0);
    connect(m_catch_up, &QTimer::timeout, this, [this] { refresh(true); });
    connect(box->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        // Here position + added is where the new text ends: typing 3 characters at 10 gives 13,
        // the position whose page refresh brings into view.
        m_edit_position = position + added;
        // Rows are patched in place only while the view is shown and they are still kept;
        // otherwise m_rows_kept is cleared so the next refresh recounts them from the whole
        // document.
        if (m_rows_kept && isVisible() && m_box)
            m_rows.update(m_box->document(), position, added);
        else
            m_rows_kept = false;
        m_catch_up->start();
    });
    m_choose_file = [this] {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            + u"/原稿用紙.pdf"_s;
        return QFileDialog::getSaveFileName(this, u"PDFとして保存"_s, start, u"PDF (*.pdf)"_s);
    };

    // Vertical writing gets a wide window and horizontal writing a tall one.
    resize(m_look.direction == WritingDirection::Vertical ? QSize(860, 600) : QSize(600, 760));
    // The window is not visible yet, so this returns at once; showEvent does the first layout.
    refresh(false);
}

void ManuscriptView::build_menus(QMenuBar *bar)
{
    QMenu *view = bar->addMenu(u"表示"_s);
    view->setObjectName(u"mnuviewlook"_s);
    view->menuAction()->setObjectName(u"mnuviewlook"_s);
    // The helper adds one exclusive, checkable action per item, checks the item whose index equals
    // chosen, and passes that index to choose. The item order must match the enum's values, since
    // int(enum) picks the checked item and the enum is rebuilt from the index.
    const auto radio = [this](QMenu *menu, std::initializer_list<std::pair<const char *, QString>> items,
                              int chosen, const std::function<void(int)> &choose) {
        auto *group = new QActionGroup(menu);
        group->setExclusive(true);
        int index = 0;
        for (const auto &[name, caption] : items) {
            QAction *action = menu->addAction(caption);
            action->setObjectName(QString::fromLatin1(name));
            action->setCheckable(true);
            action->setChecked(index == chosen);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [choose, index] { choose(index); });
            ++index;
        }
    };
    radio(view, {{"mnuvertical", u"縦書き"_s}, {"mnuhorizontal", u"横書き"_s}}, int(m_look.direction),
          [this](int index) {
              // Only a repaint follows: DocumentPages is given the rules, not the look, so the
              // page split stays the same.
              m_look.direction = WritingDirection(index);
              remember_writing_direction(m_look.direction);
              m_sheet->update();
          });
    view->addSeparator();
    radio(view, {{"mnured", u"赤の罫"_s}, {"mnugreen", u"緑の罫"_s}}, int(m_look.colour), [this](int index) {
        m_look.colour = RulingColour(index);
        remember_ruling_colour(m_look.colour);
        m_sheet->update();
    });

    QMenu *pdf = bar->addMenu(u"PDF"_s);
    pdf->setObjectName(u"mnupdf"_s);
    pdf->menuAction()->setObjectName(u"mnupdf"_s);
    // The paper choice is used only by save_pdf; nothing on screen changes.
    radio(pdf, {{"mnua4", u"A4"_s}, {"mnub4", u"B4"_s}}, int(m_pdf_paper), [this](int index) {
        m_pdf_paper = PdfPaper(index);
        remember_pdf_paper(m_pdf_paper);
    });
    pdf->addSeparator();
    QAction *save = pdf->addAction(u"PDFとして保存…"_s);
    save->setObjectName(u"mnusavepdf"_s);
    connect(save, &QAction::triggered, this, &ManuscriptView::save_pdf);
}

void ManuscriptView::set_rules(const ManuscriptRules &rules)
{
    if (rules == m_rules)
        return;
    m_rules = rules;
    refresh(false);
}

void ManuscriptView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // If an edit came while the view was hidden, m_edit_position is still set and the view jumps
    // to that edit's page; otherwise it keeps m_page.
    refresh(m_edit_position >= 0);
}

void ManuscriptView::refresh(bool follow_edit)
{
    // Hidden, it lays nothing out: it catches up when shown.
    if (!m_box || !isVisible())
        return;
    // A document changed without telling (its whole text set at once) is counted afresh.
    if (!m_rows_kept || m_rows.size() != m_box->document()->blockCount()) {
        m_rows.reset(m_box->document());
        m_rows_kept = true;
    }
    const DocumentPages pages(m_box->document(), m_rules, &m_rows);
    // With no pending edit, -1 asks extent for the page count only.
    const bool follow = follow_edit && m_edit_position >= 0;
    const DocumentPages::Extent extent = pages.extent(follow ? m_edit_position : -1);
    m_pages = extent.pages;
    if (follow)
        m_page = extent.page_of_position;
    // This is cleared so that a later refresh with no new edit does not jump back.
    m_edit_position = -1;
    // The clamp keeps m_page within the pages, and at 0 when there are none. If a 5-page text
    // shrinks to 2 while index 3 is shown, the view shows index 1.
    m_page = std::clamp<qint64>(m_page, 0, std::max<qint64>(0, m_pages - 1));
    m_shown = pages.page(m_page);
    // With no pages the label reads 0 / 0; otherwise the page number counts from 1.
    m_count->setText(u"%1 / %2 枚"_s.arg(m_pages == 0 ? 0 : m_page + 1).arg(m_pages));
    m_back->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < m_pages);
    m_sheet->update();
}

void ManuscriptView::turn(qint64 by)
{
    // On index 2 of 5 pages, turn(10) lands on 4. A turn that stays on the same page returns
    // without a relayout.
    const qint64 to = std::clamp<qint64>(m_page + by, 0, std::max<qint64>(0, m_pages - 1));
    if (to == m_page)
        return;
    m_page = to;
    refresh(false);
}

void ManuscriptView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        turn(1);
        return;
    case Qt::Key_PageUp:
        turn(-1);
        return;
    case Qt::Key_Home:
        // Home passes -m_page to reach index 0. End passes m_pages, which the clamp in turn brings
        // down to the last page.
        turn(-m_page);
        return;
    case Qt::Key_End:
        turn(m_pages);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ManuscriptView::save_pdf()
{
    if (!m_box)
        return;
    // An empty path means the user cancelled.
    QString path = m_choose_file ? m_choose_file() : QString();
    if (path.isEmpty())
        return;
    // The extension check ignores case, so a name ending in .PDF is kept as it is.
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
        path += u".pdf"_s;
    const bool written = write_manuscript_pdf(path, m_box->document(), m_rules, m_look, m_pdf_paper);
    // The outcome is reported in the window title, with no dialog.
    setWindowTitle(written ? u"原稿用紙 — %1 に保存しました"_s.arg(QFileInfo(path).fileName())
                           : u"原稿用紙 — %1 に保存できませんでした"_s.arg(QFileInfo(path).fileName()));
}

QImage ManuscriptView::page_picture(const QSize &size) const
{
    // This picture has the page on white, without the desk or margin that Sheet adds. m_painter is
    // mutable so this const method can use it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_painter.draw(painter, QRectF(QPointF(), QSizeF(size)), m_shown, m_look);
    return image;
}

}  // namespace counter
