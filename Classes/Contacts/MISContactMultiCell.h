#pragma once
// The parents row of one child: the avatar, the name and an arrow (15 by 15, 10 points
// from the right edge) fill its top 55 points whatever its height; open, it shows one
// 44-point member row per parent below them, stacked in the list's order. The arrow
// turns a quarter to the right while open. Tapping a member row reports its index.
//
// Members are taken only while the row is open (set isExpand first), and only once:
// the contacts tab makes a new row every time it shows one.
#include "Platform/ui/UITableViewCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISContactBase;
class MISContactSubView;
class MISContactUser;

class MISContactMultiCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    void initialize() override;

    const std::shared_ptr<platform::ui::UIImageView>& avatarImageView();
    const std::shared_ptr<platform::ui::UILabel>& nameLabel();
    // "ContactCellUnfold", fitted.
    const std::shared_ptr<platform::ui::UIImageView>& expandImageView();

    bool isExpand() const { return isExpand_; }
    // Keeps the flag and turns the arrow: by π/2 open, by 2π (as it stands) closed.
    void setIsExpand(bool expand);
    const std::vector<std::shared_ptr<MISContactUser>>& subContacts() const { return subContacts_; }
    // Nothing while closed. Open and given another list: keeps it and adds a member row
    // per member k, its button tagged 1000 + k, 55 + 44 × k points from the top. Rows
    // already there stay.
    void setSubContacts(const std::vector<std::shared_ptr<MISContactUser>>& contacts);
    // Called with the index of the member row tapped.
    void setSelectedSubCellCompletion(std::function<void(int64_t)> completion);
    // The member rows added, in order.
    const std::vector<std::shared_ptr<MISContactSubView>>& subViews() const { return subViews_; }

    // A member row's button: the completion, when set, with the tag − 1000.
    void tapButton(platform::ui::UIButton& button);

    void prepareForReuse() override;

    // The row's height for a parents row: 55 closed, 55 + 44 × its members open; 55 for
    // any other row.
    static double heightForCellWithContact(const std::shared_ptr<MISContactBase>& contact);

    static constexpr int64_t kSubButtonTagBase = 1000;

private:
    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UILabel> nameLabel_;
    std::shared_ptr<platform::ui::UIImageView> expandImageView_;
    bool isExpand_ = false;
    std::vector<std::shared_ptr<MISContactUser>> subContacts_;
    std::function<void(int64_t)> selectedSubCellCompletion_;
    std::vector<std::shared_ptr<MISContactSubView>> subViews_;
};
