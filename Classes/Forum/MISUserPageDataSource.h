#pragma once
// The rows of a user's homepage: one finished MISUserPageListCell per topic of the
// model's list, built in advance and never reused. The page calls reloadDataSource
// before every reload of its table.
#include "Forum/MISForumRowsDataSource.h"

#include <memory>
#include <vector>

class MISTopicModel;
class MISUserPageListCell;
class MISUserPageListCellDelegate;

class MISUserPageDataSource : public MISForumRowsDataSource {
public:
    static std::shared_ptr<MISUserPageDataSource> initWithModel(const std::shared_ptr<MISTopicModel>& model,
                                                                const std::shared_ptr<MISUserPageListCellDelegate>& cellDelegae);

    std::weak_ptr<MISTopicModel> model;
    std::weak_ptr<MISUserPageListCellDelegate> cellDelegae;
    const std::vector<std::shared_ptr<MISUserPageListCell>>& cellArray() const { return cellArray_; }

    // A new row for every topic of the model's list, in order, with its position.
    void reloadDataSource() override;
    // The stored height of the row's cell; 0 outside the rows.
    double heightForRowAtIndexPath(const platform::ui::NSIndexPath& ip) const override;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    std::vector<std::shared_ptr<MISUserPageListCell>> cellArray_;
};
