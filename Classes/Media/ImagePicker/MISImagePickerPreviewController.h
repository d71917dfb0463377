#pragma once
// The picker's full-screen preview: the assets as pages side by side (20 points apart
// while swiping), a translucent header bar (back, check) and a translucent bottom bar
// (count badge, "完成"). Checks change the caller's own list of chosen assets in place.
// Only the pages in view exist, plus at most two spares kept for reuse.
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UIViewController.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MISImagePickerHeaderBar;
class MISImagePickerBottomBar;
class MISImagePickerPhotoView;

class MISImagePickerPreviewController : public platform::ui::UIViewController,
                                        public platform::ui::UIScrollViewDelegate {
public:
    using Assets = std::vector<std::any>;
    using SeletedLimitBlock = std::function<void(int64_t maxCount, bool* showAlert)>;

    static std::shared_ptr<MISImagePickerPreviewController> create();

    // The pages, in order (copied).
    Assets assets;
    // The caller's list of chosen assets, changed in place.
    std::shared_ptr<Assets> selectedAssets = std::make_shared<Assets>();
    // The page shown; the caller sets the first one.
    int64_t currentIndex = 0;
    int64_t maxImageCount = 0;
    // Run by "完成".
    std::function<void()> selectedFinishBlock;
    SeletedLimitBlock seletedLimitBlock;

    const std::shared_ptr<platform::ui::UIScrollView>& scrollView();
    const std::shared_ptr<MISImagePickerHeaderBar>& headerView();
    const std::shared_ptr<MISImagePickerBottomBar>& footerView();
    const std::vector<std::shared_ptr<MISImagePickerPhotoView>>& visiblePhotoViewSet() const { return visible_; }
    const std::vector<std::shared_ptr<MISImagePickerPhotoView>>& reusablePhotoViewSet() const { return reusable_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(platform::ui::UIScrollView&) override;

    void setupSubViews();
    void updateScrollViewOffset();
    void updateHeaderView();
    void updateFooterView();
    void hiddenNavigationBar(bool hidden);
    // Places the pages of what the scroll view shows, recycling the others.
    void showPhotos();
    void showPhotoViewAtIndex(int64_t index);
    bool isShowingPhotoViewAtIndex(int64_t index) const;
    std::shared_ptr<MISImagePickerPhotoView> dequeueReusablePhotoView();
    // The header's check of the current page.
    void checkPhotoView(bool checked);
    void showMaxAlertView();
    // Shows or hides both bars (a single tap on a page).
    void toggleChrome();

private:
    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::shared_ptr<MISImagePickerHeaderBar> headerView_;
    std::shared_ptr<MISImagePickerBottomBar> footerView_;
    std::vector<std::shared_ptr<MISImagePickerPhotoView>> visible_, reusable_;
};
