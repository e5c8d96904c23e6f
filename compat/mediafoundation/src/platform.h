// What the layer's objects share behind the platform functions.
#pragma once

#include "mfobjects.h"

namespace compat::mediafoundation {

// The callback a result of MFCreateAsyncResult was made for; null for any other result.
IMFAsyncCallback* callbackOf(IMFAsyncResult* result);

}  // namespace compat::mediafoundation
