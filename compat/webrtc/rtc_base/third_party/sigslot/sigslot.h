// The part of sigslot that the video capturer's base class brings: objects that can be
// connected to signals, and a one-argument signal.
#ifndef RTC_BASE_THIRD_PARTY_SIGSLOT_SIGSLOT_H_
#define RTC_BASE_THIRD_PARTY_SIGSLOT_SIGSLOT_H_

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace sigslot {

class single_threaded {};
class multi_threaded_local {};

// Base of a class whose methods are connected to signals.
template <class mt_policy = single_threaded>
class has_slots {
public:
    has_slots() = default;
    virtual ~has_slots() = default;
};

// A signal with arguments; each connected slot is called in connection order.
template <class... Args>
class signal {
public:
    template <class Dest>
    void connect(Dest* object, void (Dest::*method)(Args...)) {
        std::lock_guard<std::mutex> lock(mMutex);
        mSlots.push_back({object, [object, method](Args... args) { (object->*method)(args...); }});
    }

    void disconnect(const void* object) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mSlots.begin(); it != mSlots.end();) {
            it = it->first == object ? mSlots.erase(it) : it + 1;
        }
    }

    void disconnect_all() {
        std::lock_guard<std::mutex> lock(mMutex);
        mSlots.clear();
    }

    void operator()(Args... args) {
        std::vector<std::pair<const void*, std::function<void(Args...)>>> slots;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            slots = mSlots;
        }
        for (auto& slot : slots) {
            slot.second(args...);
        }
    }

private:
    std::mutex mMutex;
    std::vector<std::pair<const void*, std::function<void(Args...)>>> mSlots;
};

template <class A1, class mt_policy = single_threaded>
using signal1 = signal<A1>;
template <class A1, class A2, class mt_policy = single_threaded>
using signal2 = signal<A1, A2>;

}  // namespace sigslot

#endif  // RTC_BASE_THIRD_PARTY_SIGSLOT_SIGSLOT_H_
