/*
 * Keeps the audio session's state in one shared object and answers permission requests from it.
 * The instance methods take the same mutex for each read or write and hand out copies, not
 * references into guarded state. A permission request is counted at once and settled later on the
 * global queue.
 */
#include "Platform/media/AVAudioSession.h"

#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"

#include <cstdlib>

namespace platform::media {

namespace {
// atoi stops at the first character that is no digit, so "7.1.2" gives 7. Text without a leading
// number gives 0, and both support queries then say no.
int systemMajorVersion() { return std::atoi(Device::systemVersion().c_str()); }
} // namespace

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    return Singletons::get<AVAudioSession>([] { return std::make_shared<AVAudioSession>(); });
}

bool AVAudioSession::setCategory(std::string_view category) {
    // An empty name changes neither the category nor the log. Setting the current category again
    // does add a log entry.
    if (category.empty()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = std::string(category);
    categoryLog_.push_back(category_);
    return true;
}

std::string AVAudioSession::category() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

bool AVAudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = active;
    return true;
}

bool AVAudioSession::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

std::vector<std::string> AVAudioSession::categoryLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return categoryLog_;
}

std::string AVAudioSession::currentRouteOutput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::string(category_ == AVAudioSessionCategoryPlayAndRecord ? AVAudioSessionPortBuiltInReceiver
                                                                        : AVAudioSessionPortBuiltInSpeaker);
}

bool AVAudioSession::respondsToRecordPermission() { return systemMajorVersion() >= 8; }

bool AVAudioSession::respondsToRequestRecordPermission() { return systemMajorVersion() >= 7; }

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return permission_;
}

void AVAudioSession::requestRecordPermission(std::function<void(bool granted)> response) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requests_;
    }
    // Held weakly, so a pending request does not keep the session alive; if it is gone by then,
    // the answer is no.
    std::weak_ptr<AVAudioSession> weak = Singletons::existing<AVAudioSession>();
    DispatchQueue::global()->async([weak, response = std::move(response)] {
        bool granted = false;
        if (auto self = weak.lock()) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // The scripted answer counts only here: once the state is Denied,
            // setUserAnswersRecordPermission(true) changes nothing until setRecordPermission puts
            // it back to Undetermined.
            if (self->permission_ == AVAudioSessionRecordPermission::Undetermined)
                self->permission_ = self->userGrants_ ? AVAudioSessionRecordPermission::Granted
                                                      : AVAudioSessionRecordPermission::Denied;
            granted = self->permission_ == AVAudioSessionRecordPermission::Granted;
        }
        // Called after the lock's scope has closed: the mutex is not recursive, so a response that
        // asks for recordPermission() would otherwise deadlock.
        if (response) response(granted);
    });
}

void AVAudioSession::setRecordPermission(AVAudioSessionRecordPermission permission) {
    std::lock_guard<std::mutex> lock(mutex_);
    permission_ = permission;
}

void AVAudioSession::setUserAnswersRecordPermission(bool grant) {
    std::lock_guard<std::mutex> lock(mutex_);
    userGrants_ = grant;
}

int AVAudioSession::recordPermissionRequestCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

} // namespace platform::media
