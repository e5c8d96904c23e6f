// The Qt log (where the source provider and the protocol library write), captured by the helper
// that every suite shares.
#pragma once

#include "tests/support/qt_log_capture.h"

namespace sourceprovidertest {

using LogCapture = testsupport::QtLogCapture;

}  // namespace sourceprovidertest
