/*
 * Turns the model's topics into finished cells and answers the table from that stored list. A
 * change in the model therefore stays invisible until reloadDataSource runs again, and a model
 * that is gone yields an empty list.
 */
#include "Forum/MISTopicListDataSource.h"

#include "Data/Forum/MISForumTopic.h"
#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISTopicListCell.h"

std::shared_ptr<MISTopicListDataSource> MISTopicListDataSource::initWithModel(
    const std::shared_ptr<MISTopicModel>& model, int8_t role, bool isUnFoldCmt,
    const std::shared_ptr<MISTopicListCellDelegate>& cellDelegae) {
    auto source = std::make_shared<MISTopicListDataSource>();
    source->model = model;
    source->role = role;
    source->isUnFoldComment = isUnFoldCmt;
    source->cellDelegae = cellDelegae;
    return source;
}

void MISTopicListDataSource::reloadDataSource() {
    std::vector<std::shared_ptr<MISTopicListCell>> cells;
    auto topicModel = model.lock();
    auto delegate = cellDelegae.lock();
    if (topicModel) {
        // If the model has no single topic, this falls through to its list, whose rows are then
        // built with comments unfolded too.
        if (isUnFoldComment && topicModel->topic) {
            cells.push_back(MISTopicListCell::initWithTopic(topicModel->topic, role, 0, true, delegate));
        } else {
            const auto& topics = topicModel->topicArray();
            // The index counts skipped null entries: a list of A, null, B gives two rows, and B
            // sits in row 1 with index 2.
            for (size_t i = 0; i < topics.size(); ++i)
                if (topics[i])
                    cells.push_back(MISTopicListCell::initWithTopic(topics[i], role, static_cast<int64_t>(i),
                                                                    isUnFoldComment, delegate));
        }
    }
    // Replaced only once complete, so the old rows stay in place while the new ones are built.
    cellArray_ = std::move(cells);
}

double MISTopicListDataSource::heightForRowAtIndexPath(const platform::ui::NSIndexPath& ip) const {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cellArray_.size()) return 0;
    return cellArray_[static_cast<size_t>(ip.row)]->height();
}

int64_t MISTopicListDataSource::numberOfRowsInSection(platform::ui::UITableView&, int64_t) {
    return static_cast<int64_t>(cellArray_.size());
}

std::shared_ptr<platform::ui::UITableViewCell> MISTopicListDataSource::cellForRowAtIndexPath(
    platform::ui::UITableView&, const platform::ui::NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cellArray_.size()) return nullptr;
    return cellArray_[static_cast<size_t>(ip.row)];
}
