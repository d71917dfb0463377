#pragma once
// The Photos library object: the access status and question, and its change observers,
// over the one fake library (PhotoLibrary).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {

enum PHAuthorizationStatus : int64_t {
    PHAuthorizationStatusNotDetermined = 0,
    PHAuthorizationStatusRestricted = 1,
    PHAuthorizationStatusDenied = 2,
    PHAuthorizationStatusAuthorized = 3,
};

// What changed; the fake says only that something did.
class PHChange {};

class PHPhotoLibraryChangeObserver {
public:
    virtual ~PHPhotoLibraryChangeObserver() = default;
    // Called off the main thread.
    virtual void photoLibraryDidChange(const PHChange& change) = 0;
};

class PHPhotoLibrary {
public:
    static std::shared_ptr<PHPhotoLibrary> sharedPhotoLibrary();

    static PHAuthorizationStatus authorizationStatus();
    // Asks the person when the status is not determined (the fake's set answer), then
    // calls `handler` with the status, off the main thread, as the platform does.
    static void requestAuthorization(std::function<void(PHAuthorizationStatus)> handler);

    // Observers are held weakly; registering one twice keeps one entry.
    void registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer);
    void unregisterChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer);
    size_t changeObserverCount() const;

    // Calls every registered observer on the calling thread (PhotoLibrary::change).
    void deliverChangeInternal();

private:
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<PHPhotoLibraryChangeObserver>> observers_;
};

} // namespace platform::media
