// The WRL templates: ComPtr, RuntimeClass with Make and MakeAndInitialize, CriticalSection.
#pragma once

#include "wrl/client.h"
#include "wrl/implements.h"
#include "wrl/wrappers/corewrappers.h"
