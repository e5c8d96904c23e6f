/*
 * Tells audio, video and data apart and declares their conversion to text.
 */
#ifndef API_MEDIATYPES_H_
#define API_MEDIATYPES_H_

#include <string>

namespace cricket {

enum MediaType { MEDIA_TYPE_AUDIO, MEDIA_TYPE_VIDEO, MEDIA_TYPE_DATA };

std::string MediaTypeToString(MediaType type);

}  // namespace cricket

#endif  // API_MEDIATYPES_H_
