#pragma once
// The strip of chosen notice receivers: 44 points high, the chosen groups and contacts as
// a left-to-right row of removable chips (a table turned a quarter to the left), and at
// its right end the confirm button counting them ("确定(%@组)"). The list is the owner's
// own: a chip's tap tells the owner which item goes and takes it out of that list.
#include "Shell/MISViewController.h"

#include "Platform/ui/UITableView.h"

#include <memory>
#include <vector>

class MISContactBase;
class MISContactGroup;
class MISContactUser;

// What the owner hears; every method may be left out.
class MISNoticeSelectedUsersViewControllerDelegate {
public:
    virtual ~MISNoticeSelectedUsersViewControllerDelegate() = default;
    virtual void doMasterConfirmNormal() {}
    virtual void updateUIWithCancelSelectedGroup(const std::shared_ptr<MISContactGroup>& group) { (void)group; }
    virtual void updateUIWithCancelSelectedUser(const std::shared_ptr<MISContactUser>& user) { (void)user; }
};

class MISNoticeSelectedUsersViewController : public MISViewController,
                                             public platform::ui::UITableViewDataSource,
                                             public platform::ui::UITableViewDelegate {
public:
    using ItemList = std::vector<std::shared_ptr<MISContactBase>>;

    static constexpr double kBarHeight = 44;
    static constexpr double kChipX = 8;
    static constexpr double kChipY = 5;
    static constexpr double kChipHeight = 39;
    static constexpr double kConfirmInset = 75; // from the screen's right edge
    static constexpr double kConfirmWidth = 65;
    static constexpr double kConfirmHeight = 40;
    static constexpr double kConfirmRoom = 80; // the strip's width less the chips'

    // An empty strip; its view gets a 1-point border in RGB 245, 245, 245.
    static std::shared_ptr<MISNoticeSelectedUsersViewController> create();
    void viewDidLoad() override;

    const std::shared_ptr<ItemList>& groups() const { return groups_; }
    // Takes the owner's list (nil keeps the current one), reloads the chips, updates the
    // confirm button and scrolls the last chip into view, animated.
    void setGroups(const std::shared_ptr<ItemList>& groups);
    std::weak_ptr<MISNoticeSelectedUsersViewControllerDelegate> delegate;

    // Made with the view: the white 44-point bar, the turned chip table and the button.
    std::shared_ptr<platform::ui::UIView> footerView();
    std::shared_ptr<platform::ui::UITableView> table();
    std::shared_ptr<platform::ui::UIButton> confirmButton();

    // None: "确定" on "ConfirmNoPressed.png", disabled. N: "确定(N组)" on
    // "ConfirmPressed.png", enabled.
    void updateConfirmButton();
    void confirmButtonClicked();
    // The chip of the row given by the button's tag: the owner hears of its item, which
    // leaves the list, its row and the count.
    void chipClicked(platform::ui::UIButton& chip);

    // A group's `groupName` or a contact's `contactName`.
    static std::string nameOfItem(const std::shared_ptr<MISContactBase>& item);
    // The name's width in bold 12, plus 16.
    static double rowLengthForName(const std::string& name);

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

private:
    std::shared_ptr<ItemList> groups_ = std::make_shared<ItemList>();
    std::shared_ptr<platform::ui::UIView> footerView_;
    std::shared_ptr<platform::ui::UITableView> table_;
    std::shared_ptr<platform::ui::UIButton> confirmButton_;
};
