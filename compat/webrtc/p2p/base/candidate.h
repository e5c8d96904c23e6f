// One ICE candidate, read from its SDP line.
#ifndef P2P_BASE_CANDIDATE_H_
#define P2P_BASE_CANDIDATE_H_

#include <cstdint>
#include <string>

namespace cricket {

class Candidate {
public:
    Candidate();

    // Reads "candidate:foundation component protocol priority address port typ type ...";
    // false when the line is not one.
    bool Parse(const std::string& line);

    const std::string& foundation() const { return mFoundation; }
    int component() const { return mComponent; }
    const std::string& protocol() const { return mProtocol; }
    uint32_t priority() const { return mPriority; }
    const std::string& address() const { return mAddress; }
    int port() const { return mPort; }
    const std::string& type() const { return mType; }
    const std::string& tcptype() const { return mTcpType; }
    // The line as read ("candidate:...").
    std::string ToString() const { return mLine; }

private:
    std::string mLine;
    std::string mFoundation;
    int mComponent = 0;
    std::string mProtocol;
    uint32_t mPriority = 0;
    std::string mAddress;
    int mPort = 0;
    std::string mType;
    std::string mTcpType;
};

}  // namespace cricket

#endif  // P2P_BASE_CANDIDATE_H_
