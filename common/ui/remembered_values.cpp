/*
 * Reads and writes menu options through settings from the caller's function, opened for each call
 * or shared while a Held lives; each read becomes text first, so flags and choices match plain
 * strings or fall back.
 */
#include "remembered_values.h"

#include <QSettings>

namespace desktop_look {

RememberedOptions::RememberedOptions(std::function<std::unique_ptr<QSettings>()> open)
    : m_open(std::move(open))
{
}

RememberedOptions::~RememberedOptions() = default;

RememberedOptions::Held::Held(const RememberedOptions &options) : m_options(options)
{
    // The first hold opens the settings and later ones only count; both members are mutable so
    // that a const object can be held.
    if (m_options.m_holds++ == 0)
        m_options.m_held = m_options.m_open();
}

RememberedOptions::Held::~Held()
{
    // Only the last hold to go drops the shared opening.
    if (--m_options.m_holds == 0)
        m_options.m_held.reset();
}

template <typename F>
auto RememberedOptions::with_settings(F use) const
{
    if (m_held)
        return use(*m_held);
    // Without a hold, this opening lasts for this one call only.
    return use(*m_open());
}

QString RememberedOptions::stored_text(const QString &key) const
{
    const QVariant value = with_settings([&key](QSettings &settings) { return settings.value(key); });
    // A file written by hand may hold a list ("a, b") where one value belongs.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList)
        return {};
    // A stored bool may read back as a bool, so it becomes "true" or "false" for flag to match.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

bool RememberedOptions::flag(const QString &key, bool fallback) const
{
    const QString stored = stored_text(key);
    if (stored == u"true")
        return true;
    if (stored == u"false")
        return false;
    return fallback;
}

void RememberedOptions::set_flag(const QString &key, bool on) const
{
    with_settings([&](QSettings &settings) { settings.setValue(key, on); });
}

QString RememberedOptions::choice(const QString &key, const QStringList &names, const QString &fallback) const
{
    const QString stored = stored_text(key);
    // An empty stored text gives fallback even when names holds "".
    return !stored.isEmpty() && names.contains(stored) ? stored : fallback;
}

void RememberedOptions::set_choice(const QString &key, const QString &name) const
{
    with_settings([&](QSettings &settings) { settings.setValue(key, name); });
}

}  // namespace desktop_look
