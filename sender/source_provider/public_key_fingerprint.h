#pragma once

#include <QByteArray>
#include <QSslCertificate>

namespace wcpsourceprovider {

// The SHA-256 digest of the certificate's public key (its DER SubjectPublicKeyInfo), as 64
// lower-case hexadecimal digits; empty when the certificate cannot be read. Any key type.
QByteArray publicKeyFingerprint(const QSslCertificate& certificate);

}  // namespace wcpsourceprovider
