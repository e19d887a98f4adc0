#pragma once
// The menu 文字コード of Vornilex's menu bar: how every file reads. 自動判別 (at first)
// finds each file's encoding from its bytes; Shift_JIS, UTF-8, UTF-16 and EUC-JP read
// every file so until the choice changes. The choice is remembered across runs; a
// remembered value that names no item is ignored.
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QObject;

namespace search {

class WindowFrame;

struct EncodingMenu {
    QMenu *menu = nullptr;
    QActionGroup *items = nullptr;   // exclusive, checkable: mnuauto, mnusjis, mnuutf8, mnuutf16, mnueuc
};

// Builds the menu, checks the remembered choice and makes it the reads' (chosen_encoding).
// Choosing an item applies and remembers it.
EncodingMenu build_encoding_menu(WindowFrame &frame, QObject *owner);

// The settings key of the remembered choice, and the values it takes.
inline constexpr char encoding_setting[] = "reading/encoding";

}  // namespace search
