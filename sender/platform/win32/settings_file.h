#pragma once

#include <pugixml.hpp>

#include <string>

namespace SenderSystem {

enum class SettingsLoad { Loaded, Missing, Malformed, Unreadable };

// Loads the file at the native path into document, and tells apart why it could not.
SettingsLoad loadSettingsFile(pugi::xml_document& document, const std::string& path);

// Writes the document through a temporary file in the same folder that then replaces the
// file, so that a failed write leaves the old file whole. Answers the reason on failure.
bool saveSettingsFile(const pugi::xml_document& document, const std::string& path, std::string& error);

// Moves a damaged file aside to path + ".bak", replacing an older backup.
bool keepSettingsBackup(const std::string& path, std::string& error);

}  // namespace SenderSystem
