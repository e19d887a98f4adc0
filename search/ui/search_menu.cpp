/*
 * Builds the 検索 menu on the frame's menu bar: a subfolder item that is not remembered, four
 * comparison options whose checks are loaded from and saved to the remembered settings, and a stop
 * item. A label on the status bar's right lists the options that are on and is refreshed on each
 * toggle. options() turns the four checks into the fold flags and regex switch a search uses.
 */
#include "search_menu.h"
#include "remembered_options.h"
#include "window_frame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace search {

namespace {

// The key is "search/" plus the object name, e.g. "search/mnucase", so renaming an item's object
// name loses its remembered value.
QAction *add_option(QMenu *menu, QObject *owner, const char *name, const QString &caption)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    const QString key = QStringLiteral("search/") + QLatin1String(name);
    // Only a stored true turns an option on: anything else reads as the designed "off".
    action->setChecked(remembered_flag(key, false));
    // setChecked above runs before this connection exists, so loading never writes back. Each
    // later toggle, by the user or by code, is saved at once.
    QObject::connect(action, &QAction::toggled, owner, [key](bool on) { remember_flag(key, on); });
    menu->addAction(action);
    return action;
}

}  // namespace

// An item that is null reads as off, so a default-built SearchMenu gives no foldings and no regex.
SearchOptions SearchMenu::options() const
{
    SearchOptions chosen;
    if (mnucase && mnucase->isChecked())
        chosen.foldings |= fold::Folding::Case;
    if (mnuwidth && mnuwidth->isChecked())
        chosen.foldings |= fold::Folding::Width;
    if (mnukana && mnukana->isChecked())
        chosen.foldings |= fold::Folding::Kana;
    chosen.regex = mnuregex && mnuregex->isChecked();
    return chosen;
}

// Labels follow the menu's order, joined by ・. For example, case and regex on give 大小文字無視・正規表現.
QString options_status_text(const SearchOptions &options)
{
    QStringList on;
    if (options.foldings & fold::Folding::Case)
        on << QStringLiteral("大小文字無視");
    if (options.foldings & fold::Folding::Width)
        on << QStringLiteral("全角半角無視");
    if (options.foldings & fold::Folding::Kana)
        on << QStringLiteral("かなカナ無視");
    if (options.regex)
        on << QStringLiteral("正規表現");
    return on.join(QStringLiteral("・"));
}

SearchMenu build_search_menu(WindowFrame &frame, QObject *owner)
{
    SearchMenu built;
    built.menu = frame.add_menu(QStringLiteral("検索"), "mnusearch");

    built.mnusub = new QAction(QStringLiteral("サブフォルダも検索"), owner);
    built.mnusub->setObjectName(QStringLiteral("mnusub"));
    built.mnusub->setCheckable(true);
    built.menu->addAction(built.mnusub);

    built.menu->addSeparator();
    built.mnucase = add_option(built.menu, owner, "mnucase", QStringLiteral("大文字と小文字を区別しない"));
    built.mnuwidth = add_option(built.menu, owner, "mnuwidth", QStringLiteral("全角と半角を区別しない"));
    built.mnukana = add_option(built.menu, owner, "mnukana", QStringLiteral("ひらがなとカタカナを区別しない"));
    built.mnuregex = add_option(built.menu, owner, "mnuregex", QStringLiteral("正規表現"));

    built.menu->addSeparator();
    built.mnustop = new QAction(QStringLiteral("検索を中止"), owner);
    built.mnustop->setObjectName(QStringLiteral("mnustop"));
    built.mnustop->setShortcut(Qt::Key_Escape);
    // Esc stops wherever the focus is in the window, also in a box or a list.
    built.mnustop->setShortcutContext(Qt::WindowShortcut);
    built.mnustop->setEnabled(false);
    built.menu->addAction(built.mnustop);

    // On the right of the status bar, apart from what a search says on its left.
    auto *label = new QLabel(frame.status_bar());
    label->setObjectName(QStringLiteral("Status2"));
    label->setAccessibleDescription(QStringLiteral("Status2"));
    label->setTextFormat(Qt::PlainText);
    frame.status_bar()->addPermanentWidget(label);
    built.options_status = label;
    // The lambda copies built, so it keeps the item pointers rather than a local that ends on
    // return.
    const auto show = [built] { built.options_status->setText(options_status_text(built.options())); };
    for (QAction *item : {built.mnucase, built.mnuwidth, built.mnukana, built.mnuregex})
        QObject::connect(item, &QAction::toggled, label, show);
    // Fills the label once for the loaded checks, which were set before these connections existed
    // and so raised no update.
    show();
    return built;
}

}  // namespace search
