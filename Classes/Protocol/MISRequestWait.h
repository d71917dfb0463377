#pragma once
// A page's or model's wait for the answer of a request to the message server.
//
// A request the closed connection owed is never answered, and a request asked while
// the session has no connection is dropped unsent. So every wait ends on one of two
// ways: the owner calls end() when the answer (a success, a refusal or a failure) has
// come, or the wait's lost handler runs, once, when the request could not go out or the
// connection closed before the answer. Every page that waits on the server holds one,
// so that none has to remember the disconnect by itself.
#include <cstdint>
#include <functional>
#include <memory>

class MISRequestWait {
public:
    MISRequestWait() = default;
    ~MISRequestWait();
    MISRequestWait(const MISRequestWait&) = delete;
    MISRequestWait& operator=(const MISRequestWait&) = delete;

    // Begins a wait (ending any earlier one without its handler). `lost` runs on the
    // main loop, never inside begin(): on the next turn when the session has no
    // connection now, else when the connection closes before end(). Capture the owner
    // weakly: the wait does not keep it alive.
    void begin(std::function<void()> lost);
    // The answer came: the wait ends and its lost handler will not run.
    void end();
    bool isWaiting() const { return waiting_; }

private:
    void lose(uint64_t generation);

    bool waiting_ = false;
    // Tells a late "dropped unsent" turn from the wait that follows it.
    uint64_t generation_ = 0;
    std::function<void()> lost_;
    // Lets a task posted by begin() find whether its wait still exists.
    std::shared_ptr<MISRequestWait*> alive_ = std::make_shared<MISRequestWait*>(this);
};
