#pragma once
// The platform's HTTP request engine (stand-in on libcurl). A request carries its
// full URL, a method, parameters and header fields: POST (and any method other than
// GET, HEAD or DELETE) sends the parameters as a form-encoded UTF-8 body, GET, HEAD
// and DELETE as the query string. A URL request (send) carries its own body instead. Transfers run on the engine's own thread; exactly one of the two
// blocks is called per request, on the main run loop: the completion with the
// reply body (possibly empty) for a 2xx status, or the failure with an error for
// a transport failure, a non-2xx status, an over-long reply or the time-out.
//
// The time-out runs on the stand-in clock (a main-loop timer from the moment the
// request is made), so tests move the manual clock instead of waiting. Redirects
// are followed as the redirect policy allows (below). Destroying the engine abandons
// its unfinished transfers: their blocks are never called.
//
// When the device's network goes (Reachability::setNetworkOn(false)), the transfers
// running fail as their connection is lost (Transport; a stream ConnectionLost), and a
// request made while it stays gone fails without being sent (Transport; a stream
// CannotConnectToHost).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

struct URLRequest;

struct HTTPError {
    enum class Kind {
        Transport,     // no reply: refused, unreachable, reset, bad URL, …
        Status,        // a reply with a status outside 200–299
        TimedOut,      // no complete reply within the time-out
        ReplyTooLarge, // the body passed kMaxReplyBytes
        BadRequest,    // a method this engine cannot send
    };
    Kind kind = Kind::Transport;
    // The reply's status; 0 when no reply came.
    long statusCode = 0;
    // A sentence for the user, e.g. "Request failed: internal server error (500)".
    std::string localizedDescription;
};

class HTTPEngine {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // Header fields sent as they stand, after the engine's own (a field named again
    // replaces the engine's).
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The body is handed over (a completion may keep it without a copy).
    using Completion = std::function<void(std::string body)>;
    using Failure = std::function<void(const HTTPError& error)>;

    static constexpr double kDefaultTimeoutInterval = 60.0;
    // A reply body above this many bytes is refused.
    static constexpr size_t kMaxReplyBytes = 16 * 1024 * 1024;

    static std::shared_ptr<HTTPEngine> create();
    ~HTTPEngine();
    HTTPEngine(const HTTPEngine&) = delete;
    HTTPEngine& operator=(const HTTPEngine&) = delete;

    // Applies to requests made afterwards; a value of 0 or less means none.
    void setTimeoutInterval(double seconds);
    double timeoutInterval() const;

    // Where a redirect of request() and send() may lead. A request that carries a secret
    // (a password, a ticket, a session id) must reach no host but the one it was made
    // for: SameOrigin follows only a redirect that keeps the scheme, host and port, so
    // never one from https to http, and ends the request at any other as a failure of
    // kind Status with the redirect's status, the form or body sent nowhere else. A
    // request with header fields of the caller's own is held to SameOrigin whatever
    // the policy, since such fields are sent along on every redirect. Applies to
    // requests made afterwards; Any (the default) follows every http and https redirect.
    enum class RedirectPolicy { Any, SameOrigin };
    void setRedirectPolicy(RedirectPolicy policy);
    RedirectPolicy redirectPolicy() const;

    // Main thread only. `method` is the HTTP verb in upper case ("POST", "GET").
    void request(const std::string& method, const std::string& url, const Parameters& parameters,
                 Completion completion, Failure failure, const Headers& headers = {});
    // Main thread only. The URL request's method, header fields and body as they stand
    // (a body only for a method that sends one); its own time-out when above 0, else
    // the engine's.
    void send(const URLRequest& request, Completion completion, Failure failure);

    // ---- Streaming GET (the URL connection) ----
    struct StreamResponse {
        std::string url;               // after redirects
        long statusCode = 0;
        int64_t expectedContentLength = -1; // -1 when the server gives none
        std::string mimeType;
    };
    enum class StreamFailure { BadURL, UnsupportedURL, CannotFindHost, CannotConnectToHost, TimedOut, ConnectionLost, Unknown };
    struct StreamHandlers {
        std::function<void(const StreamResponse&)> response;
        std::function<void(const std::string& chunk)> data;
        std::function<void()> finished;
        std::function<void(StreamFailure failure, const std::string& description)> failed;
    };
    // Main thread only. A GET whose reply comes piece by piece on the main loop, in order:
    // the response once its headers are in (any status: a status is no failure; a
    // redirect that is not followed, with its first piece), each
    // piece of the body, then finished; or failed, at any point, when the transfer
    // fails. No time-out of its own; the reply's size is the caller's to bound. Returns
    // the id for cancelStream.
    uint64_t stream(const std::string& url, StreamHandlers handlers);
    // Main thread only: no handler of the stream is called after this.
    void cancelStream(uint64_t id);

    // The device's own names for hosts, as a test lab's hosts file gives them: a request
    // to such a host, on any port, connects to its address and port instead, its URL and
    // Host field unchanged (the demo school's web site, served on loopback, by a name a
    // person reads). Such a host is never reached through a proxy. Process-wide; applies
    // to transfers started afterwards.
    struct HostAlias {
        std::string host;
        std::string address;
        int port = 0;
        bool operator==(const HostAlias&) const = default;
    };
    static void setHostAliases(std::vector<HostAlias> aliases);
    static std::vector<HostAlias> hostAliases();
    // "host=address:port" items separated by commas (MIS_HOSTS); nothing for a text that
    // is not of that form (a host or address of letters, digits, "-" and "." only; a port
    // from 1 to 65535).
    static std::optional<std::vector<HostAlias>> parseHostAliases(std::string_view text);

    // "a=1&b=x%26y": each name and value percent-encoded (everything except
    // ALPHA, DIGIT, "-", ".", "_" and "~"), pairs in the given order.
    static std::string formEncode(const Parameters& parameters);

    struct Impl;

private:
    HTTPEngine();
    // Starts a transfer: `payload` is the query (GET, HEAD, DELETE) or the body, sent
    // with `contentType` when that is not empty.
    void start(const std::string& method, const std::string& url, const std::string& payload,
               const std::string& contentType, const Headers& headers, double timeout, Completion completion,
               Failure failure);
    std::shared_ptr<Impl> impl_;
};

} // namespace platform::net
