#pragma once
// The menu 検索 of Vornilex's menu bar: what widens or stops a folder search, and how a
// phrase is compared. The items belong to the window that wires them (their QObject
// parent), so it finds them by name.
//
// The four comparison options are off at first and remembered across runs in Vornilex's
// settings file; the status bar shows, on its right, which of them are on.
#include "folded_search.h"

#include <QString>

class QAction;
class QLabel;
class QMenu;
class QObject;

namespace search {

class WindowFrame;

struct SearchMenu {
    QMenu *menu = nullptr;
    QAction *mnusub = nullptr;    // サブフォルダも検索: checkable, off at first
    QAction *mnustop = nullptr;   // 検索を中止: Esc, enabled only while a search runs
    QAction *mnucase = nullptr;   // 大文字と小文字を区別しない
    QAction *mnuwidth = nullptr;  // 全角と半角を区別しない
    QAction *mnukana = nullptr;   // ひらがなとカタカナを区別しない
    QAction *mnuregex = nullptr;  // 正規表現
    QLabel *options_status = nullptr;   // the options that are on, in the status bar

    // The comparison the four items choose now.
    SearchOptions options() const;
};

SearchMenu build_search_menu(WindowFrame &frame, QObject *owner);

// The status bar's words for `options`: empty when every option is off.
QString options_status_text(const SearchOptions &options);

}  // namespace search
