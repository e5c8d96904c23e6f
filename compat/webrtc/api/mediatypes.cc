/*
 * Maps a media type to lower-case text; a value outside the three enumerators gives an empty
 * string.
 */
#include "api/mediatypes.h"

namespace cricket {

std::string MediaTypeToString(MediaType type) {
    switch (type) {
    case MEDIA_TYPE_AUDIO: return "audio";
    case MEDIA_TYPE_VIDEO: return "video";
    case MEDIA_TYPE_DATA: return "data";
    }
    return "";
}

}  // namespace cricket
