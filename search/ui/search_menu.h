#pragma once
// The menu 検索 of Vornilex's menu bar: what widens or stops a folder search. The items
// belong to the window that wires them (their QObject parent), so it finds them by name.
#include <QString>

class QAction;
class QMenu;
class QObject;

namespace search {

class WindowFrame;

struct SearchMenu {
    QMenu *menu = nullptr;
    QAction *mnusub = nullptr;    // サブフォルダも検索: checkable, off at first
    QAction *mnustop = nullptr;   // 検索を中止: Esc, enabled only while a search runs
};

SearchMenu build_search_menu(WindowFrame &frame, QObject *owner);

}  // namespace search
