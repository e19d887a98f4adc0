#pragma once
// The menu ファイルの種類 of Vornilex's menu bar: which files File1 lists, both searches
// read and the subfolder walk enters.
//   標準            *.txt *.htm *.doc *.rtf, the designed list (the first choice)
//   文書ファイル    those, text formats, office documents, EPUB and PDF, each also .gz
//   すべてのファイル every regular file
//   指定…          patterns the user types, e.g. "*.md;*.csv"
// The choice and the typed patterns are remembered across runs; the status bar names
// the choice on its right when it is not the first. With any choice but 標準 a file
// that is binary (text_file.h) has no lines.
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QObject;
class QWidget;

namespace search {

class WindowFrame;

struct FileTypesMenu {
    QMenu *menu = nullptr;
    QActionGroup *items = nullptr;   // mnustandard, mnudocuments, mnuallfiles, mnupatterns
    QLabel *status = nullptr;        // the choice, on the right of the status bar
};

// The ";"-separated patterns of the designed list.
inline const QString standard_file_pattern = QStringLiteral("*.txt;*.htm;*.doc;*.rtf");

// The patterns of the remembered choice (standard_file_pattern at first).
QString remembered_file_pattern();

// Patterns as typed (separated by ";" or blanks) as File1 takes them (";"-separated);
// empty when there are none.
QString normalized_patterns(const QString &typed);

// Asks for patterns (指定…), showing `current`; nothing when the user cancels. Tests
// answer through set_pattern_question.
using PatternQuestion = std::function<std::optional<QString>(QWidget *parent, const QString &current)>;
void set_pattern_question(PatternQuestion question);

// Builds the menu and checks the remembered choice. A new choice is applied and
// remembered, then `chosen` gets its patterns.
FileTypesMenu build_file_types_menu(WindowFrame &frame, QWidget *owner, std::function<void(const QString &)> chosen);

}  // namespace search
