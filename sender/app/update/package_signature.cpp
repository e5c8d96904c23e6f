/*
 * Decides whether a package file may be installed. The key is decoded and parsed first, its kind
 * picks the digest, then the signature is decoded, the file is mapped into memory, and OpenSSL
 * checks the one against the other. Each step that fails returns at once with a text for the log,
 * so the single successful result stands at the very end. OpenSSL objects are held by smart
 * pointers, and the error queue is cleared on every way out.
 */
#include "sender/app/update/package_signature.h"

#include "sender/app/update/update_limits.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace Sender::Upgrade {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// OpenSSL keeps its errors in a queue per thread, which Qt's TLS code reads on the same thread:
// a failed check leaves nothing behind there.
struct ErrorQueueClear {
    ~ErrorQueueClear() { ERR_clear_error(); }
};

// Strict Base64: a text with anything else in it is no key and no signature.
bool decodeBase64(const QByteArray& text, QByteArray& bytes) {
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty()) {
        return false;
    }
    bytes = result.decoded;
    return true;
}

SignatureCheck refused(const char* why) {
    return SignatureCheck{false, QString::fromLatin1(why)};
}

// The digest that goes with the key, or an error text for a key of another kind.
const char* digestForKey(EVP_PKEY* key, const EVP_MD*& digest) {
    // Ed25519 does its own hashing, so OpenSSL wants a null digest for it. A null digest is
    // therefore a valid outcome here, and only the returned text tells failure: null means the key
    // is accepted.
    if (EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
        digest = nullptr;
        return nullptr;
    }
    if (EVP_PKEY_get_base_id(key) == EVP_PKEY_EC) {
        char group[64] = {};
        std::size_t length = 0;
        // OpenSSL knows P-256 as prime256v1; an EC key on another curve falls through to the error
        // text.
        if (EVP_PKEY_get_group_name(key, group, sizeof(group), &length) == 1 && std::strcmp(group, "prime256v1") == 0) {
            digest = EVP_sha256();
            return nullptr;
        }
    }
    return "the signature key is neither Ed25519 nor ECDSA P-256";
}

}  // namespace

SignatureCheck verifyPackageSignature(const QString& packagePath, const QByteArray& signatureBase64,
                                      const QByteArray& publicKeyBase64) {
    // Declared before the key and the context, so it is destroyed after them and also clears
    // errors raised while they are freed.
    const ErrorQueueClear clearErrors;
    if (publicKeyBase64.isEmpty()) {
        return refused("no signature key is set");
    }
    QByteArray keyBytes;
    if (!decodeBase64(publicKeyBase64, keyBytes)) {
        return refused("the signature key is not Base64");
    }
    const auto* keyData = reinterpret_cast<const unsigned char*>(keyBytes.constData());
    const PkeyPtr key(d2i_PUBKEY(nullptr, &keyData, keyBytes.size()));
    // d2i_PUBKEY moves keyData past the bytes it parsed. If it does not stop exactly at the end,
    // something follows the key, and the whole text is refused.
    if (!key || keyData != reinterpret_cast<const unsigned char*>(keyBytes.constData()) + keyBytes.size()) {
        return refused("the signature key is not a public key");
    }
    const EVP_MD* digest = nullptr;
    if (const char* wrongKind = digestForKey(key.get(), digest)) {
        return refused(wrongKind);
    }
    QByteArray signature;
    if (signatureBase64.isEmpty()) {
        return refused("the package has no signature");
    }
    if (!decodeBase64(signatureBase64, signature)) {
        return refused("the package's signature is not Base64");
    }

    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly)) {
        return refused("the package cannot be read");
    }
    if (package.size() > kMaxPackageBytes) {
        return refused("the package is larger than allowed");
    }
    // Pure Ed25519 signs the message whole, so the file is mapped rather than streamed.
    const qint64 size = package.size();
    // A mapping of zero bytes fails, so an empty file gets a non-null pointer and goes through the
    // check with size 0. The mapping lives only as long as the open QFile, which must outlast
    // EVP_DigestVerify.
    const uchar* bytes = size > 0 ? package.map(0, size) : reinterpret_cast<const uchar*>("");
    if (bytes == nullptr) {
        return refused("the package cannot be read");
    }

    const MdCtxPtr context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1) {
        return refused("the signature check cannot start");
    }
    const int verified =
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                         static_cast<std::size_t>(signature.size()), bytes, static_cast<std::size_t>(size));
    // Only 1 means a match. A mismatch gives 0 and other errors may give a negative number, which
    // a plain truth test would take for success.
    if (verified != 1) {
        return refused("the package's signature does not verify");
    }
    return SignatureCheck{true, {}};
}

}  // namespace Sender::Upgrade
