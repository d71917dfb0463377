#include "Forum/MISUserPageViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Core/MISUMEvent.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Forum/MISForumCommentBar.h"
#include "Forum/MISForumCoverSheet.h"
#include "Forum/MISTopicMsgListViewController.h"
#include "Forum/MISUserPageDataSource.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Shell/MISHUD.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <filesystem>

using namespace platform::ui;

namespace {

// A page of the homepage holds 10 topics: a fuller one than this may have more behind it.
constexpr size_t kHomepageFullPageAbove = 9;
constexpr const char* kHomepageCoverPlaceholder = "Forum.bundle/Class_homepage_default_banner.png";

double homepageScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

std::shared_ptr<UILabel> homepageShadowedLabel(const CGRect& frame, double fontSize, double shadow) {
    auto label = UILabel::initWithFrame(frame);
    label->setFont(UIFont::boldSystemFontOfSize(fontSize));
    label->setTextColor(UIColor::whiteColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setShadowColor(UIColor::darkGrayColor());
    label->setShadowOffset(CGSize{shadow, shadow});
    return label;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------

std::shared_ptr<MISUserPageViewController> MISUserPageViewController::initWithUserId(int64_t userId) {
    auto page = platform::ui::create<MISUserPageViewController>();
    page->isLoginUser_ = userId == MISSetting::sharedSetting()->userId;
    page->userId_ = userId;
    page->topicModel_ = MISTopicModel::initWithDelegateUserId(sharedAs<MISTopicModelDelegate>(page.get()), userId);
    page->dataSource_ =
        MISUserPageDataSource::initWithModel(page->topicModel_, sharedAs<MISUserPageListCellDelegate>(page.get()));
    MISForumCommentBar::Options options;
    options.commentEvent = MISUMEventSettingMyhomepageCommit;
    // Nobody manages a homepage: another's comment is only answered.
    page->commentBar_ = MISForumCommentBar::initWithModel(page->topicModel_, 0, std::move(options));
    if (page->isLoginUser_) page->setTitle("我的主页");
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<MISForumCommentBar> bar = page->commentBar_;
    center.addObserver(page.get(), platform::UIKeyboardWillShowNotification, [bar](const platform::Notification& note) {
        if (auto b = bar.lock()) b->showKeyboardNotify(note);
    });
    center.addObserver(page.get(), platform::UIKeyboardWillHideNotification, [bar](const platform::Notification& note) {
        if (auto b = bar.lock()) b->hideKeyboardNotify(note);
    });
    return page;
}

MISUserPageViewController::~MISUserPageViewController() {
    if (isViewLoaded()) Utils::hideWaitInView(view());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<MISInputBarView> MISUserPageViewController::inputBarView() { return commentBar_->inputBarView(); }

int64_t MISUserPageViewController::currentTopicIndex() const { return commentBar_->currentTopicIndex; }

// ---- Screen ------------------------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> MISUserPageViewController::rightBarButtonItem() {
    if (!isLoginUser_) return nullptr;
    return Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonMore",
                                          "NavigationAndTabBar.bundle/NavigationButtonMoreHL",
                                          weakAction(this, &MISUserPageViewController::goMsgListPage));
}

void MISUserPageViewController::viewDidLoad() {
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundView(nullptr);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(dataSource_);
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    table->setTableHeaderView(headerView());
    setTable(table);
    MISTableViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::rgb(230, 230, 230));
    useRefresh();
    commentBar_->attachToView(view(), table, shared_from_this());
    Utils::showWaitInView(view());
    topicModel_->getUserInfo(userId_);
    topicModel_->fetchRefreshTopics();
}

const std::shared_ptr<UIImageView>& MISUserPageViewController::headBgImageView() {
    if (!headBgImageView_) {
        headBgImageView_ = UIImageView::initWithFrame(CGRect{{0, 0}, {homepageScreenWidth(), kHeaderHeight}});
        headBgImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        headBgImageView_->setClipsToBounds(true);
        headBgImageView_->setImage(UIImage::imageNamed(kHomepageCoverPlaceholder));
    }
    return headBgImageView_;
}

const std::shared_ptr<UIImageView>& MISUserPageViewController::avatarBgImageView() {
    if (!avatarBgImageView_) {
        avatarBgImageView_ = UIImageView::initWithFrame(CGRect{{18, 123}, {55, 55}});
        avatarBgImageView_->setImage(UIImage::imageNamed("Forum.bundle/Class_homepage_avatar_bg.png"));
    }
    return avatarBgImageView_;
}

const std::shared_ptr<UIImageView>& MISUserPageViewController::avatarImageView() {
    if (!avatarImageView_) {
        avatarImageView_ = UIImageView::initWithFrame(CGRect{{20, 125}, {50, 50}});
        avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        avatarImageView_->setClipsToBounds(true);
    }
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISUserPageViewController::userNameLabel() {
    if (!userNameLabel_) userNameLabel_ = homepageShadowedLabel(CGRect{{80, 158}, {100, 20}}, 18, 1);
    return userNameLabel_;
}

const std::shared_ptr<UILabel>& MISUserPageViewController::meLabel() {
    if (!meLabel_) {
        meLabel_ = homepageShadowedLabel(CGRect{{80, 128}, {30, 26}}, 26, 2);
        meLabel_->setText("我");
        meLabel_->setHidden(true);
    }
    return meLabel_;
}

std::shared_ptr<UIView> MISUserPageViewController::headerView() {
    if (headerView_) return headerView_;
    const double width = homepageScreenWidth();
    headerView_ = UIView::initWithFrame(CGRect{{0, 0}, {width, kHeaderHeight}});
    headerView_->setBackgroundColor(UIColor::clearColor());
    headerView_->addSubview(headBgImageView());
    coverButton_ = UIButton::initWithFrame(CGRect{{0, 0}, {width, kHeaderHeight}});
    coverButton_->setBackgroundColor(UIColor::clearColor());
    coverButton_->addTarget(weakAction(this, &MISUserPageViewController::changeHeaderBg), UIControlEventTouchUpInside);
    headerView_->addSubview(coverButton_);
    headerView_->addSubview(avatarBgImageView());
    headerView_->addSubview(avatarImageView());
    avatarButton_ = UIButton::initWithFrame(avatarImageView()->frame());
    avatarButton_->setBackgroundColor(UIColor::clearColor());
    avatarButton_->addTarget(weakAction(this, &MISUserPageViewController::goUserContact), UIControlEventTouchUpInside);
    headerView_->addSubview(avatarButton_);
    headerView_->addSubview(userNameLabel());
    headerView_->addSubview(meLabel());
    return headerView_;
}

void MISUserPageViewController::didStartRefresh() { topicModel_->fetchRefreshTopics(); }

void MISUserPageViewController::didStartLoadMore() { topicModel_->fetchLoadMoreTopics(); }

std::optional<double> MISUserPageViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    return dataSource_->heightForRowAtIndexPath(ip);
}

void MISUserPageViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { view()->endEditing(true); }

void MISUserPageViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    commentBar_->hidenWirtePad();
}

// ---- The model ---------------------------------------------------------------------------------

void MISUserPageViewController::reloadRows() {
    dataSource_->reloadDataSource();
    if (isViewLoaded()) table()->reloadData();
}

void MISUserPageViewController::applyFooterRule(size_t count) {
    if (count > kHomepageFullPageAbove) useLoadMore();
    else loadMoreCompleted();
}

void MISUserPageViewController::hideOverlay() {
    if (isViewLoaded()) Utils::hideWaitInView(view());
}

void MISUserPageViewController::didGetUserInfo(MISTopicModel& model) {
    hideOverlay();
    if (!model.userInfo) return;
    const auto& info = *model.userInfo;
    userNameLabel()->setText(info.userName);
    ImageLoader::setImageWithURL(headBgImageView(), info.homepageBackgroundURL,
                                 UIImage::imageNamed(kHomepageCoverPlaceholder), nullptr);
    ImageLoader::setImageWithURL(avatarImageView(), info.avatarURL, UIImage::imageNamed("Avatar_default_medium.png"),
                                 nullptr);
    if (isLoginUser_) meLabel()->setHidden(false);
    else setTitle(info.userName);
}

void MISUserPageViewController::didRefreshWithTopicArray(MISTopicModel& model, const std::optional<Topics>&) {
    hideOverlay();
    endRefresh();
    if (model.topicArray().empty())
        MISHUD::showErrorMessage(*this, isLoginUser_ ? "你还没有发布过内容" : "他／她还没有发布过内容");
    applyFooterRule(model.topicArray().size());
    reloadRows();
}

void MISUserPageViewController::didLoadMoreWithTopicArray(MISTopicModel&, const Topics& topicArray) {
    endLoadMore();
    applyFooterRule(topicArray.size());
    reloadRows();
}

void MISUserPageViewController::didDeleteTopic(MISTopicModel&) { reloadRows(); }

void MISUserPageViewController::didDeleteComment(MISTopicModel&) { reloadRows(); }

void MISUserPageViewController::didPublishTopic(MISTopicModel&) { reloadRows(); }

void MISUserPageViewController::didPublishComment(MISTopicModel&) { reloadRows(); }

// ---- The rows ----------------------------------------------------------------------------------

void MISUserPageViewController::didClickedUserWithUserId(int64_t userId) { commentBar_->openUserPage(userId); }

void MISUserPageViewController::didclickedWithHttp(const std::string& url) { commentBar_->openWebPage(url); }

void MISUserPageViewController::didclickedWithTel(const std::string& tel) { commentBar_->askCall(tel); }

void MISUserPageViewController::didClickedAddCommentWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->commentOnTopic(topic);
}

void MISUserPageViewController::didClickedReplyCommentWithComment(const std::shared_ptr<MISComment>& comment,
                                                                  const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->tapComment(comment, topic);
}

void MISUserPageViewController::didClickedDeleteTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic) {
    commentBar_->askDeleteTopic(topic);
}

void MISUserPageViewController::didClickedFoldTopic(const std::shared_ptr<MISForumTopic>&) { reloadRows(); }

void MISUserPageViewController::didClickedShowAllContent(const std::string& text) { commentBar_->openWholeText(text); }

void MISUserPageViewController::didLongPressView(const std::shared_ptr<UIView>& pressed,
                                                 const std::shared_ptr<UIView>& inView, const std::string& text) {
    commentBar_->showCopyMenu(pressed, inView, text);
}

bool MISUserPageViewController::canPerformAction(const std::string& action) {
    return action == MISForumCommentBar::kCopyAction;
}

void MISUserPageViewController::performMenuAction(const std::string& action) {
    if (action == MISForumCommentBar::kCopyAction) commentBar_->goCopy();
}

// ---- Actions -----------------------------------------------------------------------------------

void MISUserPageViewController::goMsgListPage() {
    auto page = MISTopicMsgListViewController::init();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISUserPageViewController::goUserContact() {
    std::shared_ptr<UIViewController> page;
    if (isLoginUser_) page = MISUserInfoViewController::create();
    else if (MISContactDataHandler::handler()->getContact(userId_))
        page = MISContactDetailViewController::initWithUserId(userId_);
    if (!page) return;
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISUserPageViewController::changeHeaderBg() {
    if (isLoginUser_) goAddImage();
}

void MISUserPageViewController::goAddImage() {
    MISForumCoverSheet::show("更换主页封面", sharedAs<UIActionSheetDelegate>(this), view());
}

void MISUserPageViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (auto source = MISForumCoverSheet::sourceChosen(sheet, buttonIndex))
        *source == MISImagePickerController::Camera ? goCapture() : goPhotoLibrary();
}

void MISUserPageViewController::goCapture() { presentCoverPicker(MISImagePickerController::Camera); }

void MISUserPageViewController::goPhotoLibrary() { presentCoverPicker(MISImagePickerController::PhotoAlbum); }

void MISUserPageViewController::presentCoverPicker(int64_t sourceType) {
    std::weak_ptr<MISUserPageViewController> weak =
        std::static_pointer_cast<MISUserPageViewController>(shared_from_this());
    MISForumCoverSheet::presentPicker(shared_from_this(), sourceType, [weak](const std::shared_ptr<UIImage>& image) {
        platform::DispatchQueue::global()->async([weak, image] {
            const std::string path = Utils::createImagePathForWebP();
            auto webp = Utils::dataInWebPWithImage(image);
            if (!webp || !Utils::writeFileAtomically(path, *webp)) {
                // Nothing to send: the cover stays as it was, and no file is left behind.
                std::error_code ec;
                std::filesystem::remove(path, ec);
                return;
            }
            platform::DispatchQueue::main()->async([weak, image, webp = std::move(*webp)] {
                if (auto self = weak.lock()) self->applyCover(image, webp);
            });
        });
    });
}

void MISUserPageViewController::applyCover(const std::shared_ptr<UIImage>& image, const std::string& webp) {
    topicModel_->changeHomepageBGImage(std::vector<uint8_t>(webp.begin(), webp.end()));
    ImageLoader::cancelImageLoad(headBgImageView());
    headBgImageView()->setImage(image);
}
