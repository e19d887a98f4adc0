#pragma once
// What Vornilex does once per run, before its window: Qt's own texts in Japanese whatever
// the locale, the substitutes for the designed faces, and the window itself.
#include "drive_map.h"
#include "form1.h"

#include <memory>

class QApplication;

namespace search {

// Loads qtbase_ja (the standard buttons' texts and the boxes' context menus) and installs
// the designed fonts (fonts.h).
void prepare_application(QApplication &app);

// The search window on the system's drives, started up from the program's own folder
// (written as a drive-letter path), not yet shown. `drives` must outlive the window.
// `start_path` (a host path, as the command line gives it; none when empty) then opens
// as if the user had opened it, before the window is first shown; a path that cannot be
// opened leaves the designed start, and the window says so once it is shown.
std::unique_ptr<Form1> start_program(const DriveMap &drives, const QByteArray &start_path = {});

}  // namespace search
