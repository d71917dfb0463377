/*
 * Keeps the one in-memory store of albums, items, access status and request records that the
 * library interfaces read. A single non-recursive mutex guards all of it, so a method that needs
 * another locking method calls it with the lock released. Items are immutable once added and
 * shared by pointer, which lets readers keep them after the lock is gone. The free functions at
 * the end draw sample photos and scale pictures without touching the store.
 */
#include "Platform/media/PhotoLibrary.h"

#include "Platform/Clock.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/media/ALAssetsLibrary.h"
#include "Platform/media/PHPhotoLibrary.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"

#include <algorithm>
#include <cmath>

namespace platform::media {

std::shared_ptr<PhotoLibrary> PhotoLibrary::shared() {
    return Singletons::get<PhotoLibrary>([] { return std::make_shared<PhotoLibrary>(); });
}

std::string PhotoLibrary::addAlbum(const std::string& title, int64_t type, int64_t subtype) {
    std::lock_guard<std::mutex> lock(mutex_);
    LibraryAlbum album;
    // Albums and items draw on the same counter, so a number is used once across both: in a new
    // library the first album is "album-1" and its first item "item-2".
    album.identifier = "album-" + std::to_string(nextIdentifier_++);
    album.title = title;
    album.type = type;
    album.subtype = subtype;
    albums_.push_back(album);
    return album.identifier;
}

std::string PhotoLibrary::addItem(const std::string& album, LibraryItem item) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(albums_.begin(), albums_.end(), [&](const LibraryAlbum& a) { return a.identifier == album; });
    // The album is looked up before the counter moves, so a failed add uses up no identifier.
    if (it == albums_.end()) return {};
    item.identifier = "item-" + std::to_string(nextIdentifier_++);
    // The item is stored as a shared const copy; albums() and album() therefore copy pointers, not
    // picture bytes.
    it->items.push_back(std::make_shared<const LibraryItem>(item));
    return item.identifier;
}

std::string PhotoLibrary::addPhoto(const std::string& album, std::string bytes, double creationDate) {
    LibraryItem item;
    item.bytes = std::move(bytes);
    item.creationDate = creationDate;
    return addItem(album, std::move(item));
}

std::string PhotoLibrary::addVideo(const std::string& album, std::string frameBytes, double creationDate,
                                   double duration) {
    LibraryItem item;
    item.isVideo = true;
    item.bytes = std::move(frameBytes);
    item.creationDate = creationDate;
    item.duration = duration;
    return addItem(album, std::move(item));
}

std::string PhotoLibrary::saveToCameraRoll(std::string bytes, double creationDate) {
    // The roll's identifier is carried out of the locked block because addAlbum() and addPhoto()
    // take the mutex themselves and would deadlock inside it.
    std::string roll;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // This is the one place that consults the flag; addPhoto(), addVideo() and addAlbum() work
        // whatever it says.
        if (writesFail_) return {};
        auto it = std::find_if(albums_.begin(), albums_.end(),
                               [](const LibraryAlbum& a) { return a.type == 2 && a.subtype == 209; });
        if (it != albums_.end()) roll = it->identifier;
    }
    if (roll.empty()) roll = addAlbum("相机胶卷", 2, 209);
    return addPhoto(roll, std::move(bytes), creationDate);
}

void PhotoLibrary::setWritesFail(bool fails) {
    std::lock_guard<std::mutex> lock(mutex_);
    writesFail_ = fails;
}

std::vector<LibraryAlbum> PhotoLibrary::albums() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return albums_;
}

std::optional<LibraryAlbum> PhotoLibrary::album(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& a : albums_)
        if (a.identifier == identifier) return a;
    return std::nullopt;
}

std::shared_ptr<const LibraryItem> PhotoLibrary::item(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& a : albums_)
        for (const auto& i : a.items)
            if (i->identifier == identifier) return i;
    return nullptr;
}

std::shared_ptr<ui::UIImage> PhotoLibrary::pictureOf(const std::string& identifier) const {
    const auto found = item(identifier);
    // item() has released the lock on return, so the decoding below does not hold up other
    // threads. An unknown identifier and an item without bytes both give null.
    if (!found || found->bytes.empty()) return nullptr;
    return ui::UIImage::imageWithData(found->bytes);
}

bool PhotoLibrary::isAvailable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return available_;
}

void PhotoLibrary::setAvailable(bool available) {
    std::lock_guard<std::mutex> lock(mutex_);
    available_ = available;
}

int64_t PhotoLibrary::authorizationStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void PhotoLibrary::setAuthorizationStatus(int64_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

void PhotoLibrary::setAuthorizationAnswer(int64_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = status;
}

int64_t PhotoLibrary::askForAuthorization() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only status 0 leads to a question, so a second call normally just returns the first answer.
    // If the set answer is itself 0, the status stays undetermined and the next call counts
    // another question.
    if (status_ == 0) {
        ++questions_;
        status_ = answer_;
    }
    return status_;
}

int PhotoLibrary::questionsAsked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
}

void PhotoLibrary::setGroupEnumerationFails(bool fails) {
    std::lock_guard<std::mutex> lock(mutex_);
    enumerationFails_ = fails;
}

bool PhotoLibrary::groupEnumerationFails() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enumerationFails_;
}

void PhotoLibrary::change() {
    // sync makes the caller wait until both deliveries are done. No library lock is held here, so
    // observers can read the library from their callbacks.
    DispatchQueue::global()->sync([] {
        PHPhotoLibrary::sharedPhotoLibrary()->deliverChangeInternal();
        NotificationCenter::defaultCenter().postNotificationName(ALAssetsLibraryChangedNotification);
    });
}

void PhotoLibrary::recordImageRequest(LibraryImageRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<LibraryImageRequest> PhotoLibrary::imageRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Paints the pixels row by row as RGBA and encodes them at quality 0.85, giving "" when encoding
// fails. The width must be at least 3, because the sun's offset is taken modulo w / 3.
std::string generatedPhotoJPEG(int w, int h, int hue) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    // The sun's centre stays in the middle third of the width. For w = 640, h = 480 and hue = 3
    // the offset is 111 % 213 = 111, so the centre is at x = 324, y = 160 with radius 60.
    const int sunX = w / 3 + (hue * 37) % (w / 3), sunY = h / 3, sunR = std::min(w, h) / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const double t = double(y) / h;
            const bool sky = t < 0.6;
            // The sky brightens downwards over the top 60 percent of the rows. The ground's red
            // repeats every three hues: 60, 100, 140, then 60 again.
            p[0] = uint8_t(sky ? 90 + 80 * t : 60 + hue * 40 % 120);
            p[1] = uint8_t(sky ? 150 + 60 * t : 140);
            p[2] = uint8_t(sky ? 230 : 70);
            // Comparing squared distances avoids a square root; the sun overwrites the sky or
            // ground colour set just above.
            if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) < sunR * sunR) {
                p[0] = 255;
                p[1] = uint8_t(120 + hue * 45 % 130);
                p[2] = 40;
            }
            p[3] = 255;
        }
    return ui::UIImageJPEGRepresentation(ui::UIImage::imageWithBitmap(w, h, std::move(px)), 0.85).value_or("");
}

void PhotoLibrary::fillWithSampleAlbums() {
    // Dates are counted back from the current time, so the samples look recent at each launch;
    // within each album they are added oldest first.
    const double day = 24 * 3600, now = Clock::now();
    const auto roll = addAlbum("相机胶卷", 2, 209);
    addPhoto(roll, generatedPhotoJPEG(640, 480, 0), now - 9 * day);
    addPhoto(roll, generatedPhotoJPEG(480, 640, 1), now - 6 * day);
    addPhoto(roll, generatedPhotoJPEG(640, 480, 2), now - 2 * day);
    addVideo(roll, generatedPhotoJPEG(640, 360, 5), now - 1.5 * day, 75);
    const auto classAlbum = addAlbum("班级活动", 1, 2);
    addPhoto(classAlbum, generatedPhotoJPEG(800, 600, 3), now - 5 * day);
    addPhoto(classAlbum, generatedPhotoJPEG(600, 800, 4), now - 1 * day);
    addAlbum("空相册", 1, 2);
}

std::shared_ptr<ui::UIImage> fittedPicture(const std::shared_ptr<ui::UIImage>& picture, ui::CGSize target, bool fill) {
    if (!picture) return nullptr;
    const ui::CGSize points = picture->size();
    // size() is in points, so the scale turns it into pixels, the unit of the target.
    const double w = points.width * picture->scale(), h = points.height * picture->scale();
    // The negated comparisons also catch NaN, which fails every comparison; such a target gives
    // the picture back unchanged.
    if (!(target.width > 0 && target.height > 0) || !(w > 0 && h > 0)) return picture;
    const double fx = target.width / w, fy = target.height / h;
    // Fitting takes the smaller ratio and filling the larger. For 640 × 480 into 100 × 100, fit
    // uses 0.15625 and gives 100 × 75; fill uses about 0.208 and gives 133 × 100, which overflows
    // the target and is not cropped here.
    const double factor = std::min(1.0, fill ? std::max(fx, fy) : std::min(fx, fy));
    if (factor >= 1) return picture;
    // A very long, thin picture could round to 0 on its short side; at least one pixel is kept so
    // that the drawing context has an area.
    const double fw = std::max(1.0, std::round(w * factor)), fh = std::max(1.0, std::round(h * factor));
    ui::UIGraphicsImageContext context(ui::CGSize{fw, fh}, 1);
    context.drawImage(*picture, ui::CGRect{{0, 0}, {fw, fh}});
    return context.image();
}

} // namespace platform::media
