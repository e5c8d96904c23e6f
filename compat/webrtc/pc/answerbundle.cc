/*
 * Rewrites a remote answer that refuses sections so that they rejoin the BUNDLE group.
 * bundleAnswer first walks the sections to note the refused ones and find the accepted one that
 * the group names first, whose transport attributes serve as the model. A second walk revives the
 * refused sections as inactive and rebuilds the group in section order. When nothing was refused,
 * or no such section is found, the text is returned as it came.
 */
#include "pc/answerbundle.h"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "pc/gstsupport.h"

namespace webrtc {
namespace {

const char* const kTransportAttributes[] = {"ice-ufrag", "ice-pwd", "fingerprint", "setup"};
const char* const kDirections[] = {"sendrecv", "sendonly", "recvonly", "inactive"};

// Returns the mids of the first BUNDLE group, so "BUNDLE 1 2" gives "1" and "2". Without a group
// the result is empty and index is left untouched; bundleAnswer uses the index only once a tag was
// found, which needs a group.
std::vector<std::string> bundleGroup(const GstSDPMessage* message, guint* index) {
    for (guint i = 0; i < gst_sdp_message_attributes_len(message); ++i) {
        const GstSDPAttribute* attribute = gst_sdp_message_get_attribute(message, i);
        if (g_strcmp0(attribute->key, "group") != 0 || !attribute->value ||
            std::string(attribute->value).rfind("BUNDLE", 0) != 0) {
            continue;
        }
        std::istringstream words(attribute->value + 6);
        std::vector<std::string> mids;
        for (std::string mid; words >> mid;) {
            mids.push_back(mid);
        }
        *index = i;
        return mids;
    }
    return {};
}

std::string midOf(const GstSDPMedia* media) {
    const gchar* mid = gst_sdp_media_get_attribute_val(media, "mid");
    return mid ? mid : "";
}

void removeAttribute(GstSDPMedia* media, const char* key) {
    // Runs from the end because a removal shifts the later attributes down; going forward would
    // skip the one after each removal.
    for (guint i = gst_sdp_media_attributes_len(media); i > 0; --i) {
        if (g_strcmp0(gst_sdp_media_get_attribute(media, i - 1)->key, key) == 0) {
            gst_sdp_media_remove_attribute(media, i - 1);
        }
    }
}

}  // namespace

// Example: sections 0, 1 and 2, with section 0 at port 0 and the group "BUNDLE 1 2". The tag is
// section 1, so transportMid is "1" and transportIndex is 1. Section 0 gets that section's
// transport attributes, and the group becomes "BUNDLE 0 1 2", which puts the first section in
// front again.
bool bundleAnswer(const std::string& answer, BundledAnswer* result) {
    const gstsupport::SdpMessagePtr message = gstsupport::parseSdp(answer);
    if (!message) {
        return false;
    }
    *result = BundledAnswer();
    result->sdp = answer;
    guint groupIndex = 0;
    const std::vector<std::string> group = bundleGroup(message.get(), &groupIndex);
    const guint count = gst_sdp_message_medias_len(message.get());
    const GstSDPMedia* tag = nullptr;
    for (guint i = 0; i < count; ++i) {
        const GstSDPMedia* media = gst_sdp_message_get_media(message.get(), i);
        const std::string mid = midOf(media);
        if (gst_sdp_media_get_port(media) == 0) {
            result->rejectedMids.push_back(mid);
        } else if (!group.empty() && mid == group.front()) {
            tag = media;
            result->transportMid = mid;
            result->transportIndex = static_cast<int>(i);
        }
    }
    if (result->rejectedMids.empty() || !tag) {
        // Without a tag, local candidates are named after the first section, and transportIndex
        // keeps its default of 0.
        if (!tag && count > 0) {
            result->transportMid = midOf(gst_sdp_message_get_media(message.get(), 0));
        }
        return true;
    }
    std::string groupValue = "BUNDLE";
    for (guint i = 0; i < count; ++i) {
        auto* media = const_cast<GstSDPMedia*>(gst_sdp_message_get_media(message.get(), i));
        const std::string mid = midOf(media);
        const bool rejected =
            std::find(result->rejectedMids.begin(), result->rejectedMids.end(), mid) != result->rejectedMids.end();
        // A section without a mid cannot be named in a group, so it is not revived.
        if (rejected && !mid.empty()) {
            // Any port other than 0 stops the section from counting as refused.
            gst_sdp_media_set_port_info(media, 9, 1);
            for (const char* key : kTransportAttributes) {
                const gchar* value = gst_sdp_media_get_attribute_val(tag, key);
                // An attribute that the tag section lacks is not touched, so the section keeps its
                // own value, if it has one.
                if (value) {
                    removeAttribute(media, key);
                    gst_sdp_media_add_attribute(media, key, value);
                }
            }
            // The old direction has to go first, or the section would carry two.
            for (const char* direction : kDirections) {
                removeAttribute(media, direction);
            }
            gst_sdp_media_add_attribute(media, "inactive", nullptr);
        }
        if (rejected || std::find(group.begin(), group.end(), mid) != group.end()) {
            // Added in section order, not in the order of the answer's group, so a revived first
            // section becomes the new tag.
            groupValue += " " + mid;
        }
    }
    GstSDPAttribute attribute;
    gst_sdp_attribute_set(&attribute, "group", groupValue.c_str());
    gst_sdp_message_replace_attribute(message.get(), groupIndex, &attribute);
    result->sdp = gstsupport::sdpText(message.get()).get();
    return true;
}

}  // namespace webrtc
