/*
 * Keeps a shared, mutex-guarded record of the sound ids that were played, in separate lists for
 * system and alert sounds, and hands out ids for sound files; no audio is produced here.
 */
#include "Platform/media/SystemSound.h"

#include "Platform/Singletons.h"

#include <fstream>
#include <memory>
#include <mutex>

namespace platform::media {

namespace {
struct Played {
    std::mutex mutex;
    std::vector<uint32_t> system, alert;
    uint32_t nextId = 4097; // ids of created sounds follow the system's own
};
std::shared_ptr<Played> played() {
    return Singletons::get<Played>([] { return std::make_shared<Played>(); });
}
} // namespace

std::optional<uint32_t> SystemSound::createSystemSoundID(const std::string& path) {
    // The file is only opened to see that it can be read; its contents are not checked.
    if (path.empty() || !std::ifstream(path, std::ios::binary)) return std::nullopt;
    auto p = played();
    std::lock_guard<std::mutex> lock(p->mutex);
    // Each successful call takes a fresh id, starting at 4097, even for a path already given one.
    return p->nextId++;
}

void SystemSound::playSystemSound(uint32_t id) {
    auto p = played();
    std::lock_guard<std::mutex> lock(p->mutex);
    // Any id is recorded, whether or not createSystemSoundID() issued it.
    p->system.push_back(id);
}

void SystemSound::playAlertSound(uint32_t id) {
    auto p = played();
    std::lock_guard<std::mutex> lock(p->mutex);
    p->alert.push_back(id);
}

std::vector<uint32_t> SystemSound::playedSystemSounds() {
    auto p = played();
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->system;
}

std::vector<uint32_t> SystemSound::playedAlertSounds() {
    auto p = played();
    std::lock_guard<std::mutex> lock(p->mutex);
    return p->alert;
}

} // namespace platform::media
