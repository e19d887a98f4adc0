#pragma once
// The tooltip of File1's entries: how the file under the pointer reads, "UTF-8 · LF", and
// for a name written in code page 932 a second line, "ファイル名: Shift_JIS".
#include "drive_map.h"
#include <QObject>
#include <QString>

namespace search {

class FileList;

// The tip of the file `name` (held, host_name.h) of `folder`: its format summary when it
// can be opened, then the line for a code page 932 name; empty when neither applies.
QString format_tip_text(const DriveMap &drives, const QString &folder, const QString &name);

// Watches `list`'s tooltip events and answers them with format_tip_text of the entry under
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
