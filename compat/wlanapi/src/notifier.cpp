/*
 * Queues notifications and hands them, one at a time, to the registered clients on a single
 * delivery thread. post appends and wakes the thread; run takes the front entry and calls each
 * matching client with mMutex released, so a callback may call back into the notifier or the
 * service. mDelivering names the client whose callback is running and mBusy covers a
 * notification's whole round; unsubscribe, clear and waitUntilIdle wait on these through
 * mProgress.
 */
#include "compat/wlanapi/src/notifier.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace compat::wlanapi::detail {

namespace {

bool sameNotification(const sim::Notification& a, const sim::Notification& b) {
    return a.source == b.source && a.code == b.code && a.interfaceGuid == b.interfaceGuid && a.data == b.data;
}

// The data lie in a block of exactly their size, so that a callback reading past them is caught.
void deliver(const sim::Notification& notification, WLAN_NOTIFICATION_CALLBACK callback, PVOID context) {
    void* data = nullptr;
    if (!notification.data.empty()) {
        data = std::malloc(notification.data.size());
        if (data == nullptr) {
            return;
        }
        std::memcpy(data, notification.data.data(), notification.data.size());
    }
    WLAN_NOTIFICATION_DATA record{};
    record.NotificationSource = notification.source;
    record.NotificationCode = notification.code;
    record.InterfaceGuid = notification.interfaceGuid;
    record.dwDataSize = static_cast<DWORD>(notification.data.size());
    record.pData = data;
    callback(&record, context);
    std::free(data);
}

}  // namespace

// Stopping wins over the queue: run leaves its loop before taking another entry, so what is still
// queued is dropped. A callback already running is waited for by the join.
Notifier::~Notifier() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    if (mThread.joinable()) {
        mThread.join();
    }
}

void Notifier::post(sim::Notification notification) {
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.push_back(std::move(notification));
    // The thread starts with the first notification, so a notifier that never posts has none to
    // join.
    if (!mThread.joinable()) {
        mThread = std::thread(&Notifier::run, this);
    }
    mWake.notify_all();
}

void Notifier::subscribe(HANDLE client, DWORD sources, bool ignoreDuplicate, WLAN_NOTIFICATION_CALLBACK callback,
                         PVOID context, DWORD* previous) {
    std::lock_guard<std::mutex> lock(mMutex);
    // A new client gets a default entry here, so `previous` reads WLAN_NOTIFICATION_SOURCE_NONE
    // for it.
    Registration& registration = mClients[client];
    if (previous != nullptr) {
        *previous = registration.sources;
    }
    registration.sources = sources;
    registration.ignoreDuplicate = ignoreDuplicate;
    registration.callback = callback;
    registration.context = context;
}

void Notifier::unsubscribe(HANDLE client, DWORD* previous) {
    std::unique_lock<std::mutex> lock(mMutex);
    const auto found = mClients.find(client);
    if (previous != nullptr) {
        *previous = found == mClients.end() ? WLAN_NOTIFICATION_SOURCE_NONE : found->second.sources;
    }
    if (found != mClients.end()) {
        mClients.erase(found);
    }
    // On the delivery thread the running callback is the caller, and waiting for it to end would
    // never finish.
    if (!onDeliveryThread()) {
        mProgress.wait(lock, [&] { return mDelivering != client; });
    }
}

void Notifier::clear() {
    std::unique_lock<std::mutex> lock(mMutex);
    mQueue.clear();
    mClients.clear();
    if (!onDeliveryThread()) {
        mProgress.wait(lock, [&] { return mDelivering == nullptr; });
    }
    mProgress.notify_all();
}

bool Notifier::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mMutex);
    // A callback asking this is itself the reason mBusy is set, so it gets false at once instead
    // of using up the limit.
    if (onDeliveryThread()) {
        return false;
    }
    return mProgress.wait_for(lock, limit, [&] { return mQueue.empty() && !mBusy; });
}

bool Notifier::onDeliveryThread() const {
    return mThread.get_id() == std::this_thread::get_id();
}

void Notifier::run() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWake.wait(lock, [&] { return mStopping || !mQueue.empty(); });
        if (mStopping) {
            break;
        }
        const sim::Notification notification = std::move(mQueue.front());
        mQueue.pop_front();
        mBusy = true;
        // The handles are copied because callbacks may add or remove clients while the lock is
        // open, which could invalidate an iterator into mClients. Each client is looked up again
        // before its turn, so one removed meanwhile is skipped.
        std::vector<HANDLE> clients;
        for (const auto& entry : mClients) {
            clients.push_back(entry.first);
        }
        for (HANDLE client : clients) {
            const auto found = mClients.find(client);
            if (found == mClients.end() || (found->second.sources & notification.source) == 0) {
                continue;
            }
            Registration& registration = found->second;
            // Only the last notification delivered to this client counts: A, A, B, A arrives as A,
            // B, A.
            if (registration.ignoreDuplicate && registration.last &&
                sameNotification(*registration.last, notification)) {
                continue;
            }
            registration.last = notification;
            // Copied while locked, since the registration may be replaced or erased once the lock
            // opens. mDelivering is set before that for the same reason: unsubscribe must see that
            // this callback is under way.
            const WLAN_NOTIFICATION_CALLBACK callback = registration.callback;
            const PVOID context = registration.context;
            mDelivering = client;
            lock.unlock();
            deliver(notification, callback, context);
            lock.lock();
            mDelivering = nullptr;
            mProgress.notify_all();
        }
        mBusy = false;
        mProgress.notify_all();
    }
}

}  // namespace compat::wlanapi::detail
