/*
 * Compares version texts by the numbers in them. The program's own version chooses the rule, and
 * both texts are then read by that same rule, so the offered version's letters play no part. Text
 * without digits counts as 0 and is no error.
 */
#include "sender/app/update/update_version.h"

#include <QDebug>
#include <QRegularExpression>

namespace Sender::Upgrade {

namespace {

// A run longer than this is cut, so that a hostile version text cannot overflow the number.
constexpr int kMaxDigitsPerRun = 9;

const QRegularExpression& digitRun() {
    static const QRegularExpression run(QStringLiteral("(\\d+)"));
    return run;
}

std::int64_t runValue(const QString& digits) {
    std::int64_t value = 0;
    // Nine digits keep the value below one thousand million: "1234567890" gives 123456789. Even
    // multiplied by 100000 for the official form, that fits 64 bits.
    for (const QChar digit : digits.left(kMaxDigitsPerRun)) {
        value = value * 10 + digit.digitValue();
    }
    return value;
}

}  // namespace

std::int64_t officailVersionStringParser(const QString& version) {
    std::int64_t parts[3] = {0, 0, 0};
    int found = 0;
    QRegularExpressionMatchIterator runs = digitRun().globalMatch(version);
    // "v3.1" fills 3 and 1 and leaves the last part 0, giving 301000; a fourth run is not read.
    while (found < 3 && runs.hasNext()) {
        parts[found++] = runValue(runs.next().captured(1));
    }
    return parts[0] * 100000 + parts[1] * 1000 + parts[2];
}

std::int64_t verificationVersionStringParser(const QString& version) {
    const QRegularExpressionMatch match = digitRun().match(version);
    if (!match.hasMatch()) {
        return 0;
    }
    qDebug() << "found number:" << match.captured(1);
    return runValue(match.captured(1));
}

bool isDevelopVersion(const QString& programVersion) {
    return programVersion.contains(QLatin1Char('J'), Qt::CaseInsensitive);
}

bool isNewerVersion(const QString& programVersion, const QString& offeredVersion, bool debugMode) {
    qDebug() << "old Version :" << programVersion;
    qDebug() << "new Version :" << offeredVersion;
    if (debugMode) {
        qDebug() << " Debug mode";
        return true;
    }
    // Tested before the "v", so a version holding both letters goes by first numbers. Equal
    // numbers are not newer.
    if (isDevelopVersion(programVersion)) {
        return verificationVersionStringParser(offeredVersion) > verificationVersionStringParser(programVersion);
    }
    if (programVersion.contains(QLatin1Char('v'), Qt::CaseInsensitive)) {
        return officailVersionStringParser(offeredVersion) > officailVersionStringParser(programVersion);
    }
    return false;
}

}  // namespace Sender::Upgrade
