#pragma once

#include <memory>

namespace wirelesscollaborationprotocol {

// Server role: puts a copy of an accepted request's record into its slot (releasing the one it
// held) and hands the record itself to the handler's operation, when a handler is set.
template <typename Record, typename Handler>
void fillRequestSlot(std::shared_ptr<Record>& slot, Record& record, Handler* handler,
                     void (Handler::*operation)(Record*)) {
    slot = std::make_shared<Record>(record);
    if (handler != nullptr) {
        (handler->*operation)(&record);
    }
}

}  // namespace wirelesscollaborationprotocol
