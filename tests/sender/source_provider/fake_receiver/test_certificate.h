// A self-signed certificate made for one test with the openssl command.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace fakereceiver {

struct TestCertificate {
    QString certificatePath;  // PEM
    QString keyPath;          // PEM, an EC P-256 key
    // The SHA-256 of the public key's DER SubjectPublicKeyInfo in lower-case hex, as the
    // openssl command computes it.
    QByteArray publicKeyFingerprint;

    // Makes "<name>.pem" and "<name>.key" in the folder; empty when openssl fails. A subject
    // alternative name ("IP:127.0.0.1") lets the certificate pass a host name check.
    static std::optional<TestCertificate> make(const QString& folder, const QString& name,
                                               const QString& subjectAltName = {});
};

}  // namespace fakereceiver
