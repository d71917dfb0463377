/*
 * Puts the Photos access question and change notices in front of the shared PhotoLibrary. The
 * access status lives there; this object keeps only the observer list, under its own mutex, and
 * PhotoLibrary::change() drives the delivery to it.
 */
#include "Platform/media/PHPhotoLibrary.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Singletons.h"
#include "Platform/media/PhotoLibrary.h"

#include <algorithm>

namespace platform::media {

std::shared_ptr<PHPhotoLibrary> PHPhotoLibrary::sharedPhotoLibrary() {
    return Singletons::get<PHPhotoLibrary>([] { return std::make_shared<PHPhotoLibrary>(); });
}

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() {
    return static_cast<PHAuthorizationStatus>(PhotoLibrary::shared()->authorizationStatus());
}

void PHPhotoLibrary::requestAuthorization(std::function<void(PHAuthorizationStatus)> handler) {
    const auto status = static_cast<PHAuthorizationStatus>(PhotoLibrary::shared()->askForAuthorization());
    // The question has been put by now, so the status may have changed even when there is no
    // handler to tell.
    if (!handler) return;
    DispatchQueue::global()->async([handler = std::move(handler), status] { handler(status); });
}

void PHPhotoLibrary::registerChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer) {
    if (!observer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& o : observers_)
        if (o.lock() == observer) return;
    observers_.push_back(observer);
}

void PHPhotoLibrary::unregisterChangeObserver(const std::shared_ptr<PHPhotoLibraryChangeObserver>& observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Entries whose observer has gone are swept out here too, whichever observer was named.
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [&](const auto& o) { return o.expired() || o.lock() == observer; }),
                     observers_.end());
}

size_t PHPhotoLibrary::changeObserverCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(observers_.begin(), observers_.end(), [](const auto& o) { return !o.expired(); }));
}

void PHPhotoLibrary::deliverChangeInternal() {
    // The strong copies keep the observers alive through the calls, and calling them outside the
    // lock lets one register or unregister from its own callback. An observer unregistered after
    // the copy still gets this change.
    std::vector<std::shared_ptr<PHPhotoLibraryChangeObserver>> live;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& o : observers_)
            if (auto strong = o.lock()) live.push_back(strong);
    }
    const PHChange change;
    for (const auto& o : live) o->photoLibraryDidChange(change);
}

} // namespace platform::media
