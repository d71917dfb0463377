#pragma once
// A hold on a data folder for one running copy of the app: an exclusive lock on the
// file "app.lock" in it (made when missing), kept while the object lives and let go by
// the system when the process ends, however it ends. Two copies writing one store and
// one set of settings would lose each other's changes, so a second copy finds the lock
// taken and stops.
//
//   DataFolderLock lock(platform::paths::root());
//   if (!lock.held()) { /* another copy runs on this folder */ }
#include <string>

namespace platform {

class DataFolderLock {
public:
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Why the hold failed: another copy holds it, or the lock file could not be made
    // (with the system's reason); empty while held.
    const std::string& failure() const { return failure_; }

private:
    int fd_ = -1;
    std::string failure_;
};

} // namespace platform
