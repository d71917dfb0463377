/*
 * Appends entries to one list under a mutex, so calls from several threads are ordered by when
 * each gets the lock.
 */
#include "Platform/sdk/CallLog.h"

#include "Platform/Singletons.h"

#include <memory>
#include <mutex>

namespace platform::sdk {
namespace {
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
};
std::shared_ptr<Log> log() {
    return Singletons::get<Log>([] { return std::make_shared<Log>(); });
}
} // namespace

void CallLog::record(std::string entry) {
    auto l = log();
    std::lock_guard<std::mutex> lock(l->mutex);
    l->entries.push_back(std::move(entry));
}

std::vector<std::string> CallLog::entries() {
    auto l = log();
    std::lock_guard<std::mutex> lock(l->mutex);
    // The copy is made under the lock, so later records or a clear leave the caller's list
    // unchanged.
    return l->entries;
}

void CallLog::clear() {
    auto l = log();
    std::lock_guard<std::mutex> lock(l->mutex);
    l->entries.clear();
}

} // namespace platform::sdk
