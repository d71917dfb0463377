/*
 * Runs one forum's feed: it ties the model, the row source and the comment bar together, shows the
 * cover with its notice badge, and starts publishing and cover changes. Requests go to the model,
 * whose callbacks end the waiting state or rebuild the rows. initWithForum must come first,
 * because viewDidLoad already uses the model it sets up. The header's height depends on the
 * badge's unread count, so a new count has to be followed by resetTableHeader. Work that may
 * outlast the page refers to it weakly, except while a picked cover is being encoded and applied.
 */
#include "Forum/MISTopicListViewController.h"

#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Forum/MISForumCommentBar.h"
#include "Forum/MISForumCoverSheet.h"
#include "Forum/MISPostTopicViewController.h"
#include "Forum/MISTopicListDataSource.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Notices/MISNoticeView.h"
#include "Protocol/MISMessageHandler.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/OwnFile.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/sdk/Analytics.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <filesystem>

using namespace platform::ui;

namespace {

constexpr const char* kFeedCoverPlaceholder = "Forum.bundle/Class_forum_default_banner.png";
constexpr double kFeedEditBadgeSide = 30;
const CGRect kFeedNoticeFrame{{0, 195}, {130, 35}};

double feedScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

std::shared_ptr<MISTopicListViewController> MISTopicListViewController::initWithForum(
    const std::shared_ptr<MISForum>& forum) {
    auto page = platform::ui::create<MISTopicListViewController>();
    // A null forum is replaced by a fresh one, because the methods below use forum_ without
    // checking it.
    page->forum_ = forum ? forum : MISForum::create();
    page->setTitle(page->forum_->forumName);
    // The page is created before its model and rows because both take it as their delegate.
    auto model =
        MISTopicModel::initWithDelegateAndForumId(sharedAs<MISTopicModelDelegate>(page.get()), page->forum_->forumId);
    // With false here reloadDataSource always takes the model's whole list, never its single
    // topic.
    auto rows = MISTopicListDataSource::initWithModel(model, static_cast<int8_t>(page->forum_->role), false,
                                                      sharedAs<MISTopicListCellDelegate>(page.get()));
    MISForumCommentBar::Options options;
    options.commentEvent = MISUMEventForumCommit;
    auto bar = MISForumCommentBar::initWithModel(model, page->forum_->role, std::move(options));
    page->setUpForumPage(std::move(model), std::move(rows), std::move(bar));
    // Comes after setUpForumPage because a notice callback goes straight to topicModel(), which
    // has to be set by then.
    page->observe();
    return page;
}

// Observing starts at creation, not when the view loads, so these callbacks can arrive while there
// is no table or header yet. That is why the handlers check isViewLoaded() and noticeView_.
void MISTopicListViewController::observe() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::UIApplicationDidBecomeActiveNotification,
                       weakAction(this, &MISTopicListViewController::appActive));
    center.addObserver(this, MISNotifySocketConnectStatusChange,
                       weakAction(this, &MISTopicListViewController::socketStatusChanged));
    auto notices = MISNoticeDataHandler::handler();
    // Remembered so that the destructor removes the observer from the very object it was added to,
    // without asking handler() again and without keeping that object alive.
    observedNotices_ = notices;
    std::weak_ptr<MISTopicListViewController> weak =
        std::static_pointer_cast<MISTopicListViewController>(shared_from_this());
    // The old and new values are ignored; the page asks again for the count of its own forum.
    notices->unReadCommentNoticeCount.addObserver(this, [weak](const int64_t&, const int64_t&) {
        if (auto self = weak.lock()) self->unReadCommentCountChanged();
    });
}

MISTopicListViewController::~MISTopicListViewController() {
    // The overlay sits on the page's view, so there is nothing to hide if that view was never
    // loaded.
    if (isViewLoaded()) Utils::hideWaitInView(view());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto notices = observedNotices_.lock()) notices->unReadCommentNoticeCount.removeObserver(this);
}

std::shared_ptr<MISTopicListDataSource> MISTopicListViewController::dataSource() const {
    // Valid only because initWithForum hands a MISTopicListDataSource to setUpForumPage; passing
    // another kind of source there would break this cast.
    return std::static_pointer_cast<MISTopicListDataSource>(rows());
}

// ---- Screen ------------------------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> MISTopicListViewController::rightBarButtonItem() {
    // A read-only forum gets no publish button, so postTopic cannot be reached from the bar.
    if (forum_->commentLimit == MISForum::kReadOnly) return nullptr;
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonPublish",
                                               "NavigationAndTabBar.bundle/NavigationButtonPublishHL",
                                               weakAction(this, &MISTopicListViewController::postTopic));
    item->setAccessibilityLabel("写话题");
    return item;
}

void MISTopicListViewController::viewDidLoad() {
    loadForumTable(headerView(), true);
    // Shown before the request so that an answer finds an overlay to hide. It goes away in
    // didRefreshWithTopicArray, or when the connection closes.
    Utils::showWaitInView(view());
    topicModel()->fetchRefreshTopics();
}

std::string MISTopicListViewController::coverURLFor(const std::string& backgroundImage) {
    if (backgroundImage.empty() || backgroundImage.find("://") != std::string::npos) return backgroundImage;
    return "file://" + backgroundImage;
}

void MISTopicListViewController::loadCover() {
    auto placeholder = UIImage::imageNamed(kFeedCoverPlaceholder);
    const std::string url = coverURLFor(forum_->backgroundImage);
    if (url.empty()) headBgImageView_->setImage(placeholder);
    else ImageLoader::setImageWithURL(headBgImageView_, url, placeholder, nullptr);
}

// Builds the header on the first call and afterwards only adjusts its height, so it can be called
// as often as the height may have changed. Until that first call headBgImageView_ and noticeView_
// are null.
std::shared_ptr<UIView> MISTopicListViewController::headerView() {
    const double width = feedScreenWidth();
    if (!headerView_) {
        headerView_ = UIView::initWithFrame(CGRect{{0, 0}, {width, kCoverHeight}});
        headerView_->setBackgroundColor(UIColor::clearColor());

        headBgImageView_ = UIImageView::initWithFrame(CGRect{{0, 0}, {width, kCoverHeight}});
        headBgImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        headBgImageView_->setClipsToBounds(true);
        loadCover();
        headerView_->addSubview(headBgImageView_);

        // The badge is only a picture, shown to managers. The cover button is added after it and
        // lies over it, so a tap on the badge lands on that button.
        if (forum_->role == MISForum::kManagerRole) {
            auto badge = UIImageView::initWithFrame(
                CGRect{{width - kFeedEditBadgeSide, 160}, {kFeedEditBadgeSide, kFeedEditBadgeSide}});
            badge->setImage(UIImage::imageNamed("ForumBgEdit"));
            headerView_->addSubview(badge);
        }

        auto coverButton = UIButton::initWithFrame(CGRect{{0, 0}, {width, kCoverHeight}});
        coverButton->setBackgroundColor(UIColor::clearColor());
        coverButton->addTarget(weakAction(this, &MISTopicListViewController::changeHeaderBg),
                               UIControlEventTouchUpInside);
        headerView_->addSubview(coverButton);

        // Added after the cover button, so it lies on top and a tap on it opens the message list
        // instead of the cover sheet.
        noticeView_ = MISNoticeView::initWithFrame(kFeedNoticeFrame);
        noticeView_->addTarget(weakAction(this, &MISTopicListViewController::goMsgListPage));
        auto notices = MISNoticeDataHandler::handler();
        // Must be set before the height is chosen below, which reads the count back from
        // noticeView_.
        noticeView_->setUnReadCount(notices->unReadCommentNoticeCountFrom(forum_->forumId));
        noticeView_->setAvatarURL(notices->latestCommentAvatarURLWithForumId(forum_->forumId));
        headerView_->addSubview(noticeView_);
    }
    // A count of 0 or less gives the plain cover height, 1 or more the taller one.
    const double height = noticeView_->unReadCount() <= 0 ? kCoverHeight : kCoverWithNoticeHeight;
    headerView_->setFrame(CGRect{{0, 0}, {width, height}});
    return headerView_;
}

void MISTopicListViewController::resetTableHeader() {
    // The same view is handed over again on purpose: a table view takes the header's height when
    // the header is set, so changing the frame alone would not move the rows.
    if (isViewLoaded()) table()->setTableHeaderView(headerView());
}

void MISTopicListViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { view()->endEditing(true); }

// ---- The model ---------------------------------------------------------------------------------

void MISTopicListViewController::didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>&) {
    // The list passed in is ignored, and footer and rows both follow the model's own list. A
    // refresh that brings no list therefore still ends the waiting.
    hideOverlay();
    endRefresh();
    applyFooterRule(model.topicArray().size());
    reloadRows();
}

void MISTopicListViewController::didPublishTopic(MISTopicModel&) {
    // Not animated, so the table already stands at the top when the rows are rebuilt.
    if (isViewLoaded()) table()->setContentOffset(CGPoint{0, 0}, false);
    reloadRows();
}

// Takes down the overlay that the post block in postTopic put up; the rows stay as they are.
void MISTopicListViewController::didFailPublishTopic(MISTopicModel&) { hideOverlay(); }

// A closed socket answers nothing that was asked.
void MISTopicListViewController::socketStatusChanged() {
    // The notification tells of any change of status, so the current state is asked for; a new
    // connection leaves the overlay alone.
    if (!MISMessageHandler::handler()->isConnected()) hideOverlay();
}

// ---- Actions -----------------------------------------------------------------------------------

void MISTopicListViewController::postTopic() {
    platform::sdk::Analytics::event(std::string(MISUMEventForumPublishTopic));
    auto composer = MISPostTopicViewController::create();
    composer->forumId = forum_->forumId;
    composer->setTitle("写话题");
    std::weak_ptr<MISTopicListViewController> weak =
        std::static_pointer_cast<MISTopicListViewController>(shared_from_this());
    // The overlay goes on the feed's view because the composer closes on publishing. The weak
    // pointer keeps an open composer from holding the page.
    composer->setPostBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        Utils::showWaitInView(self->view());
    });
    // The model is held until the topic is sent: a feed left meanwhile still publishes.
    composer->setPublisher([model = topicModel()](const std::shared_ptr<MISForumPublishTopicProtocol>& command) {
        model->publishTopic(command);
    });
    // The composer is wrapped in a navigation controller of its own, whose bar shows its title and
    // its left and right buttons.
    presentViewController(UINavigationController::initWithRootViewController(composer), true);
}

void MISTopicListViewController::goMsgListPage() {
    auto page = MISTopicMsgListViewController::initWithForum(forum_);
    page->setHidesBottomBarWhenPushed(true);
    // Outside a navigation stack the tap has no effect.
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISTopicListViewController::appActive() { resetTableHeader(); }

void MISTopicListViewController::unReadCommentCountChanged() {
    auto notices = MISNoticeDataHandler::handler();
    // The count goes in before resetTableHeader, which picks the height by it. For example, going
    // from 0 to 1 makes the header taller, and going back to 0 shrinks it again.
    if (noticeView_) noticeView_->setUnReadCount(notices->unReadCommentNoticeCountFrom(forum_->forumId));
    resetTableHeader();
    // A changed count also refreshes the feed, even if the page has not loaded its view yet.
    topicModel()->fetchRefreshTopics();
    if (isViewLoaded() && noticeView_) {
        noticeView_->setAvatarURL(notices->latestCommentAvatarURLWithForumId(forum_->forumId));
        resetTableHeader();
    }
}

void MISTopicListViewController::changeHeaderBg() {
    // The cover button exists for every role, so the right to change the cover is checked at the
    // tap; for others nothing happens.
    if (forum_->role == MISForum::kManagerRole) goAddImage();
}

// First step of changing the cover: the sheet's answer comes to didDismissWithButtonIndex, which
// opens the picker through presentCoverPicker, and a usable picture ends in applyCover.
void MISTopicListViewController::goAddImage() {
    MISForumCoverSheet::show("选择图片", sharedAs<UIActionSheetDelegate>(this), view());
}

void MISTopicListViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // A button that names no source, such as cancelling, gives an empty result and opens nothing.
    // Any source other than the camera leads to the album.
    if (auto source = MISForumCoverSheet::sourceChosen(sheet, buttonIndex))
        *source == MISImagePickerController::Camera ? goCapture() : goPhotoLibrary();
}

void MISTopicListViewController::goCapture() { presentCoverPicker(MISImagePickerController::Camera); }

void MISTopicListViewController::goPhotoLibrary() { presentCoverPicker(MISImagePickerController::PhotoAlbum); }

void MISTopicListViewController::presentCoverPicker(int64_t sourceType) {
    // The picker holds the page weakly: a feed left while its picker is up is not kept.
    // A picture picked holds it from then until the new cover has been applied, or found
    // unusable. That hold goes back to the main thread whatever the outcome, and the
    // background block keeps no copy: a page left meanwhile has it as its last owner,
    // and a page is only ever let go on the main thread, where its views live.
    std::weak_ptr<MISTopicListViewController> weak =
        std::static_pointer_cast<MISTopicListViewController>(shared_from_this());
    MISForumCoverSheet::presentPicker(shared_from_this(), sourceType, [weak](const std::shared_ptr<UIImage>& image) {
        auto self = weak.lock();
        if (!self) return;
        // Encoding runs in the background so that the screen stays responsive. `mutable` is
        // essential: without it the captured `self` would be const, the later std::move would copy
        // it, and this block would still own the page on a background thread.
        platform::DispatchQueue::global()->async([self = std::move(self), image]() mutable {
            const std::string path = Utils::createImagePathForWebP();
            std::optional<std::string> webp;
            // The file keeps the JPEG, while the WebP data is only for sending. If the picture
            // gives no JPEG or the file cannot be written, encoding is not tried; in both cases,
            // as when encoding fails, `webp` stays empty.
            if (auto jpeg = UIImageJPEGRepresentation(image, 1.0); jpeg && Utils::writeFileAtomically(path, *jpeg))
                webp = Utils::dataInWebPWithJPEG(*jpeg);
            if (!webp) {
                // Nothing to send: the cover stays as it was, and no file is left behind.
                platform::ownfile::removeFile(path);
            }
            platform::DispatchQueue::main()->async(
                [self = std::move(self), image = std::move(image), path, webp = std::move(webp)] {
                    if (webp) self->applyCover(image, path, *webp);
                });
        });
    });
}

// Runs on the main thread once the file at `path` exists. The new cover is shown and stored at
// once, without waiting for an answer to the request.
void MISTopicListViewController::applyCover(const std::shared_ptr<UIImage>& image, const std::string& path,
                                            const std::string& webp) {
    topicModel()->changeForumBgImage(std::vector<uint8_t>(webp.begin(), webp.end()));
    if (headBgImageView_) {
        // A load of the old cover may still be under way; finishing later, it would replace the
        // new picture.
        ImageLoader::cancelImageLoad(headBgImageView_);
        headBgImageView_->setImage(image);
    }
    // The plain path is kept, without a scheme, since coverURLFor adds one when loading. It goes
    // both into the forum object this page uses and into the store, so the two agree.
    forum_->backgroundImage = path;
    MISSQLiteHandler::handler()->updateForum(forum_->forumId, path);
}
