#pragma once
// One class-circle topic alone ("详情"), opened from a comment notice and pushed with
// the tab bar hidden: the topic as stored on this device, with all its comments
// unfolded, in the feed's row. The page never asks the server for the topic: an id the
// store does not hold gives a page without rows.
//
// Commenting, answering, deleting and the links work as in the feed, through the comment
// bar, with these differences: no analytics event, an answer names the author as the
// comment stores the name, the topic's delete sheet asks "删除主题", and hiding the
// keyboard leaves the table where it is. A deleted topic closes the page.
#include "Forum/MISForumPageViewController.h"

#include <cstdint>
#include <memory>

class MISTopicListDataSource;

class MISTopicMsgDetailViewController : public MISForumPageViewController {
public:
    // The model of the stored topic, its row, the title and the keyboard observers.
    static std::shared_ptr<MISTopicMsgDetailViewController> initWithTopicId(int64_t topicId);

    std::shared_ptr<MISTopicListDataSource> dataSource() const;

    void viewDidLoad() override;
    // Hides the comment bar and takes the selection away.
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    // The topic is gone: the page closes.
    void didDeleteTopic(MISTopicModel& model) override;
};
