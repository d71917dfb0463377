/*
 * Runs one request on the main thread and gathers its body until the delegate can be told how it
 * ended. The factory starts the connection; the response opens the buffer, the data callbacks fill
 * it, and the finish or failure callback lets go of the connection and tells the delegate. The
 * delegate is held weakly, so an outcome is dropped silently once it is gone. The callbacks take a
 * shared reference to the downloader itself, so it must be owned by a shared_ptr, which the
 * factory sees to.
 */
#include "Media/Audio/QXAudioDownloader.h"

#include "Platform/DispatchQueue.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/UIApplication.h"

std::shared_ptr<QXAudioDownloader> QXAudioDownloader::downloaderWithURL(
    const std::string& url, std::weak_ptr<QXAudioDownloaderDelegate> delegate, std::any userInfo) {
    // The constructor is private, out of reach of make_shared, hence the plain new.
    std::shared_ptr<QXAudioDownloader> downloader(new QXAudioDownloader(url, std::move(delegate), std::move(userInfo)));
    // On the main thread start() is called directly, because waiting there for the main queue
    // would be waiting for itself.
    if (platform::isMainThread())
        downloader->start();
    else
        platform::DispatchQueue::main()->sync([downloader] { downloader->start(); });
    return downloader;
}

std::shared_ptr<QXAudioDownloader> QXAudioDownloader::downloaderWithURL(
    const std::string& url, std::weak_ptr<QXAudioDownloaderDelegate> delegate) {
    return downloaderWithURL(url, std::move(delegate), std::any());
}

void QXAudioDownloader::start() {
    using platform::net::URLRequestCachePolicy;
    const platform::net::URLRequest request{url_, URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kTimeoutInterval};
    // A reference without a scheme (a bare file name) names no server to ask.
    if (platform::ui::UIApplication::isWellFormedURL(url_))
        connection_ = platform::net::URLConnection::initWithRequest(request, shared_from_this(), false);
    if (!connection_) {
        // Told on the next turn, so that whoever made the downloader has it in hand by then.
        std::weak_ptr<QXAudioDownloader> weak = weak_from_this();
        // The block holds only a weak reference, so a downloader released before that turn reports
        // nothing.
        platform::RunLoop::main().post([weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->delegate_.lock()) delegate->didFailWithError(*self, std::nullopt);
        });
        return;
    }
    // Common modes keep the download going while the user scrolls.
    if (!lowPriority) connection_->scheduleInRunLoop(platform::RunLoop::main(), platform::RunLoopMode::Common);
    connection_->start();
}

// Safe to repeat: once the connection is released, a further call does nothing. The body received
// so far stays.
void QXAudioDownloader::cancel() {
    if (connection_) connection_->cancel();
    connection_.reset();
}

void QXAudioDownloader::abandon(const platform::NSError& error) {
    auto self = shared_from_this(); // the delegate may let go of this downloader
    if (connection_) connection_->cancel();
    // Told before the members are reset, so the delegate can still read the partial body during
    // the call.
    if (auto delegate = delegate_.lock()) delegate->didFailWithError(*this, error);
    connection_.reset();
    audioData_.reset();
}

void QXAudioDownloader::didReceiveResponse(platform::net::URLConnection&, const platform::net::URLResponse& response) {
    if (response.statusCode && *response.statusCode > 399) {
        abandon(platform::NSError{std::string(platform::NSURLErrorDomain), *response.statusCode,
                                  "The server answered with status " + std::to_string(*response.statusCode) + "."});
        return;
    }
    // A negative length, as for an unknown size, passes here; the count in didReceiveData then
    // sets the limit.
    if (response.expectedContentLength > static_cast<int64_t>(kMaxAudioBytes)) {
        abandon(platform::NSError{std::string(platform::NSURLErrorDomain), platform::NSURLErrorDataLengthExceedsMaximum,
                                  "The voice is too large."});
        return;
    }
    // Sized as it comes: a length the server announces reserves nothing.
    audioData_ = std::string();
}

void QXAudioDownloader::didReceiveData(platform::net::URLConnection&, const std::string& data) {
    if (!audioData_) return;
    // The stored size never exceeds the maximum, so the subtraction cannot wrap. With 1,048,000
    // bytes held, a piece of 576 still fits and one of 577 fails.
    if (data.size() > kMaxAudioBytes - audioData_->size()) {
        abandon(platform::NSError{std::string(platform::NSURLErrorDomain), platform::NSURLErrorDataLengthExceedsMaximum,
                                  "The voice is too large."});
        return;
    }
    audioData_->append(data);
}

void QXAudioDownloader::connectionDidFinishLoading(platform::net::URLConnection&) {
    auto self = shared_from_this();
    // Only the connection goes; the body stays for the delegate to fetch through audioData().
    connection_.reset();
    if (auto delegate = delegate_.lock()) delegate->audioDownloaderDidFinish(*this);
}

void QXAudioDownloader::didFailWithError(platform::net::URLConnection&, const platform::NSError& error) {
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->didFailWithError(*this, error);
    connection_.reset();
    audioData_.reset();
}
