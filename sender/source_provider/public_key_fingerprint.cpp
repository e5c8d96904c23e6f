/*
 * Re-reads the certificate with OpenSSL to hash its encoded public key alone, so a renewed
 * certificate with the same key keeps its fingerprint.
 */
#include "sender/source_provider/public_key_fingerprint.h"

#include <QCryptographicHash>

#include <openssl/x509.h>

#include <memory>

namespace wcpsourceprovider {

QByteArray publicKeyFingerprint(const QSslCertificate& certificate) {
    if (certificate.isNull()) {
        return {};
    }
    const QByteArray der = certificate.toDer();
    // d2i_X509 advances the pointer it is given, hence a separate cursor.
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &cursor, der.size()), &X509_free);
    if (!x509) {
        return {};
    }
    // Still owned by x509, so it is not freed here.
    X509_PUBKEY* publicKey = X509_get_X509_PUBKEY(x509.get());
    unsigned char* keyDer = nullptr;
    // With a null keyDer OpenSSL allocates the buffer, which OPENSSL_free must release.
    const int length = publicKey != nullptr ? i2d_X509_PUBKEY(publicKey, &keyDer) : -1;
    if (length <= 0) {
        return {};
    }
    const QByteArray key(reinterpret_cast<const char*>(keyDer), length);
    OPENSSL_free(keyDer);
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
}

}  // namespace wcpsourceprovider
