#pragma once
// The strip of chosen groups at the bottom of the group picker: a white bar 49 points
// high (a 1-point border of RGB 245) with the chips of the chosen groups running from
// left to right, in the order of the list it was handed, and the confirm button at its
// right end. The chips are the rows of a list turned a quarter turn to the left (0, 0,
// screen width − 80, 49) whose rows are turned back: each row is as long as the
// group's name in bold 12-point plus 16, and holds a chip 35 high, as long as the name
// plus 8, on the stretched picture "selectedGroupBg.png" with the name in white bold
// 12-point. A chip's tap takes its group off the strip (after telling the delegate);
// the row itself does nothing. The confirm button (65 by 35, 75 points from the right
// edge) makes the chosen groups the current conversation and tells the delegate which
// page follows.
//
// The strip shows the very list it is handed and removes from it, so the picker that
// handed it sees the removal.
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::ui {
class UIButton;
}

class MISContactGroup;

// What the strip tells the group picker; every call is optional.
class MISSelectGroupsVCDelegate {
public:
    virtual ~MISSelectGroupsVCDelegate() = default;
    // A chip is about to be taken off the strip.
    virtual void updateUIWithCancelSelectedGroup(const std::shared_ptr<MISContactGroup>& group) { (void)group; }
    // The chosen groups were confirmed in a chat flow (pipe type 1).
    virtual void doConfirmNormal() {}
    // The chosen groups were confirmed in a composer flow of that kind.
    virtual void doConfirmWithMessageType(int64_t messageType) { (void)messageType; }
};

class MISSelectGroupsViewController : public platform::ui::UIViewController,
                                      public platform::ui::UITableViewDataSource,
                                      public platform::ui::UITableViewDelegate {
public:
    using GroupList = std::vector<std::shared_ptr<MISContactGroup>>;

    static std::shared_ptr<MISSelectGroupsViewController> create();
    // The bar (footerView) with the chips' list and the confirm button.
    void loadView() override;

    // ---- State ----
    const std::shared_ptr<GroupList>& groups() const { return groups_; }
    // Keeps the list itself (nil is ignored), shows its chips, sets the confirm button
    // and, with at least one chip, scrolls the last one into view at the strip's end.
    void setGroups(const std::shared_ptr<GroupList>& groups);
    std::weak_ptr<MISSelectGroupsVCDelegate> delegate;
    int64_t pipeType = 0;

    // ---- Parts ----
    const std::shared_ptr<platform::ui::UITableView>& table() const { return table_; }
    const std::shared_ptr<platform::ui::UIView>& footerView() const { return footerView_; }
    const std::shared_ptr<platform::ui::UIButton>& confirmButton() const { return confirmButton_; }

    // ---- Actions ----
    // Fewer than one chip: "确定", "ConfirmNoPressed.png", disabled; else "确定(n组)",
    // "ConfirmPressed.png", enabled.
    void updateButton();
    // The chosen groups become the current conversation; then the delegate hears
    // doConfirmNormal (pipe type 1) or doConfirmWithMessageType (any other). Nothing
    // more when the conversation could not be made.
    void confirmButtonClicked();
    // The chip of the row given by the button's tag: the delegate hears of its group,
    // which then leaves the list, and its row goes (middle animation).
    void clickButton(platform::ui::UIButton& chip);

    // ---- The chips' list ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

    // A chip's length, its row's, for a group's name.
    static double chipWidthForName(const std::string& name);
    static double rowLengthForName(const std::string& name);

    static constexpr double kBarHeight = 49;
    static constexpr double kChipHeight = 35;
    static constexpr double kConfirmWidth = 65;
    static constexpr double kConfirmHeight = 35;
    static constexpr const char* kChipImage = "selectedGroupBg.png";

private:
    std::shared_ptr<GroupList> groups_ = std::make_shared<GroupList>();
    std::shared_ptr<platform::ui::UITableView> table_;
    std::shared_ptr<platform::ui::UIView> footerView_;
    std::shared_ptr<platform::ui::UIButton> confirmButton_;
};
