/*
 * Makes a short-lived self-signed certificate with openssl: the first command writes the key and
 * certificate files, then a shell pipeline reads the certificate back and hashes its public key. A
 * command that reports failure gives an empty result, but files already written stay in the
 * folder.
 */
#include "tests/sender/source_provider/fake_receiver/test_certificate.h"

#include <QProcess>
#include <QStringList>

namespace fakereceiver {

namespace {

// Runs a command; its standard output, or empty when it failed or took over 60 s.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait returns false on a timeout and also when the program could not start; a crash or a
    // non-zero exit code counts as failure too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

}  // namespace

std::optional<TestCertificate> TestCertificate::make(const QString& folder, const QString& name,
                                                     const QString& subjectAltName) {
    TestCertificate certificate;
    certificate.certificatePath = folder + "/" + name + ".pem";
    certificate.keyPath = folder + "/" + name + ".key";
    // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase.
    QStringList arguments{"req",
                          "-x509",
                          "-newkey",
                          "ec",
                          "-pkeyopt",
                          "ec_paramgen_curve:prime256v1",
                          "-nodes",
                          "-keyout",
                          certificate.keyPath,
                          "-out",
                          certificate.certificatePath,
                          "-days",
                          "2",
                          "-subj",
                          "/CN=" + name};
    if (!subjectAltName.isEmpty()) {
        arguments << "-addext"
                  << "subjectAltName=" + subjectAltName;
    }
    if (!run("openssl", arguments)) {
        return std::nullopt;
    }
    // The single quotes let the path contain spaces; the path itself must hold no single quote.
    const QString pipeline = QString(
                                 "openssl x509 -in '%1' -pubkey -noout | openssl pkey -pubin -outform der"
                                 " | openssl dgst -sha256 -r")
                                 .arg(certificate.certificatePath);
    const std::optional<QByteArray> digest = run("/bin/sh", {"-c", pipeline});
    if (!digest) {
        return std::nullopt;
    }
    // With -r the digest comes first on the line, followed by a space and the input's name.
    certificate.publicKeyFingerprint = digest->split(' ').value(0).trimmed().toLower();
    // A SHA-256 has 32 bytes, which makes 64 hex digits.
    if (certificate.publicKeyFingerprint.size() != 64) {
        return std::nullopt;
    }
    return certificate;
}

}  // namespace fakereceiver
