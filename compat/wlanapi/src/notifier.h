// Delivers the service's notifications, in the order they were posted, on a thread of the
// service, to every client registered for their source.
#pragma once

#include "wlanapi.h"
#include "wlanapi/simulation.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace compat::wlanapi::detail {

class Notifier {
public:
    Notifier() = default;
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void post(sim::Notification notification);

    // Registers the client or replaces its registration; `previous` gets the sources it had.
    void subscribe(HANDLE client, DWORD sources, bool ignoreDuplicate, WLAN_NOTIFICATION_CALLBACK callback,
                   PVOID context, DWORD* previous);
    // Removes the client's registration, then waits until no callback of it runs (not when
    // called on the delivery thread, where that callback is the caller).
    void unsubscribe(HANDLE client, DWORD* previous);
    // Drops what is queued and every registration, waiting as unsubscribe does.
    void clear();

    bool waitUntilIdle(std::chrono::milliseconds limit);

private:
    struct Registration {
        DWORD sources = WLAN_NOTIFICATION_SOURCE_NONE;
        bool ignoreDuplicate = false;
        WLAN_NOTIFICATION_CALLBACK callback = nullptr;
        PVOID context = nullptr;
        std::optional<sim::Notification> last;
    };

    void run();
    bool onDeliveryThread() const;

    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mProgress;
    std::deque<sim::Notification> mQueue;
    std::map<HANDLE, Registration> mClients;
    HANDLE mDelivering = nullptr;
    bool mBusy = false;
    bool mStopping = false;
    std::thread mThread;
};

}  // namespace compat::wlanapi::detail
