/*
 * Shows one public account from a shared MISContactPublic and sends its follow or unfollow
 * requests. Loading builds the section out of a header and a button bar, each made once and kept,
 * plus a row when there is an introduction. A tapped button hands attentionWait_ to the message
 * handler, and the answer comes back through the notification center, where each listener first
 * checks that it belongs to that wait. The listeners are replaced as the page appears and
 * disappears, so a page covered during a request still closes its wait.
 */
#include "Contacts/MISPubAccountDetailViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"
#include "Shell/UIView+AutoLayout.h"
#include "Shell/XButton.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <any>

using namespace platform::ui;

namespace {
// Serves twice: as the picture in the header until the avatar has loaded, and as the full-screen
// picture when no large address can be had.
constexpr const char* kPubAccountAvatarPlaceholder = "Public";
} // namespace

std::shared_ptr<MISPubAccountDetailViewController> MISPubAccountDetailViewController::initContactPublic(
    const std::shared_ptr<MISContactPublic>& contactPublic, int64_t pubAccountType) {
    // The page is held by a shared_ptr from the start, which the shared_from_this calls further
    // down need. Both fields must be set before the view loads, because the header and the button
    // bar read them once and are then kept.
    auto page = platform::ui::create<MISPubAccountDetailViewController>();
    page->contactPublic_ = contactPublic;
    page->pubAccountType_ = pubAccountType;
    return page;
}

MISPubAccountDetailViewController::~MISPubAccountDetailViewController() {
    // The listeners are registered under this raw pointer, and those added in viewDidDisappear can
    // still be in place when the page goes.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<MISContactPublic> MISPubAccountDetailViewController::followedAccount(int64_t contactId) {
    const auto& followed = MISContactDataHandler::handler()->publicAccounts;
    // Empty entries are skipped and the first match wins. The result is the handler's own entry,
    // shared and not copied, so a change to it shows on both sides.
    auto found = std::find_if(followed.begin(), followed.end(),
                              [&](const auto& account) { return account && account->contactID == contactId; });
    return found == followed.end() ? nullptr : *found;
}

void MISPubAccountDetailViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    // Must come before the reload, which reads the section built here.
    buildSection();
    table()->reloadData();
}

void MISPubAccountDetailViewController::viewWillAppear(bool animated) {
    MISTableViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Clears what viewDidDisappear may have left. Without this, a page that was covered during a
    // request and then shown again would hear one answer twice, once through the quiet listener
    // and once through the full one.
    center.removeObserver(this);
    auto error = [weak = std::weak_ptr<MISPubAccountDetailViewController>(
                      sharedAs<MISPubAccountDetailViewController>(this))](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self) return;
        // The pointer form of any_cast gives null for a payload that is not a string, so such a
        // refusal still reaches attentionError, with an empty text, and ends the wait.
        const auto* text = std::any_cast<std::string>(&n.object);
        self->attentionError(text ? *text : std::string());
    };
    center.addObserver(this, MISPayAttentionPubAccountSuccessNotify,
                       weakAction(this, &MISPubAccountDetailViewController::payAttentionSuccess));
    center.addObserver(this, MISCancelAttentionPubAccountSuccessNotify,
                       weakAction(this, &MISPubAccountDetailViewController::cancelAttentionSuccess));
    // Follow and unfollow refusals share one handler: both requests use the same wait, so the
    // handler need not know which was refused.
    center.addObserver(this, MISPayAttentionPubAccountErrorNotify, error);
    center.addObserver(this, MISCancelAttentionPubAccountErrorNotify, error);
}

void MISPubAccountDetailViewController::viewDidDisappear(bool animated) {
    MISTableViewController::viewDidDisappear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Comes before the check of the wait, so a page with nothing outstanding leaves the screen
    // with no listeners at all.
    center.removeObserver(this);
    if (!attentionWait_.isWaiting()) return;
    // Covered, the page shows nothing of the answer; but the answer is all that comes, so
    // its wait ends with it (and its overlay goes), rather than being given up as lost.
    auto quiet = [weak = std::weak_ptr<MISPubAccountDetailViewController>(
                      sharedAs<MISPubAccountDetailViewController>(this))](const platform::Notification&) {
        auto self = weak.lock();
        if (!self || !MISMessageHandler::handler()->isAnswerTo(self->attentionWait_)) return;
        self->attentionWait_.end();
        MISHUD::hideWait(*self);
    };
    // Either request may be outstanding and may succeed or be refused, so all four names are
    // needed. These listeners stay until the page appears again or is destroyed.
    for (auto name : {MISPayAttentionPubAccountSuccessNotify, MISCancelAttentionPubAccountSuccessNotify,
                      MISPayAttentionPubAccountErrorNotify, MISCancelAttentionPubAccountErrorNotify})
        center.addObserver(this, name, quiet);
}

std::shared_ptr<UIBarButtonItem> MISPubAccountDetailViewController::rightBarButtonItem() { return nullptr; }

// ---- Building -----------------------------------------------------------------------------------

void MISPubAccountDetailViewController::buildSection() {
    // The header and bar come from their cached getters, so building again reuses the same views
    // while the introduction is read afresh.
    MISContactDetailSection section{accountHeaderView(), buttonBar(), {}};
    const std::string intro = contactPublic_ ? contactPublic_->signature : std::string();
    if (!intro.empty()) {
        // The 20000 is just a ceiling high enough for long text to wrap without being cut. A text
        // that measures 54 high, for example, gets a row of 64.
        const double h = MISCommen::mis_sizeWithFont(intro, UIFont::systemFontOfSize(15), CGSize{150, 20000}).height;
        section.items.push_back({"简介", intro, MISContactDetailRowType::Text, h + 10});
    }
    // Replaces the whole list, so a second call does not add a second section.
    sections_ = {std::move(section)};
}

const std::shared_ptr<UIView>& MISPubAccountDetailViewController::accountHeaderView() {
    // Once made, the header is returned as it is: a later change to the account's name or avatar
    // address does not show in it.
    if (header_) return header_;
    const double width = UIScreen::mainScreen()->bounds().width();
    header_ = UIView::initWithFrame(CGRectMake(0, 0, width, kHeaderHeight));
    header_->setBackgroundColor(UIColor::clearColor());

    auto avatar = AutoLayout::autoLayoutImageView();
    const std::string address = contactPublic_ ? contactPublic_->avatarAdress : std::string();
    ImageLoader::setImageWithURL(avatar, Utils::smallAvatarURLFromURLString(address).value_or(""),
                                 UIImage::imageNamed(kPubAccountAvatarPlaceholder), nullptr);
    avatar->layer().cornerRadius = 10;
    // Needed for the rounded corners to cut the picture, and because aspect fill lets a picture
    // that is not square spill over the edges.
    avatar->setClipsToBounds(true);
    avatar->setContentMode(UIViewContentMode::ScaleAspectFill);

    // Under the picture, which takes no touches, so a tap reaches the button.
    auto button = AutoLayout::autoLayoutXButton();
    button->setBackgroundColor(UIColor::clearColor());
    // viewAvatar takes this back out with an any_cast, so the stored type must stay exactly a
    // shared_ptr to UIImageView.
    button->obj = avatar;
    // Spoken as the account's name, as its header shows it.
    button->setAccessibilityLabel(
        Utils::shownText(contactPublic_ ? contactPublic_->contactName : std::string(), Utils::kShownLineLength));
    // The button holds its own target, so a strong capture here would make it keep itself alive.
    std::weak_ptr<XButton> sender = button;
    auto open = weakAction(this, &MISPubAccountDetailViewController::viewAvatar);
    button->addTarget([open, sender] { open(sender.lock()); }, UIControlEventTouchUpInside);

    auto name = AutoLayout::autoLayoutLabel();
    name->setBackgroundColor(UIColor::clearColor());
    name->setTextColor(UIColor::blackColor());
    name->setFont(UIFont::boldSystemFontOfSize(20));
    name->setText(Utils::shownText(contactPublic_ ? contactPublic_->contactName : std::string(), Utils::kShownLineLength));

    header_->addSubview(button);
    header_->addSubview(avatar);
    header_->addSubview(name);
    // The keys are the names used in the format strings below; the two must be changed together.
    const std::map<std::string, std::shared_ptr<UIView>> views{
        {"avatarImageView", avatar}, {"avatarButton", button}, {"nameLabel", name}};
    // The width of 80 is stated and the height follows: 100 for the header less 10 above and 10
    // below is 80, which keeps the avatar square. The button gets the same frame, so the tappable
    // area matches the picture.
    for (const char* format : {"H:|-10-[avatarImageView(80)]-10-[nameLabel]-10-|", "H:|-10-[avatarButton(80)]",
                               "V:|-10-[avatarImageView]-10-|", "V:|-10-[avatarButton]-10-|"})
        header_->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    // The formats place the name horizontally only; this supplies its vertical position.
    header_->addConstraint(NSLayoutConstraint::constraintWithItem(name, NSLayoutAttribute::CenterY,
                                                                  NSLayoutRelation::Equal, avatar,
                                                                  NSLayoutAttribute::CenterY, 1, 0));
    return header_;
}

std::shared_ptr<UIButton> MISPubAccountDetailViewController::barButton(const std::string& title, const char* image,
                                                                       void (MISPubAccountDetailViewController::*action)()) {
    auto button = AutoLayout::autoLayoutButton();
    // A null image means a button with a title alone, as for the unfollow button.
    if (image) button->setImage(UIImage::imageNamed(image), UIControlStateNormal);
    button->setTitle(title, UIControlStateNormal);
    button->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
    button->addTarget(weakAction(this, action), UIControlEventTouchUpInside);
    return button;
}

const std::shared_ptr<UIView>& MISPubAccountDetailViewController::buttonBar() {
    if (buttonBar_) return buttonBar_;
    const double width = UIScreen::mainScreen()->bounds().width();
    std::map<std::string, std::shared_ptr<UIView>> views;
    std::vector<const char*> formats;
    // The type is fixed at creation and the bar is not rebuilt after a follow or unfollow; the
    // success handlers leave the page instead.
    if (pubAccountType_ == 1) {
        buttonBar_ = UIView::initWithFrame(CGRectMake(0, 0, width, kFollowedBarHeight));
        views["messageButton"] = barButton("发送消息", "Profile_msg.png",
                                           &MISPubAccountDetailViewController::sendMessageToPubAccountWithContent);
        views["cancelAttentionButton"] =
            barButton("取消关注", nullptr, &MISPubAccountDetailViewController::cancelAttentionPubAccount);
        // The two buttons are tied to equal heights: 95 less three gaps of 5 leaves 80, so 40
        // each. The single button below also gets 40, from 50 less two gaps of 5.
        formats = {"H:|-10-[messageButton]-10-|", "H:|-10-[cancelAttentionButton]-10-|",
                   "V:|-5-[messageButton(cancelAttentionButton)]-5-[cancelAttentionButton]-5-|"};
    } else {
        buttonBar_ = UIView::initWithFrame(CGRectMake(0, 0, width, kFollowBarHeight));
        views["payAttentionButton"] =
            barButton("关注", "Profile_msg.png", &MISPubAccountDetailViewController::payAttentionPubAccount);
        formats = {"H:|-10-[payAttentionButton]-10-|", "V:|-5-[payAttentionButton]-5-|"};
    }
    // The views must be in the bar before the constraints that name them are added to it.
    for (const auto& [key, view] : views) buttonBar_->addSubview(view);
    for (const char* format : formats)
        buttonBar_->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    return buttonBar_;
}

// ---- Actions ------------------------------------------------------------------------------------

bool MISPubAccountDetailViewController::connectedOrSaySo() {
    if (MISMessageHandler::handler()->isConnected()) return true;
    Utils::showFailedWithMessage("没有连接网络");
    return false;
}

void MISPubAccountDetailViewController::payAttentionPubAccount() {
    // The account is tested first, so a page without one does nothing and shows no offline message
    // either.
    if (!contactPublic_ || !connectedOrSaySo()) return;
    MISHUD::showWait(*this);
    // The wait passed here is the one the answer handlers test with isAnswerTo, and the last
    // argument is what runs if no answer comes.
    MISMessageHandler::handler()->payAttentionToPubAccountWithPubAccountID(contactPublic_->contactID, attentionWait_,
                                                                          attentionLost());
}

void MISPubAccountDetailViewController::cancelAttentionPubAccount() {
    if (!contactPublic_ || !connectedOrSaySo()) return;
    MISHUD::showWait(*this);
    // Uses the same wait as following does, so the page tracks one request for both buttons.
    MISMessageHandler::handler()->cancelAttentionPubAccountWithPubAccountID(contactPublic_->contactID, attentionWait_,
                                                                           attentionLost());
}

std::function<void()> MISPubAccountDetailViewController::attentionLost() {
    // Held weakly because the callback is handed to the message handler and must neither keep a
    // closed page alive nor touch one that is gone.
    std::weak_ptr<MISPubAccountDetailViewController> weak =
        std::static_pointer_cast<MISPubAccountDetailViewController>(shared_from_this());
    return [weak] {
        if (auto self = weak.lock()) MISHUD::showErrorMessage(*self, kAttentionLostText);
    };
}

void MISPubAccountDetailViewController::sendMessageToPubAccountWithContent() {
    if (!contactPublic_) return;
    // Keeps the page while the stack it lies in is taken back to its root.
    auto keep = shared_from_this();
    auto nav = Utils::navigationController();
    if (!nav) return;
    // Done without animation so that the push below is the one transition the user sees.
    nav->popToRootViewControllerAnimated(false);
    auto chat = MISChatViewController::initWithUser(contactPublic_);
    // Must be set before the push, which is when the navigation controller reads it.
    chat->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(chat, true);
}

void MISPubAccountDetailViewController::viewAvatar(const std::shared_ptr<XButton>& sender) {
    auto photo = MISPhoto::create();
    if (sender) {
        // If the button is gone or carries something else, the photo simply has no view to grow
        // out of.
        if (const auto* view = std::any_cast<std::shared_ptr<UIImageView>>(&sender->obj)) photo->fromImageView = *view;
    }
    const std::string address = contactPublic_ ? contactPublic_->avatarAdress : std::string();
    // An empty address and one that yields no large form end the same way, with the placeholder
    // image. The photo therefore gets either an address or an image, not both.
    const auto big = address.empty() ? std::nullopt : Utils::bigAvatarURLFromURLString(address);
    if (big) photo->imageURL = *big;
    else photo->image = UIImage::imageNamed(kPubAccountAvatarPlaceholder);
    auto browser = MISPhotoBrowserController::create();
    browser->setPhotos({photo});
    browser->setCurrentIndex(0);
    browser->show();
}

// ---- Answers ------------------------------------------------------------------------------------

void MISPubAccountDetailViewController::payAttentionSuccess() {
    // Another page's follow or unfollow is not this one's answer.
    if (!MISMessageHandler::handler()->isAnswerTo(attentionWait_)) return;
    // Ended before the page is popped: the pop leads to viewDidDisappear, which would otherwise
    // find the wait still open and register the quiet listeners for an answer already handled.
    attentionWait_.end();
    MISHUD::showSucessMessage(*this, "关注成功");
    // With no navigation controller the page stays, and the success message is all that happens.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISPubAccountDetailViewController::cancelAttentionSuccess() {
    if (!MISMessageHandler::handler()->isAnswerTo(attentionWait_)) return;
    // As with a follow, the wait must be over before the pop takes the page off screen.
    attentionWait_.end();
    MISHUD::showSucessMessage(*this, "取消关注成功");
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISPubAccountDetailViewController::attentionError(const std::string& text) {
    if (!MISMessageHandler::handler()->isAnswerTo(attentionWait_)) return;
    // The page stays open after a refusal, so the wait is closed here to leave it ready for
    // another attempt.
    attentionWait_.end();
    MISHUD::showErrorMessage(*this, text);
}

// ---- Table --------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> MISPubAccountDetailViewController::cellForRowAtIndexPath(UITableView&,
                                                                                         const NSIndexPath& ip) {
    // A new row every time: the page has at most one.
    auto cell = MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, "");
    const auto* row = rowAt(ip);
    // An index without a row gets the blank cell, so the table receives a valid cell either way.
    if (!row) return cell;
    cell->titleLabel()->setTextColor(UIColor::grayColor());
    cell->titleLabel()->setText(row->title);
    cell->contentLabel()->setText(row->content);
    return cell;
}

