#pragma once

#include <QString>

// The full image path of the process that started this one, empty until main sets it; the update
// installer copies a downloaded package over this file.
extern QString gWindowsUpgradeTarget;

// The parent process's full image path, read through the platform's process list; empty when the
// parent cannot be opened or its path cannot be read.
QString parentProcessImagePath();
