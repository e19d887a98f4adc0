/*
 * Builds the 文字コード menu from a five-entry table, each entry tying an action's object name and
 * caption to a remembered setting value and an encoding. The actions form one exclusive checkable
 * group. The remembered setting's item starts checked, and its encoding is applied at once.
 * Triggering an item applies its encoding through set_chosen_encoding, stores its setting under
 * encoding_setting, then calls chosen_now when one is given.
 */
#include "encoding_menu.h"
#include "remembered_options.h"
#include "text_format.h"
#include "window_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <array>
#include <optional>

namespace search {

namespace {

struct Item {
    const char *object_name;
    const char16_t *caption;
    const char *setting;              // the remembered value
    std::optional<Encoding> encoding; // none: detection
};

// UTF-16 reads a file's byte order from its mark, little-endian without one.
const std::array<Item, 5> items{{
    {"mnuauto", u"自動判別", "auto", std::nullopt},
    {"mnusjis", u"Shift_JIS", "Shift_JIS", Encoding::Cp932},
    {"mnuutf8", u"UTF-8", "UTF-8", Encoding::Utf8},
    {"mnuutf16", u"UTF-16", "UTF-16", Encoding::Utf16LE},
    {"mnueuc", u"EUC-JP", "EUC-JP", Encoding::EucJp},
}};

}  // namespace

EncodingMenu build_encoding_menu(WindowFrame &frame, QObject *owner, std::function<void()> chosen_now)
{
    EncodingMenu built;
    built.menu = frame.add_menu(QStringLiteral("文字コード"), "mnuencoding");
    built.items = new QActionGroup(owner);
    built.items->setExclusive(true);

    QStringList settings;
    for (const Item &item : items)
        settings.append(QLatin1String(item.setting));
    const QString remembered =
        remembered_options().choice(QLatin1String(encoding_setting), settings, settings.first());
    // The settings list follows the items' order, so the remembered value's position in it picks
    // the item.
    const Item *chosen = &items[std::size_t(settings.indexOf(remembered))];

    for (const Item &item : items) {
        auto *action = new QAction(QString::fromUtf16(item.caption), owner);
        action->setObjectName(QLatin1String(item.object_name));
        action->setCheckable(true);
        action->setChecked(&item == chosen);
        built.items->addAction(action);
        built.menu->addAction(action);
        // The separator sets detection apart from the fixed encodings.
        if (&item == &items[0])
            built.menu->addSeparator();
        // Capturing item by reference holds because items lives for the whole program.
        QObject::connect(action, &QAction::triggered, owner, [&item, chosen_now] {
            set_chosen_encoding(item.encoding);
            remembered_options().set_choice(QLatin1String(encoding_setting), QLatin1String(item.setting));
            if (chosen_now)
                chosen_now();
        });
    }
    // setChecked above does not emit triggered, so the remembered choice is applied here.
    set_chosen_encoding(chosen->encoding);
    return built;
}

}  // namespace search
