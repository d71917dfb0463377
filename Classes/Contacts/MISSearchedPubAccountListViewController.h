#pragma once
// "公众号搜索结果": the public accounts a server search found, in the reply's order, each
// opening its profile: as followed (type 1, the stored account) when the teacher
// already follows it, else with the follow button (type 2).
#include "Shell/MISTableViewController.h"

#include <memory>
#include <vector>

class MISContactPublic;

class MISSearchedPubAccountListViewController : public MISTableViewController {
public:
    static constexpr const char* kReuseIdentifier = "pubAccountReuseIdentifier";

    static std::shared_ptr<MISSearchedPubAccountListViewController> initWithSearchedPubAccountsList(
        const std::vector<std::shared_ptr<MISContactPublic>>& pubAccounts);

    // The plain list, rows of 55.
    void viewDidLoad() override;

    const std::vector<std::shared_ptr<MISContactPublic>>& pubAccounts() const { return pubAccounts_; }

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    std::vector<std::shared_ptr<MISContactPublic>> pubAccounts_;
};
