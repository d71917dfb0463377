/*
 * Numbers each ask, so that a close notification or posted task made for an earlier one finds its
 * number outdated in lose() and does nothing. An Ask reaches its wait through a weak token and may
 * outlive it.
 */
#include "Protocol/MISRequestWait.h"

#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Protocol/MISMessageHandler.h"

#include <memory>
#include <utility>

MISRequestWait::~MISRequestWait() {
    if (waiting_) platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISRequestWait::begin(std::function<void()> lost, bool asked) {
    end();
    waiting_ = true;
    lost_ = std::move(lost);
    // If ask 1 was dropped and ask 2 follows, the task posted for 1 calls lose(1), which stops at
    // generation_ 2.
    const uint64_t generation = ++generation_;
    if (!asked) return currentAsk().loseLater();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, MISNotifyRequestsLost, [this, generation](const platform::Notification&) {
            // Cleared on use: the ask survives one close, not the next.
            if (spared_ == generation) {
                spared_ = 0;
                return;
            }
            lose(generation);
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
    // Taken before end() clears it, and run last, so a wait begun from the handler is not ended
    // here.
    auto lost = std::move(lost_);
    end();
    if (lost) lost();
}

bool MISRequestWait::Ask::isCurrent() const {
    auto self = wait.lock();
    return self && (**self).waiting_ && (**self).generation_ == generation;
}

void MISRequestWait::Ask::loseLater() const {
    // The token outlives the wait only as long as its owner: a wait destroyed meanwhile
    // leaves the posted task nothing to do.
    platform::RunLoop::main().post([wait = wait, generation = generation] {
        if (auto self = wait.lock()) (**self).lose(generation);
    });
}

void MISRequestWait::Ask::end() const {
    if (isCurrent()) (**wait.lock()).end();
}

void MISRequestWait::Ask::spare() const {
    // Holds the ask's number, so a later begin() is not spared by it.
    if (isCurrent()) (**wait.lock()).spared_ = generation;
}
