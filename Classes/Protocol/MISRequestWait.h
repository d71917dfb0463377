#pragma once
// A page's or model's wait for the answer of a request to the message server.
//
// A wait is begun only by the session, in the same call that hands its request to the
// session's one road of awaited requests (MISMessageHandler's request methods that
// take a wait), so no page can wait on a request that was never asked, and no awaited
// request goes out without a wait that ends. It ends in one of two ways: the owner
// calls end() when the answer (a success, a refusal or a failure) has come, or the
// wait's lost handler runs, once, on the main loop and never inside the call that
// asked, when
// - the request was dropped unsent: the session had no connection, or the transport
//   refused the packet;
// - a later ask of the same kind took the place of this one before it went out;
// - the connection closed before the answer (MISNotifyRequestsLost), unless the ask had
//   not gone out yet and the session carries it over to its next connection (it ends
//   its connection itself to ask a kind again, and asks what waited once signed in);
// - a live connection left the request unanswered past its deadline (kAnswerTimeout
//   seconds after its last byte was written, longer for a kind whose answer was lost
//   before): a late answer is taken for no other request, and reaches no page;
// - the answer came, but the owner did not end the wait while it was handled (a
//   refusal or a reply it could not read, which reached no handler of the owner): the
//   answer is all there will be, so the wait is lost rather than left waiting.
//
// A wait begun again for a later ask is a new wait: the session tells the two apart,
// and hands the answer of the earlier ask to no one on screen.
#include <cstdint>
#include <functional>
#include <memory>

class MISRequestWait {
public:
    // Seconds a live connection has to answer a request, from the moment its last byte
    // was written to the socket; then the request is lost to its asker. Each answer of a
    // kind lost in a row doubles its kind's time, up to kMaxAnswerTimeout.
    static constexpr double kAnswerTimeout = 30;
    static constexpr double kMaxAnswerTimeout = 120;

    MISRequestWait() = default;
    ~MISRequestWait();
    MISRequestWait(const MISRequestWait&) = delete;
    MISRequestWait& operator=(const MISRequestWait&) = delete;

    // The answer came (or the owner gives up on it): the wait ends and its lost handler
    // will not run.
    void end();
    bool isWaiting() const { return waiting_; }

private:
    // Only the session begins a wait, as it asks; its road holds the wait's asks.
    friend class MISMessageHandler;
    friend class MISRequestRoad;

    // Which of a wait's asks the session's road holds: the wait itself while it lives,
    // and the ask it was begun for.
    struct Ask {
        std::weak_ptr<MISRequestWait*> wait;
        uint64_t generation = 0;
        // The wait still exists and still waits for this ask.
        bool isCurrent() const;
        // Runs the lost handler on the next turn when the wait still waits for this ask.
        void loseLater() const;
        // Ends the wait, without its lost handler, when it still waits for this ask.
        void end() const;
        // The close of the connection does not end the wait for this ask: the session
        // asks it again on its next one (or loses it then).
        void spare() const;
    };

    // Begins a wait (ending any earlier one without its handler) for a request that
    // was asked (`asked`: sent, or queued behind another of its kind) or dropped unsent.
    // `lost` runs on the main loop, never inside begin(): on the next turn when the
    // request was dropped, else when the connection closes before end(). Capture the
    // owner weakly: the wait does not keep it alive.
    void begin(std::function<void()> lost, bool asked);
    // The ask the wait was begun for last.
    Ask currentAsk() const { return Ask{alive_, generation_}; }
    void lose(uint64_t generation);

    bool waiting_ = false;
    // Tells a late "dropped unsent" turn, or an answer to an earlier ask, from the wait
    // that follows it.
    uint64_t generation_ = 0;
    // The ask whose wait the next close of the connection does not end (0: none).
    uint64_t spared_ = 0;
    std::function<void()> lost_;
    // Lets a posted task, or the session's road, find whether its wait still exists.
    std::shared_ptr<MISRequestWait*> alive_ = std::make_shared<MISRequestWait*>(this);
};
