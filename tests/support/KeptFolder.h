#pragma once
// A folder in which nothing can be renamed, made or removed for as long as the object
// lives: the way a test keeps an odd entry where the app would set it aside (the app
// mends a file in the place of one of its folders by renaming it; here it cannot, as on
// a read-only disk).
// - Where the user and the file system can, the folder is made immutable, which holds
//   root too (ImmutableFolder).
// - Otherwise, for a user who is not root, its mode becomes 0500 (no write permission,
//   nothing for others): the owner's own mode keeps the owner out. This holds only
//   while the app leaves such a folder's mode as it is; so the app's own look at a
//   folder (as every path it makes under it takes) is tried first, and should it give
//   the folder its write permission back, nothing without privilege keeps the folder,
//   and held() is false.
// - Root writes in any folder whatever its mode: without the flag, held() is false.
// Where held() is false, the test skips with why().
#include "support/ImmutableFolder.h"

#include "Platform/Paths.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class KeptFolder {
public:
    explicit KeptFolder(const std::string& folder) : folder_(folder) {
        immutable_.emplace(folder);
        if (immutable_->held()) return;
        immutable_.reset();
        if (::geteuid() == 0) {
            why_ = "no folder can be made immutable here, and root writes in a folder whatever its mode";
            return;
        }
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            why_ = "no folder stands at " + folder;
            return;
        }
        mode_ = st.st_mode & 07777;
        // The owner may enter and read it; nobody else may do anything in it (a folder of
        // the app's data that others may enter is closed to them, 0700).
        if (::chmod(folder.c_str(), 0500) != 0) {
            why_ = "the folder's write permission cannot be taken away";
            return;
        }
        shut_ = true;
        platform::paths::makePrivateFolders(folder);
        if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & 0200)) {
            release();
            why_ = "the app gives a folder that shuts its owner out its write permission back, and this user "
                   "cannot make a folder immutable";
        }
    }
    ~KeptFolder() { release(); }
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

    bool held() const { return (immutable_ && immutable_->held()) || shut_; }
    // Why the folder cannot be kept; empty while it is.
    const std::string& why() const { return why_; }

    void release() {
        if (immutable_) immutable_->release();
        immutable_.reset();
        if (shut_) ::chmod(folder_.c_str(), mode_);
        shut_ = false;
    }

private:
    std::string folder_;
    std::optional<ImmutableFolder> immutable_;
    bool shut_ = false;
    mode_t mode_ = 0;
    std::string why_;
};

} // namespace testsupport
