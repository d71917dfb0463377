#include "Platform/net/HTTPEngine.h"

#include "Platform/Log.h"
#include "Platform/RunLoop.h"

#include <curl/curl.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace platform::net {
namespace {

constexpr const char* kTag = "HTTPEngine";

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the main loop knows of one request. Only the main thread touches it.
struct Pending {
    HTTPEngine::Completion completion;
    HTTPEngine::Failure failure;
    std::shared_ptr<Timer> timer;
    // Expires with the engine: the blocks of an abandoned request are never called.
    std::weak_ptr<void> engine;
    bool finished = false;

    void finish() {
        finished = true;
        if (timer) timer->invalidate();
        timer.reset();
    }
    void succeed(const std::string& body) {
        if (finished || engine.expired()) return;
        finish();
        auto done = std::move(completion);
        failure = nullptr;
        if (done) done(body);
    }
    void fail(const HTTPError& error) {
        if (finished || engine.expired()) return;
        finish();
        auto done = std::move(failure);
        completion = nullptr;
        if (done) done(error);
    }
};

// One transfer on the engine's thread.
struct Transfer {
    uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    std::shared_ptr<Pending> pending;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (transfer->body.size() + n > HTTPEngine::kMaxReplyBytes) {
        transfer->tooLarge = true;
        return 0; // stops the transfer with a write error
    }
    transfer->body.append(data, n);
    return n;
}

std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    static const char* hex = "0123456789ABCDEF";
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
    if (auto it = phrases.find(status); it != phrases.end()) return it->second;
    if (status >= 500) return "server error";
    if (status >= 400) return "client error";
    if (status >= 300) return "redirected";
    return "unexpected status";
}

bool sendsQuery(const std::string& method) { return method == "GET" || method == "HEAD" || method == "DELETE"; }

} // namespace

struct HTTPEngine::Impl {
    double timeoutInterval = kDefaultTimeoutInterval; // main thread

    std::mutex mutex; // guards the four fields below
    std::deque<std::unique_ptr<Transfer>> toAdd;
    std::vector<uint64_t> toCancel;
    bool stopping = false;
    uint64_t nextId = 1;

    CURLM* multi = nullptr;
    std::thread thread;
    std::map<uint64_t, std::unique_ptr<Transfer>> running; // the engine's thread only, until it has ended

    // Asks the engine's thread to drop a transfer; nothing once the engine is stopping.
    void cancel(uint64_t id) {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) return;
        toCancel.push_back(id);
        curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> adds;
            std::vector<uint64_t> cancels;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                adds.swap(toAdd);
                cancels.swap(toCancel);
            }
            for (auto& t : adds) {
                curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
                if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                    deliverFailure(t->pending, HTTPError{HTTPError::Kind::Transport, 0, "The request could not be started."});
                    continue;
                }
                running.emplace(t->id, std::move(t));
            }
            for (uint64_t id : cancels) remove(id);

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Transfer* t = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
                if (t) finished(*t, msg->data.result);
                if (t) remove(t->id);
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // The abandoned transfers themselves go on the main thread (the destructor), with
        // the caller's blocks they hold.
        for (auto& [id, t] : running) curl_multi_remove_handle(multi, t->easy);
    }

    void remove(uint64_t id) {
        auto it = running.find(id);
        if (it == running.end()) return;
        curl_multi_remove_handle(multi, it->second->easy);
        running.erase(it);
    }

    static void deliverFailure(const std::shared_ptr<Pending>& pending, HTTPError error) {
        RunLoop::main().post([pending, error = std::move(error)] { pending->fail(error); });
    }

    static void finished(Transfer& t, CURLcode result) {
        if (t.tooLarge) {
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::ReplyTooLarge, 0, "The reply is too large."});
            return;
        }
        if (result != CURLE_OK) {
            log::info(kTag, std::string("transfer failed: ") + curl_easy_strerror(result));
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::Transport, 0, curl_easy_strerror(result)});
            return;
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) {
            deliverFailure(t.pending, HTTPError{HTTPError::Kind::Status, status,
                                                "Request failed: " + reasonPhrase(status) + " (" +
                                                    std::to_string(status) + ")"});
            return;
        }
        RunLoop::main().post([pending = t.pending, body = std::move(t.body)] { pending->succeed(body); });
    }
};

std::shared_ptr<HTTPEngine> HTTPEngine::create() { return std::shared_ptr<HTTPEngine>(new HTTPEngine()); }

HTTPEngine::HTTPEngine() : impl_(std::make_shared<Impl>()) {
    initCurlOnce();
    impl_->multi = curl_multi_init();
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

HTTPEngine::~HTTPEngine() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
        curl_multi_wakeup(impl_->multi);
    }
    impl_->thread.join();
    impl_->running.clear();
    impl_->toAdd.clear();
    curl_multi_cleanup(impl_->multi);
}

void HTTPEngine::setTimeoutInterval(double seconds) { impl_->timeoutInterval = seconds; }
double HTTPEngine::timeoutInterval() const { return impl_->timeoutInterval; }

std::string HTTPEngine::formEncode(const Parameters& parameters) {
    std::string out;
    for (const auto& [name, value] : parameters) {
        if (!out.empty()) out += '&';
        out += escape(name);
        out += '=';
        out += escape(value);
    }
    return out;
}

void HTTPEngine::request(const std::string& method, const std::string& url, const Parameters& parameters,
                         Completion completion, Failure failure) {
    auto pending = std::make_shared<Pending>();
    pending->engine = impl_;
    pending->completion = std::move(completion);
    pending->failure = std::move(failure);

    const bool isGet = method == "GET";
    const bool isPost = method == "POST";
    if (method.empty() || method.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) {
        Impl::deliverFailure(pending, HTTPError{HTTPError::Kind::BadRequest, 0, "Unsupported method \"" + method + "\"."});
        return;
    }

    auto t = std::make_unique<Transfer>();
    t->pending = pending;
    t->easy = curl_easy_init();
    if (!t->easy) {
        Impl::deliverFailure(pending, HTTPError{HTTPError::Kind::Transport, 0, "The request could not be started."});
        return;
    }
    const std::string encoded = formEncode(parameters);
    std::string fullURL = url;
    if (sendsQuery(method) && !encoded.empty()) fullURL += (url.find('?') == std::string::npos ? "?" : "&") + encoded;

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, fullURL.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // every encoding libcurl can decode
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    if (isGet) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (sendsQuery(method)) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(encoded.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, encoded.c_str());
        if (!isPost) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    uint64_t id;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        id = impl_->nextId++;
        t->id = id;
        impl_->toAdd.push_back(std::move(t));
        curl_multi_wakeup(impl_->multi);
    }
    if (impl_->timeoutInterval > 0) {
        std::weak_ptr<Pending> weakPending = pending;
        std::weak_ptr<Impl> weakImpl = impl_;
        pending->timer = RunLoop::main().performAfter(impl_->timeoutInterval, [weakPending, weakImpl, id] {
            auto p = weakPending.lock();
            auto impl = weakImpl.lock();
            if (!p || !impl || p->finished) return;
            impl->cancel(id);
            p->fail(HTTPError{HTTPError::Kind::TimedOut, 0, "The request timed out."});
        });
    }
}

} // namespace platform::net
