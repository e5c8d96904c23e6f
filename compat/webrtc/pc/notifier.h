// Keeps the observers of a track or source and tells them of changes.
#ifndef PC_NOTIFIER_H_
#define PC_NOTIFIER_H_

#include <algorithm>
#include <mutex>
#include <vector>

#include "api/mediastreaminterface.h"

namespace webrtc {

// Adds the observer list to the interface T. An observer registered twice is told twice, and one
// UnregisterObserver removes both entries.
template <class T>
class Notifier : public T {
public:
    void RegisterObserver(ObserverInterface* observer) override {
        std::lock_guard<std::mutex> lock(mObserversMutex);
        mObservers.push_back(observer);
    }
    void UnregisterObserver(ObserverInterface* observer) override {
        std::lock_guard<std::mutex> lock(mObserversMutex);
        mObservers.erase(std::remove(mObservers.begin(), mObservers.end(), observer), mObservers.end());
    }

protected:
    void FireOnChanged() {
        // The callbacks run on a copy, outside the lock, so that an observer may unregister itself
        // in OnChanged. One that another thread removes meanwhile can still get a last call.
        std::vector<ObserverInterface*> observers;
        {
            std::lock_guard<std::mutex> lock(mObserversMutex);
            observers = mObservers;
        }
        for (ObserverInterface* observer : observers) {
            observer->OnChanged();
        }
    }

private:
    std::mutex mObserversMutex;
    // Not owned: an observer must unregister before it is destroyed.
    std::vector<ObserverInterface*> mObservers;
};

}  // namespace webrtc

#endif  // PC_NOTIFIER_H_
