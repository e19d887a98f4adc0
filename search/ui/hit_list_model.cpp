/*
 * Keeps hit entries as runs that share one file name and folder, with one line number per entry,
 * and tells the view of new rows in batches. append records an entry and posts at most one queued
 * commit. queued_commit commits when pace_commits says it is due, or re-arms a timer for when it
 * will be. commit announces every row up to showable in one insert. The view sees only m_shown, so
 * rowCount, data and the insert range all read it.
 */
#include "hit_list_model.h"

#include "hit_entry.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace search {

HitListModel::HitListModel(QObject *parent) : QAbstractListModel(parent) {}

void HitListModel::append(const QString &folder, const QString &name, qint64 line)
{
    if (m_runs.empty() || m_runs.back().name != name || m_runs.back().folder != folder)
        m_runs.push_back({count(), name, folder});
    m_lines.push_back(line);
    // Appends made before the posted commit runs are taken in by that same commit.
    if (!m_commit_queued) {
        m_commit_queued = true;
        QMetaObject::invokeMethod(this, &HitListModel::queued_commit, Qt::QueuedConnection);
    }
}

void HitListModel::clear()
{
    beginResetModel();
    m_runs.clear();
    m_lines.clear();
    // Frees the storage too: a search of millions of entries would otherwise keep its capacity.
    m_runs.shrink_to_fit();
    m_lines.shrink_to_fit();
    m_shown = 0;
    endResetModel();
}

const HitListModel::Run *HitListModel::run_of(qsizetype row) const
{
    if (row < 0 || row >= count())
        return nullptr;
    // The run that holds `row` is the last one starting at or before it.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), row,
                                        [](qsizetype r, const Run &run) { return r < run.first; });
    // The first run starts at row 0, so upper_bound never returns begin and std::prev stays in
    // range. With runs at 0 and 3, row 2 finds the run at 3, whose predecessor holds it.
    return &*std::prev(after);
}

QString HitListModel::text_at(qsizetype row) const
{
    const Run *run = run_of(row);
    return run ? make_hit_entry(run->name, m_lines[size_t(row)]) : QString();
}

QString HitListModel::shown_text_at(qsizetype row) const
{
    const Run *run = run_of(row);
    return run ? make_hit_entry(shown_name(run->name), m_lines[size_t(row)]) : QString();
}

QString HitListModel::folder_at(qsizetype row) const
{
    const Run *run = run_of(row);
    return run ? run->folder : QString();
}

qsizetype HitListModel::showable() const
{
    // A view counts rows in int; entries past that stay countable but are not shown.
    return std::min<qsizetype>(count(), std::numeric_limits<int>::max());
}

void HitListModel::pace_commits(int rows, int interval_ms)
{
    m_pace_rows = rows;
    m_pace_ms = interval_ms;
}

void HitListModel::commit_if_due()
{
    if (m_shown >= showable())
        return;
    // With pace 20 rows and 100 ms, a commit happens at once while fewer than 20 rows are shown.
    // After that, it waits until 100 ms have passed since the last commit.
    if (m_shown < m_pace_rows || !m_committed.isValid() || m_committed.elapsed() >= m_pace_ms)
        commit();
}

void HitListModel::queued_commit()
{
    m_commit_queued = false;
    commit_if_due();
    if (m_shown < showable() && !m_commit_queued) {
        // Not due yet: comes back when it is.
        m_commit_queued = true;
        // For example, 30 ms after the last commit with a 100 ms pace, this waits 70 ms. It is
        // never negative.
        const qint64 wait = std::max<qint64>(0, m_pace_ms - m_committed.elapsed());
        QTimer::singleShot(std::chrono::milliseconds(wait), this, &HitListModel::queued_commit);
    }
}

void HitListModel::commit()
{
    if (m_shown == count())
        return;
    const qsizetype last = showable();
    if (last <= m_shown)
        return;
    // A single insert notice covers every row appended since the last commit.
    beginInsertRows({}, int(m_shown), int(last - 1));
    m_shown = last;
    endInsertRows();
    m_committed.start();
}

int HitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown);
}

QVariant HitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return shown_text_at(index.row());
    return {};
}

}  // namespace search
