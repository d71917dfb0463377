#pragma once
// The rows of a forum topic list: one finished MISTopicListCell per topic, built in
// advance, laid out and measured when it is made, and never reused. The page calls
// reloadDataSource before every reload of its table; the table asks only for the
// stored rows and heights. Serves the feed (every topic of the model's list) and the
// single-topic page (the model's one topic, its comments always unfolded).
#include "Forum/MISForumRowsDataSource.h"

#include <cstdint>
#include <memory>
#include <vector>

class MISTopicListCell;
class MISTopicListCellDelegate;
class MISTopicModel;

class MISTopicListDataSource : public MISForumRowsDataSource {
public:
    // Keeps the four; builds no rows yet.
    static std::shared_ptr<MISTopicListDataSource> initWithModel(const std::shared_ptr<MISTopicModel>& model, int8_t role,
                                                                 bool isUnFoldCmt,
                                                                 const std::shared_ptr<MISTopicListCellDelegate>& cellDelegae);

    std::weak_ptr<MISTopicModel> model;
    int8_t role = 0;
    bool isUnFoldComment = false;
    std::weak_ptr<MISTopicListCellDelegate> cellDelegae;
    const std::vector<std::shared_ptr<MISTopicListCell>>& cellArray() const { return cellArray_; }

    // A new list of rows: the single topic's when isUnFoldComment is set and the model
    // has one, else one per topic of the model's list, in order, with its index.
    void reloadDataSource() override;
    // The stored height of the row's cell; 0 outside the rows.
    double heightForRowAtIndexPath(const platform::ui::NSIndexPath& ip) const override;

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    std::vector<std::shared_ptr<MISTopicListCell>> cellArray_;
};
