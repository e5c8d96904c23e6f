/*
 * Gives the update tests an event loop to wait on, openssl material and a local HTTPS service.
 * Keys, certificates and signatures come from openssl child processes, whose failure reaches the
 * caller as an empty result. The service is a Python process controlled through two files in the
 * test's folder: setRoutes() rewrites the scenario it answers from, and requests() reads back the
 * log it appends to. Certificates must exist before the service starts, and the CA must be trusted
 * before a client connects.
 */
#include "tests/sender/app/update/update_test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <mutex>

namespace updatetest {

namespace {

constexpr int kToolTimeoutMs = 60000;
constexpr int kServiceStartTimeoutMs = 20000;
constexpr int kServiceStopTimeoutMs = 5000;

// Replaces the file whole, so that the service never reads half a scenario.
bool writeText(const QString& path, const QByteArray& text) {
    // QSaveFile writes to a temporary file and puts it in place on commit(), so when a step fails
    // the old content stays.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

}  // namespace

void ensureQtApplication() {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // can't be locals on the stack.
    static int argc = 1;
    static char name[] = "update_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so it gets a look even with a timeout of 0, and
    // once more after the last round of events. The short sleep keeps the wait from using a whole
    // processor.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A program that can't start, runs too long, crashes or returns a code other than 0 ends here.
    // The kill and second wait keep the QProcess from being destroyed while its child runs.
    if (!process.waitForFinished(kToolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(kServiceStopTimeoutMs);
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Makes the CA first, then the server's key and request, then the certificate signed from both.
// The name prefixes each file, so several sets fit in one folder.
std::optional<TestPki> TestPki::make(const QString& folder, const QString& name) {
    TestPki pki;
    pki.caCertificatePath = folder + "/" + name + "-ca.pem";
    const QString caKey = folder + "/" + name + "-ca.key";
    pki.serverCertificatePath = folder + "/" + name + "-server.pem";
    pki.serverKeyPath = folder + "/" + name + "-server.key";
    const QString request = folder + "/" + name + "-server.csr";
    const QString extensions = folder + "/" + name + "-server.ext";
    // The client connects to an IP address, and the certificate has to list it as an alternative
    // name to match.
    if (!writeText(extensions, "subjectAltName=IP:127.0.0.1\n")) {
        return std::nullopt;
    }
    // With -nodes the keys carry no passphrase, so neither openssl nor the service stops to ask
    // for one.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    if (!runTool("openssl", QStringList{"req", "-x509"} + ec +
                                QStringList{"-keyout", caKey, "-out", pki.caCertificatePath, "-days", "2", "-subj",
                                            "/CN=" + name + " update test CA"}) ||
        !runTool("openssl", QStringList{"req"} + ec +
                                QStringList{"-keyout", pki.serverKeyPath, "-out", request, "-subj", "/CN=127.0.0.1"}) ||
        !runTool("openssl",
                 {"x509", "-req", "-in", request, "-CA", pki.caCertificatePath, "-CAkey", caKey, "-CAcreateserial",
                  "-out", pki.serverCertificatePath, "-days", "2", "-extfile", extensions})) {
        return std::nullopt;
    }
    return pki;
}

void TestPki::trustOnlyThisCa() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // This replaces the list of CAs instead of adding to it. The default configuration belongs to
    // the whole process, so a test that switches to another CA must switch back.
    configuration.setCaCertificates(QSslCertificate::fromPath(caCertificatePath));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

std::optional<SigningKey> SigningKey::make(const QString& folder, const QString& kind) {
    SigningKey key;
    key.kind = kind;
    key.privateKeyPath = folder + "/signing-" + kind + ".key";
    // A kind other than "ed25519" gives a P-256 key, and sign() makes the same choice.
    const QStringList generate =
        kind == "ed25519" ? QStringList{"genpkey", "-algorithm", "ed25519", "-out", key.privateKeyPath}
                          : QStringList{"genpkey", "-algorithm",      "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                                        "-out",    key.privateKeyPath};
    if (!runTool("openssl", generate)) {
        return std::nullopt;
    }
    const std::optional<QByteArray> der =
        runTool("openssl", {"pkey", "-in", key.privateKeyPath, "-pubout", "-outform", "DER"});
    if (!der || der->isEmpty()) {
        return std::nullopt;
    }
    key.publicKeyBase64 = der->toBase64();
    return key;
}

QByteArray SigningKey::sign(const QString& filePath) const {
    // Ed25519 signs the message itself, hence -rawin. The other branch signs the file's SHA-256
    // digest.
    const QStringList arguments =
        kind == "ed25519" ? QStringList{"pkeyutl", "-sign", "-rawin", "-inkey", privateKeyPath, "-in", filePath}
                          : QStringList{"dgst", "-sha256", "-sign", privateKeyPath, filePath};
    const std::optional<QByteArray> signature = runTool("openssl", arguments);
    return signature ? signature->toBase64() : QByteArray();
}

std::unique_ptr<UpdateService> UpdateService::start(const QString& folder, const TestPki& pki) {
    // The constructor is private, so std::make_unique can't be used. From here each early return
    // destroys the object, which also stops a process already started.
    std::unique_ptr<UpdateService> service(new UpdateService);
    service->mScenarioPath = folder + "/scenario.json";
    service->mRequestsPath = folder + "/requests.jsonl";
    if (!writeText(service->mScenarioPath, "{}") || !writeText(service->mRequestsPath, "")) {
        return nullptr;
    }
    // Errors of the service show up in the test's output, while its standard output stays readable
    // for the port line.
    service->mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service->mProcess.start("/usr/bin/python3", {QStringLiteral(SENDER_UPDATE_SERVICE_SCRIPT), "--cert",
                                                 pki.serverCertificatePath, "--key", pki.serverKeyPath, "--scenario",
                                                 service->mScenarioPath, "--requests", service->mRequestsPath});
    if (!service->mProcess.waitForStarted(kServiceStartTimeoutMs)) {
        return nullptr;
    }
    const QDeadlineTimer deadline(kServiceStartTimeoutMs);
    // The service chooses its port and announces it in its first line. The loop waits for a
    // complete line, with one deadline for all partial reads.
    while (!service->mProcess.canReadLine()) {
        if (deadline.hasExpired() || !service->mProcess.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            return nullptr;
        }
    }
    const QByteArray line = service->mProcess.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        return nullptr;
    }
    // The number follows the 5 characters of "PORT ", so "PORT 40123" gives 40123.
    service->mPort = line.mid(5).toInt();
    return service;
}

UpdateService::~UpdateService() {
    // The service gets five seconds to end by itself before it is killed.
    mProcess.terminate();
    if (!mProcess.waitForFinished(kServiceStopTimeoutMs)) {
        mProcess.kill();
        mProcess.waitForFinished(kServiceStopTimeoutMs);
    }
}

QString UpdateService::baseAddress() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(mPort);
}

// The list replaces the whole scenario, so a path missing from it is no longer configured. If a
// path occurs twice, the later route wins.
void UpdateService::setRoutes(const std::vector<std::pair<QString, Route>>& routes) {
    QJsonObject scenario;
    for (const auto& [path, route] : routes) {
        QJsonObject entry{{"status", route.status}, {"mode", route.mode}, {"after", route.after}};
        if (!route.bodyFile.isEmpty()) {
            entry["body_file"] = route.bodyFile;
        }
        scenario[path] = entry;
    }
    writeText(mScenarioPath, QJsonDocument(scenario).toJson());
}

std::vector<QJsonObject> UpdateService::requests() const {
    std::vector<QJsonObject> requests;
    QFile file(mRequestsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return requests;
    }
    // The log holds one JSON object a line.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty()) {
            requests.push_back(QJsonDocument::fromJson(line).object());
        }
    }
    return requests;
}

}  // namespace updatetest
