/*
 * Answers tooltip requests on File1's viewport: FormatTip filters the viewport's events and, for
 * the entry under the pointer, calls format_tip_text. That text joins the file's format summary
 * and, for a code page 932 name, a line saying so.
 */
#include "format_tip.h"

#include "file_path.h"
#include "format_summary.h"
#include "list_controls.h"
#include "text_format.h"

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
    // Every other event, and events of any other watched object, go on to their usual handling.
    if (watched != m_viewport || event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    // The help event's position is in viewport coordinates, which is what itemAt expects.
    const QListWidgetItem *item = m_list->itemAt(help->pos());
    const QString tip = item ? format_tip_text(m_drives, m_list->path(), m_list->name_at(m_list->row(item)))
                             : QString();
    if (!tip.isEmpty())
        QToolTip::showText(help->globalPos(), tip, m_list->viewport());
    else
        QToolTip::hideText();
    // Consumed either way, so the list's own tooltip handling never runs for its viewport.
    return true;
}

QString format_tip_text(const DriveMap &drives, const QString &folder, const QString &name)
{
    QStringList lines;
    if (const std::optional<QString> summary = format_summary(drives, join_path(folder, name)))
        lines.append(*summary);
    // A name that is no UTF-8 is read as the designed desktop wrote it: say so, as its
    // shown text alone cannot tell.
    if (name_encoding(name_to_host(name)) == NameEncoding::Cp932)
        lines.append(QStringLiteral("ファイル名: ") + encoding_name(Encoding::Cp932));
    // With no summary and a UTF-8 name, this is empty, and the filter hides any tip shown.
    return lines.join(u'\n');
}

}  // namespace search
