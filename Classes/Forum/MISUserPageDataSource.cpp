/*
 * Turns the topics of a model into finished cells and answers the table's questions about count,
 * height and content from that list. The table sees a change in the model only after
 * reloadDataSource has run again.
 */
#include "Forum/MISUserPageDataSource.h"

#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISUserPageListCell.h"

std::shared_ptr<MISUserPageDataSource> MISUserPageDataSource::initWithModel(
    const std::shared_ptr<MISTopicModel>& model, const std::shared_ptr<MISUserPageListCellDelegate>& cellDelegae) {
    auto source = std::make_shared<MISUserPageDataSource>();
    source->model = model;
    source->cellDelegae = cellDelegae;
    return source;
}

void MISUserPageDataSource::reloadDataSource() {
    std::vector<std::shared_ptr<MISUserPageListCell>> cells;
    // The model is not kept alive from here; once it is gone, the list becomes empty.
    if (auto topicModel = model.lock()) {
        auto delegate = cellDelegae.lock();
        const auto& topics = topicModel->topicArray();
        // Null topics are skipped, but a cell gets its topic's index in the model: with the second
        // of three missing, rows 0 and 1 carry 0 and 2.
        for (size_t i = 0; i < topics.size(); ++i)
            if (topics[i]) cells.push_back(MISUserPageListCell::initWithTopic(topics[i], static_cast<int64_t>(i), delegate));
    }
    cellArray_ = std::move(cells);
}

double MISUserPageDataSource::heightForRowAtIndexPath(const platform::ui::NSIndexPath& ip) const {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cellArray_.size()) return 0;
    return cellArray_[static_cast<size_t>(ip.row)]->height();
}

int64_t MISUserPageDataSource::numberOfRowsInSection(platform::ui::UITableView&, int64_t) {
    return static_cast<int64_t>(cellArray_.size());
}

std::shared_ptr<platform::ui::UITableViewCell> MISUserPageDataSource::cellForRowAtIndexPath(
    platform::ui::UITableView&, const platform::ui::NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= cellArray_.size()) return nullptr;
    // Cells are handed out as built, without the table's reuse queue.
    return cellArray_[static_cast<size_t>(ip.row)];
}
