#pragma once
// The photo browser: one or more pictures full screen over everything else, one page
// each in a paging scroll view with 10 points of black between pages, dots for the
// position, and at most two pages kept off screen for reuse. `show` lays it over the key
// window; it stays until its picture has shrunk back into its thumbnail.
#include "Media/PhotoBrowser/MISPhotoView.h"

#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace platform::ui {
class UIPageControl;
}
class MISPhoto;

class MISPhotoBrowserController : public platform::ui::UIViewController,
                                  public platform::ui::UIScrollViewDelegate,
                                  public MISPhotoViewDelegate {
public:
    static std::shared_ptr<MISPhotoBrowserController> create();

    const std::vector<std::shared_ptr<MISPhoto>>& photos() const { return photos_; }
    // Keeps the list; the picture at currentIndex is the one that grows out of its thumbnail.
    void setPhotos(const std::vector<std::shared_ptr<MISPhoto>>& photos);
    int64_t currentIndex() const { return currentIndex_; }
    // Set after the photos.
    void setCurrentIndex(int64_t index);
    // Over the key window, as a child of its root controller; nothing without pictures.
    void show();

    std::shared_ptr<platform::ui::UIScrollView> scrollView();
    std::shared_ptr<platform::ui::UIPageControl> pageControl();
    const std::set<std::shared_ptr<MISPhotoView>>& visiblePhotoViewSet() const { return visiblePhotoViewSet_; }
    const std::set<std::shared_ptr<MISPhotoView>>& reusablePhotoViewSet() const { return reusablePhotoViewSet_; }

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const;

    // Lays out the pages the scroll view shows, reusing those that left it.
    void showPhotos();

    // UIScrollViewDelegate
    void scrollViewDidScroll(platform::ui::UIScrollView&) override;
    // MISPhotoViewDelegate
    void photoViewWillEndZoom(MISPhotoView& view) override;
    void photoViewDidEndZoom(MISPhotoView& view) override;

private:
    void showPhotoViewAtIndex(int64_t index);
    platform::ui::CGRect pageFrame(int64_t index) const;

    std::vector<std::shared_ptr<MISPhoto>> photos_;
    int64_t currentIndex_ = 0;
    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::shared_ptr<platform::ui::UIPageControl> pageControl_;
    std::set<std::shared_ptr<MISPhotoView>> visiblePhotoViewSet_;
    std::set<std::shared_ptr<MISPhotoView>> reusablePhotoViewSet_;
};
