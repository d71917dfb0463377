#include "Platform/media/AVAudioSession.h"

#include "Platform/Singletons.h"

namespace platform::media {

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    return Singletons::get<AVAudioSession>([] { return std::make_shared<AVAudioSession>(); });
}

bool AVAudioSession::setCategory(std::string_view category) {
    if (category.empty()) return false;
    category_ = std::string(category);
    return true;
}

bool AVAudioSession::setActive(bool active) {
    active_ = active;
    return true;
}

} // namespace platform::media
