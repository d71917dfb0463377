#pragma once
// The base of the rows that show the nodes of the notice recipient tree: a title, a
// check image that reports its taps through `checkedBlock`, and a separator along the
// bottom from the check image to the right edge. Each row class adds its parts in
// initCell, places them in layoutCell (both run once, at creation) and shows a node in
// updateCellWithObj; every showing overwrites all it shows, so a reused row keeps
// nothing of an earlier node.
#include "Platform/ui/TypeName.h"
#include "Platform/ui/UITableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactTreeItem;

class MISContactCheckCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // The platform's, then initCell, then layoutCell.
    void initialize() override;

    // The identifier a row class is registered and reused under: its class name (the
    // instance's own identifier is reuseIdentifier()).
    using UITableViewCell::reuseIdentifier;
    template <class Cell>
    static std::string reuseIdentifier() {
        return platform::ui::TypeName::of(typeid(Cell));
    }
    static double heightForCell() { return 0; }

    // Pictures of the check and of the expand arrow.
    static constexpr const char* kCheckedImage = "ContactSelected";
    static constexpr const char* kUncheckedImage = "ContactUnselected";
    static constexpr const char* kExpandedImage = "MISNotification.bundle/MISSendNotifiSelectUpArrow";
    static constexpr const char* kCollapsedImage = "MISNotification.bundle/MISSendNotifiSelectDownArrow";

    // Bold 14-point, left-aligned.
    const std::shared_ptr<platform::ui::UILabel>& titleLabel();
    // 40 points wide in every row, the picture centred and unscaled; a tap runs tapCheck.
    const std::shared_ptr<platform::ui::UIImageView>& checkImageView();
    // Light grey, one device pixel high.
    const std::shared_ptr<platform::ui::UIView>& separatorLine();

    // Run by a tap on the check image; nothing when unset.
    std::function<void()> checkedBlock;
    void tapCheck();

    virtual void initCell() {}
    virtual void layoutCell() {}
    virtual void updateCellWithObj(const std::shared_ptr<MISContactTreeItem>& item) { (void)item; }

protected:
    // Title and check picture of the node.
    void showTitleAndCheck(const MISContactTreeItem& item);
    // Places the separator from `left` to the right edge at the bottom of the row.
    void layoutSeparatorFrom(double left);

private:
    std::shared_ptr<platform::ui::UILabel> titleLabel_;
    std::shared_ptr<platform::ui::UIImageView> checkImageView_;
    std::shared_ptr<platform::ui::UIView> separatorLine_;
};
