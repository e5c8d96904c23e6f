#pragma once

#include <QByteArray>
#include <QString>

namespace Sender::Upgrade {

// The check that a downloaded package comes from the publisher, standing in for Authenticode:
// a detached signature over the package's bytes, verified with the publisher's public key from
// the settings. Ed25519 keys verify the pure Ed25519 signature; ECDSA P-256 keys a DER
// signature over the SHA-256 of the bytes. Without a key nothing verifies.
struct SignatureCheck {
    bool verified = false;
    QString failure;  // why the package did not verify, for the log
};

// `publicKeyBase64`: Base64 of the DER SubjectPublicKeyInfo; `signatureBase64`: Base64 of the
// signature. Reads the file at `packagePath` whole.
SignatureCheck verifyPackageSignature(const QString& packagePath, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64);

}  // namespace Sender::Upgrade
