#pragma once

#include <QByteArray>
#include <QString>

namespace wcpsourceprovider {

// Trust on first use for the receivers' certificates. A text file remembers, per receiver
// address, the SHA-256 fingerprint of the public key that the receiver presented the first time
// it was reached; later connections to that address are accepted only with the same key. One
// line per receiver, "<address> sha256:<64 hex digits>"; lines starting with "#" are comments.
// Deleting a receiver's line forgets it. The file is made readable and writable by its owner
// only; a file that cannot be read or that other users may change is not trusted. Safe to use
// from any thread.
class KnownReceivers {
public:
    enum class Verdict {
        Known,          // the remembered key: accept
        Learned,        // first contact: the key is now remembered; accept
        NotRemembered,  // first contact, but the file could not be written; accept this once
        Mismatch,       // another key is remembered for the address: refuse
        Untrusted,      // the file cannot be read, other users may change it, or the address's
                        // line in it does not read: refuse
    };

    // The file ".quorvane/known_receivers" in the user's home folder.
    static QString defaultPath();

    explicit KnownReceivers(QString path = defaultPath());

    const QString& path() const { return mPath; }

    // The verdict for a key (lower-case hexadecimal SHA-256) presented at the address; with
    // Mismatch, `remembered` (when given) receives the fingerprint on file; with Untrusted,
    // `problem` (when given) receives what is wrong with the file.
    Verdict check(const QString& address, const QByteArray& fingerprint, QByteArray* remembered = nullptr,
                  QString* problem = nullptr) const;

    // The fingerprint remembered for the address; empty when none.
    QByteArray rememberedFingerprint(const QString& address) const;

private:
    bool append(const QString& address, const QByteArray& fingerprint) const;

    QString mPath;
};

}  // namespace wcpsourceprovider
