#include "format_tip.h"

#include "file_path.h"
#include "format_summary.h"
#include "list_controls.h"

#include <QHelpEvent>
#include <QToolTip>

namespace search {

FormatTip::FormatTip(FileList *list, const DriveMap &drives)
    : QObject(list), m_list(list), m_viewport(list->viewport()), m_drives(drives)
{
    list->viewport()->installEventFilter(this);
}

bool FormatTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_viewport || event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QListWidgetItem *item = m_list->itemAt(help->pos());
    const std::optional<QString> summary =
        item ? format_summary(m_drives, join_path(m_list->path(), m_list->name_at(m_list->row(item))))
             : std::nullopt;
    if (summary)
        QToolTip::showText(help->globalPos(), *summary, m_list->viewport());
    else
        QToolTip::hideText();
    return true;
}

}  // namespace search
