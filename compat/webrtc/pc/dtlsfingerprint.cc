/*
 * Reads the fingerprint that a session description announces and compares it with the digest of a
 * peer's certificate. The value returned by sdpFingerprint is what certificateMatchesFingerprint
 * expects: it names the hash algorithm to apply to the PEM certificate and the hex text to compare
 * with. Input that cannot be read, from an empty certificate to an unknown algorithm, counts as no
 * match.
 */
#include "pc/dtlsfingerprint.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace webrtc {
namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

}  // namespace

std::string sdpFingerprint(const std::string& sdp) {
    std::istringstream lines(sdp);
    const std::string key = "a=fingerprint:";
    for (std::string line; std::getline(lines, line);) {
        // getline cuts at the line feed only; the carriage return of a CRLF end would stay in the
        // value and make the size comparison fail.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.compare(0, key.size(), key) == 0) {
            return line.substr(key.size());
        }
    }
    return {};
}

bool certificateMatchesFingerprint(const std::string& pem, const std::string& fingerprint) {
    const size_t space = fingerprint.find(' ');
    if (pem.empty() || space == std::string::npos) {
        return false;
    }
    const std::string algorithm = fingerprint.substr(0, space);
    const std::string expected = fingerprint.substr(space + 1);
    const EVP_MD* digest = EVP_get_digestbyname(algorithm.c_str());
    if (!digest) {
        return false;
    }
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<X509, X509Deleter> certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)
                                                       : nullptr);
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!certificate || X509_digest(certificate.get(), digest, value, &length) != 1) {
        return false;
    }
    std::string actual;
    for (unsigned int i = 0; i < length; ++i) {
        char hex[4];
        // Bytes 0xAB and 0x0C become "AB:0C": each byte after the first brings its own colon, and
        // three characters with the terminator fill hex exactly.
        std::snprintf(hex, sizeof(hex), i ? ":%02X" : "%02X", value[i]);
        actual += hex;
    }
    return actual.size() == expected.size() && strcasecmp(actual.c_str(), expected.c_str()) == 0;
}

}  // namespace webrtc
