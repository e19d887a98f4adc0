#include "remembered_options.h"

#include <QSettings>

namespace search {

namespace {

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vornilex"),
                     QStringLiteral("vornilex"));
}

}  // namespace

bool remembered_flag(const QString &key, bool fallback)
{
    const QVariant value = settings().value(key);
    // Written by this program as "true" or "false"; anything else was not.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return fallback;
}

void remember_flag(const QString &key, bool value)
{
    QSettings s = settings();
    s.setValue(key, value);
}

}  // namespace search
