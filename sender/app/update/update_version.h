#pragma once

#include <QString>

#include <cstdint>

namespace Sender::Upgrade {

// The official form: the first three runs of decimal digits a, b, c give
// a * 100000 + b * 1000 + c; a missing run counts as 0. "v2.2.2" is 202002.
std::int64_t officailVersionStringParser(const QString& version);

// The develop form: the first run of decimal digits, 0 when there is none.
std::int64_t verificationVersionStringParser(const QString& version);

// Whether the offered version is newer than the program's: by first numbers for a develop
// build (its version holds "J"), by official numbers for a version holding "v", never
// otherwise; always in debug mode.
bool isNewerVersion(const QString& programVersion, const QString& offeredVersion, bool debugMode);

// Whether the program is a develop build, which takes the develop channel.
bool isDevelopVersion(const QString& programVersion);

}  // namespace Sender::Upgrade
