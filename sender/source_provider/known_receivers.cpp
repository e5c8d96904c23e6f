#include "sender/source_provider/known_receivers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The fingerprint on file for the address; lines that do not read are skipped.
QByteArray readFingerprint(const QString& path, const QString& address) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() != 2 || fields[0] != address || !fields[1].startsWith(QLatin1String(kFingerprintPrefix))) {
            continue;
        }
        const QByteArray fingerprint = fields[1].mid(int(sizeof kFingerprintPrefix) - 1).toLatin1().toLower();
        if (isFingerprint(fingerprint)) {
            return fingerprint;
        }
    }
    return {};
}

}  // namespace

QString KnownReceivers::defaultPath() {
    return QDir::homePath() + QStringLiteral("/.quorvane/known_receivers");
}

KnownReceivers::KnownReceivers(QString path) : mPath(std::move(path)) {}

QByteArray KnownReceivers::rememberedFingerprint(const QString& address) const {
    std::lock_guard<std::mutex> lock(fileMutex());
    return readFingerprint(mPath, address);
}

KnownReceivers::Verdict KnownReceivers::check(const QString& address, const QByteArray& fingerprint,
                                              QByteArray* remembered) const {
    std::lock_guard<std::mutex> lock(fileMutex());
    const QByteArray onFile = readFingerprint(mPath, address);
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
    QFile file(mPath);
    const bool isNew = !file.exists();
    bool endsOpen = false;
    if (!isNew && file.open(QIODevice::ReadOnly)) {
        endsOpen = file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n";
        file.close();
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    if (isNew) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(kFileHeader);
    } else if (endsOpen) {
        file.write("\n");
    }
    const QByteArray line = address.toUtf8() + ' ' + kFingerprintPrefix + fingerprint + '\n';
    return file.write(line) == line.size() && file.flush();
}

}  // namespace wcpsourceprovider
