#pragma once
// The options a user picks from Vornilex's menus (check marks and choices), remembered
// across runs in the user's configuration (~/.config/vornilex/vornilex.conf). Every menu
// remembers through these; a remembered value that makes no sense is ignored. Tests keep
// off the user's file: they point the configuration folder elsewhere (XDG_CONFIG_HOME, or
// QStandardPaths' test mode).
#include "remembered_values.h"

#include <QString>

namespace search {

const desktop_look::RememberedOptions &remembered_options();

// A check mark, for the menus that have only one.
bool remembered_flag(const QString &key, bool fallback);
void remember_flag(const QString &key, bool value);

}  // namespace search
