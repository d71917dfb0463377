#pragma once
// A page's or model's wait for the answer of a request to the message server.
//
// A wait is begun only by the session, in the same call that sends its request
// (MISMessageHandler's request methods that take a wait), so no page can wait on a
// request that was never sent, and no awaited request goes out without a wait that
// ends. It ends in one of two ways: the owner calls end() when the answer (a success,
// a refusal or a failure) has come, or the wait's lost handler runs, once, on the main
// loop and never inside the call that sent the request, when
// - the request was dropped unsent: the session had no connection, or the transport
//   refused the packet;
// - the connection closed before the answer (MISNotifyRequestsLost);
// - the connection stayed up but kAnswerTimeout seconds passed without an answer.
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Timer;
}

class MISRequestWait {
public:
    // Seconds a live connection has to answer before the wait counts as lost.
    static constexpr double kAnswerTimeout = 30;

    MISRequestWait() = default;
    ~MISRequestWait();
    MISRequestWait(const MISRequestWait&) = delete;
    MISRequestWait& operator=(const MISRequestWait&) = delete;

    // The answer came: the wait ends and its lost handler will not run.
    void end();
    bool isWaiting() const { return waiting_; }

private:
    // Only the session begins a wait, as it sends the request.
    friend class MISMessageHandler;

    // Begins a wait (ending any earlier one without its handler) for a request that
    // went out (`sent`) or was dropped unsent. `lost` runs on the main loop, never
    // inside begin(): on the next turn when the request was dropped, else when the
    // connection closes or kAnswerTimeout passes before end(). Capture the owner
    // weakly: the wait does not keep it alive.
    void begin(std::function<void()> lost, bool sent);
    void lose(uint64_t generation);
    void stopDeadline();

    bool waiting_ = false;
    // Tells a late "dropped unsent" turn, or a late deadline, from the wait that follows it.
    uint64_t generation_ = 0;
    std::function<void()> lost_;
    std::shared_ptr<platform::Timer> deadline_;
    // Lets a task posted by begin() find whether its wait still exists.
    std::shared_ptr<MISRequestWait*> alive_ = std::make_shared<MISRequestWait*>(this);
};
