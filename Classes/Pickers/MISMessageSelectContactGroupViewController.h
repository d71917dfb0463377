#pragma once
// The message tab's receiver group picker: the first page of a new chat or group send
// to several receivers, presented as the root of a navigation stack of its own. The
// teacher either ticks classes and custom groups, which gather on the strip at the
// bottom in the order they were ticked and are confirmed there, or goes on to the
// person picker through the row "选择接收人" (asking first when that drops a group
// choice). The choice lives in the `checked` flags of the contact data handler's shared
// group objects: every opening clears all flags, and a group choice never survives a
// visit to a later page. The pipe type says which page follows the confirm: 1 the chat
// screen on the tab's own stack, 2 to 5 the group-send text composer with "通知",
// "作业", "评语" or "聊天" inside the presented stack, any other "短信".
//
// Rows, 44 high: 0 "选择接收人" (to the person picker), 1 the caption "选择接收群组"
// (does nothing), then one row per class and custom group, "name(n人)" with its tick.
#include "Pickers/MISSelectGroupsViewController.h"
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactGroup;

class MISMessageSelectContactGroupViewController : public MISTableViewController, public MISSelectGroupsVCDelegate {
public:
    using GroupList = MISSelectGroupsViewController::GroupList;

    // Titled "发布通知"; every flag of the contact data handler cleared; the groups are
    // its classes, then its custom groups.
    static std::shared_ptr<MISMessageSelectContactGroupViewController> create();

    // ---- State ----
    int64_t pipeType() const { return pipeType_; }
    // Also the strip's.
    void setPipeType(int64_t type);
    const std::optional<std::string>& currentTitle() const { return currentTitle_; }
    // The page's title from then on.
    void setCurrentTitle(const std::string& title);
    const GroupList& groupArray() const { return groupArray_; }
    // The chosen groups in ticking order; the strip shows and removes from this list.
    const std::shared_ptr<GroupList>& selectedGroups();
    const std::shared_ptr<MISSelectGroupsViewController>& selectGroupsViewController();
    // The bar under the list that carries the strip.
    const std::shared_ptr<platform::ui::UIView>& footerBar() const { return footerBar_; }

    // The kind word of the text composer a pipe type leads to ("通知", "作业", "评语",
    // "聊天", any other "短信"); pipe type 1 leads to the chat screen instead.
    static std::string messageFromForPipeType(int64_t pipeType);

    // ---- Life cycle ----
    // The list over the bar with the strip.
    void viewDidLoad() override;
    // Drops a group choice (unticks every group, empties the strip) and redraws.
    void viewWillAppear(bool animated) override;
    // Cancel: dismisses the presented stack, touching no flag.
    std::shared_ptr<platform::ui::UIBarButtonItem> leftBarButtonItem() override;
    // The list ends over the strip's bar.
    platform::ui::CGRect tableRect() override;

    // ---- Steps ----
    // Row 0: with groups chosen, asks first ("确定" goes on, "取消" stays); else goes on.
    void goToSelectUsers();
    // Unticks the chosen groups, empties the strip and pushes the person picker with
    // the page's pipe type.
    void clearSelectedGroupsAndPushToSelectUserVC();
    // The group's rows that are ticked and are the same group (same id and type) lose
    // their tick; the list redraws. Nothing for a group that is not chosen.
    void updateUIWithCancelSelectedGroup(const std::shared_ptr<MISContactGroup>& group) override;
    // Dismisses the presented stack; the tab's stack goes back to its root and the chat
    // screen is pushed on it.
    void doConfirmNormal() override;
    void doConfirmWithMessageType(int64_t messageType) override;
    // The text composer of the kind, pushed onto the presented stack.
    void goSMSViewControllerWithMessageType(int8_t messageType);

    // ---- List ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    static constexpr const char* kDefaultTitle = "发布通知";
    static constexpr const char* kToPersonsText = "选择接收人";
    static constexpr const char* kGroupsCaption = "选择接收群组";
    static constexpr const char* kClearGroupsAlert = "将清空已选择接收群组，进入选择接收人列表";
    static constexpr double kRowHeight = 44;
    // Rows before the first group.
    static constexpr int64_t kTitleRows = 2;

private:
    // Unticks every group of the list and empties the choice.
    void clearSelectedGroups();
    std::shared_ptr<platform::ui::UITableViewCell> titleCell(const char* iconName, const char* text);

    int64_t pipeType_ = 0;
    std::optional<std::string> currentTitle_;
    GroupList groupArray_;
    std::shared_ptr<GroupList> selectedGroups_;
    std::shared_ptr<MISSelectGroupsViewController> selectGroupsViewController_;
    std::shared_ptr<platform::ui::UIView> footerBar_;
};
