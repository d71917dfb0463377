#include "Protocol/MISRequestWait.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessageHandler.h"

#include <memory>
#include <utility>

MISRequestWait::~MISRequestWait() {
    if (waiting_) platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISRequestWait::begin(std::function<void()> lost) {
    end();
    waiting_ = true;
    lost_ = std::move(lost);
    const uint64_t generation = ++generation_;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MISNotifyRequestsLost, [this, generation](const platform::Notification&) { lose(generation); });
    if (MISMessageHandler::handler()->isConnected()) return;
    // The request was dropped unsent. The token outlives the wait only as long as its
    // owner: a wait destroyed meanwhile leaves the task nothing to do.
    std::weak_ptr<MISRequestWait*> alive = alive_;
    platform::RunLoop::main().post([alive, generation] {
        if (auto self = alive.lock()) (**self).lose(generation);
    });
}

void MISRequestWait::end() {
    if (!waiting_) return;
    waiting_ = false;
    lost_ = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISRequestWait::lose(uint64_t generation) {
    if (!waiting_ || generation != generation_) return;
    auto lost = std::move(lost_);
    end();
    if (lost) lost();
}
