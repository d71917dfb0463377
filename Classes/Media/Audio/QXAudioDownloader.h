#pragma once
// One voice download: a GET of the URL that ignores locally cached data, with a
// time-out of 15 s, whose body is collected in memory and handed to the delegate (the
// audio manager) at the end. An HTTP status of 400 or above fails with that status as the
// code of an NSURLErrorDomain error; so does a body over kMaxAudioBytes
// (NSURLErrorDataLengthExceedsMaximum), since no voice comes near it. Main thread only.
#include "Platform/NSError.h"
#include "Platform/net/URLConnection.h"

#include <any>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class QXAudioDownloader;

class QXAudioDownloaderDelegate {
public:
    virtual ~QXAudioDownloaderDelegate() = default;
    virtual void audioDownloaderDidFinish(QXAudioDownloader& downloader) { (void)downloader; }
    // Without an error when no connection could be made.
    virtual void didFailWithError(QXAudioDownloader& downloader, const std::optional<platform::NSError>& error) {
        (void)downloader, (void)error;
    }
};

class QXAudioDownloader : public platform::net::URLConnectionDelegate,
                          public std::enable_shared_from_this<QXAudioDownloader> {
public:
    // A minute of voice is about 96 KB of AMR.
    static constexpr size_t kMaxAudioBytes = 1024 * 1024;
    static constexpr double kTimeoutInterval = 15;

    // Creates the downloader and starts it on the main thread, waiting for that.
    static std::shared_ptr<QXAudioDownloader> downloaderWithURL(const std::string& url,
                                                                std::weak_ptr<QXAudioDownloaderDelegate> delegate,
                                                                std::any userInfo);
    static std::shared_ptr<QXAudioDownloader> downloaderWithURL(const std::string& url,
                                                                std::weak_ptr<QXAudioDownloaderDelegate> delegate);

    // When no connection can be made the failure (without an error) comes on the next turn.
    void start();
    // Cancels the connection; the delegate hears nothing more.
    void cancel();

    const std::string& url() const { return url_; }
    bool lowPriority = false;
    const std::shared_ptr<platform::net::URLConnection>& connection() const { return connection_; }
    // The body received so far; none before the response and after a failure.
    const std::optional<std::string>& audioData() const { return audioData_; }
    const std::any& userInfo() const { return userInfo_; }

    void didReceiveResponse(platform::net::URLConnection& connection, const platform::net::URLResponse& response) override;
    void didReceiveData(platform::net::URLConnection& connection, const std::string& data) override;
    void connectionDidFinishLoading(platform::net::URLConnection& connection) override;
    void didFailWithError(platform::net::URLConnection& connection, const platform::NSError& error) override;

private:
    QXAudioDownloader(std::string url, std::weak_ptr<QXAudioDownloaderDelegate> delegate, std::any userInfo)
        : url_(std::move(url)), delegate_(std::move(delegate)), userInfo_(std::move(userInfo)) {}
    // Cancels the connection, then reports the error and drops the body.
    void abandon(const platform::NSError& error);

    const std::string url_;
    std::shared_ptr<platform::net::URLConnection> connection_;
    std::weak_ptr<QXAudioDownloaderDelegate> delegate_;
    std::optional<std::string> audioData_;
    std::any userInfo_;
};
