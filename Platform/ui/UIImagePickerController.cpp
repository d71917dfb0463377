/*
 * Runs the picker for pictures and movies as a navigation controller with a single page, either a
 * grid of the photo library or a camera view chosen by the source type when the view loads. A tap
 * on a tile or the shutter calls pickPictureInternal or pickMovieInternal on the controller, which
 * checks the media type, builds the info dictionary and passes it to the delegate. Movies are
 * first written to a temporary file, so the delegate gets a path. Source type and media types
 * therefore have to be set before the view loads. The pages hold the controller weakly, since it
 * owns them.
 */
#include "Platform/ui/UIImagePickerController.h"

#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Platform/media/Camera.h"
#include "Platform/media/MovieFile.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace platform::ui {

namespace {

// Numbers the movie files the picker writes, so no two picks share a file.
struct ImagePickerFiles {
    // One counter serves both file stems, so a trimmed movie and a recording may become
    // "trim.1.MOV" and "capture.2.MOV". It is atomic, so two callers cannot draw the same number.
    std::atomic<int> next{1};
};

std::string imagePickerMoviePath(const std::string& stem) {
    auto files = Singletons::get<ImagePickerFiles>([] { return std::make_shared<ImagePickerFiles>(); });
    return platform::paths::temporary() + "/" + stem + "." + std::to_string(files->next++) + ".MOV";
}

// The largest centred square of the picture, upright, at its own pixel size.
std::shared_ptr<UIImage> imagePickerSquare(const std::shared_ptr<UIImage>& picture, CGRect& crop) {
    const CGSize size = picture->size();
    const double side = std::min(size.width, size.height);
    crop = CGRect{{std::floor((size.width - side) / 2), std::floor((size.height - side) / 2)}, {side, side}};
    UIGraphicsImageContext context(CGSize{side, side}, picture->scale());
    context.drawImage(*picture, CGRect{{-crop.origin.x, -crop.origin.y}, size});
    return context.image();
}

// Rounds to whole seconds before splitting, so the seconds part never shows 60: 75.4 gives "1:15"
// and 59.7 gives "1:00". Negative lengths show as "0:00".
std::string imagePickerDurationText(double seconds) {
    const long whole = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::shared_ptr<UIBarButtonItem> imagePickerCancelItem(const std::weak_ptr<UIImagePickerController>& picker) {
    // Captures the weak pointer, because the picker holds the page that holds this button; a
    // strong one would form a cycle and keep them all alive.
    return UIBarButtonItem::initWithTitle("取消", UIBarButtonItemStyle::Plain, [picker] {
        if (auto p = picker.lock()) p->cancelInternal();
    });
}

// The library's pictures or movies as tiles, four a row.
class ImagePickerLibraryPage : public UIViewController {
public:
    explicit ImagePickerLibraryPage(std::weak_ptr<UIImagePickerController> picker) : picker_(std::move(picker)) {}

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        auto picker = picker_.lock();
        // Without its picker the page has no media types to go by and stays empty.
        if (!picker) return;
        const auto& types = picker->mediaTypes();
        const bool pictures = std::find(types.begin(), types.end(), media::kUTTypeImage) != types.end();
        const bool movies = std::find(types.begin(), types.end(), media::kUTTypeMovie) != types.end();
        // The movie title is used only when movies are the sole kind asked for; a mix, or neither
        // kind, gets the picture title.
        setTitle(pictures || !movies ? "照片" : "视频");
        setEdgesForExtendedLayout(UIRectEdgeNone);
        navigationItem()->setRightBarButtonItem(imagePickerCancelItem(picker_));
        view()->setBackgroundColor(UIColor::whiteColor());

        const CGRect screen = UIScreen::mainScreen()->bounds();
        auto grid = UIScrollView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.height() - 64}});
        grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        constexpr double gap = 5;
        // Four tiles need five gaps, counting both outer edges: a width of 320 gives (320 - 25) /
        // 4 = 73.75 points a side.
        const double side = (screen.width() - gap * 5) / 4;
        // Tiles are measured in points, but the picture is fitted in pixels so that it stays sharp
        // at the screen's scale.
        const double pixels = side * UIScreen::mainScreen()->scale();
        auto library = media::PhotoLibrary::shared();
        // shown sets the place in the grid and counts both kinds, while the other two number the
        // titles, so a movie between two pictures does not leave a hole in the picture numbers.
        int shown = 0, pictureCount = 0, movieCount = 0;
        for (const auto& album : library->albums())
            for (const auto& item : album.items) {
                // Skips items of a kind the picker does not offer. This happens before anything is
                // counted, so skipped items leave no gap in the grid.
                if (item->isVideo ? !movies : !pictures) continue;
                auto tile = UIButton::create();
                // The remainder picks the column and the quotient the row: with a side of 73.75,
                // the sixth tile (shown = 5) sits in column 1, row 1, at 83.75 on both axes.
                tile->setFrame(CGRect{{gap + double(shown % 4) * (side + gap), gap + double(shown / 4) * (side + gap)},
                                      {side, side}});
                // The middle square of the picture, as the platform's grid shows it.
                if (auto covering = media::fittedPicture(library->pictureOf(item->identifier), {pixels, pixels}, true)) {
                    // Only filled in because imagePickerSquare needs somewhere to put it; the grid
                    // has no use for the crop.
                    CGRect crop;
                    tile->setBackgroundImage(imagePickerSquare(covering, crop), UIControlStateNormal);
                }
                tile->setTitle(item->isVideo ? "视频" + std::to_string(++movieCount)
                                             : "照片" + std::to_string(++pictureCount),
                               UIControlStateNormal);
                tile->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
                tile->setClipsToBounds(true);
                std::weak_ptr<UIImagePickerController> weak = picker_;
                // The tap handler keeps the identifier rather than the item and looks it up again
                // when tapped, so an entry gone from the library by then does nothing.
                const std::string identifier = item->identifier;
                tile->addTarget(
                    [weak, identifier] {
                        auto p = weak.lock();
                        auto library = media::PhotoLibrary::shared();
                        auto found = library->item(identifier);
                        if (!p || !found) return;
                        if (found->isVideo)
                            p->pickMovieInternal(found->bytes, found->duration, "trim");
                        else
                            p->pickPictureInternal(library->pictureOf(identifier));
                    },
                    UIControlEventTouchUpInside);
                grid->addSubview(tile);
                if (item->isVideo) {
                    // The movie's length over the tile's lower edge; taps go through it.
                    auto length = UILabel::create();
                    length->setText(imagePickerDurationText(item->duration));
                    length->setFont(UIFont::systemFontOfSize(12));
                    length->setTextColor(UIColor::whiteColor());
                    length->setTextAlignment(NSTextAlignment::Right);
                    const CGRect f = tile->frame();
                    // Placed from the tile's frame because the label is a sibling in the grid, not
                    // a child of the tile. It is 4 points narrower, which keeps the right-aligned
                    // text off the edge.
                    length->setFrame(CGRect{{f.minX(), f.maxY() - 18}, {side - 4, 16}});
                    grid->addSubview(length);
                }
                ++shown;
            }
        // Rounds up so that a partly filled last row can be scrolled to: 9 tiles make 3 rows, 5 +
        // 3 x 78.75 = 241.25 points. An empty library leaves just the gap.
        grid->setContentSize(CGSize{screen.width(), gap + std::ceil(shown / 4.0) * (side + gap)});
        view()->addSubview(grid);
    }

private:
    std::weak_ptr<UIImagePickerController> picker_;
};

// The camera's view: what the lens sees, the shutter and "取消".
class ImagePickerCameraPage : public UIViewController {
public:
    explicit ImagePickerCameraPage(std::weak_ptr<UIImagePickerController> picker) : picker_(std::move(picker)) {}

    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        auto picker = picker_.lock();
        if (!picker) return;
        const auto& types = picker->mediaTypes();
        // Records only when movies are wanted and pictures are not; with both kinds allowed the
        // shutter takes a picture.
        const bool records = std::find(types.begin(), types.end(), media::kUTTypeImage) == types.end() &&
                             std::find(types.begin(), types.end(), media::kUTTypeMovie) != types.end();
        setTitle(records ? "录像" : "拍照");
        setEdgesForExtendedLayout(UIRectEdgeNone);
        navigationItem()->setRightBarButtonItem(imagePickerCancelItem(picker_));
        view()->setBackgroundColor(UIColor::blackColor());
        const CGRect screen = UIScreen::mainScreen()->bounds();
        // A 4:3 area over the full width, so 320 points across gives a height of 240; the fill
        // mode and clipping below cut off what does not fit.
        auto lens = UIImageView::initWithFrame(CGRect{{0, 0}, {screen.width(), screen.width() * 3 / 4}});
        lens->setContentMode(UIViewContentMode::ScaleAspectFill);
        lens->setClipsToBounds(true);
        lens->setImage(media::Camera::nextShot());
        view()->addSubview(lens);
        auto shutter = UIButton::create();
        shutter->setTitle(records ? "录像" : "拍照", UIControlStateNormal);
        shutter->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        shutter->setFrame(CGRect{{screen.width() / 2 - 40, screen.height() - 64 - 100}, {80, 80}});
        // Half of the 80-point side, which turns the square button into a circle.
        shutter->layer().cornerRadius = 40;
        shutter->layer().borderWidth = 3;
        shutter->layer().borderColor = UIColor::whiteColor();
        std::weak_ptr<UIImagePickerController> weak = picker_;
        shutter->addTarget(
            [weak, records] {
                auto p = weak.lock();
                if (!p) return;
                // Asks the camera again at the moment of the tap rather than reusing the image
                // shown in the lens.
                if (!records) return p->pickPictureInternal(media::Camera::nextShot());
                const auto recording = media::Camera::nextRecording();
                // Cuts the length to the picker's maximum: a 20 second recording with a limit of
                // 15 is passed on as 15.
                p->pickMovieInternal(recording.firstFrame, std::min(recording.seconds, p->videoMaximumDuration()),
                                     "capture");
            },
            UIControlEventTouchUpInside);
        view()->addSubview(shutter);
    }

private:
    std::weak_ptr<UIImagePickerController> picker_;
};

} // namespace

std::shared_ptr<UIImagePickerController> UIImagePickerController::create() {
    return ui::create<UIImagePickerController>();
}

// Answers for the device at the time of the call. Both library types depend on the same photo
// library, and an unknown number counts as unavailable.
bool UIImagePickerController::isSourceTypeAvailable(int64_t sourceType) {
    switch (sourceType) {
    case UIImagePickerControllerSourceTypePhotoLibrary:
    case UIImagePickerControllerSourceTypeSavedPhotosAlbum: return media::PhotoLibrary::shared()->isAvailable();
    case UIImagePickerControllerSourceTypeCamera: return Device::isCameraAvailable();
    default: return false;
    }
}

// An unavailable source gives an empty list, so callers can test for a kind without asking about
// availability first.
std::vector<std::string> UIImagePickerController::availableMediaTypesForSourceType(int64_t sourceType) {
    if (!isSourceTypeAvailable(sourceType)) return {};
    if (sourceType == UIImagePickerControllerSourceTypeCamera) return media::Camera::mediaTypes();
    return {std::string(media::kUTTypeImage), std::string(media::kUTTypeMovie)};
}

// An unavailable type is logged and the previous one stays in force, so viewDidLoad still has a
// source to build from. Setting it after the view has loaded does not change the page.
void UIImagePickerController::setSourceType(int64_t sourceType) {
    if (!isSourceTypeAvailable(sourceType)) {
        log::error("UIKit", "UIImagePickerController: source type " + std::to_string(sourceType) + " not available");
        return;
    }
    sourceType_ = sourceType;
}

void UIImagePickerController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    // The page constructors take a weak pointer, so this strong one lasts only for the call. The
    // cast holds because the object is this very class.
    auto self = std::static_pointer_cast<UIImagePickerController>(shared_from_this());
    std::shared_ptr<UIViewController> page;
    if (sourceType_ == UIImagePickerControllerSourceTypeCamera)
        page = ui::create<ImagePickerCameraPage>(self);
    else
        page = ui::create<ImagePickerLibraryPage>(self);
    setViewControllers({page}, false);
}

// The last check before a pick is reported, so a kind missing from mediaTypes_ is dropped
// whichever page it came from.
bool UIImagePickerController::allows(std::string_view mediaType) const {
    return std::find(mediaTypes_.begin(), mediaTypes_.end(), mediaType) != mediaTypes_.end();
}

// Ends a picture pick, from the library or the camera. A null picture, such as one the source
// could not supply, is ignored without telling the delegate.
void UIImagePickerController::pickPictureInternal(const std::shared_ptr<UIImage>& picture) {
    if (!picture || !allows(media::kUTTypeImage)) return;
    UIImagePickerInfo info{{std::string(UIImagePickerControllerMediaType), std::string(media::kUTTypeImage)},
                           {std::string(UIImagePickerControllerOriginalImage), picture}};
    // The edited image is the centred square, made without asking the user, and the crop rectangle
    // beside it says which part of the original it covers. Without editing both keys are absent.
    if (allowsEditing_) {
        CGRect crop;
        info[std::string(UIImagePickerControllerEditedImage)] = imagePickerSquare(picture, crop);
        info[std::string(UIImagePickerControllerCropRect)] = crop;
    }
    // The delegate may dismiss the picker and release its last owner inside the callback; this
    // reference keeps the object alive until the method returns.
    auto keep = shared_from_this();
    if (auto d = imagePickerDelegate()) d->didFinishPickingMediaWithInfo(*this, info);
}

// Writes a new movie file and reports its path. The file is complete before the delegate hears of
// it, and a failed write is logged and ends the pick without a callback.
void UIImagePickerController::pickMovieInternal(const std::string& firstFrame, double seconds,
                                                const std::string& fileStem) {
    if (!allows(media::kUTTypeMovie)) return;
    media::MovieFile movie;
    // Time is kept in units of 1/600 second, so 2.5 seconds become 1500/600. Negative lengths are
    // raised to 0 first.
    movie.duration = media::CMTimeMake(std::llround(std::max(0.0, seconds) * 600), 600);
    movie.firstFrame = firstFrame;
    const std::string path = imagePickerMoviePath(fileStem);
    if (!movie.write(path)) {
        log::error("UIKit", "UIImagePickerController: the movie cannot be written to " + path);
        return;
    }
    UIImagePickerInfo info{{std::string(UIImagePickerControllerMediaType), std::string(media::kUTTypeMovie)},
                           {std::string(UIImagePickerControllerMediaURL), path}};
    auto keep = shared_from_this();
    if (auto d = imagePickerDelegate()) d->didFinishPickingMediaWithInfo(*this, info);
}

// With a delegate, closing the picker is left to it; only without one does the picker dismiss
// itself. As with a pick, the extra reference covers a release during the callback.
void UIImagePickerController::cancelInternal() {
    auto keep = shared_from_this();
    if (auto d = imagePickerDelegate())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}

} // namespace platform::ui
