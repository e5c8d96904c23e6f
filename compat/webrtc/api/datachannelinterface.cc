/*
 * Turns a data channel state into lower-case text, such as kClosing into "closing".
 */
#include "api/datachannelinterface.h"

namespace webrtc {

const char* DataChannelInterface::DataStateString(DataState state) {
    switch (state) {
    case kConnecting: return "connecting";
    case kOpen: return "open";
    case kClosing: return "closing";
    case kClosed: return "closed";
    }
    // Reached only by a value outside the four enumerators.
    return "";
}

}  // namespace webrtc
