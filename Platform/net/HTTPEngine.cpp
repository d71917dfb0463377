/*
 * Runs HTTP requests and streams through libcurl on a thread of the engine's own, while the
 * caller's blocks run on the main loop. start() and stream() build a Transfer on the calling
 * thread and queue it under the mutex; run() adopts it, drives it, and finished() posts the
 * outcome back. The main-thread half of a transfer is its Pending or StreamState, where the first
 * outcome to arrive wins over a late reply, timeout or cancellation. The destructor joins the
 * thread before it frees what the two sides share.
 */
#include "Platform/net/HTTPEngine.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/net/Reachability.h"
#include "Platform/net/URLRequest.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <string_view>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::net {
namespace {

constexpr const char* kTag = "HTTPEngine";

void initCurlOnce() {
    // libcurl's global setup must come before its handles are made and should run once per
    // process, so all engines share this flag.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the main loop knows of one request. Only the main thread touches it.
struct Pending {
    // At most one of these two blocks is called. Both are let go when the request ends, which
    // frees whatever the caller captured in them.
    HTTPEngine::Completion completion;
    HTTPEngine::Failure failure;
    std::shared_ptr<Timer> timer;
    // Expires with the engine: the blocks of an abandoned request are never called.
    std::weak_ptr<void> engine;
    // Set by the first outcome. A reply, a failure and the timeout may all be queued on the main
    // loop, and the later ones stop at this flag.
    bool finished = false;

    void finish() {
        finished = true;
        if (timer) timer->invalidate();
        timer.reset();
    }
    void succeed(std::string body) {
        if (finished || engine.expired()) return;
        // Marked finished before the caller's block runs, so nothing that block sets off can
        // deliver a second outcome.
        finish();
        // The block moves to a local and the other one is cleared, so what they captured is freed
        // when this call returns, not when the last holder of the Pending goes.
        auto done = std::move(completion);
        failure = nullptr;
        if (done) done(std::move(body));
    }
    void fail(const HTTPError& error) {
        if (finished || engine.expired()) return;
        finish();
        auto done = std::move(failure);
        completion = nullptr;
        if (done) done(error);
    }
};

// What the main loop knows of one stream. Only the main thread touches it.
struct StreamState {
    HTTPEngine::StreamHandlers handlers;
    std::weak_ptr<void> engine;
    bool ended = false; // finished, failed or cancelled: nothing more is delivered

    bool live() const { return !ended && !engine.expired(); }
    // Ends the stream and hands its handlers over, so that what they hold goes on the
    // main thread rather than with the transfer on the engine's.
    HTTPEngine::StreamHandlers end() {
        // Set before the handlers leave, so blocks already posted for this stream find live()
        // false and do nothing.
        ended = true;
        return std::move(handlers);
    }
};

// One transfer on the engine's thread.
struct Transfer {
    uint64_t id = 0;
    // Owned here together with the two lists below. libcurl keeps only pointers to such lists, so
    // they must last as long as the handle.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr;
    std::string body;
    // Tells a reply stopped for its size from other write errors, since libcurl reports the same
    // code for them.
    bool tooLarge = false;
    // A transfer has either this or stream set, never both; finished() and endWithoutNetwork()
    // choose their path by stream.
    std::shared_ptr<Pending> pending;
    // A stream hands the reply over as it comes instead of collecting it.
    std::shared_ptr<StreamState> stream;
    // Read and written on the engine's thread only, so it needs no lock.
    bool responsePosted = false;
    // Set for a transfer held to redirects within its own origin: the origin, the
    // status of the reply being read, and the status of a redirect it refused.
    std::string sameOrigin;
    long replyStatus = 0;
    // 0 means that no redirect was refused.
    long refusedRedirect = 0;

    ~Transfer() {
        // The handle goes first because it still points at the lists. It must already be out of
        // the multi handle, which remove() and the end of run() see to.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
        if (connectTo) curl_slist_free_all(connectTo);
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A body of exactly kMaxReplyBytes is accepted and one byte more is refused. libcurl decodes
    // compressed replies before this callback, so the limit counts decoded bytes, and a small
    // compressed reply cannot grow past it.
    if (transfer->body.size() + n > HTTPEngine::kMaxReplyBytes) {
        transfer->tooLarge = true;
        return 0; // stops the transfer with a write error
    }
    transfer->body.append(data, n);
    return n;
}

// "scheme://host:port" of an absolute http or https URL, or of `reference` resolved
// against it; empty when it names no such place.
std::string redirectOriginOf(const std::string& url, const char* reference = nullptr) {
    CURLU* h = curl_url();
    if (!h) return {};
    std::string origin;
    // Setting a second URL on the same handle resolves it against the first, so a reference such
    // as "/next" keeps the scheme, host and port of url.
    if (curl_url_set(h, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        (!reference || curl_url_set(h, CURLUPART_URL, reference, 0) == CURLUE_OK)) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        // The default-port flag fills in 443 for https and 80 for http, so a URL that spells out
        // its default port and one that leaves it off compare equal.
        if (curl_url_get(h, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(h, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = std::string(scheme) + "://" + host + ":" + port;
            // Schemes and host names do not depend on case, so the origins are compared in lower
            // case.
            for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // The pointers start as null, so this also works when one of the reads above failed.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(h);
    return origin;
}

// Reads each header line of a transfer held to its origin, and stops the transfer at a
// redirect whose Location leads elsewhere, before libcurl follows it.
size_t watchRedirectHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    // A status line begins each reply of a redirect chain, so the status always belongs to the
    // reply being read. "HTTP/1.1 302 Found" gives 302, the three characters after the first
    // space.
    if (line.starts_with("HTTP/")) {
        const auto space = line.find(' ');
        transfer->replyStatus = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
        return n;
    }
    // Only headers of a 3xx reply matter here, and "location:" alone is nine characters, so a
    // shorter line cannot be it.
    if (transfer->replyStatus < 300 || transfer->replyStatus > 399 || line.size() < 9) return n;
    std::string name(line.substr(0, 9));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name != "location:") return n;
    std::string target(line.substr(9));
    // When the value is all blanks, the search gives npos and the whole string is erased, which
    // leads to the empty case below.
    target.erase(0, target.find_first_not_of(" \t"));
    if (target.empty()) return n; // a redirect without a place is not followed anyway
    const char* current = nullptr;
    // At this point it is the URL of the reply being read, the right base for a relative Location.
    // The comparison is still with the first URL's origin, so a change from https to http on one
    // host is refused too.
    curl_easy_getinfo(transfer->easy, CURLINFO_EFFECTIVE_URL, &current);
    if (current && redirectOriginOf(current, target.c_str()) == transfer->sameOrigin) return n;
    // Kept so that finished() can report a refused redirect with its status instead of a plain
    // write error.
    transfer->refusedRedirect = transfer->replyStatus;
    return 0; // stops the transfer with a write error
}

void postStreamResponse(Transfer& t) {
    // streamHeader(), writeStream() and finished() all call this. The first call posts the
    // response and the rest do nothing, so the reader gets it once and ahead of any data.
    if (t.responsePosted) return;
    t.responsePosted = true;
    HTTPEngine::StreamResponse response;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &response.statusCode);
    // libcurl gives -1 as well when the server announces no length.
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) response.expectedContentLength = length;
    const char* type = nullptr;
    // The string belongs to the handle, so it is copied into the response before the handle can
    // go.
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.mimeType = type;
    const char* url = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.url = url;
    // The block shares ownership of the state, not of the transfer, which may be freed on the
    // engine's thread before the main loop gets here.
    RunLoop::main().post([state = t.stream, response = std::move(response)] {
        if (state->live() && state->handlers.response) state->handlers.response(response);
    });
}

// A stream's response goes to the main loop as soon as a final reply's headers are in,
// so that its reader can refuse it by what they announce (its length) before any of the
// body comes. An interim reply (1xx) and a redirect, which libcurl follows, are not
// final; a redirect it does not follow is reported with its first piece, as a reply
// without headers is.
size_t streamHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // libcurl calls this once per header line, and the blank line that closes the headers comes as
    // "\r\n" or a bare "\n".
    const bool endsTheHeaders = n == 1 ? data[0] == '\n' : n == 2 && data[0] == '\r' && data[1] == '\n';
    if (!endsTheHeaders) return n;
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    // A 100 or a 302 is passed over here, while a 200 or a 404 is posted: for a stream, an HTTP
    // error status is a response and not a failure.
    if (status >= 200 && (status < 300 || status > 399)) postStreamResponse(*transfer);
    return n;
}

size_t writeStream(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Covers a reply whose headers did not trigger the response, so that it still precedes the
    // first piece.
    postStreamResponse(*transfer);
    // The bytes are valid only during this callback, so each piece is copied. Pieces are not
    // counted against kMaxReplyBytes, since nothing collects them here.
    RunLoop::main().post([state = transfer->stream, chunk = std::string(data, n)] {
        if (state->live() && state->handlers.data) state->handlers.data(chunk);
    });
    return n;
}

HTTPEngine::StreamFailure streamFailureOf(CURLcode code) {
    using F = HTTPEngine::StreamFailure;
    // Groups libcurl's codes into the kinds a stream's reader can tell apart. Streams get no timer
    // from this engine, so a timeout here is one of libcurl's own, such as its limit on
    // connecting.
    switch (code) {
    case CURLE_URL_MALFORMAT:
        return F::BadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return F::UnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
        return F::CannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return F::CannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return F::TimedOut;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
        return F::ConnectionLost;
    default:
        return F::Unknown;
    }
}

// A sentence for the user about a failed transfer. libcurl names a reply whose header
// passes its limit (100 KB) "Out of memory", which tells the user something untrue: the
// device has memory, the server's reply could not be read.
std::string transferFailureDescription(CURLcode code) {
    // The version check is there because older libcurl headers do not define CURLE_TOO_LARGE.
    // Other codes keep libcurl's own sentence.
    switch (code) {
    case CURLE_OUT_OF_MEMORY:
    case CURLE_WEIRD_SERVER_REPLY:
#if LIBCURL_VERSION_NUM >= 0x080600
    case CURLE_TOO_LARGE:
#endif
        return "The server's reply could not be read.";
    default:
        return curl_easy_strerror(code);
    }
}

// What every transfer asks of libcurl, whatever its method.
// The device's own names for hosts (HTTPEngine::setHostAliases).
struct HostAliasState {
    // The list is shared by every engine in the process, hence a lock of its own apart from any
    // engine's mutex.
    std::mutex mutex;
    std::vector<HTTPEngine::HostAlias> aliases;
};
HostAliasState& hostAliasState() {
    static HostAliasState state;
    return state;
}

// Sets what requests and streams have in common. It runs on the calling thread before the transfer
// is queued, so a later change of the aliases does not reach transfers already set up.
void applyTransferOptions(Transfer& t, const std::string& url) {
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would not suit a program that runs
    // it on a secondary thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects need their own limit, so that a reply cannot send the transfer on to another kind
    // of URL.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // A seventeenth redirect ends the transfer with an error, which breaks redirect loops.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can decode
    std::string noProxy = "localhost,127.0.0.1,::1";
    {
        // A host the device names itself is reached at its address, never through a proxy.
        auto& aliases = hostAliasState();
        std::lock_guard<std::mutex> lock(aliases.mutex);
        for (const auto& alias : aliases.aliases) {
            // libcurl's form is host:port:address:port, and an empty first port matches any port.
            // An alias of box to server at 8080 gives "box::server:8080". Only the connection
            // changes: the URL and the Host header still say box.
            const std::string line = alias.host + "::" + alias.address + ":" + std::to_string(alias.port);
            t.connectTo = curl_slist_append(t.connectTo, line.c_str());
            noProxy += "," + alias.host;
        }
    }
    // The list stays in the Transfer because libcurl does not copy it; the string options, such as
    // the one below, are copied.
    if (t.connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connectTo);
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
}

// Percent-encodes each byte outside the unreserved set, so UTF-8 text is escaped byte by byte: "é"
// becomes "%C3%A9". A space becomes "%20", not "+", so the result fits both a query and a form
// body.
std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    static const char* hex = "0123456789ABCDEF";
    // The bytes must be unsigned: a negative char shifted right would index outside the table of
    // digits.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
    }
    return out;
}

std::string reasonPhrase(long status) {
    static const std::map<long, const char*> phrases = {
        {300, "multiple choices"}, {301, "moved permanently"}, {302, "found"}, {304, "not modified"},
        {400, "bad request"}, {401, "unauthorized"}, {403, "forbidden"}, {404, "not found"},
        {405, "method not allowed"}, {408, "request timed out"}, {413, "request too large"},
        {429, "too many requests"}, {500, "internal server error"}, {501, "unimplemented"},
        {502, "bad gateway"}, {503, "service unavailable"}, {504, "gateway timed out"},
    };
    // Known statuses get their own phrase and the rest one for their class, tested from the
    // highest down: 418 gives "client error" and 599 "server error".
    if (auto it = phrases.find(status); it != phrases.end()) return it->second;
    if (status >= 500) return "server error";
    if (status >= 400) return "client error";
    if (status >= 300) return "redirected";
    return "unexpected status";
}

// These methods carry their parameters in the URL and the others in a body. The match is exact,
// which suffices because start() refuses lower-case methods.
bool sendsQuery(const std::string& method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

} // namespace

struct HTTPEngine::Impl {
    double timeoutInterval = kDefaultTimeoutInterval; // main thread
    RedirectPolicy redirectPolicy = RedirectPolicy::Any; // main thread

    std::mutex mutex; // guards the four fields below
    std::deque<std::unique_ptr<Transfer>> toAdd;
    std::vector<uint64_t> toCancel;
    bool stopping = false;
    bool networkWent = false; // the transfers running are to fail as the network went
    // Taken under the mutex as well. Requests and streams share the sequence, so an id in toCancel
    // names one transfer.
    uint64_t nextId = 1;
    uint64_t networkLossToken = 0;

    // The streams not cancelled yet, by id (main thread).
    std::map<uint64_t, std::weak_ptr<StreamState>> streams;

    // Between construction and the join, only the engine's thread uses this, except for
    // curl_multi_wakeup, which libcurl allows from other threads.
    CURLM* multi = nullptr;
    std::thread thread;
    std::map<uint64_t, std::unique_ptr<Transfer>> running; // the engine's thread only, until it has ended

    // Asks the engine's thread to drop a transfer; nothing once the engine is stopping.
    void cancel(uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        // Tested under the mutex that the destructor holds when it sets the flag, so the multi
        // handle is not woken after it has been cleaned up. Cancelling a transfer that has already
        // ended does no harm, as remove() ignores unknown ids.
        if (stopping) return;
        toCancel.push_back(id);
        curl_multi_wakeup(multi);
    }

    // The network went: the engine's thread fails every transfer running.
    void networkLost() {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
        networkWent = true;
        curl_multi_wakeup(multi);
    }

    // A transfer that the missing network ends: one that never connected (the network
    // was gone when it started) or one whose connection went with it.
    static void endWithoutNetwork(Transfer& t, bool neverConnected) {
        // neverConnected selects both the sentence and, for a stream, the failure kind; a request
        // gets a transport error with status 0 either way.
        const std::string description =
            neverConnected ? "The Internet connection appears to be offline." : "The network connection was lost.";
        if (t.stream) {
            RunLoop::main().post([state = t.stream, neverConnected, description] {
                if (!state->live()) return;
                auto handlers = state->end();
                if (handlers.failed)
                    handlers.failed(neverConnected ? StreamFailure::CannotConnectToHost : StreamFailure::ConnectionLost,
                                    description);
            });
            return;
        }
        deliverFailure(t.pending, HTTPError{HTTPError::Kind::Transport, 0, description});
    }

    // Each round takes the queued work, applies it, lets libcurl advance, reports what has ended,
    // and sleeps until something happens. Everything after the swap runs without the mutex, so
    // callers are not held up by a transfer.
    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> adds;
            std::vector<uint64_t> cancels;
            bool went = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                adds.swap(toAdd);
                cancels.swap(toCancel);
                went = std::exchange(networkWent, false);
            }
            // Handled before the new transfers are adopted, so an earlier loss ends only those
            // that were already running; the new ones are judged by the network's state below.
            if (went) {
                // The ids are collected first because remove() erases from running, which would
                // break the loop over it.
                std::vector<uint64_t> ids;
                for (auto& [id, t] : running) {
                    endWithoutNetwork(*t, false);
                    ids.push_back(id);
                }
                for (uint64_t id : ids) remove(id);
            }
            const bool offline = Reachability::isNetworkOff();
            for (auto& t : adds) {
                if (offline) {
                    endWithoutNetwork(*t, true);
                    continue;
                }
                // Lets the completion message, which carries only the easy handle, lead back to
                // its Transfer.
                curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
                if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                    if (t->stream)
                        finished(*t, CURLE_FAILED_INIT);
                    else
                        deliverFailure(t->pending, HTTPError{HTTPError::Kind::Transport, 0, "The request could not be started."});
                    continue;
                }
                // Only the pointer moves; the Transfer stays at its address, which libcurl's
                // callbacks hold as a raw pointer.
                running.emplace(t->id, std::move(t));
            }
            // Comes after the additions, so a transfer queued and cancelled before the same round
            // is already in running and is found.
            for (uint64_t id : cancels) remove(id);

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                // Must come before remove(), which frees the handle that finished() still queries
                // as well as the Transfer itself.
                if (t) finished(*t, msg->data.result);
                if (t) remove(t->id);
            }
            // Sleeps for at most a second, or until there is traffic or a wakeup. A wakeup sent
            // before this call is not lost: it makes the next poll return at once.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // The abandoned transfers themselves go on the main thread (the destructor), with
        // the caller's blocks they hold.
        for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
    }

    void remove(uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;
        // The handle must leave the multi handle before the erase below destroys the Transfer and
        // cleans the handle up.
        curl_multi_remove_handle(multi, it->second->easy);
        running.erase(it);
    }

    static void deliverFailure(const std::shared_ptr<Pending>& pending, HTTPError error) {
        // Always posted, even for arguments that start() refuses on the calling thread, so a
        // failure block does not run before request() or send() has returned.
        RunLoop::main().post([pending, error = std::move(error)] { pending->fail(error); });
    }

    // Sorts an ended transfer into one outcome. The engine's own reasons for stopping are tested
    // before libcurl's code, because both reach it as a write error that would hide the real
    // cause.
    static void finished(Transfer& t, CURLcode result) {
        if (t.stream) {
            if (result != CURLE_OK) {
                RunLoop::main().post([state = t.stream, failure = streamFailureOf(result),
                                      description = transferFailureDescription(result)] {
                    if (!state->live()) return;
                    auto handlers = state->end();
                    if (handlers.failed) handlers.failed(failure, description);
                });
                return;
            }
            // Covers a reply that has not been announced yet, such as a 304 without a body, so the
            // response still comes before the finished handler.
            postStreamResponse(t);
            RunLoop::main().post([state = t.stream] {
                if (!state->live()) return;
                auto handlers = state->end();
                if (handlers.finished) handlers.finished();
            });
            return;
        }
        if (t.tooLarge) {
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::ReplyTooLarge, 0, "The reply is too large."});
            return;
        }
        if (t.refusedRedirect) {
            log::warning(kTag, "a redirect to another host or scheme was not followed (" +
                                   std::to_string(t.refusedRedirect) + ")");
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::Status, t.refusedRedirect,
                                                "Request failed: redirected to another host (" +
                                                    std::to_string(t.refusedRedirect) + ")"});
            return;
        }
        // Reached only when the engine did not stop the transfer itself, so the code is libcurl's
        // own verdict.
        if (result != CURLE_OK) {
            log::info(kTag, std::string("transfer failed: ") + curl_easy_strerror(result));
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::Transport, 0, transferFailureDescription(result)});
            return;
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // For a request, any status outside 200 to 299 is a failure, a 304 included; a 404 reads
        // "Request failed: not found (404)". The body received is not passed on.
        if (status < 200 || status > 299) {
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::Status, status,
                                                "Request failed: " + reasonPhrase(status) + " (" +
                                                    std::to_string(status) + ")"});
            return;
        }
        RunLoop::main().post(
            [pending = t.pending, body = std::move(t.body)]() mutable { pending->succeed(std::move(body)); });
    }
};

std::shared_ptr<HTTPEngine> HTTPEngine::create() { return std::shared_ptr<HTTPEngine>(new HTTPEngine()); }

HTTPEngine::HTTPEngine() : impl_(std::make_shared<Impl>()) {
    initCurlOnce();
    // The multi handle must exist before the thread starts, since run() uses it at once.
    impl_->multi = curl_multi_init();
    // The thread holds a plain pointer: the destructor joins it before the Impl can go.
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
    // A weak pointer here keeps the handler from prolonging the engine's life, and a loss reported
    // late finds either nothing or the stopping flag.
    impl_->networkLossToken = Reachability::addNetworkLossHandler([weak = std::weak_ptr<Impl>(impl_)] {
        if (auto impl = weak.lock()) impl->networkLost();
    });
}

HTTPEngine::~HTTPEngine() {
    // Stops new loss notices first. Then the thread is told to stop and woken, and it must be
    // joined before the transfers and the multi handle are freed. Outcomes still queued on the
    // main loop find the engine gone and call nothing.
    Reachability::removeNetworkLossHandler(impl_->networkLossToken);
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        curl_multi_wakeup(impl_->multi);
    }
    impl_->thread.join();
    // run() has taken these handles out of the multi handle but left the transfers, so they and
    // the caller's blocks they hold are released here.
    impl_->running.clear();
    impl_->toAdd.clear();
    curl_multi_cleanup(impl_->multi);
}

// Read when a request starts, so running requests keep their limit. A value of zero or less leaves
// a request without one.
void HTTPEngine::setTimeoutInterval(double seconds) { impl_->timeoutInterval = seconds; }
double HTTPEngine::timeoutInterval() const { return impl_->timeoutInterval; }

void HTTPEngine::setRedirectPolicy(RedirectPolicy policy) { impl_->redirectPolicy = policy; }
HTTPEngine::RedirectPolicy HTTPEngine::redirectPolicy() const { return impl_->redirectPolicy; }

std::string HTTPEngine::formEncode(const Parameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        // Joins pairs in the order given: a = "1 2" and b = "x&y" become "a=1%202&b=x%26y".
        // Escaping both sides keeps a "&" or "=" inside a value from splitting the pair.
        if (!out.empty()) out += '&';
        out += escape(name);
        out += '=';
        out += escape(value);
    }
    return out;
}

void HTTPEngine::request(const std::string& method, const std::string& url, const Parameters& parameters,
                         Completion completion, Failure failure, const Headers& headers) {
    // The parameters are encoded the same way for each method; start() decides whether they go
    // into the URL or the body.
    start(method, url, formEncode(parameters), "application/x-www-form-urlencoded; charset=utf-8", headers,
          impl_->timeoutInterval, std::move(completion), std::move(failure));
}

void HTTPEngine::send(const URLRequest& request, Completion completion, Failure failure) {
    const double timeout = request.timeoutInterval > 0 ? request.timeoutInterval : impl_->timeoutInterval;
    // The request's own fields carry its content type, when it names one.
    start(request.httpMethod, request.url, sendsQuery(request.httpMethod) ? std::string() : request.httpBody, "",
          request.allHTTPHeaderFields, timeout, std::move(completion), std::move(failure));
}

void HTTPEngine::start(const std::string& method, const std::string& url, const std::string& payload,
                       const std::string& contentType, const Headers& headers, double timeout,
                       Completion completion, Failure failure) {
    // Made before the checks, so a refused request can report through the same path as a failed
    // transfer.
    auto pending = std::make_shared<Pending>();
    pending->engine = impl_;
    pending->completion = std::move(completion);
    pending->failure = std::move(failure);

    const bool isGet = method == "GET";
    const bool isPost = method == "POST";
    // The method is written into the request line as it stands, so only capital letters pass;
    // "get", or one with a space or line break, is refused.
    if (method.empty() || method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        Impl::deliverFailure(pending, HTTPError{HTTPError::Kind::BadRequest, 0, "Unsupported method \"" + method + "\"."});
        return;
    }
    // A field's name or value may not break the request's head into further lines.
    for (const auto& [name, value] : headers) {
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            Impl::deliverFailure(pending, HTTPError{HTTPError::Kind::BadRequest, 0, "Bad header field \"" + name + "\"."});
            return;
        }
    }

    auto t = std::make_unique<Transfer>();
    t->pending = pending;
    t->easy = curl_easy_init();
    if (!t->easy) {
        Impl::deliverFailure(pending, HTTPError{HTTPError::Kind::Transport, 0, "The request could not be started."});
        return;
    }
    std::string fullURL = url;
    // A URL that already has a query, such as one ending in "?a=1", is continued with "&";
    // otherwise "?" starts one.
    if (sendsQuery(method) && !payload.empty()) fullURL += (url.find('?') == std::string::npos ? "?" : "&") + payload;

    CURL* e = t->easy;
    applyTransferOptions(*t, fullURL);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    // The raw pointer stays good after the unique_ptr is moved into the queue.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (isGet) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // HEAD needs this option: with only the method's name changed, libcurl would wait for a
        // body that does not come.
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (sendsQuery(method)) {
        // DELETE comes here: a GET without a body in libcurl's terms, with the method's name
        // replaced.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        if (!contentType.empty()) t->headers = curl_slist_append(t->headers, ("Content-Type: " + contentType).c_str());
        // The size has to be set before the copy below, which then takes that many bytes;
        // otherwise a body with a zero byte would be cut short there. The copy is needed because
        // the payload may not outlive this call.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, payload.c_str());
        // Replaces only the name, so PUT or PATCH goes out with the body set above.
        if (!isPost) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    for (const auto& [name, value] : headers) {
        // "Name;" is libcurl's way to send a field with an empty value ("Name:" removes it).
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    // With header fields of the caller's, the transfer is held to its origin whatever the policy,
    // because libcurl would send custom fields along to a redirect's target. The content type that
    // request() passes does not count as one.
    if (impl_->redirectPolicy == RedirectPolicy::SameOrigin || !headers.empty()) {
        t->sameOrigin = redirectOriginOf(fullURL);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, watchRedirectHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    }

    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Copied to a local because the Transfer is moved away below and the timer still needs its
        // id.
        id = impl_->nextId++;
        t->id = id;
        impl_->toAdd.push_back(std::move(t));
        curl_multi_wakeup(impl_->multi);
    }
    // The time runs from this call and covers connecting and redirects as well as the reply.
    // Setting the timer after queueing loses nothing: on the main thread, no posted outcome can
    // run before this returns.
    if (timeout > 0) {
        // The Pending owns the timer, so a strong pointer in the timer's block would keep both
        // alive in a cycle.
        std::weak_ptr<Pending> weakPending = pending;
        std::weak_ptr<Impl> weakImpl = impl_;
        pending->timer = RunLoop::main().performAfter(timeout, [weakPending, weakImpl, id] {
            auto p = weakPending.lock();
            auto impl = weakImpl.lock();
            if (!p || !impl || p->finished) return;
            // Only asks the engine's thread to drop the transfer. A result it has already posted
            // is ignored, because fail() marks the request finished.
            impl->cancel(id);
            p->fail(HTTPError{HTTPError::Kind::TimedOut, 0, "The request timed out."});
        });
    }
}

uint64_t HTTPEngine::stream(const std::string& url, StreamHandlers handlers) {
    // Entries of streams that have ended are swept out here, when the next stream starts, so the
    // map does not grow with each one.
    for (auto it = impl_->streams.begin(); it != impl_->streams.end();) {
        auto known = it->second.lock();
        it = !known || known->ended ? impl_->streams.erase(it) : std::next(it);
    }
    auto state = std::make_shared<StreamState>();
    state->handlers = std::move(handlers);
    state->engine = impl_;
    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = impl_->nextId++;
    }
    // Registered before the transfer is queued, so cancelStream() can find the stream from the
    // moment its id is returned.
    impl_->streams[id] = state;

    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->stream = state;
    t->easy = curl_easy_init();
    if (!t->easy) {
        // The id is returned even so, and the failure comes later through the handlers; a
        // cancelStream() before that silences it.
        RunLoop::main().post([state] {
            if (!state->live()) return;
            auto handlers = state->end();
            if (handlers.failed) handlers.failed(StreamFailure::Unknown, "The request could not be started.");
        });
        return id;
    }
    // Unlike start(), this sets no timer and no watch on redirects: a stream lasts until it
    // finishes, fails or is cancelled.
    applyTransferOptions(*t, url);
    curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, writeStream);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, streamHeader);
    curl_easy_setopt(t->easy, CURLOPT_HEADERDATA, t.get());
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->toAdd.push_back(std::move(t));
        curl_multi_wakeup(impl_->multi);
    }
    return id;
}

// Ends the stream at once for the caller: pieces already posted to the main loop find it ended and
// are dropped, while the transfer itself stops later on the engine's thread. An unknown id is
// ignored.
void HTTPEngine::cancelStream(uint64_t id) {
    auto it = impl_->streams.find(id);
    if (it == impl_->streams.end()) return;
    // The empty block carries the handlers to a later turn of the main loop, so they are not
    // destroyed inside this call, which one of them may have made.
    if (auto state = it->second.lock()) RunLoop::main().post([handlers = state->end()] {});
    impl_->streams.erase(it);
    impl_->cancel(id);
}

void HTTPEngine::setHostAliases(std::vector<HostAlias> aliases) {
    auto& state = hostAliasState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Replaces the whole list; an empty one removes all aliases.
    state.aliases = std::move(aliases);
}

std::vector<HTTPEngine::HostAlias> HTTPEngine::hostAliases() {
    auto& state = hostAliasState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.aliases;
}

// Reads items of the form host=address:port separated by commas, such as
// "box=server:8080,nas=store:90". One bad item refuses the whole text, while empty text gives an
// empty list and not a failure.
std::optional<std::vector<HTTPEngine::HostAlias>> HTTPEngine::parseHostAliases(std::string_view text) {
    std::vector<HostAlias> aliases;
    auto isHostCharacter = [](char c) {
        // This narrow set matters because the names are later joined into libcurl's
        // colon-separated and comma-separated lists, where a separator inside a name would change
        // the meaning.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    };
    for (bool more = !text.empty(); more;) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        more = comma != std::string_view::npos; // an empty item after a comma is refused below
        // After "a=b:1," the rest is empty but more is still true, so one further round meets the
        // empty item and refuses it.
        text = more ? text.substr(comma + 1) : std::string_view();
        const size_t equals = item.find('=');
        // The last colon marks the port. An earlier one would fall into the address and be
        // refused, so IPv6 addresses cannot be written here.
        const size_t colon = item.rfind(':');
        if (equals == std::string_view::npos || colon == std::string_view::npos || colon < equals) return std::nullopt;
        HostAlias alias;
        alias.host = std::string(item.substr(0, equals));
        alias.address = std::string(item.substr(equals + 1, colon - equals - 1));
        const std::string_view port = item.substr(colon + 1);
        // Five digits at most keep the number at 99999 or below, so the sum below cannot overflow
        // before the range check.
        if (alias.host.empty() || alias.address.empty() || port.empty() || port.size() > 5) return std::nullopt;
        for (char c : alias.host)
            if (!isHostCharacter(c)) return std::nullopt;
        for (char c : alias.address)
            if (!isHostCharacter(c)) return std::nullopt;
        int number = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return std::nullopt;
        alias.port = number;
        aliases.push_back(std::move(alias));
    }
    return aliases;
}

} // namespace platform::net
