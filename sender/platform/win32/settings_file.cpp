/*
 * Loads, replaces and sets aside the XML settings file. Loading sorts failures into missing,
 * unreadable and malformed, so that a caller can tell a damaged file, fit for keepSettingsBackup,
 * from one that merely could not be read.
 */
#include "sender/platform/win32/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SenderSystem {

SettingsLoad loadSettingsFile(pugi::xml_document& document, const std::string& path) {
    document.reset();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? SettingsLoad::Missing : SettingsLoad::Unreadable;
    // Anything but a plain file (a folder, a device) is not ours to read or replace.
    if (!S_ISREG(info.st_mode))
        return SettingsLoad::Unreadable;
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (result)
        return SettingsLoad::Loaded;
    // A failed parse can leave part of the tree behind, so the document is emptied again.
    document.reset();
    // The listed statuses concern access or memory and say nothing about the contents; others,
    // such as a mismatched tag or an empty file, mean damaged contents.
    switch (result.status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error: return SettingsLoad::Unreadable;
    default: return SettingsLoad::Malformed;
    }
}

bool saveSettingsFile(const pugi::xml_document& document, const std::string& path, std::string& error) {
    std::string temporary = path + ".XXXXXX";
    // mkstemp replaces the X's in place, so temporary then holds the real name for the rename or
    // unlink.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    FILE* file = ::fdopen(descriptor, "wb");
    if (!file) {
        error = std::strerror(errno);
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return false;
    }
    pugi::xml_writer_file writer(file);
    document.save(writer, "\t", pugi::format_indent, pugi::encoding_auto);
    // The data must reach the disk before the rename, or a crash could leave the settings name on
    // an incomplete file.
    bool written = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    if (!written)
        error = std::strerror(errno);
    // Closes the file in either case, but keeps the earlier error if writing had already failed.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

bool keepSettingsBackup(const std::string& path, std::string& error) {
    if (std::rename(path.c_str(), (path + ".bak").c_str()) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

}  // namespace SenderSystem
