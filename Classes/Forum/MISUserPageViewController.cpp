/*
 * Shows one user's homepage and lets the signed-in user change its cover. initWithUserId joins a
 * topic model, the rows and a comment bar to the page; viewDidLoad then covers the view with a
 * wait overlay and sends two requests, answered by didGetUserInfo and didRefreshWithTopicArray.
 * The header's image views and labels are made when first asked for, so either answer may use
 * them. A new cover travels from the sheet to the picker, is encoded on a background queue and
 * ends in applyCover on the main queue. isLoginUser_, settled at creation, separates the own page
 * from another's.
 */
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
#include "Shell/MISHUD.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/OwnFile.h"
#include "Platform/DispatchQueue.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIBarButtonItem.h"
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

constexpr const char* kHomepageCoverPlaceholder = "Forum.bundle/Class_homepage_default_banner.png";

double homepageScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

// White text with a dark shadow, moved equally right and down, stays readable on light and dark
// cover pictures alike.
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
    // Compared once: a later change of the signed-in user does not alter a page that already
    // exists.
    page->isLoginUser_ = userId == MISSetting::sharedSetting()->userId;
    page->userId_ = userId;
    auto model = MISTopicModel::initWithDelegateUserId(sharedAs<MISTopicModelDelegate>(page.get()), userId);
    auto rows = MISUserPageDataSource::initWithModel(model, sharedAs<MISUserPageListCellDelegate>(page.get()));
    MISForumCommentBar::Options options;
    options.commentEvent = MISUMEventSettingMyhomepageCommit;
    // Nobody manages a homepage: another's comment is only answered.
    auto bar = MISForumCommentBar::initWithModel(model, 0, std::move(options));
    // The rows hold the model weakly, so the page has to own it. The move stands after the rows
    // and the bar were made because both still need `model`.
    page->setUpForumPage(std::move(model), std::move(rows), std::move(bar));
    if (page->isLoginUser_) page->setTitle("我的主页");
    return page;
}

MISUserPageViewController::~MISUserPageViewController() {
    // Asking for view() could load a view just to clean it up, hence the test. A page closed
    // before an answer came may still have its overlay up.
    if (isViewLoaded()) Utils::hideWaitInView(view());
}

std::shared_ptr<MISUserPageDataSource> MISUserPageViewController::dataSource() const {
    // The unchecked cast rests on initWithUserId, which hands setUpForumPage rows of exactly this
    // type.
    return std::static_pointer_cast<MISUserPageDataSource>(rows());
}

// ---- Screen ------------------------------------------------------------------------------------

std::shared_ptr<UIBarButtonItem> MISUserPageViewController::rightBarButtonItem() {
    if (!isLoginUser_) return nullptr;
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonMore",
                                               "NavigationAndTabBar.bundle/NavigationButtonMoreHL",
                                               weakAction(this, &MISUserPageViewController::goMsgListPage));
    item->setAccessibilityLabel("消息");
    return item;
}

void MISUserPageViewController::viewDidLoad() {
    // The table and its header are built before the requests go out, so the answers find views to
    // fill.
    loadForumTable(headerView(), true);
    Utils::showWaitInView(view());
    topicModel()->getUserInfo(userId_);
    topicModel()->fetchRefreshTopics();
}

const std::shared_ptr<UIImageView>& MISUserPageViewController::headBgImageView() {
    if (!headBgImageView_) {
        headBgImageView_ = UIImageView::initWithFrame(CGRect{{0, 0}, {homepageScreenWidth(), kHeaderHeight}});
        headBgImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        // Aspect fill lets the picture overflow its frame. A square picture on a screen 320 wide
        // is drawn 320 high in a header of 190, and without clipping 65 points would stick out
        // above and below.
        headBgImageView_->setClipsToBounds(true);
        headBgImageView_->setImage(UIImage::imageNamed(kHomepageCoverPlaceholder));
    }
    return headBgImageView_;
}

const std::shared_ptr<UIImageView>& MISUserPageViewController::avatarBgImageView() {
    if (!avatarBgImageView_) {
        // The frame picture lies behind the avatar: 55 wide from 18 ends at 73, the avatar's 50
        // from 20 ends at 70, which leaves a border of 2 points at the left and top and 3 at the
        // right and bottom.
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
        // Stays hidden until didGetUserInfo finds that the page is the user's own.
        meLabel_->setHidden(true);
    }
    return meLabel_;
}

std::shared_ptr<UIView> MISUserPageViewController::headerView() {
    // Built once; later calls return the same view with its buttons and actions.
    if (headerView_) return headerView_;
    const double width = homepageScreenWidth();
    headerView_ = UIView::initWithFrame(CGRect{{0, 0}, {width, kHeaderHeight}});
    headerView_->setBackgroundColor(UIColor::clearColor());
    // The order of adding is the order of stacking. The cover's button fills the whole header, so
    // the avatar's button must be added later, or taps on the avatar would open the cover sheet.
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
    // The name is usually not known yet at this point; didGetUserInfo sets the label again.
    avatarButton_->setAccessibilityLabel(userNameLabel()->text());
    headerView_->addSubview(avatarButton_);
    headerView_->addSubview(userNameLabel());
    headerView_->addSubview(meLabel());
    return headerView_;
}

void MISUserPageViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { view()->endEditing(true); }

// ---- The model ---------------------------------------------------------------------------------

void MISUserPageViewController::didGetUserInfo(MISTopicModel& model) {
    // Taken away before the test below, so the page does not stay covered when no user information
    // came.
    hideOverlay();
    if (!model.userInfo) return;
    const auto& info = *model.userInfo;
    // The label gets the shortened name, while the navigation title of another's page gets the
    // full one.
    userNameLabel()->setText(Utils::shownText(info.userName, Utils::kShownLineLength));
    // The avatar opens the user's profile and is spoken as the user's name.
    if (avatarButton_) avatarButton_->setAccessibilityLabel(userNameLabel()->text());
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
    // The rows and this message follow the model's own list; the array passed in is not used.
    if (model.topicArray().empty())
        MISHUD::showErrorMessage(*this, isLoginUser_ ? "你还没有发布过内容" : "他／她还没有发布过内容");
    applyFooterRule(model.topicArray().size());
    // Needed for an empty list too, so that rows shown earlier disappear.
    reloadRows();
}

void MISUserPageViewController::didPublishTopic(MISTopicModel&) { reloadRows(); }

// ---- Actions -----------------------------------------------------------------------------------

void MISUserPageViewController::goMsgListPage() {
    auto page = MISTopicMsgListViewController::init();
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(page, true);
}

void MISUserPageViewController::goUserContact() {
    std::shared_ptr<UIViewController> page;
    // The own profile opens without a lookup. Another user must be among the contacts; for a
    // stranger `page` stays null and the tap does nothing.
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
    // Without a source, as when the sheet is cancelled, nothing is opened.
    if (auto source = MISForumCoverSheet::sourceChosen(sheet, buttonIndex))
        *source == MISImagePickerController::Camera ? goCapture() : goPhotoLibrary();
}

void MISUserPageViewController::goCapture() { presentCoverPicker(MISImagePickerController::Camera); }

void MISUserPageViewController::goPhotoLibrary() { presentCoverPicker(MISImagePickerController::PhotoAlbum); }

void MISUserPageViewController::presentCoverPicker(int64_t sourceType) {
    // The picker and the encoding can outlast the page. The weak pointer lets it go meanwhile, and
    // the result is then dropped.
    std::weak_ptr<MISUserPageViewController> weak =
        std::static_pointer_cast<MISUserPageViewController>(shared_from_this());
    MISForumCoverSheet::presentPicker(shared_from_this(), sourceType, [weak](const std::shared_ptr<UIImage>& image) {
        // Encoding and writing a large photo would freeze the screen if done on the main queue.
        platform::DispatchQueue::global()->async([weak, image] {
            const std::string path = Utils::createImagePathForWebP();
            auto webp = Utils::dataInWebPWithImage(image);
            if (!webp || !Utils::writeFileAtomically(path, *webp)) {
                // Nothing to send: the cover stays as it was, and no file is left behind.
                platform::ownfile::removeFile(path);
                return;
            }
            // Back to the main queue, since applyCover touches views; the encoded bytes are moved
            // along instead of copied.
            platform::DispatchQueue::main()->async([weak, image, webp = std::move(*webp)] {
                if (auto self = weak.lock()) self->applyCover(image, webp);
            });
        });
    });
}

void MISUserPageViewController::applyCover(const std::shared_ptr<UIImage>& image, const std::string& webp) {
    topicModel()->changeHomepageBGImage(std::vector<uint8_t>(webp.begin(), webp.end()));
    // The download started by didGetUserInfo may still be running and would put the old cover over
    // the new one when it ends.
    ImageLoader::cancelImageLoad(headBgImageView());
    // The picture is shown at once, without waiting for the outcome of the upload.
    headBgImageView()->setImage(image);
}
