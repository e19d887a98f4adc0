/*
 * Builds the ファイルの種類 menu and turns its four choices into the ";"-separated patterns File1 lists.
 * Each choice's setting is stored through remembered_options under types_key, and 指定… also stores
 * its typed patterns under patterns_key. pattern_of turns a setting back into patterns, status_of
 * into the status label's text, and apply sets whether binary files have lines. The menu starts
 * from the remembered choice, applied before any action exists. Each trigger then stores, applies
 * and relabels, and hands the patterns to the caller's callback.
 */
#include "file_types_menu.h"
#include "remembered_options.h"
#include "text_file.h"
#include "window_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <array>

namespace search {

namespace file_types_detail {

// Settings keys for the chosen setting and for the last patterns typed for 指定…; the shown code
// never clears the patterns when another choice is made.
const QString types_key = QStringLiteral("listing/types");
const QString patterns_key = QStringLiteral("listing/patterns");

// Extends the four standard names with sixteen more, then adds a .gz twin of each: 20 names become
// 40, e.g. "*.txt" and "*.txt.gz".
QString documents_pattern()
{
    QStringList names = standard_file_pattern.split(u';');
    names << QStringLiteral("*.html") << QStringLiteral("*.xhtml") << QStringLiteral("*.md")
          << QStringLiteral("*.csv") << QStringLiteral("*.tsv") << QStringLiteral("*.log")
          << QStringLiteral("*.xml") << QStringLiteral("*.json") << QStringLiteral("*.docx")
          << QStringLiteral("*.xlsx") << QStringLiteral("*.pptx") << QStringLiteral("*.odt")
          << QStringLiteral("*.ods") << QStringLiteral("*.odp") << QStringLiteral("*.epub")
          << QStringLiteral("*.pdf");
    // Loops over a copy, since appending to names while iterating it would keep growing the range
    // being walked.
    const QStringList plain = names;
    for (const QString &name : plain)
        names << name + QStringLiteral(".gz");
    return names.join(u';');
}

struct TypeItem {
    const char *object_name;
    const char16_t *caption;
    const char *setting;
};

const std::array<TypeItem, 4> type_items{{
    {"mnustandard", u"標準", "standard"},
    {"mnudocuments", u"文書ファイル", "documents"},
    {"mnuallfiles", u"すべてのファイル", "all"},
    {"mnupatterns", u"指定…", "patterns"},
}};

// A function-local static holds the dialog-based question until set_pattern_question replaces it;
// the dialog gives nothing on cancel and the typed line as it stands otherwise.
PatternQuestion &question()
{
    static PatternQuestion ask = [](QWidget *parent, const QString &current) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(parent, QStringLiteral("ファイルの種類"),
                                                    QStringLiteral("ファイル名のパターン (例: *.md;*.csv)"),
                                                    QLineEdit::Normal, current, &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    };
    return ask;
}

// The patterns of a choice, or nothing for patterns that were never typed.
std::optional<QString> pattern_of(const QString &setting)
{
    if (setting == u"documents")
        return documents_pattern();
    if (setting == u"all")
        return QStringLiteral("*");
    // Stored text is normalized again, so blanks or stray separators in a hand-edited value still
    // give ";"-separated patterns, and an empty result counts as never typed.
    if (setting == u"patterns") {
        const QString typed = normalized_patterns(remembered_options().text(patterns_key));
        if (typed.isEmpty())
            return std::nullopt;
        return typed;
    }
    if (setting == u"standard")
        return standard_file_pattern;
    // Any other setting names no choice.
    return std::nullopt;
}

// Text for the status label; 標準 gives empty text, so the label shows nothing for the designed
// list.
QString status_of(const QString &setting, const QString &pattern)
{
    if (setting == u"documents")
        return QStringLiteral("文書ファイル");
    if (setting == u"all")
        return QStringLiteral("すべてのファイル");
    if (setting == u"patterns")
        return QStringLiteral("指定: ") + pattern;
    return {};
}

// Applies a choice: binary files have no lines unless the list is the designed one.
void apply(const QString &setting)
{
    set_binary_files_have_no_lines(setting != u"standard");
}

// Restricted to the four items' values with 標準 as default, and always a setting for which
// pattern_of gives patterns.
QString remembered_setting()
{
    QStringList names;
    for (const TypeItem &item : type_items)
        names.append(QLatin1String(item.setting));
    const QString setting = remembered_options().choice(types_key, names, names.first());
    // 指定… remembered without patterns (written by hand) makes no sense: the designed list.
    return pattern_of(setting) ? setting : names.first();
}

}  // namespace file_types_detail

using namespace file_types_detail;

QString remembered_file_pattern()
{
    // The dereference relies on remembered_setting returning only a setting that has patterns.
    return *pattern_of(remembered_setting());
}

QString normalized_patterns(const QString &typed)
{
    // Splits on runs of ";" and whitespace and drops empty pieces: " *.md ; *.csv " gives
    // "*.md;*.csv", and "; ;" gives empty text.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    return typed.split(separators, Qt::SkipEmptyParts).join(u';');
}

void set_pattern_question(PatternQuestion ask)
{
    question() = std::move(ask);
}

FileTypesMenu build_file_types_menu(WindowFrame &frame, QWidget *owner, std::function<void(const QString &)> chosen_now)
{
    FileTypesMenu built;
    built.menu = frame.add_menu(QStringLiteral("ファイルの種類"), "mnufiletypes");
    built.items = new QActionGroup(owner);
    built.items->setExclusive(true);
    // A permanent widget on the right of the status bar; plain text so a typed pattern is never
    // read as markup.
    auto *label = new QLabel(frame.status_bar());
    label->setObjectName(QStringLiteral("Status3"));
    label->setAccessibleDescription(QStringLiteral("Status3"));
    label->setTextFormat(Qt::PlainText);
    frame.status_bar()->addPermanentWidget(label);
    built.status = label;

    const QString remembered = remembered_setting();
    // Applied at build time as well, since checking an action below does not emit triggered.
    apply(remembered);
    label->setText(status_of(remembered, *pattern_of(remembered)));
    for (const TypeItem &item : type_items) {
        const QString setting = QLatin1String(item.setting);
        auto *action = new QAction(QString::fromUtf16(item.caption), owner);
        action->setObjectName(QLatin1String(item.object_name));
        action->setCheckable(true);
        action->setChecked(setting == remembered);
        built.items->addAction(action);
        built.menu->addAction(action);
        // Separates the fixed lists from 指定….
        if (setting == u"all")
            built.menu->addSeparator();
        // Captures a copy of built, so the handler does not depend on the returned struct staying
        // alive.
        QObject::connect(action, &QAction::triggered, owner, [setting, owner, label, built, chosen_now] {
            if (setting == u"patterns") {
                const QString current = remembered_options().text(patterns_key);
                const std::optional<QString> typed = question()(owner, current);
                const QString patterns = typed ? normalized_patterns(*typed) : QString();
                // Cancelled, or an empty line: nothing changes, the last choice stays checked.
                if (patterns.isEmpty()) {
                    // The exclusive group has already checked this action; rechecking, by object
                    // name, the action whose setting is remembered puts the mark back on the
                    // previous choice.
                    const QString before = remembered_setting();
                    for (const TypeItem &i : type_items)
                        if (before == QLatin1String(i.setting))
                            for (QAction *a : built.items->actions())
                                a->setChecked(a->objectName() == QLatin1String(i.object_name));
                    return;
                }
                // Patterns are stored before the choice so that pattern_of below reads the new,
                // non-empty text.
                remembered_options().set_text(patterns_key, patterns);
            }
            remembered_options().set_choice(types_key, setting);
            apply(setting);
            // Has a value here: for 指定… the stored text was just checked non-empty, and
            // normalizing already normalized text leaves it unchanged.
            const QString pattern = *pattern_of(setting);
            label->setText(status_of(setting, pattern));
            if (chosen_now)
                chosen_now(pattern);
        });
    }
    return built;
}

}  // namespace search
