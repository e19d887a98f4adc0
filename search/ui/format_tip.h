#pragma once
// The tooltip of File1's entries: how the file under the pointer reads, "UTF-8 · LF".
#include "drive_map.h"
#include <QObject>

namespace search {

class FileList;

// Watches `list`'s tooltip events and answers them with format_summary of the entry under
// the pointer; lives as long as the list (its parent).
class FormatTip : public QObject {
    Q_OBJECT
public:
    FormatTip(FileList *list, const DriveMap &drives);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FileList *m_list;
    // The list's viewport, kept for comparing only: while the list is being destroyed its
    // viewport still sends events here, and the list is no longer a scroll area to ask.
    const QObject *m_viewport;
    const DriveMap &m_drives;   // the window's, which outlives its lists
};

}  // namespace search
