#include "Platform/DataFolderLock.h"

#include "Platform/OwnFile.h"
#include "Platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

DataFolderLock::DataFolderLock(const std::string& folder) {
    // Made as the app makes its folders: never through a link in the place of one.
    paths::makePrivateFolders(folder);
    const std::string path = (std::filesystem::path(folder) / "app.lock").string();
    // Opened as the app's own file: a link at the name (one to nowhere would have the
    // lock made outside the folder), a folder or a pipe there is moved aside and the lock
    // file made in its place.
    const auto opened = ownfile::openSettingAside(path, O_RDWR | O_CREAT, 0600);
    const int fd = opened.fd;
    if (fd < 0) {
        failure_ = "cannot open " + path + ": it " + opened.reason;
        return;
    }
    // A lock an earlier run left readable by others is this user's alone, like the rest.
    ownfile::makePrivate(path);
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        failure_ = error == EWOULDBLOCK ? "another copy of the app is using the data folder " + folder
                                        : "cannot lock " + path + ": " + std::strerror(error);
        return;
    }
    fd_ = fd;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace platform
