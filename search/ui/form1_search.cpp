// Form1's searches: 検索 and フォルダ検索 run by FolderRun (folder_run.h), which the window
// feeds and whose entries, progress and outcome it shows.
#include "form1.h"
#include "form1_parts.h"

#include "hit_list_model.h"
#include "host_name.h"
#include "list_controls.h"
#include "run_status.h"
#include "window_frame.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <algorithm>
#include <utility>

namespace search {

using namespace form1_parts;

// The window as a run sees it: Text1, the menu 検索, Dir1 and File1 read when the run asks,
// and List1, the status bar and the message boxes told what it reports.
class Form1::RunFeed : public RunWindow {
public:
    explicit RunFeed(Form1 &form) : m_form(form), m_self(&form) {}

    QString phrase() const override { return m_form.m_text1->text(); }
    SearchOptions options() const override { return m_form.m_search_menu.options(); }
    QString folder() const override { return m_form.m_dir1->path(); }
    qsizetype file_count() const override { return m_form.m_file1->count(); }
    QString file_at(qsizetype position) const override { return m_form.m_file1->name_at(position); }
    QString pattern() const override { return m_form.m_file1->pattern(); }

    bool pump() override { return m_form.pump(); }
    bool pump_if_due() override
    {
        return m_form.m_since_pump.elapsed() < m_form.m_pause_ms || m_form.pump();
    }
    void hit(const QString &folder, const QString &name, qsizetype, qint64 line) override
    {
        m_form.m_hits->append(folder, name, line);
    }
    bool refused(const QString &reason) override
    {
        m_form.tell_refused(reason);
        return alive();
    }
    bool gave_up(const QString &name, qint64 line) override
    {
        m_form.tell_gave_up(name, line);
        return alive();
    }
    bool too_long(const QString &name, qint64 line) override
    {
        m_form.tell_too_long(name, line);
        return alive();
    }

private:
    bool alive() const { return m_self && !m_self->m_closed; }

    Form1 &m_form;
    QPointer<Form1> m_self;
};

void Form1::command1_click()
{
    const QPointer<Form1> self(this);
    clear_view();
    m_hits->clear();
    std::optional<PhraseMatcher> matcher = prepare_run();
    if (!matcher)
        return;
    RunFeed feed(*this);
    FolderRun run(m_drives, feed, std::move(*matcher), RunScope::Selected, m_file1->selected_name());
    RunOutcome outcome{};
    if (!go(run, outcome))
        return;
    if (outcome == RunOutcome::Stopped)
        ask({QStringLiteral("検索を中止しました"), program_title});
    else if (outcome == RunOutcome::NothingFound)
        ask({QStringLiteral("見つかりません"), program_title});
    if (!self || m_closed)
        return;
    enable_search_buttons(true);
}

void Form1::command3_click()
{
    const QPointer<Form1> self(this);
    enable_search_buttons(false);
    m_hits->clear();
    std::optional<PhraseMatcher> matcher = prepare_run();
    if (!matcher)
        return;
    // Telling List1 of new entries after every file cost more than searching a 1 MiB
    // file: the entries it can show without scrolling reach it at once, the rest as often
    // as the progress in the status bar. Those move only the scroll bar, and each time
    // List1 is told, it lays out and draws every row in sight again. Every way out shows
    // them all.
    const int rows_in_sight = m_list1->viewport()->height() / std::max(1, m_list1->fontMetrics().height()) + 1;
    m_hits->pace_commits(rows_in_sight, int(progress_ms));
    const auto show_all = qScopeGuard([self] {
        if (self) {
            self->m_hits->pace_commits(0, 0);
            self->m_hits->commit();
        }
    });
    RunFeed feed(*this);
    FolderRun run(m_drives, feed, std::move(*matcher),
                  m_search_menu.mnusub->isChecked() ? RunScope::ListedAndBelow : RunScope::Listed);
    RunOutcome outcome{};
    if (!go(run, outcome))
        return;
    ask({outcome == RunOutcome::Stopped        ? QStringLiteral("検索を中止しました")
         : outcome == RunOutcome::NothingFound ? QStringLiteral("見つかりません")
                                               : QStringLiteral("検索を終了しました"),
         program_title});
    if (!self || m_closed)
        return;
    enable_search_buttons(true);
}

std::optional<PhraseMatcher> Form1::prepare_run()
{
    const QPointer<Form1> self(this);
    // An empty phrase searches nothing and says nothing; a pattern that does not compile
    // searches nothing.
    std::optional<PhraseMatcher> matcher;
    if (!m_text1->text().isEmpty())
        matcher = prepare_phrase(m_text1->text());
    if (!self || m_closed)
        return std::nullopt;
    if (!matcher)
        enable_search_buttons(true);
    return matcher;
}

std::optional<PhraseMatcher> Form1::prepare_phrase(const QString &phrase)
{
    QString reason;
    std::optional<PhraseMatcher> matcher = PhraseMatcher::make(phrase, m_search_menu.options(), &reason);
    if (!matcher)
        tell_refused(reason);
    return matcher;
}

void Form1::tell_refused(const QString &reason)
{
    ask({QStringLiteral("正規表現が正しくありません: ") + reason, program_title});
}

void Form1::tell_gave_up(const QString &name, qint64 line)
{
    ask({QStringLiteral("正規表現の照合が複雑すぎるため、%1 の %2 行目で検索を打ち切りました")
             .arg(shown_name(name), QString::number(line)),   // one pass: a "%2" in the name stays
         program_title});
}

void Form1::tell_too_long(const QString &name, qint64 line)
{
    ask({QStringLiteral("行が長すぎるため正規表現で検索できません: %1 の %2 行目")
             .arg(shown_name(name), QString::number(line)),
         program_title});
}

bool Form1::go(FolderRun &run, RunOutcome &outcome)
{
    const QPointer<Form1> self(this);
    // Events run inside a long file, so the buttons that would start another run or end
    // the program wait.
    enable_search_buttons(false);
    begin_run(run);
    outcome = run.run();
    if (!self)
        return false;
    if (m_closed) {
        m_run = nullptr;
        return false;
    }
    end_run();
    return true;
}

void Form1::stop_search()
{
    if (m_run)
        m_run->stop();
}

void Form1::begin_run(FolderRun &run)
{
    m_run = &run;
    m_search_menu.mnustop->setEnabled(true);
    // The first pause inside a file comes a frame into the run, not at once.
    m_since_pump.start();
    show_progress(true);
}

void Form1::end_run()
{
    const SearchRun &state = std::exchange(m_run, nullptr)->state();
    m_search_menu.mnustop->setEnabled(false);
    RunFigures figures = state.figures;
    figures.hits = m_hits->count();
    m_frame->set_status_text(summary_text(figures, state.elapsed_ms(), state.stopped()));
}

// Paced (progress_ms): a repaint of the status bar after every file would cost the folder
// search more than small files take to search.
void Form1::show_progress(bool now)
{
    if (!m_run || (!now && m_since_progress.isValid() && m_since_progress.elapsed() < progress_ms))
        return;
    m_since_progress.start();
    RunFigures figures = m_run->state().figures;
    figures.hits = m_hits->count();
    m_frame->set_status_text(progress_text(figures));
}

void Form1::enable_search_buttons(bool enabled)
{
    m_command1->setEnabled(enabled);
    m_command3->setEnabled(enabled);
    m_command4->setEnabled(enabled);
}

}  // namespace search
