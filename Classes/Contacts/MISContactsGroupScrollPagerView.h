#pragma once
// A bar of title buttons (44 points) over a horizontally paged content area: one title
// per page, a 2-point line under the selected title, a title tap pages the content, and
// paging the content moves the line (sliding and stretching between two titles while
// dragged) and the selection. The owner gives titles and pages with
// addSegmentsWithTitles, selects the first page itself, and hears of page changes through
// its delegate.
#include "Platform/ui/UIScrollView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
} // namespace platform::ui

class MISContactsGroupScrollPagerView;

// What the owner hears; both methods may be left out.
class MISContactsGroupScrollPagerViewDelegate {
public:
    virtual ~MISContactsGroupScrollPagerViewDelegate() = default;
    // At the end of every move to a page.
    virtual void withContentViewDidScrolledAtIndex(MISContactsGroupScrollPagerView& pager,
                                             const std::shared_ptr<platform::ui::UIView>& contentView, int64_t index) {
        (void)pager, (void)contentView, (void)index;
    }
    // The title of the page already selected was tapped.
    virtual void withContentViewDidReloadAtIndex(MISContactsGroupScrollPagerView& pager,
                                           const std::shared_ptr<platform::ui::UIView>& contentView, int64_t index) {
        (void)pager, (void)contentView, (void)index;
    }
};

class MISContactsGroupScrollPagerView : public platform::ui::UIView, public platform::ui::UIScrollViewDelegate {
public:
    static constexpr double kTitleBarHeight = 44;
    static constexpr double kTitleGap = 10;
    static constexpr double kLineHeight = 2;

    static std::shared_ptr<MISContactsGroupScrollPagerView> create();
    static std::shared_ptr<MISContactsGroupScrollPagerView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // ---- Settings (read when titles are added or a move runs) ----
    int64_t selectedIndex = -1;
    platform::ui::UIColor textColor = platform::ui::UIColor::rgb(142, 142, 142);
    platform::ui::UIColor selectedTextColor = platform::ui::UIColor::rgb(0, 140, 221);
    platform::ui::UIColor lineColor = platform::ui::UIColor::rgb(0, 207, 173);
    double animationDuration = 0.2;
    bool lineFollow = true;
    bool titleMoveWithContent = true;
    bool contentAnimation = false;
    bool titleCanScroll = true;
    std::weak_ptr<MISContactsGroupScrollPagerViewDelegate> delegate;

    // ---- Inner views ----
    const std::shared_ptr<platform::ui::UIScrollView>& titleScrollView() const { return titleScrollView_; }
    const std::shared_ptr<platform::ui::UIView>& titleScrollContainerView() const { return titleScrollContainerView_; }
    const std::shared_ptr<platform::ui::UIView>& lineView() const { return lineView_; }
    const std::shared_ptr<platform::ui::UIScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<platform::ui::UIView>& contentScrollContainerView() const {
        return contentScrollContainerView_;
    }
    const std::vector<std::shared_ptr<platform::ui::UIButton>>& titleLabels() const { return titleLabels_; }
    const std::vector<std::shared_ptr<platform::ui::UIView>>& contentViews() const { return contentViews_; }

    // Nothing unless both are non-empty and of one length; else all titles, then all pages,
    // are replaced. Selects nothing.
    void addSegmentsWithTitles(const std::vector<std::string>& titles,
                               const std::vector<std::shared_ptr<platform::ui::UIView>>& views);
    void addTitleLabels(const std::vector<std::string>& titles);
    void addContentViews(const std::vector<std::shared_ptr<platform::ui::UIView>>& views);

    // Selects page `index` (0 to the titles less 1; any other index does nothing).
    // Nothing either when it is already selected, unless `firstMove`.
    void setSelectedIndex(int64_t index, bool animated, bool moveScrollView, bool firstMove);
    void titleTapped(platform::ui::UIButton& button);

    void layoutSubviews() override;
    // The line follows the content while it scrolls.
    void scrollViewDidScroll(platform::ui::UIScrollView& scrollView) override;
    // The page the content settled on is selected, without moving the content.
    void scrollViewDidEndDecelerating(platform::ui::UIScrollView& scrollView) override;

private:
    void moveToSelected(bool animated, bool firstMove);
    void layoutTitles();
    void layoutPages();

    std::shared_ptr<platform::ui::UIScrollView> titleScrollView_;
    std::shared_ptr<platform::ui::UIView> titleScrollContainerView_;
    std::shared_ptr<platform::ui::UIView> lineView_;
    std::shared_ptr<platform::ui::UIScrollView> contentScrollView_;
    std::shared_ptr<platform::ui::UIView> contentScrollContainerView_;
    std::vector<std::shared_ptr<platform::ui::UIButton>> titleLabels_;
    std::vector<std::shared_ptr<platform::ui::UIView>> contentViews_;
};
