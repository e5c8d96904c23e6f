#pragma once

#include "sender/platform/system_controller.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace Sender::Upgrade {

// The keys of the update settings in the settings file.
inline constexpr char kServiceAddressKey[] = "update_service_address";
inline constexpr char kOfficialChannelKey[] = "update_channel_official";
inline constexpr char kDevelopChannelKey[] = "update_channel_develop";
inline constexpr char kApiKeyKey[] = "update_api_key";
inline constexpr char kSignatureKeyKey[] = "update_signature_key";

// The update service's settings as the settings file holds them. The API key is a secret: it
// goes into the request's header and nowhere else (never into the log).
struct UpdateSettings {
    QString serviceAddress;
    QString officialChannel;
    QString developChannel;
    QByteArray apiKey;
    // Base64 of the DER SubjectPublicKeyInfo of an Ed25519 or ECDSA P-256 key.
    QByteArray signatureKey;
};

UpdateSettings readUpdateSettings(SenderSystem::SystemController& system);

// The address of the check for one channel, or an empty URL when a setting it needs is missing
// or malformed; `problem` then names the key (never its value).
QUrl updateCheckUrl(const UpdateSettings& settings, bool developChannel, QString& problem);

// Whether the key has the form a key id of 32 hexadecimal digits, a colon and a secret of 44
// Base64 characters. Anything else (a line break above all) never reaches a header.
bool isWellFormedApiKey(const QByteArray& apiKey);
// Whether the text is a GUID of 36 characters (8-4-4-4-12 hexadecimal digits).
bool isWellFormedChannel(const QString& channel);

}  // namespace Sender::Upgrade
