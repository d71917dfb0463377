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
#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISTopicListCell.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIMenuController.h"

#include <cstdint>
#include <memory>

class MISForumCommentBar;
class MISInputBarView;
class MISTopicListDataSource;

class MISTopicMsgDetailViewController : public MISTableViewController,
                                        public MISTopicModelDelegate,
                                        public MISTopicListCellDelegate,
                                        public platform::ui::UIMenuResponder {
public:
    // The model of the stored topic, its row, the title and the keyboard observers.
    static std::shared_ptr<MISTopicMsgDetailViewController> initWithTopicId(int64_t topicId);
    ~MISTopicMsgDetailViewController() override;

    const std::shared_ptr<MISTopicModel>& topicModel() const { return topicModel_; }
    const std::shared_ptr<MISTopicListDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<MISForumCommentBar>& commentBar() const { return commentBar_; }
    std::shared_ptr<MISInputBarView> inputBarView();
    int64_t currentTopicIndex() const;

    void viewDidLoad() override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

    // ---- The model ----
    void didDeleteTopic(MISTopicModel& model) override;
    void didDeleteComment(MISTopicModel& model) override;
    void didPublishComment(MISTopicModel& model) override;

    // ---- The row ----
    void didClickedUserWithUserId(int64_t userId) override;
    void didclickedWithHttp(const std::string& url) override;
    void didclickedWithTel(const std::string& tel) override;
    void didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                           const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedFoldTopic(const std::shared_ptr<MISForumTopic>& topic) override;
    void didClickedShowAllContent(const std::string& text) override;
    void didLongPressView(const std::shared_ptr<platform::ui::UIView>& view,
                          const std::shared_ptr<platform::ui::UIView>& inView, const std::string& text) override;

    // ---- Copying ----
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(const std::string& action) override;
    void performMenuAction(const std::string& action) override;

private:
    void reloadRows();

    std::shared_ptr<MISTopicModel> topicModel_;
    std::shared_ptr<MISTopicListDataSource> dataSource_;
    std::shared_ptr<MISForumCommentBar> commentBar_;
};
