#pragma once
// A paged, full-screen preview of pictures the user has chosen, with a delete button in
// the navigation bar: the pages lie side by side 20 points apart, a tap on a page fades
// the bar out or back in, and the title tells the position ("2/3"). Deleting takes the
// picture out of the caller's own list and tells the caller; when none is left the
// preview pops itself. It sits in a navigation controller, whose bar it leaves fully
// shown when it goes.
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
}
class MISImagePickerPhotoView;

class MISSelectedImagePreviewController : public platform::ui::UIViewController,
                                          public platform::ui::UIScrollViewDelegate {
public:
    using Images = std::vector<std::shared_ptr<platform::ui::UIImage>>;

    static std::shared_ptr<MISSelectedImagePreviewController> create();

    bool isHidenNavigationBar = false;
    // The caller's list; deletions are made in it.
    const std::shared_ptr<Images>& selectedImages() const { return selectedImages_; }
    // Also what is shown.
    void setSelectedImages(const std::shared_ptr<Images>& images);
    // What is shown, copied from the caller's list.
    const Images& images() const { return images_; }
    // The picture in view; the caller may set the first one.
    int64_t currentIndex = 0;
    // Told after each deletion.
    std::function<void()> imageDidChangeBlock;

    const std::shared_ptr<platform::ui::UIScrollView>& scrollView();
    const std::vector<std::shared_ptr<MISImagePickerPhotoView>>& visiblePhotoViewSet() const { return visible_; }
    const std::vector<std::shared_ptr<MISImagePickerPhotoView>>& reusablePhotoViewSet() const { return reusable_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(platform::ui::UIScrollView&) override;

    // The delete button: asks before taking the picture in view out.
    void deleteImage();
    // Fades the navigation bar out or back in (a tap on a page).
    void toggleNavigationBar();
    // Places the pages of what the scroll view shows, recycling the others.
    void showPhotos();

private:
    void updateTitle();
    // Offset and content size for currentIndex, with every page placed anew.
    void rebuildPages();
    void removeCurrentImage();
    void showPhotoViewAtIndex(int64_t index);
    bool isShowingPhotoViewAtIndex(int64_t index) const;
    int64_t count() const { return static_cast<int64_t>(images_.size()); }

    std::shared_ptr<Images> selectedImages_ = std::make_shared<Images>();
    Images images_;
    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::vector<std::shared_ptr<MISImagePickerPhotoView>> visible_, reusable_;
};
