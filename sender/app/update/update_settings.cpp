/*
 * Reads the update settings and builds the address of the check from them. updateCheckUrl tests
 * the channel, then the API key, then the service address, and reports the key name of the first
 * that fails. A caller that puts the API key into a header relies on this test having passed,
 * since reading alone checks nothing.
 */
#include "sender/app/update/update_settings.h"

#include <QRegularExpression>

namespace Sender::Upgrade {

namespace {

constexpr char kCheckPath[] = "/api/OTA/LatestOTAByProduct/";

// Trimmed because the form checks are anchored at both ends: a blank or line break left around a
// value would make it malformed.
QString readText(SenderSystem::SystemController& system, const char* key) {
    return QString::fromStdString(system.readConfig(key)).trimmed();
}

}  // namespace

UpdateSettings readUpdateSettings(SenderSystem::SystemController& system) {
    UpdateSettings settings;
    settings.serviceAddress = readText(system, kServiceAddressKey);
    settings.officialChannel = readText(system, kOfficialChannelKey);
    settings.developChannel = readText(system, kDevelopChannelKey);
    settings.apiKey = QByteArray::fromStdString(system.readConfig(kApiKeyKey)).trimmed();
    settings.signatureKey = QByteArray::fromStdString(system.readConfig(kSignatureKeyKey)).trimmed();
    return settings;
}

bool isWellFormedApiKey(const QByteArray& apiKey) {
    // \z matches at the very end only, where $ would also accept a final line break. A key that
    // passes has 32 + 1 + 42 + 2 = 77 characters.
    static const QRegularExpression form(QStringLiteral("\\A[0-9A-Fa-f]{32}:[A-Za-z0-9+/]{42}[A-Za-z0-9+/=]{2}\\z"));
    return form.match(QString::fromLatin1(apiKey)).hasMatch();
}

bool isWellFormedChannel(const QString& channel) {
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return form.match(channel).hasMatch();
}

QUrl updateCheckUrl(const UpdateSettings& settings, bool developChannel, QString& problem) {
    const QString& channel = developChannel ? settings.developChannel : settings.officialChannel;
    const char* channelKey = developChannel ? kDevelopChannelKey : kOfficialChannelKey;
    if (!isWellFormedChannel(channel)) {
        problem = QString::fromLatin1(channelKey);
        return {};
    }
    if (!isWellFormedApiKey(settings.apiKey)) {
        problem = QString::fromLatin1(kApiKeyKey);
        return {};
    }
    // The API key travels in a header: only an HTTPS address may carry it.
    QString base = settings.serviceAddress;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    // fromUserInput supplies http for a host typed without a scheme, so such an address fails the
    // test below; https must be written out.
    const QUrl address = QUrl::fromUserInput(base + QLatin1String(kCheckPath) + channel);
    if (base.isEmpty() || !address.isValid() || address.scheme() != QLatin1String("https") ||
        address.host().isEmpty()) {
        problem = QString::fromLatin1(kServiceAddressKey);
        return {};
    }
    return address;
}

}  // namespace Sender::Upgrade
