#pragma once
// NSURLConnection stand-in: one GET whose reply reaches the delegate piece by piece on
// the main loop: the response (any status), each piece of the body, then the finish;
// or a failure, as an NSError of NSURLErrorDomain, at any point. Transfers run on the
// HTTP engine's thread. The request's time-out runs on the stand-in clock: it fails the
// connection (NSURLErrorTimedOut) when that long passes without the start, a response
// or a piece of body. The connection holds its delegate until it ends (finish, failure
// or cancel); a cancelled connection tells its delegate nothing more. Main thread only.
#include "Platform/NSError.h"
#include "Platform/RunLoop.h"
#include "Platform/net/URLRequest.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::net {

struct URLResponse {
    std::string url;
    // The HTTP status (every response of this stand-in is an HTTP one).
    std::optional<long> statusCode;
    int64_t expectedContentLength = -1; // -1 when unknown
    std::string mimeType;
};

class URLConnection;

class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    virtual void didReceiveResponse(URLConnection& connection, const URLResponse& response) {
        (void)connection, (void)response;
    }
    virtual void didReceiveData(URLConnection& connection, const std::string& data) { (void)connection, (void)data; }
    virtual void connectionDidFinishLoading(URLConnection& connection) { (void)connection; }
    virtual void didFailWithError(URLConnection& connection, const NSError& error) { (void)connection, (void)error; }
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    // Nothing for a request without a URL. Started at once unless asked not to.
    static std::shared_ptr<URLConnection> initWithRequest(const URLRequest& request,
                                                          std::shared_ptr<URLConnectionDelegate> delegate,
                                                          bool startImmediately = true);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Accepted for fidelity: every mode behaves as the default one.
    void scheduleInRunLoop(RunLoop& loop, RunLoopMode mode);
    std::optional<RunLoopMode> scheduledMode() const { return mode_; }
    void start();
    void cancel();
    const URLRequest& originalRequest() const { return request_; }

private:
    explicit URLConnection(URLRequest request) : request_(std::move(request)) {}
    void restartTimeout();
    void end();
    void fail(const NSError& error);

    URLRequest request_;
    std::shared_ptr<URLConnectionDelegate> delegate_;
    std::optional<RunLoopMode> mode_;
    bool started_ = false;
    bool ended_ = false;
    uint64_t stream_ = 0;
    std::shared_ptr<Timer> timeout_;
};

} // namespace platform::net
