#ifndef P2P_BASE_PORTALLOCATOR_H_
#define P2P_BASE_PORTALLOCATOR_H_

namespace cricket {

// Gathers local ICE candidates. The layer's ICE agent gathers itself, so a peer connection is
// always created without an allocator of its own.
class PortAllocator {
public:
    virtual ~PortAllocator() {}
};

}  // namespace cricket

#endif  // P2P_BASE_PORTALLOCATOR_H_
