/*
 * Decides whether a stream may go on by comparing the fingerprint of the receiver's public key
 * with the one remembered for its address. A key seen for the first time is accepted, and a
 * different key later is refused. Each outcome is logged with its reason.
 */
#include "sender/app/remote_view/receiver_key_check.h"

#include <QDebug>

#include "sender/source_provider/public_key_fingerprint.h"

namespace remoteview {

using wcpsourceprovider::KnownReceivers;

bool isKnownReceiverKey(const KnownReceivers& knownReceivers, const QString& address,
                        const QSslCertificate& certificate) {
    const QByteArray fingerprint = wcpsourceprovider::publicKeyFingerprint(certificate);
    // Without a fingerprint there is nothing to compare, so the stream is refused before the store
    // is asked and nothing is remembered.
    if (fingerprint.isEmpty()) {
        qWarning().noquote() << "RtspController:: open the receiver" << address
                             << "presented no readable certificate; stream refused";
        return false;
    }
    QByteArray remembered;
    QString problem;
    const QString path = knownReceivers.path();
    switch (knownReceivers.check(address, fingerprint, &remembered, &problem)) {
    case KnownReceivers::Verdict::Known:
        qInfo().noquote() << "RtspController:: open the receiver" << address << "presented its known key";
        return true;
    case KnownReceivers::Verdict::Learned:
        qInfo().noquote() << "RtspController:: open first connection to the receiver" << address
                          << ": its key sha256:" + QString::fromLatin1(fingerprint) << "is remembered";
        return true;
    // Accepted like any first connection, but since nothing was stored, the next one has no key to
    // be compared with.
    case KnownReceivers::Verdict::NotRemembered:
        qWarning().noquote() << "RtspController:: open first connection to the receiver" << address
                             << ": its key sha256:" + QString::fromLatin1(fingerprint) << "could not be remembered in"
                             << path;
        return true;
    // The store itself could not be used, so the key was not judged; this is refused rather than
    // treated as a first connection.
    case KnownReceivers::Verdict::Untrusted:
        qWarning().noquote() << "RtspController:: open stream refused: the receivers' keys in" << path
                             << "cannot be used for the receiver" << address + ":" << problem;
        return false;
    // Leaves the switch for the refusal below, so a value without a case of its own would be
    // refused as well.
    case KnownReceivers::Verdict::Mismatch: break;
    }
    qWarning().noquote() << "RtspController:: open stream refused: the receiver" << address
                         << "presented the key sha256:" + QString::fromLatin1(fingerprint)
                         << "not the key sha256:" + QString::fromLatin1(remembered)
                         << "remembered for it; if the receiver was reset or replaced, remove its line from" << path;
    return false;
}

}  // namespace remoteview
