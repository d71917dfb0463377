#include "Protocol/MISRequestWait.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessageHandler.h"

#include <memory>
#include <utility>

MISRequestWait::~MISRequestWait() {
    if (waiting_) platform::NotificationCenter::defaultCenter().removeObserver(this);
    stopDeadline();
}

void MISRequestWait::begin(std::function<void()> lost, bool sent) {
    end();
    waiting_ = true;
    lost_ = std::move(lost);
    const uint64_t generation = ++generation_;
    // The token outlives the wait only as long as its owner: a wait destroyed meanwhile
    // leaves a posted task or a timer nothing to do.
    std::weak_ptr<MISRequestWait*> alive = alive_;
    if (!sent) {
        platform::RunLoop::main().post([alive, generation] {
            if (auto self = alive.lock()) (**self).lose(generation);
        });
        return;
    }
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MISNotifyRequestsLost, [this, generation](const platform::Notification&) { lose(generation); });
    // Heartbeats keep a connection alive that may still never answer this request.
    deadline_ = platform::RunLoop::main().scheduleTimer(
        kAnswerTimeout, false,
        [alive, generation](platform::Timer&) {
            if (auto self = alive.lock()) (**self).lose(generation);
        },
        platform::RunLoopMode::Common);
}

void MISRequestWait::end() {
    stopDeadline();
    if (!waiting_) return;
    waiting_ = false;
    lost_ = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISRequestWait::stopDeadline() {
    if (deadline_) deadline_->invalidate();
    deadline_.reset();
}

void MISRequestWait::lose(uint64_t generation) {
    if (!waiting_ || generation != generation_) return;
    auto lost = std::move(lost_);
    end();
    if (lost) lost();
}
