#pragma once
// The selection strip along the bottom of the pages that show the recipient tree, 44
// points high: from the left the fixed label "已选择:", a sideways strip with the chosen
// names on one line (scrolled page by page) and the confirm button, whose action belongs
// to the page.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UILabel;
class UIScrollView;
} // namespace platform::ui

class MISRecipientTreeSelection;

class MISSelectedUsersFooterView : public platform::ui::UIView {
public:
    static constexpr double kHeight = 44;

    // Ready for constraint layout; the button reads "确认" until the first count.
    static std::shared_ptr<MISSelectedUsersFooterView> autoLayoutFooterView();
    void initialize() override;

    const std::shared_ptr<platform::ui::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::UIScrollView>& selectedUsersScrollView() const { return selectedUsersScrollView_; }
    const std::shared_ptr<platform::ui::UILabel>& selectedUsersLabel() const { return selectedUsersLabel_; }
    const std::shared_ptr<platform::ui::UIButton>& selectedConfirmButton() const { return selectedConfirmButton_; }

    // The names on one line; the strip scrolls over exactly their measured width.
    void updateSelectedLabel(const std::string& names);
    // "确认(<count>)".
    void updateSelectedConfirmButton(int64_t count);
    // Both, from the selection's last result.
    void updateWithSelection(const MISRecipientTreeSelection& selection);

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_, selectedUsersLabel_;
    std::shared_ptr<platform::ui::UIScrollView> selectedUsersScrollView_;
    std::shared_ptr<platform::ui::UIButton> selectedConfirmButton_;
};
