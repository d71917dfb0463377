#pragma once
// The one road of awaited requests of the messaging session, and its reconnect backoff.
//
// The protocol has no request ids, so every request whose reply a page, a model or a
// chain acts on goes out here, and a reply of such a kind is taken by the request it
// answers. For a kind whose replies name their request (its Naming), that is the request
// in flight the reply names, and asks that the replies tell apart may be in flight
// together; for any other kind one ask is in flight at a time, a second waiting unsent
// until the first is answered or lost (or, for a kind where only the latest ask matters,
// replacing the ask still waiting). A reply that names nothing (a refusal) answers the
// oldest ask of its kind in flight; with none in flight a reply answers no request.
//
// Every ask hears its loss, the background ones too: a page's through its MISRequestWait,
// a background asker through the handler it handed with its ask (Loser). A request the
// live connection leaves unanswered past its deadline (counted from its last byte
// written, and longer for a kind whose answer was lost before: answerTimeout()) is lost
// to its asker and costs only its own kind: no further ask of that kind goes out on that
// connection, where its late answer may still come (taken by the lost request alone:
// named, by the store; unnamed, dropped), while every other kind goes on. The connection
// ends only when such a kind must be asked again (or the sign-in must be made again), and
// then only once the other requests in flight are answered or reach their own deadlines
// (the drain); asks made meanwhile wait unsent, and those the session carries go out on
// the next connection once it is signed in.
//
// Reconnects back off while connections end before their sign-in completed the loading
// chain (reconnectDelay()).
//
// The session is the road's transport (it writes a request and ends a connection); the
// askers hear of their losses from the road itself. Everything runs on the main loop.
#include "Protocol/MISRequestWait.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Timer;
}

class MISMessagePacket;
class MISProtocol;

class MISRequestRoad : public std::enable_shared_from_this<MISRequestRoad> {
public:
    // What the road needs of the session.
    class Transport {
    public:
        virtual ~Transport() = default;
        // Hands the request of `method` with `body` (none: the header alone) to the socket;
        // `written` runs once its last byte was written. False when it was dropped (no
        // connection, the transport refused it, no request of that name).
        virtual bool writeRequest(std::string_view method, const std::shared_ptr<MISProtocol>& body,
                                  std::function<void()> written) = 0;
        // True while the socket is connected or still connecting.
        virtual bool isConnected() const = 0;
        // Ends the current connection, so that a kind whose answer was lost (or the
        // sign-in) is asked again on the next one.
        virtual void endConnection(const std::string& reason) = 0;
        // The late answer of a request lost on this connection came (taken or dropped):
        // its kind may be asked again on it (mayAskNow), as may any kind once the
        // connection need not end any more.
        virtual void kindReopened(int16_t /*code*/) {}
    };

    // What the replies of a kind name of the request they answer, both sides as texts: the
    // request (what its answer will name) and a reply (cursor on its result code): the
    // names of the asks it may answer, the likeliest first (the first one an ask in flight
    // bears is the one it answers); none when it names nothing, as a refusal or a reply
    // cut short does.
    struct Naming {
        std::optional<std::string> (*request)(const MISProtocol& request);
        // Reads the reply at its cursor (after the command code); the road puts the cursor
        // back where it was, for the reply's handling.
        std::vector<std::string> (*reply)(MISMessagePacket& reply);
        // Whoever of the kind's asks takes an answer, no harm is done: a refusal (which
        // names nothing) changes nothing, and two asks of one name ask the same (a message
        // sent again). So asks of the kind go out whatever is in flight, a lost one's late
        // answer among it.
        bool answersInterchangeable = false;
    };

    // How a second ask of a kind waits while one is in flight.
    enum class Asking {
        InTurn,    // every ask goes out, one after the other
        LatestOnly // an ask replaces any of its kind still unsent (a search): only the latest matters
    };
    // What becomes of a background ask that waits unsent on a connection the road ends to
    // ask a kind again.
    enum class Carry {
        ToNextConnection, // asked there once it is signed in
        No                // lost with the connection: the next sign-in asks anew
    };
    // Who hears that an ask's answer is lost: the page's wait as begun for the ask, and
    // `lost`: a background asker's handler (none: the asker said a loss means nothing to
    // it), or, beside a page's wait, what a change's loss leaves owed to the server, which
    // runs whether the page still waits or not (gone, or asking again).
    struct Loser {
        std::optional<MISRequestWait::Ask> asker;
        std::function<void()> lost;
        Carry carry = Carry::ToNextConnection;
        // Tells both, on the next turn of the main loop: `lost` first.
        void loseLater() const;
        // `lost` alone, on the next turn: the page's wait hears of the loss another way,
        // or waits no more.
        void loseOwnLater() const;
    };
    // A request to ask.
    struct Request {
        int16_t code = 0;
        std::string method;
        std::shared_ptr<MISProtocol> body;
        // What the kind's replies name; nullptr: nothing.
        const Naming* naming = nullptr;
        // The sign-in of the connection (the activation or the login): lost, the
        // connection ends and the next one signs in again.
        bool signIn = false;
    };

    // What the reply in hand answers, for the process method of a kind on the road.
    struct AnsweredRequest {
        // The request method that asked ("syncCloudMessage" or "syncHistoryCloudMessage"
        // for one code); empty outside the handling of a reply on the road.
        std::string method;
        // Its body as asked (nullptr for a header alone).
        std::shared_ptr<MISProtocol> request;
        // Whether someone still waits for this answer: a background request's asker, or a
        // page whose wait was begun for this ask and has not ended. False when the asker
        // gave up, asked again, or is gone: the store may take what the answer says, but
        // nothing on screen changes.
        bool asked = false;
    };

    // Seconds from a drop (or the network coming back) to the next connection attempt,
    // while the last connection's sign-in completed its loading chain.
    static constexpr double kReconnectDelay = 1.0;
    // The longest wait before an attempt, however many connections ended in a row before
    // their sign-in completed; and how far a backed-off delay strays either way (a share).
    static constexpr double kMaxReconnectDelay = 120.0;
    static constexpr double kReconnectJitter = 0.2;

    // A request or reply code as the log writes it ("0x2107").
    static std::string hexCode(int16_t code);

    explicit MISRequestRoad(Transport& transport) : transport_(transport) {}
    ~MISRequestRoad();
    MISRequestRoad(const MISRequestRoad&) = delete;
    MISRequestRoad& operator=(const MISRequestRoad&) = delete;

    // ---- Asking ----
    // Sends the request at once when it may go out beside what is in flight of its kind,
    // else queues it unsent until that is answered or lost. False when it was dropped (no
    // connection, the transport refused it): then `loser` is not told.
    bool ask(Request request, Loser loser, Asking asking = Asking::InTurn);

    // ---- Replies ----
    // Hands the reply of a kind on the road to `handle` as the answer of the request it
    // answers (answeredRequest() within), unless it is the late answer of a lost request
    // that names nothing, which is dropped. A page's wait that neither `handle` nor its
    // owner ended while the reply was handled is lost then. The kind's next ask waiting
    // goes out before `handle`, and the connection may end (or need not any more) after it.
    void takeReply(int16_t code, const Naming* naming, MISMessagePacket& reply, const std::function<void()>& handle);
    const AnsweredRequest& answeredRequest() const { return answering_; }
    // Inside `handle`: the reply is the whole answer to its asker's wait, though no
    // handler of the asker takes it: the wait ends without its lost handler.
    void endAnsweredWait();
    // While a reply is handled: whether it answers the ask `wait` was begun for last, and
    // the wait still waits for it.
    bool isAnswerTo(const MISRequestWait& wait) const;
    // The same for a background request: the reply answers the request of this very body.
    bool isAnswerTo(const std::shared_ptr<const MISProtocol>& request) const;

    // ---- Deadlines ----
    // Seconds a live connection has to answer a request of this code, from its last byte
    // written: MISRequestWait::kAnswerTimeout, doubled for each answer of the kind lost in
    // a row, up to MISRequestWait::kMaxAnswerTimeout; an answer in time brings it back.
    double answerTimeout(int16_t requestCode) const;
    // The sign-in of the current connection is out, and within its deadline.
    bool isSigningIn() const;
    // Whether an ask of this code would go out on the current connection (at once, or in
    // its turn behind those in flight) without the connection having to end for it: the
    // connection is up and not being drained, and no ask of the kind was lost on it. A
    // change owed to the server is settled on the live connection only then, so that a
    // slow server's connection is not ended for it (Transport::kindReopened says when a
    // kind may be asked again).
    bool mayAskNow(int16_t requestCode) const;

    // ---- Connections ----
    // Whether the request waits to go out on the next connection: it waited unsent on one
    // the road ended to ask its kind again, and the next is not signed in yet.
    bool carries(const std::shared_ptr<const MISProtocol>& request) const;
    // The connection's sign-in succeeded: what it carries goes now.
    void signedIn();
    // The current connection ended (its close heard, or a new one started before it was):
    // nothing asked on it will be answered; what waited unsent goes on the next one only
    // when the road ended this one to ask again.
    void connectionEnded();
    // No next connection is on its way (no network, or signed out): nothing can carry.
    void loseCarried();
    // The session closed its connection and stays idle: every ask is lost, and the next
    // attempt (a sign-in or a launch) is tried at once.
    void disconnected();

    // ---- Reconnect backoff ----
    // The delay of the next attempt: kReconnectDelay while the last connection completed
    // its sign-in (or none failed since the backoff started anew), and after the first
    // connection that ended before its sign-in completed the loading chain; after n such
    // connections in a row, kReconnectDelay doubled n - 1 times, up to kMaxReconnectDelay,
    // within kReconnectJitter either way, so that the clients of one slow server do not
    // all come back at once.
    double reconnectDelay();
    // Connections in a row that ended before their sign-in completed the loading chain.
    int unfinishedConnections() const { return unfinishedConnections_; }
    // The current connection's sign-in completed the loading chain: the next drop is tried
    // after the first delay again.
    void chainCompleted();
    // The next attempt is tried after the first delay (the teacher asked, the network or
    // the app came back).
    void startBackoffAnew() { unfinishedConnections_ = 0; }
    // Where the jitter is drawn from: a number in [0, 1), spread evenly over the
    // kReconnectJitter either way (0.5: none). nullptr: the road's own random source.
    void setJitterSource(std::function<double()> draw) { jitterSource_ = std::move(draw); }

private:
    // One ask on the road.
    struct AwaitedRequest {
        Request request;
        // Who hears of its loss; its asker is empty for a background request.
        Loser loser;
        // Tells this ask's write completion and deadline from a later one's.
        uint64_t serial = 0;
        // What its answer will name, for a kind whose replies name their request; none
        // when they name nothing that tells this ask from another of its kind.
        std::optional<std::string> name;
        // Runs from the moment its last byte was written, for `timeout` seconds (the
        // kind's answerTimeout() then).
        std::shared_ptr<platform::Timer> deadline;
        double timeout = 0;
        // Its deadline passed: its asker heard that it is lost. Kept in flight, so that
        // its late answer is taken by it and by no newer ask of its kind.
        bool overdue = false;
    };
    // The asks of one request code on the current connection: those in flight, oldest
    // first, overdue ones among them, and those waiting unsent.
    struct RequestKind {
        std::deque<AwaitedRequest> inFlight;
        std::deque<AwaitedRequest> queued;
        bool hasOverdue() const;
    };
    // What the reply in hand answers.
    enum class Answer {
        None,     // no request in flight it could answer
        Asked,    // a request in flight: taken by it
        Overdue,  // a request whose deadline passed, which it names: the store takes it
        Dropped,  // the late answer of a request whose deadline passed, naming nothing
    };

    bool ask(AwaitedRequest request, Asking asking);
    bool mayGoOut(int16_t code, const AwaitedRequest& request) const;
    // Sends `request` as one of the kind in flight; false (nothing added) when dropped.
    bool sendInFlight(AwaitedRequest request);
    // The queued asks of the kind that may go out now go, in turn (asks that cannot are lost).
    void sendNextQueued(int16_t code);
    void requestWritten(int16_t code, uint64_t serial);
    void requestUnanswered(int16_t code, uint64_t serial);
    Answer takeAnswered(int16_t code, const Naming* naming, MISMessagePacket& reply);
    // The connection must end: once no request but those lost is in flight, it ends; until
    // then nothing new goes out. When it need not (a late answer freed the kind), what
    // waited goes out.
    void settleConnection();
    bool connectionMustEnd() const;
    void sendCarried();
    // Nothing asked on the connection will be answered.
    void forgetAwaitedRequests();

    Transport& transport_;
    std::map<int16_t, RequestKind> requestKinds_;
    // The connection is to end once what is in flight is answered or lost.
    bool draining_ = false;
    // The sign-in of this connection was lost: it is made again on a new one.
    bool signInLost_ = false;
    // See carries(); and whether the close under way is the one the road made to ask again.
    std::vector<AwaitedRequest> carried_;
    bool carryingOver_ = false;
    // Answers lost in a row, by request code, across connections (answerTimeout()).
    std::map<int16_t, int> lostAnswers_;
    uint64_t nextRequestSerial_ = 1;
    // The request the reply being handled answers, and the page's wait as begun for it.
    AnsweredRequest answering_;
    std::optional<MISRequestWait::Ask> answeringAsker_;
    // See unfinishedConnections(); and whether the current connection's sign-in completed
    // the loading chain.
    int unfinishedConnections_ = 0;
    bool chainCompleted_ = false;
    std::function<double()> jitterSource_;
};
