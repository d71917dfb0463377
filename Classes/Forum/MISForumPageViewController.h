#pragma once
// What the forum's topic pages share (a forum's feed, a user's homepage, one topic
// alone): the topic model, the rows built in advance by the page's data source, and the
// comment bar, which comments, answers, deletes, copies and opens links and users for
// every row; the keyboard moves the bar. A comment deleted or published, or a row
// folded, builds the rows again; a page of more than 9 topics keeps the load footer.
//
// A page makes its model, its rows and its bar, hands them to setUpForumPage, and
// builds its table with loadForumTable from viewDidLoad.
#include "Data/Forum/MISTopicModel.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISUserPageListCell.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIMenuController.h"

#include <cstdint>
#include <memory>
#include <string>

class MISForumCommentBar;
class MISForumRowsDataSource;
class MISInputBarView;

// The delegate of both kinds of forum row: the feed's and the homepage's.
class MISForumPageViewController : public MISTableViewController,
                                   public MISTopicModelDelegate,
                                   public MISTopicListCellDelegate,
                                   public MISUserPageListCellDelegate,
                                   public platform::ui::UIMenuResponder {
public:
    ~MISForumPageViewController() override;

    const std::shared_ptr<MISTopicModel>& topicModel() const { return topicModel_; }
    const std::shared_ptr<MISForumCommentBar>& commentBar() const { return commentBar_; }
    std::shared_ptr<MISInputBarView> inputBarView();
    int64_t currentTopicIndex() const;

    void didStartRefresh() override;
    void didStartLoadMore() override;

    // ---- Table ----
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

    // ---- The model ----
    void didLoadMoreWithTopicArray(MISTopicModel& model, const Topics& topicArray) override;
    void didDeleteTopic(MISTopicModel& model) override;
    void didDeleteComment(MISTopicModel& model) override;
    void didPublishComment(MISTopicModel& model) override;

    // ---- The rows ----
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

protected:
    // Keeps the three and lets the keyboard move the bar.
    void setUpForumPage(std::shared_ptr<MISTopicModel> model, std::shared_ptr<MISForumRowsDataSource> rows,
                        std::shared_ptr<MISForumCommentBar> bar);
    const std::shared_ptr<MISForumRowsDataSource>& rows() const { return rows_; }
    // The plain table of the rows (no separators, clear, on the forum's grey page) with
    // the header given, pull-to-refresh when asked, and the comment bar over it.
    void loadForumTable(const std::shared_ptr<platform::ui::UIView>& header, bool refreshes);
    void reloadRows();
    // The footer stays while a page was full (more than 9 topics), else it goes.
    void applyFooterRule(size_t count);
    void hideOverlay();

private:
    std::shared_ptr<MISTopicModel> topicModel_;
    std::shared_ptr<MISForumRowsDataSource> rows_;
    std::shared_ptr<MISForumCommentBar> commentBar_;
};
