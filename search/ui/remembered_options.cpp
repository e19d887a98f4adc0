/*
 * Keeps one options object in a function-local static, made on first call from a user-scope native
 * settings file named vornilex; the two check-mark helpers read and write through it.
 */
#include "remembered_options.h"

#include <QSettings>

namespace search {

const desktop_look::RememberedOptions &remembered_options()
{
    // Vornilex's own file, whatever the application's names are.
    static const desktop_look::RememberedOptions options([] {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("vornilex"), QStringLiteral("vornilex"));
    });
    return options;
}

// Reads and writes share that one object.
bool remembered_flag(const QString &key, bool fallback)
{
    return remembered_options().flag(key, fallback);
}

void remember_flag(const QString &key, bool value)
{
    remembered_options().set_flag(key, value);
}

}  // namespace search
