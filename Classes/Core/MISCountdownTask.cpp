#include "Core/MISCountdownTask.h"

#include "Platform/RunLoop.h"

namespace {
constexpr double kCountdownTickSeconds = 1.0;
}

std::shared_ptr<MISCountdownTask> MISCountdownTask::create() {
    return std::shared_ptr<MISCountdownTask>(new MISCountdownTask());
}

MISCountdownTask::~MISCountdownTask() {
    if (timer) timer->invalidate();
}

bool MISCountdownTask::isRunning() const { return timer && timer->isValid(); }

void MISCountdownTask::continueCountDown() {
    if (isRunning()) return;
    if (maxSeconds < 1) {
        // A tick only ends a run on reaching exactly 0, so a run from 0 or below would
        // tick on for ever; there is nothing to count down.
        remainSeconds = 0;
        callOnce();
        return;
    }
    std::weak_ptr<MISCountdownTask> weak = weak_from_this();
    // Common modes: the count goes on while the user scrolls.
    timer = platform::RunLoop::main().scheduleTimer(
        kCountdownTickSeconds, true,
        [weak](platform::Timer&) {
            if (auto self = weak.lock()) self->onTimeFire();
        },
        platform::RunLoopMode::Common);
    remainSeconds = maxSeconds;
    callOnce();
}

void MISCountdownTask::stopCountDown() {
    if (!isRunning()) return;
    timer->invalidate();
    timer.reset();
}

void MISCountdownTask::onTimeFire() {
    --remainSeconds;
    callOnce();
    if (remainSeconds <= 0) stopCountDown();
}

void MISCountdownTask::callOnce() {
    // A copy: the block may register a new block under this id while it runs.
    if (auto block = refreshBlock) block(remainSeconds);
}
