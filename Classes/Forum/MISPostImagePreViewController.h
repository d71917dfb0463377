#pragma once
// The composer's pictures full screen, one page each, on black: the title counts
// "<page>/<pictures>", the dots show the page, and the delete button asks "要删除这张照片吗？"
// before it takes the shown picture out of the composer's own list. Without pictures
// left it goes back; otherwise it stays on the same page, or on the new last one.
#include "Shell/MISViewController.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {
class UIImage;
class UIPageControl;
} // namespace platform::ui

class MISPostImagePreViewControllerDelegate {
public:
    virtual ~MISPostImagePreViewControllerDelegate() = default;
    // The picture at the index has left the shared list.
    virtual void deleteImageWithIndex(int64_t index) = 0;
};

class MISPostImagePreViewController : public MISViewController,
                                      public platform::ui::UIScrollViewDelegate,
                                      public platform::ui::UIActionSheetDelegate {
public:
    using Images = std::shared_ptr<std::vector<std::shared_ptr<platform::ui::UIImage>>>;

    static std::shared_ptr<MISPostImagePreViewController> create();

    // The composer's own list: a deletion here is one there.
    Images images;
    int64_t currentIndex = 0;
    std::weak_ptr<MISPostImagePreViewControllerDelegate> delegate;

    // (0, 0, W, H − 64), paging, no indicators.
    std::shared_ptr<platform::ui::UIScrollView> scrollView();
    // (0, H − 94, W, 20), hidden for one page, not interactive.
    std::shared_ptr<platform::ui::UIPageControl> pageControl();

    void viewDidLoad() override;
    // The delete button.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // One page per picture, side by side; scrolls to currentIndex and updates the title.
    void reloadImages();
    void deleteImage();

    void scrollViewDidScroll(platform::ui::UIScrollView& scrollView) override;
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    void updateTitle();

    std::shared_ptr<platform::ui::UIScrollView> scrollView_;
    std::shared_ptr<platform::ui::UIPageControl> pageControl_;
};
