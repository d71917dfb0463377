/*
 * Runs a transfer on the shared engine and turns its callbacks into delegate calls. start()
 * installs the handlers and a timer, and a response or a chunk winds that timer again. Finish,
 * failure, time-out and cancel all go through end(), which sets ended_. The handlers and the timer
 * test that flag first, so whatever arrives after the end is dropped.
 */
#include "Platform/net/URLConnection.h"

#include "Platform/Singletons.h"
#include "Platform/net/HTTPEngine.h"

namespace platform::net {

namespace {

// The engine the connections share; a fresh app gets a fresh one.
struct ConnectionEngine {
    std::shared_ptr<HTTPEngine> engine = HTTPEngine::create();
};

std::shared_ptr<HTTPEngine> engine() {
    return Singletons::get<ConnectionEngine>([] { return std::make_shared<ConnectionEngine>(); })->engine;
}

NSError errorOf(HTTPEngine::StreamFailure failure, const std::string& description) {
    using F = HTTPEngine::StreamFailure;
    // F::Unknown keeps this starting value.
    int64_t code = NSURLErrorUnknown;
    switch (failure) {
    case F::BadURL:
        code = NSURLErrorBadURL;
        break;
    case F::UnsupportedURL:
        code = NSURLErrorUnsupportedURL;
        break;
    case F::CannotFindHost:
        code = NSURLErrorCannotFindHost;
        break;
    case F::CannotConnectToHost:
        code = NSURLErrorCannotConnectToHost;
        break;
    case F::TimedOut:
        code = NSURLErrorTimedOut;
        break;
    case F::ConnectionLost:
        code = NSURLErrorNetworkConnectionLost;
        break;
    case F::Unknown:
        break;
    }
    return NSError{std::string(NSURLErrorDomain), code, description};
}

} // namespace

std::shared_ptr<URLConnection> URLConnection::initWithRequest(const URLRequest& request,
                                                              std::shared_ptr<URLConnectionDelegate> delegate,
                                                              bool startImmediately) {
    if (request.url.empty()) return nullptr;
    std::shared_ptr<URLConnection> connection(new URLConnection(request));
    connection->delegate_ = std::move(delegate);
    if (startImmediately) connection->start();
    return connection;
}

URLConnection::~URLConnection() {
    if (timeout_) timeout_->invalidate();
}

void URLConnection::scheduleInRunLoop(RunLoop&, RunLoopMode mode) { mode_ = mode; }

void URLConnection::start() {
    // A connection runs once: a second start, or a start after cancel(), does nothing.
    if (started_ || ended_) return;
    started_ = true;
    // The handlers hold the connection while its transfer runs.
    auto self = shared_from_this();
    HTTPEngine::StreamHandlers handlers;
    handlers.response = [self](const HTTPEngine::StreamResponse& r) {
        if (self->ended_) return;
        self->restartTimeout();
        URLResponse response{r.url, r.statusCode, r.expectedContentLength, r.mimeType};
        // The local copy keeps the delegate alive if it cancels the connection from inside the
        // call, since end() resets delegate_.
        if (auto d = self->delegate_) d->didReceiveResponse(*self, response);
    };
    handlers.data = [self](const std::string& chunk) {
        if (self->ended_) return;
        self->restartTimeout();
        if (auto d = self->delegate_) d->didReceiveData(*self, chunk);
    };
    handlers.finished = [self] {
        if (self->ended_) return;
        // Taken before end(), which drops delegate_. The connection has already ended when the
        // delegate hears of it, so a cancel() from the callback returns at once.
        auto d = self->delegate_;
        self->end();
        if (d) d->connectionDidFinishLoading(*self);
    };
    handlers.failed = [self](HTTPEngine::StreamFailure failure, const std::string& description) {
        if (!self->ended_) self->fail(errorOf(failure, description));
    };
    stream_ = engine()->stream(request_.url, std::move(handlers));
    restartTimeout();
}

// Drops the old timer and begins a full interval: with 60 seconds, a chunk at second 50 moves the
// deadline to 110. A zero or negative interval means no time-out.
void URLConnection::restartTimeout() {
    if (timeout_) timeout_->invalidate();
    timeout_.reset();
    if (request_.timeoutInterval <= 0) return;
    // The weak capture keeps a pending timer from holding the connection alive.
    std::weak_ptr<URLConnection> weak = weak_from_this();
    timeout_ = RunLoop::main().performAfter(request_.timeoutInterval, [weak] {
        auto self = weak.lock();
        if (!self || self->ended_) return;
        engine()->cancelStream(self->stream_);
        self->fail(NSError{std::string(NSURLErrorDomain), NSURLErrorTimedOut, "The request timed out."});
    });
}

void URLConnection::end() {
    ended_ = true;
    if (timeout_) timeout_->invalidate();
    timeout_.reset();
    delegate_.reset();
}

void URLConnection::fail(const NSError& error) {
    auto d = delegate_;
    end();
    if (d) d->didFailWithError(*this, error);
}

void URLConnection::cancel() {
    if (ended_) return;
    // stream_ gets the engine's number in start(); before that there is no transfer to cancel.
    if (started_) engine()->cancelStream(stream_);
    end();
}

} // namespace platform::net
