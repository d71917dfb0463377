/*
 * Serves HTTP from a background thread through a single handler: Impl::handle() records the
 * request, waits while replies are held and runs the path's script, and the handler copies the
 * Reply into the library's response. For a path given to trickle(), the body comes from
 * sendTrickle() instead, which the library calls until the announced length is sent. Test threads
 * and server threads meet in Impl under one mutex and one condition variable; the calls that can
 * end a wait change their field under the lock and notify after it.
 */
#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace testsupport {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" without two hex digits after it is kept as it stands, so "5%" and "%zz" come out
// unchanged.
std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // "%26" gives 2 * 16 + 6 = 38, the character "&".
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Changes ASCII letters only. Header names pass through it both when stored and when looked up,
// which makes the lookup ignore case.
std::string loopbackLowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

std::string LoopbackHttpServer::Request::header(const std::string& name) const {
    auto it = headers.find(loopbackLowerCase(name));
    return it == headers.end() ? std::string() : it->second;
}

bool LoopbackHttpServer::Request::hasHeader(const std::string& name) const { return headers.count(loopbackLowerCase(name)) > 0; }

struct LoopbackHttpServer::Impl {
    httplib::Server server;
    std::thread thread;

    mutable std::mutex mutex; // guards the fields below
    // Wakes held replies and trickling ones alike, so each waiter checks its own condition again.
    std::condition_variable released;
    std::vector<Request> requests;
    std::map<std::string, Script> scripts;
    Script otherScript;
    bool holding = false;
    bool stopping = false;
    // Trickling replies by path: the length they announce, and the pieces fed to each
    // reply not yet sent (feed() gives them to the path's latest request).
    struct Trickle {
        // With 0 the handler sends an ordinary reply with an empty body.
        size_t length = 0;
        std::vector<std::shared_ptr<std::deque<std::string>>> replies;
    };
    std::map<std::string, Trickle> trickles;
    // Stays set once endTrickles() is called: replies still send the pieces already fed, then end
    // short.
    bool tricklesEnded = false;

    // Sends the next piece fed to the reply; false (the reply ends short) when none comes.
    bool sendTrickle(const std::shared_ptr<std::deque<std::string>>& pieces, httplib::DataSink& sink) {
        std::string piece;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The 30 seconds count anew for each piece. At the server's end, pieces still waiting
            // are dropped.
            const bool fed = released.wait_for(lock, std::chrono::seconds(30),
                                               [&] { return !pieces->empty() || stopping || tricklesEnded; });
            if (!fed || pieces->empty() || stopping) return false;
            // The piece is taken out under the lock but written after it, so a slow client does
            // not block feed() or other requests.
            piece = std::move(pieces->front());
            pieces->pop_front();
        }
        return sink.write(piece.data(), piece.size());
    }

    // A trickling reply's pieces are listed with its request, in one step, so a test that
    // has seen the request feeds this reply and not the one before it.
    Reply handle(const httplib::Request& r, const std::shared_ptr<std::deque<std::string>>& pieces,
                 size_t& trickleLength) {
        Request request;
        request.method = r.method;
        request.path = r.path;
        // The query is cut from the raw target, as decodeForm() must see "&" and "%" before
        // decoding.
        if (auto q = r.target.find('?'); q != std::string::npos) request.query = r.target.substr(q + 1);
        request.body = r.body;
        request.contentType = r.get_header_value("Content-Type");
        for (const auto& [name, value] : r.headers) request.headers[loopbackLowerCase(name)] = value;
        // Only the start of the type is compared, so one followed by "; charset=utf-8" counts as a
        // form too.
        request.params = request.contentType.rfind("application/x-www-form-urlencoded", 0) == 0
                             ? decodeForm(request.body)
                             : decodeForm(request.query);
        Script script;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Recorded before the wait below, so a test can see a request whose reply is still
            // held.
            requests.push_back(request);
            if (auto it = trickles.find(request.path); it != trickles.end()) {
                trickleLength = it->second.length;
                it->second.replies.push_back(pieces);
            }
            // The wait gives up the mutex meanwhile, so other calls go on. The script is looked up
            // only afterwards: one set during the hold still answers this request.
            released.wait_for(lock, std::chrono::seconds(30), [this] { return !holding || stopping; });
            if (auto it = scripts.find(request.path); it != scripts.end()) script = it->second;
            else script = otherScript;
        }
        if (!script) return Reply{404, "", "text/plain", {}};
        // Runs without the lock, so a script may itself call the server's methods, which take the
        // mutex.
        return script(request);
    }
};

LoopbackHttpServer::LoopbackHttpServer() : impl_(std::make_unique<Impl>()) {
    // One handler for every method and path (the pre-routing hook would run before the body is read).
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        size_t trickleLength = 0;
        auto pieces = std::make_shared<std::deque<std::string>>();
        const Reply reply = impl->handle(req, pieces, trickleLength);
        res.status = reply.status;
        if (trickleLength > 0) {
            // The provider ignores offset and length, since the pieces come off the queue in
            // order. With a length of 10, feeding "hello" twice completes the reply in two calls.
            res.set_content_provider(trickleLength, reply.contentType,
                                     [impl, pieces](size_t, size_t, httplib::DataSink& sink) {
                                         return impl->sendTrickle(pieces, sink);
                                     });
        } else {
            res.set_content(reply.body, reply.contentType.c_str());
        }
        for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    };
    // Every reply closes its connection, so stopping never waits for an idle keep-alive client.
    impl_->server.set_keep_alive_max_count(1);
    const std::string any = ".*";
    impl_->server.Get(any, handler).Post(any, handler).Put(any, handler).Patch(any, handler).Delete(any, handler);
    // Bound before the thread starts, so the port is known when the constructor returns.
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    impl_->thread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // stop() before the accept loop has started would be lost, and the loop would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl_->server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Set and notified before stop(): a handler still waiting in a hold or a trickle would
        // otherwise keep the join below waiting, for up to 30 seconds.
        impl_->stopping = true;
    }
    impl_->released.notify_all();
    impl_->server.stop();
    impl_->thread.join();
}

std::string LoopbackHttpServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackHttpServer::answer(const std::string& path, int status, std::string body, std::string contentType) {
    // The reply is kept in the script by value, so each request to the path gets the same one.
    onRequest(path, [reply = Reply{status, std::move(body), std::move(contentType), {}}](const Request&) { return reply; });
}

void LoopbackHttpServer::onRequest(const std::string& path, Script script) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->scripts[path] = std::move(script);
}

void LoopbackHttpServer::onOtherPath(Script script) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->otherScript = std::move(script);
}

void LoopbackHttpServer::hold() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->holding = true;
}

void LoopbackHttpServer::release() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->holding = false;
    }
    impl_->released.notify_all();
}

void LoopbackHttpServer::trickle(const std::string& path, size_t length, std::string contentType) {
    // Only the status and content type of this Reply are used when length is above 0. onRequest()
    // locks the mutex itself, so it has to run before the lock below.
    onRequest(path, [contentType = std::move(contentType)](const Request&) { return Reply{200, "", contentType, {}}; });
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->trickles[path].length = length;
}

void LoopbackHttpServer::feed(const std::string& path, const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        auto& replies = impl_->trickles[path].replies;
        // A piece fed before the path has had a request is dropped, so a test waits for the
        // request first. With two requests open, only the later one gets it.
        if (!replies.empty()) replies.back()->push_back(bytes);
    }
    impl_->released.notify_all();
}

void LoopbackHttpServer::endTrickles() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->tricklesEnded = true;
    }
    impl_->released.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A copy, so the caller can read it while more requests come in.
    return impl_->requests;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<Request> out;
    for (const auto& r : impl_->requests)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t LoopbackHttpServer::requestCount(const std::string& path) const { return requestsTo(path).size(); }

// Pairs are split before they are decoded, so an encoded "&" or "=" stays part of its value.
// "x=1=2&&y" gives x as "1=2", since the first "=" divides, skips the empty pair and gives y an
// empty value. For a repeated name the last value stays.
std::map<std::string, std::string> LoopbackHttpServer::decodeForm(const std::string& text) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) out[percentDecode(pair)] = "";
            else out[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return out;
}

} // namespace testsupport
