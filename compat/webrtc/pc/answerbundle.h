// A remote answer as webrtcbin can apply it. With max-bundle, webrtcbin carries every section on
// the transport of the answer's BUNDLE tag; when the answer refuses the offer's first section
// (port 0, left out of the group), that transport is a new one that gathered no candidates. The
// refused sections therefore go back into the group, inactive, with the accepted transport's
// ICE and DTLS attributes, so that the offer's own transport carries the accepted sections.
#ifndef PC_ANSWERBUNDLE_H_
#define PC_ANSWERBUNDLE_H_

#include <string>
#include <vector>

namespace webrtc {

struct BundledAnswer {
    std::string sdp;                        // what webrtcbin is given
    std::vector<std::string> rejectedMids;  // the sections the answer refused
    std::string transportMid;               // the answer's BUNDLE tag: local candidates name it
    int transportIndex = 0;                 // its m-line index
};

// False when the text is not SDP.
bool bundleAnswer(const std::string& answer, BundledAnswer* result);

}  // namespace webrtc

#endif  // PC_ANSWERBUNDLE_H_
