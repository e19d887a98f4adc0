#include "search_menu.h"
#include "window_frame.h"

#include <QAction>
#include <QMenu>

namespace search {

SearchMenu build_search_menu(WindowFrame &frame, QObject *owner)
{
    SearchMenu built;
    built.menu = frame.add_menu(QStringLiteral("検索"), "mnusearch");

    built.mnusub = new QAction(QStringLiteral("サブフォルダも検索"), owner);
    built.mnusub->setObjectName(QStringLiteral("mnusub"));
    built.mnusub->setCheckable(true);
    built.menu->addAction(built.mnusub);

    built.menu->addSeparator();
    built.mnustop = new QAction(QStringLiteral("検索を中止"), owner);
    built.mnustop->setObjectName(QStringLiteral("mnustop"));
    built.mnustop->setShortcut(Qt::Key_Escape);
    // Esc stops wherever the focus is in the window, also in a box or a list.
    built.mnustop->setShortcutContext(Qt::WindowShortcut);
    built.mnustop->setEnabled(false);
    built.menu->addAction(built.mnustop);
    return built;
}

}  // namespace search
