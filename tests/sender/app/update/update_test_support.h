// What the update tests share: the Qt application, waiting with the event loop running, the
// openssl command (test CA, server certificate, signing keys, signatures), a capture of the Qt
// log and the stand-in update service (update_service.py).
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace updatetest {

// Makes the program's QCoreApplication the first time; it lives until the process ends.
void ensureQtApplication();

// Runs the event loop until done() holds or timeoutMs has passed; true when done() held.
bool spinUntil(const std::function<bool()>& done, int timeoutMs);

// Runs a program to its end (at most 60 s); its standard output, empty when it failed.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments);

// A test CA and a server certificate for 127.0.0.1 that it signed, made in the folder.
struct TestPki {
    QString caCertificatePath;
    QString serverCertificatePath;
    QString serverKeyPath;

    static std::optional<TestPki> make(const QString& folder, const QString& name);
    // Makes the CA the only one that Qt's default TLS configuration trusts in this process.
    void trustOnlyThisCa() const;
};

// A publisher's signing key, made by the openssl command: "ed25519" or "p256".
struct SigningKey {
    QString privateKeyPath;
    // Base64 of the public key's DER SubjectPublicKeyInfo, the form of the setting.
    QByteArray publicKeyBase64;

    static std::optional<SigningKey> make(const QString& folder, const QString& kind);
    // Base64 of the file's detached signature, made by the openssl command.
    QByteArray sign(const QString& filePath) const;

    QString kind;
};

// One route of the stand-in service.
struct Route {
    int status = 200;
    QString bodyFile;
    QString mode = QStringLiteral("normal");  // normal, no_length, stall, truncate
    int after = 0;
};

// The stand-in update service, started on a free port of 127.0.0.1 and stopped with the object.
class UpdateService {
public:
    static std::unique_ptr<UpdateService> start(const QString& folder, const TestPki& pki);
    ~UpdateService();

    QString baseAddress() const;
    // Replaces what the service answers; takes effect at the next request.
    void setRoutes(const std::vector<std::pair<QString, Route>>& routes);
    // The requests so far, oldest first: {"method", "path", "headers": [[name, value], ...]}.
    std::vector<QJsonObject> requests() const;

private:
    UpdateService() = default;

    QProcess mProcess;
    QString mScenarioPath;
    QString mRequestsPath;
    int mPort = 0;
};

}  // namespace updatetest
