// PROPVARIANT and its functions, shared with the other layers through the Windows layer.
#pragma once

#include <win32/propvariant.h>
