#pragma once
// The feed of one class-circle forum: the cover across the top (a manager, role 2,
// changes it from the camera or the album), the bar of unread comment notices under it,
// then the forum's topics, newest first, each a prebuilt row of MISTopicListDataSource,
// paged by the feed-mode topic model ten at a time. A comment bar slides up above the
// keyboard to comment on a topic or answer a comment (MISForumCommentBar). A read-only
// forum (commentLimit 1) has no publish button and takes no comments.
//
// The wait overlay put on the page when it opens, and by the composer's publish, goes
// with the next refresh answer, with a refused publish, or when the socket closes: no
// answer can come after the last two.
#include "Forum/MISForumPageViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class UIImage;
class UIImageView;
} // namespace platform::ui

class MISForum;
class MISNoticeView;
class MISTopicListDataSource;

class MISTopicListViewController : public MISForumPageViewController, public platform::ui::UIActionSheetDelegate {
public:
    // The header's height without and with the notice bar.
    static constexpr double kCoverHeight = 190;
    static constexpr double kCoverWithNoticeHeight = 225;

    // Keeps the forum, makes the model, the rows and the comment bar, and starts
    // observing the keyboard, the app's activation and the unread comment count.
    static std::shared_ptr<MISTopicListViewController> initWithForum(const std::shared_ptr<MISForum>& forum);
    ~MISTopicListViewController() override;

    const std::shared_ptr<MISForum>& forum() const { return forum_; }
    std::shared_ptr<MISTopicListDataSource> dataSource() const;
    const std::shared_ptr<platform::ui::UIImageView>& headBgImageView() const { return headBgImageView_; }
    const std::shared_ptr<MISNoticeView>& noticeView() const { return noticeView_; }
    // Declared by the page's design; nothing reads or writes it.
    std::shared_ptr<platform::ui::UIImage> originImage;

    // ---- Screen ----
    // None for a read-only forum; else the publish button (postTopic).
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void viewDidLoad() override;
    // The cover, the manager's edit badge, the cover's button and the notice bar; built
    // once, its height 190 or 225 by the notice bar's count each time it is asked for.
    std::shared_ptr<platform::ui::UIView> headerView() override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    // ---- The model ----
    void didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>& topicArray) override;
    // Back to the top, where the new topic is.
    void didPublishTopic(MISTopicModel& model) override;
    // The feed's own publish was refused: no refresh follows, so the overlay the
    // composer's block put up goes.
    void didFailPublishTopic(MISTopicModel& model) override;

    // ---- Actions ----
    // The composer "写话题" in a plain navigation controller, presented.
    void postTopic();
    // The forum's comment notices.
    void goMsgListPage();
    // A manager's tap on the cover: sheet 1008 with a camera, else 1009.
    void changeHeaderBg();
    void goAddImage();
    void goCapture();
    void goPhotoLibrary();
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // The address the cover is loaded from: a link as it is, a picture chosen on this
    // device (a path) as a file URL; "" for none.
    static std::string coverURLFor(const std::string& backgroundImage);

private:
    void observe();
    // Sets the header again, so that its new height takes effect.
    void resetTableHeader();
    void unReadCommentCountChanged();
    void appActive();
    void socketStatusChanged();
    // A new cover: picked, written and encoded off the main thread, then sent, shown
    // and stored.
    void presentCoverPicker(int64_t sourceType);
    void applyCover(const std::shared_ptr<platform::ui::UIImage>& image, const std::string& path,
                    const std::string& webp);
    void loadCover();

    std::shared_ptr<MISForum> forum_;
    std::shared_ptr<platform::ui::UIView> headerView_;
    std::shared_ptr<platform::ui::UIImageView> headBgImageView_;
    std::shared_ptr<MISNoticeView> noticeView_;
    // The handler whose unread count is observed, for removing the observer.
    std::weak_ptr<class MISNoticeDataHandler> observedNotices_;
};
