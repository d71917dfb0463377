#pragma once
// The device's photo library, faked: one store of albums and their pictures and movies
// that both of the platform's library interfaces read (Photos: PHPhotoLibrary,
// PHAssetCollection, PHAsset, PHImageManager; the older assets library: ALAssetsLibrary,
// ALAssetsGroup, ALAsset). Tests fill it and set what the device would decide: the
// access status, the person's answer to the access question, a failing enumeration and
// library changes; it records the image requests made of it. Safe to use from any thread.
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class UIImage;
}

namespace platform::media {

// One picture or movie.
struct LibraryItem {
    std::string identifier;
    bool isVideo = false;
    // The picture as a file holds it (PNG or JPEG, a JPEG's EXIF orientation honoured);
    // a movie's first frame. Empty or undecodable: the item yields no picture.
    std::string bytes;
    double creationDate = 0; // seconds since 1970
    double duration = 0;     // movies, seconds
};

// One album: a collection type (1 album, 2 smart album) and subtype as Photos numbers
// them, its items in the order they were added.
struct LibraryAlbum {
    std::string identifier;
    std::string title;
    int64_t type = 1;
    int64_t subtype = 2;
    std::vector<std::shared_ptr<const LibraryItem>> items;
};

// An image request as the library received it.
struct LibraryImageRequest {
    std::string item;
    ui::CGSize targetSize; // pixels
    int64_t contentMode = 0;
    int64_t deliveryMode = 0;
    bool synchronous = false;
    bool onMainThread = false;
};

class PhotoLibrary {
public:
    static std::shared_ptr<PhotoLibrary> shared();

    // ---- Contents ----
    // A new album, listed after those already there; returns its identifier.
    std::string addAlbum(const std::string& title, int64_t type, int64_t subtype);
    // Items added to an album by identifier (nothing for an unknown album); each returns
    // the new item's identifier ("" when the album is unknown).
    std::string addPhoto(const std::string& album, std::string bytes, double creationDate);
    std::string addVideo(const std::string& album, std::string frameBytes, double creationDate, double duration);
    // Copies of the albums, in order.
    std::vector<LibraryAlbum> albums() const;
    std::optional<LibraryAlbum> album(const std::string& identifier) const;
    std::shared_ptr<const LibraryItem> item(const std::string& identifier) const;
    // The item's picture, decoded (nil when it has none).
    std::shared_ptr<ui::UIImage> pictureOf(const std::string& item) const;

    // The app's own library when it runs outside the tests: generated pictures and a
    // 75-second movie in a camera roll, pictures in a user album, and an empty user album.
    void fillWithSampleAlbums();

    // Whether the device offers its library to the system's image picker (yes until set).
    bool isAvailable() const;
    void setAvailable(bool available);

    // ---- Access (one privacy setting behind both interfaces) ----
    // 0 not determined, 1 restricted, 2 denied, 3 authorized; any other value is kept as
    // set, so callers' handling of unknown statuses can be checked.
    int64_t authorizationStatus() const;
    void setAuthorizationStatus(int64_t status);
    // What the person answers when asked (default 3); the status becomes it.
    void setAuthorizationAnswer(int64_t status);
    // Asks when the status is not determined, else nothing; returns the status after.
    int64_t askForAuthorization();
    int questionsAsked() const;

    // ---- Failures and changes ----
    // The assets library's group enumeration fails (its failure block runs).
    void setGroupEnumerationFails(bool fails);
    bool groupEnumerationFails() const;
    // A change to the library, delivered as the platform does: off the main thread, to
    // the Photos change observers and as the assets library's change notification.
    // Returns once both are delivered.
    void change();

    // ---- Saving (UIImageWriteToSavedPhotosAlbum) ----
    // Adds the picture's bytes to the camera roll (the smart album of subtype 209, made
    // as "相机胶卷" when there is none) and returns the new item's identifier; "" when
    // writes fail.
    std::string saveToCameraRoll(std::string bytes, double creationDate);
    // Every later write fails, as a full device's would.
    void setWritesFail(bool fails);

    // ---- Record ----
    void recordImageRequest(LibraryImageRequest request);
    std::vector<LibraryImageRequest> imageRequests() const;

private:
    std::string addItem(const std::string& album, LibraryItem item);

    mutable std::mutex mutex_;
    std::vector<LibraryAlbum> albums_;
    int nextIdentifier_ = 1;
    int64_t status_ = 0;
    int64_t answer_ = 3;
    int questions_ = 0;
    bool enumerationFails_ = false;
    bool available_ = true;
    bool writesFail_ = false;
    std::vector<LibraryImageRequest> requests_;
};

// A generated photo as JPEG bytes, `w` × `h` pixels: a sky over the ground with a sun
// whose place and colour follow `hue` (0, 1, 2, …).
std::string generatedPhotoJPEG(int w, int h, int hue);

// A picture fitted into `target` pixels (aspect fit, or aspect fill when `fill`), never
// enlarged, drawn upright at scale 1; the same image when it already fits. Nil for nil.
// A target without a positive width and height means the full size.
std::shared_ptr<ui::UIImage> fittedPicture(const std::shared_ptr<ui::UIImage>& picture, ui::CGSize target,
                                           bool fill = false);

} // namespace platform::media
