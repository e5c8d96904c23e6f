#pragma once

#include <QSslCertificate>
#include <QString>

#include "sender/source_provider/known_receivers.h"

namespace remoteview {

// Holds the certificate that a receiver's RTSPS server presented to the key remembered for the
// receiver's address in the same store, and by the same rules, as the protocol channel: the
// remembered key, or a first contact (then remembered), is accepted; another key, a certificate
// that does not read, or a store that cannot be trusted is refused. Each verdict is logged.
bool isKnownReceiverKey(const wcpsourceprovider::KnownReceivers& knownReceivers, const QString& address,
                        const QSslCertificate& certificate);

}  // namespace remoteview
