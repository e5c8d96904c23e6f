// UTF-8 and wide text, for the Linux backend's names and paths.
#pragma once

#include <string>

namespace compat::win32::linux_backend {

std::wstring fromUtf8(const std::string& text);

}  // namespace compat::win32::linux_backend
