// A table of objects reached through opaque handle values. Handles are counted up from a
// base and never reused while the process runs, so a stale handle finds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace compat::win32 {

template <typename Object>
class HandleTable {
public:
    explicit HandleTable(std::uintptr_t base) : mNext(base) {}

    template <typename Handle>
    Handle add(std::shared_ptr<Object> object) {
        std::lock_guard<std::mutex> lock(mMutex);
        mNext += 4;
        mObjects.emplace(mNext, std::move(object));
        return reinterpret_cast<Handle>(mNext);
    }

    template <typename Handle>
    std::shared_ptr<Object> find(Handle handle) const {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mObjects.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == mObjects.end() ? nullptr : it->second;
    }

    template <typename Handle>
    bool remove(Handle handle) {
        std::shared_ptr<Object> removed;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            auto it = mObjects.find(reinterpret_cast<std::uintptr_t>(handle));
            if (it == mObjects.end())
                return false;
            removed = std::move(it->second);
            mObjects.erase(it);
        }
        return true;  // the object dies here, outside the lock
    }

    std::size_t size() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mObjects.size();
    }

private:
    mutable std::mutex mMutex;
    std::uintptr_t mNext;
    std::map<std::uintptr_t, std::shared_ptr<Object>> mObjects;
};

}  // namespace compat::win32
