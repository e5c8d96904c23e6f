#ifndef API_MEDIACONSTRAINTSINTERFACE_H_
#define API_MEDIACONSTRAINTSINTERFACE_H_

namespace webrtc {

// Constraints on a source; the layer's sources take none, so callers pass null.
class MediaConstraintsInterface {
public:
    virtual ~MediaConstraintsInterface() {}
};

}  // namespace webrtc

#endif  // API_MEDIACONSTRAINTSINTERFACE_H_
