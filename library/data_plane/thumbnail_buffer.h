#ifndef LIBRARY_DATA_PLANE_THUMBNAIL_BUFFER_H_
#define LIBRARY_DATA_PLANE_THUMBNAIL_BUFFER_H_

#include <cstdint>

// One moderation thumbnail as received: the encoded image's byte count and its bytes. The
// bytes belong to the peer connection client's thumbnail pool and stay valid until the pool is
// next cleared (a new set begins) or the client is destroyed; receivers of a set read them
// during the report.
struct ThumbnailBuffer {
    int32_t size;
    uint8_t* data;
};

#endif  // LIBRARY_DATA_PLANE_THUMBNAIL_BUFFER_H_
