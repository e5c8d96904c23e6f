#include "sender/source_provider/known_receivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace wcpsourceprovider {

namespace {

const char kFingerprintPrefix[] = "sha256:";

const char kFileHeader[] =
    "# Receivers this sender has met: the receiver's address, then the SHA-256 fingerprint of\n"
    "# the public key it presented the first time. A later connection to that address is\n"
    "# accepted only with the same key. Delete a receiver's line to forget it.\n";

// One lock for every reader and writer of the file in this process.
std::mutex& fileMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isStorableAddress(const QString& address) {
    if (address.isEmpty() || address.startsWith(QLatin1Char('#'))) {
        return false;
    }
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool isFingerprint(const QByteArray& text) {
    if (text.size() != 64) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// What the file says about one address.
struct Lookup {
    QByteArray fingerprint;  // the remembered key; empty when none
    QString problem;         // why the file cannot be trusted; empty when it can
};

// Other users could change what the file remembers: it belongs to someone else, others may
// write it, or a group other than the owner's own may write it.
bool othersMayChange(const QFileInfo& info) {
    const QFileDevice::Permissions permissions = info.permissions();
    return info.ownerId() != ::getuid() || (permissions & QFileDevice::WriteOther) ||
           ((permissions & QFileDevice::WriteGroup) && info.groupId() != ::getgid());
}

// The fingerprint on file for the address. Comments, blank lines and other addresses' lines
// that do not read are skipped; when lines name the address but none of them reads, the
// address's key is unknown and the file is not trusted for it.
Lookup lookUp(const QString& path, const QString& address) {
    const QFileInfo info(path);
    if (!info.exists()) {
        return {};
    }
    if (othersMayChange(info)) {
        return {{}, QStringLiteral("other users may change the file; make it writable by its owner only")};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {{}, QStringLiteral("the file cannot be read")};
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    bool damaged = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
        if (fields[0] != address) {
            continue;
        }
        const QByteArray fingerprint = fields.size() == 2 && fields[1].startsWith(QLatin1String(kFingerprintPrefix))
                                           ? fields[1].mid(int(sizeof kFingerprintPrefix) - 1).toLatin1().toLower()
                                           : QByteArray();
        if (isFingerprint(fingerprint)) {
            return {fingerprint, {}};
        }
        damaged = true;
    }
    if (file.error() != QFileDevice::NoError) {
        return {{}, QStringLiteral("the file cannot be read")};
    }
    return {{}, damaged ? QStringLiteral("its line in the file does not read; correct or delete it") : QString()};
}

}  // namespace

QString KnownReceivers::defaultPath() {
    return QDir::homePath() + QStringLiteral("/.quorvane/known_receivers");
}

KnownReceivers::KnownReceivers(QString path) : mPath(std::move(path)) {}

QByteArray KnownReceivers::rememberedFingerprint(const QString& address) const {
    std::lock_guard<std::mutex> lock(fileMutex());
    return lookUp(mPath, address).fingerprint;
}

KnownReceivers::Verdict KnownReceivers::check(const QString& address, const QByteArray& fingerprint,
                                              QByteArray* remembered, QString* problem) const {
    std::lock_guard<std::mutex> lock(fileMutex());
    const Lookup lookup = lookUp(mPath, address);
    if (!lookup.problem.isEmpty()) {
        if (problem != nullptr) {
            *problem = lookup.problem;
        }
        return Verdict::Untrusted;
    }
    const QByteArray& onFile = lookup.fingerprint;
    if (!onFile.isEmpty()) {
        if (onFile == fingerprint) {
            return Verdict::Known;
        }
        if (remembered != nullptr) {
            *remembered = onFile;
        }
        return Verdict::Mismatch;
    }
    return append(address, fingerprint) ? Verdict::Learned : Verdict::NotRemembered;
}

bool KnownReceivers::append(const QString& address, const QByteArray& fingerprint) const {
    if (!isStorableAddress(address) || !isFingerprint(fingerprint)) {
        return false;
    }
    const QFileInfo info(mPath);
    if (!QDir().mkpath(info.absolutePath())) {
        return false;
    }
    QFile existing(mPath);
    bool endsOpen = false;
    if (existing.open(QIODevice::ReadOnly)) {
        endsOpen = existing.size() > 0 && existing.seek(existing.size() - 1) && existing.read(1) != "\n";
        existing.close();
    }
    // A new file is readable and writable by its owner only from its first moment.
    const QByteArray nativePath = QFile::encodeName(mPath);
    int descriptor = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool isNew = descriptor >= 0;
    if (!isNew && errno == EEXIST) {
        descriptor = ::open(nativePath.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (descriptor < 0) {
        return false;
    }
    QByteArray text = isNew ? QByteArray(kFileHeader) : endsOpen ? QByteArray("\n") : QByteArray();
    text += address.toUtf8() + ' ' + kFingerprintPrefix + fingerprint + '\n';
    // One write: appended whole, never interleaved with another writer's line.
    const char* data = text.constData();
    qint64 left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        data += written;
        left -= written;
    }
    ::close(descriptor);
    return left == 0;
}

}  // namespace wcpsourceprovider
