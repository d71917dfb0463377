#pragma once
// The signed-in teacher's teaching information ("教学信息"): one section per teaching
// record, one row for each of its school, headed classes, subjects and taught classes
// that is not empty. Read-only; the records are taken once, when first shown.
#include "Shell/MISTableViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MISTeachInfoViewController : public MISTableViewController {
public:
    // A row: its title and its value.
    using Pair = std::pair<std::string, std::string>;

    static std::shared_ptr<MISTeachInfoViewController> create();

    // Built on first use from MISSetting's teachInfos, then kept for the page's life.
    const std::vector<std::vector<Pair>>& patchedInfos();

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    const Pair* pairAt(const platform::ui::NSIndexPath& ip);

    std::optional<std::vector<std::vector<Pair>>> patchedInfos_;
};
