// UTF-8 names of the server and the wide texts of the endpoints.
#pragma once

#include <string>

namespace compat::coreaudio {

std::wstring fromUtf8(const std::string& text);
std::string toUtf8(const std::wstring& text);

}  // namespace compat::coreaudio
