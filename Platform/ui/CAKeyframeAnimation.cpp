/*
 * Adding an animation to a layer logs it and files a copy in one map shared by the layers, under
 * the layer and the key. A callback posted to the main loop takes the copy out again. Until then
 * animationForKey finds it and removeAllAnimations can drop it early.
 */
#include "Platform/ui/CAKeyframeAnimation.h"

#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIView.h"

#include <map>
#include <utility>

namespace platform::ui {

namespace {
// The animations added in this turn, by layer and key.
struct LayerAnimations {
    // The layer's address serves as an identity and is not dereferenced here.
    std::map<std::pair<const CALayer*, std::string>, std::shared_ptr<CAKeyframeAnimation>> running;
};

std::shared_ptr<LayerAnimations> layerAnimations() {
    return Singletons::get<LayerAnimations>([] { return std::make_shared<LayerAnimations>(); });
}
} // namespace

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(const std::string& keyPath) {
    auto a = std::make_shared<CAKeyframeAnimation>();
    a->keyPath = keyPath;
    return a;
}

void CALayer::addAnimation(const std::shared_ptr<CAKeyframeAnimation>& animation, const std::string& key) {
    if (!animation) return;
    // The layer keeps a copy: changes to the object after adding do not reach it.
    auto copy = std::make_shared<CAKeyframeAnimation>(*animation);
    AnimationLogEntry entry;
    entry.duration = copy->duration;
    entry.changes.push_back("CALayer." + copy->keyPath);
    entry.key = key;
    entry.values = copy->values;
    AnimationLog::add(std::move(entry));
    const auto slot = std::make_pair(static_cast<const CALayer*>(this), key);
    // Held weakly, so a posted removal does not keep the map alive and does nothing once the map
    // is gone.
    std::weak_ptr<LayerAnimations> state = layerAnimations();
    layerAnimations()->running[slot] = copy;
    RunLoop::main().post([state, slot, copy] {
        auto s = state.lock();
        if (!s) return;
        auto it = s->running.find(slot);
        // Adding again under the same key replaces the copy. The earlier callback then finds
        // another pointer and leaves the newer animation to its own callback.
        if (it != s->running.end() && it->second == copy) s->running.erase(it);
    });
}

std::shared_ptr<CAKeyframeAnimation> CALayer::animationForKey(const std::string& key) const {
    auto s = layerAnimations();
    auto it = s->running.find(std::make_pair(static_cast<const CALayer*>(this), key));
    return it == s->running.end() ? nullptr : it->second;
}

void CALayer::removeAllAnimations() {
    auto s = layerAnimations();
    for (auto it = s->running.begin(); it != s->running.end();)
        it = it->first.first == this ? s->running.erase(it) : std::next(it);
}

} // namespace platform::ui
