/*
 * Splits an ICE candidate line at white space, checks the fixed fields by position and then looks
 * through the name and value pairs for the TCP type. The getters are meaningful once Parse has
 * returned true.
 */
#include "p2p/base/candidate.h"

#include <sstream>
#include <vector>

namespace cricket {

Candidate::Candidate() = default;

bool Candidate::Parse(const std::string& line) {
    static const std::string kPrefix = "candidate:";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) {
        return false;
    }
    std::istringstream fields(line.substr(kPrefix.size()));
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;) {
        tokens.push_back(token);
    }
    // foundation component protocol priority address port "typ" type [name value]...
    if (tokens.size() < 8 || tokens[6] != "typ") {
        return false;
    }
    try {
        // stoi stops at the first character that is no digit, so "12ab" would pass as 12;
        // comparing used (2) with the token's length (4) refuses it.
        size_t used = 0;
        mComponent = std::stoi(tokens[1], &used);
        if (used != tokens[1].size()) {
            return false;
        }
        mPriority = static_cast<uint32_t>(std::stoul(tokens[3], &used));
        if (used != tokens[3].size()) {
            return false;
        }
        mPort = std::stoi(tokens[5], &used);
        if (used != tokens[5].size() || mPort < 0 || mPort > 65535) {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    mFoundation = tokens[0];
    mProtocol = tokens[2];
    mAddress = tokens[4];
    mType = tokens[7];
    mTcpType.clear();
    // Extensions start at token 8 and come in pairs; a last name without a value is ignored.
    for (size_t i = 8; i + 1 < tokens.size(); i += 2) {
        if (tokens[i] == "tcptype") {
            mTcpType = tokens[i + 1];
        }
    }
    mLine = line;
    return true;
}

}  // namespace cricket
