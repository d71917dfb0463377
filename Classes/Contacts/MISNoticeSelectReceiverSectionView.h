#pragma once
// A 40-point section header of a notice-receiver list: a full-size background button
// whose tap runs `tapBlock`, the title 10 points from the left, and a check button made
// on first use that the owner places. The check state is 3 for chosen; every other value
// (1, 2 and the 0 a new header has) shows and acts as not chosen, so a tap turns 3 into
// 1 and anything else into 3.
#include "Platform/ui/UITableViewHeaderFooterView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UILabel;
} // namespace platform::ui

class MISNoticeSelectReceiverSectionView : public platform::ui::UITableViewHeaderFooterView {
public:
    static constexpr uint64_t kStateChosen = 3;
    static constexpr uint64_t kStateNoneChosen = 1;

    static std::shared_ptr<MISNoticeSelectReceiverSectionView> initWithReuseIdentifier(const std::string& identifier);
    using UITableViewHeaderFooterView::UITableViewHeaderFooterView;
    void initialize() override;

    static double heightForHeaderView() { return 40; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    uint64_t headerViewState() const { return headerViewState_; }
    // Stores the state; the check button shows "ContactSelected" for 3, else "ContactUnselected".
    void setHeaderViewState(uint64_t state);

    std::function<void()> tapBlock;
    std::function<void(uint64_t)> checkedButtonCompletion;

    // Black bold 15, 10 from the left, 100 × 40, centred vertically.
    const std::shared_ptr<platform::ui::UILabel>& titleLabel();
    // "ContactUnselected" at first; a tap runs checkedButtonPressed.
    const std::shared_ptr<platform::ui::UIButton>& checkedButton();
    const std::shared_ptr<platform::ui::UIButton>& backgroundButton() const { return backgroundButton_; }

    void checkedButtonPressed();
    void layoutSubviews() override;
    // The title empties.
    void prepareForReuse() override;

private:
    std::string title_;
    uint64_t headerViewState_ = 0;
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIButton> checkedButton_;
    std::shared_ptr<platform::ui::UIButton> backgroundButton_;
};
