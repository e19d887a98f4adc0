#pragma once
// The options a user picks from the menus (check marks), remembered across runs in the
// user's configuration (~/.config/vornilex/vornilex.conf). A remembered value that is not
// a plain true or false is ignored. Tests keep off the user's file: they point the
// configuration folder elsewhere (XDG_CONFIG_HOME, or QStandardPaths' test mode).
#include <QString>

namespace search {

bool remembered_flag(const QString &key, bool fallback);
void remember_flag(const QString &key, bool value);

}  // namespace search
