/*
 * Turns FOURCC codes and formats into readable text, such as "I420 1280x720x30".
 */
#include "media/base/videocommon.h"

#include <sstream>

namespace cricket {

std::string GetFourccName(uint32_t fourcc) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        name.push_back(static_cast<char>((fourcc >> (8 * i)) & 0xFF));
    }
    return name;
}

std::string VideoFormat::ToString() const {
    std::string fourccName = GetFourccName(fourcc) + " ";
    for (char c : fourccName) {
        // An unprintable code such as FOURCC_ANY is dropped whole; the break is required, because
        // the assignment invalidates the loop's iterators.
        if (c < 32 || c > 126) {
            fourccName = "";
            break;
        }
    }
    std::ostringstream text;
    text << fourccName << width << "x" << height << "x" << IntervalToFpsFloat(interval);
    return text.str();
}

}  // namespace cricket
