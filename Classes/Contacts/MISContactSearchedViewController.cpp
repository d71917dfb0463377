/*
 * Presents one found user and carries a contact request from the button to its answer. The table
 * callbacks hand out a header, a cell and a footer that are each built once; the header and the
 * cell copy their contents from the search reply, which must therefore be set before the table
 * first asks for them. The button leads to the request either directly or through a greeting
 * alert. The outcome comes back as a success or failure notification, or through the callback for
 * a lost request, and each of these takes the waiting overlay away. The request wait is what ties
 * an answer to this page.
 */
#include "Contacts/MISContactSearchedViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Protocol/Contacts/MISContactSearchProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>

using namespace platform::ui;

namespace {
constexpr double kSearchedAvatarTop = 15;
constexpr double kSearchedNameHeight = 24;
constexpr double kSearchedGenderGap = 2.5;
// The signature row's labels stand this far from its top and bottom.
constexpr double kSearchedRowPadding = 10;

double searchedScreenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// Moves the row's labels from its top and bottom edges to `padding` from them.
void searchedInsetLabels(UITableViewCell& cell, const std::vector<std::shared_ptr<UIView>>& labels, double padding) {
    auto isLabel = [&](const std::shared_ptr<UIView>& v) {
        return std::find(labels.begin(), labels.end(), v) != labels.end();
    };
    for (const auto& c : cell.contentView()->constraints()) {
        // A constraint may name the label on either side, and the side decides the sign of the
        // constant. With a padding of 10, "label top = content top + 10" and "content top = label
        // top − 10" describe the same place; at the bottom the signs are reversed.
        const bool labelFirst = isLabel(c->firstItem());
        if (!labelFirst && !isLabel(c->secondItem())) continue;
        const auto attribute = labelFirst ? c->firstAttribute() : c->secondAttribute();
        if (attribute == NSLayoutAttribute::Top) c->setConstant(labelFirst ? padding : -padding);
        if (attribute == NSLayoutAttribute::Bottom) c->setConstant(labelFirst ? -padding : padding);
    }
}
} // namespace

std::shared_ptr<MISContactSearchedViewController> MISContactSearchedViewController::create() {
    auto page = platform::ui::create<MISContactSearchedViewController>();
    page->setTitle("个人资料");
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observers are registered under the raw page pointer, the same key the destructor uses
    // to remove them.
    center.addObserver(page.get(), MISClassAddContactSucessNotify,
                       weakAction(page, &MISContactSearchedViewController::addContactSucess));
    center.addObserver(page.get(), MISClassAddContactFaildNotify,
                       weakAction(page, &MISContactSearchedViewController::addContactFaild));
    return page;
}

MISContactSearchedViewController::~MISContactSearchedViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UIView> MISContactSearchedViewController::profileHeaderView() {
    if (headerView_) return headerView_;
    // Without a reply the header is still built, with an empty name and the default avatar.
    const std::string name = Utils::shownText(protocol ? protocol->userName : std::string(), Utils::kShownLineLength);
    headerView_ = UIView::initWithFrame(CGRect{{0, 0}, {searchedScreenWidth(), kHeaderHeight}});

    avatarView_ = UIImageView::initWithFrame(CGRect{{10, kSearchedAvatarTop}, {kAvatarSide, kAvatarSide}});
    avatarView_->layer().cornerRadius = 10;
    avatarView_->setClipsToBounds(true);
    ImageLoader::setImageWithURL(avatarView_, protocol ? protocol->avatarURL : "",
                                 UIImage::imageNamed("Avatar_default_medium"), nullptr);
    headerView_->addSubview(avatarView_);

    const UIFont nameFont = UIFont::boldSystemFontOfSize(20);
    // The name is measured on one line with no width limit, so that its label is just as wide as
    // the text and the gender picture can follow directly.
    const double nameWidth =
        MISCommen::mis_sizeWithFont(name, nameFont, CGSize{std::numeric_limits<double>::max(), kSearchedNameHeight}).width;
    nameLabel_ = UILabel::initWithFrame(
        CGRect{{kAvatarSide + 20, kSearchedAvatarTop}, {nameWidth, kSearchedNameHeight}});
    nameLabel_->setFont(nameFont);
    nameLabel_->setTextColor(UIColor::blackColor());
    nameLabel_->setBackgroundColor(UIColor::clearColor());
    nameLabel_->setText(name);
    headerView_->addSubview(nameLabel_);

    // Only the value 1 selects the male picture; any other value, or no reply, selects the female
    // one.
    const bool male = protocol && protocol->sex == 1;
    // The picture is centred on the name's line. For a name 60 points wide the label spans x 100
    // to 160, so the picture lands at x = 162.5 and y = 15 + (24 − 18) / 2 = 18.
    genderView_ = UIImageView::initWithFrame(
        CGRect{{nameLabel_->frame().maxX() + kSearchedGenderGap,
                kSearchedAvatarTop + (kSearchedNameHeight - kGenderSide) / 2},
               {kGenderSide, kGenderSide}});
    genderView_->setContentMode(UIViewContentMode::Center);
    genderView_->setImage(UIImage::imageNamed(male ? "Gender_male.png" : "Gender_female.png"));
    headerView_->addSubview(genderView_);
    return headerView_;
}

std::shared_ptr<UIView> MISContactSearchedViewController::buttonFooterView() {
    if (footerView_) return footerView_;
    const double W = searchedScreenWidth();
    footerView_ = UIView::initWithFrame(CGRect{{0, 0}, {W, kFooterHeight}});
    addButton_ = UIButton::buttonWithType(UIButtonType::Custom);
    // On a 320-point screen the button is 300 wide with 10 points on each side. It ends at y = 50,
    // which leaves 8 points of the footer below it.
    addButton_->setFrame(CGRect{{10, 10}, {W - 20, 40}});
    addButton_->setTitle("添加联系人", UIControlStateNormal);
    addButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    addButton_->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    addButton_->setBackgroundImage(Utils::buttonRedColorImage(), UIControlStateNormal);
    addButton_->addTarget(weakAction(this, &MISContactSearchedViewController::addContact), UIControlEventTouchUpInside);
    footerView_->addSubview(addButton_);
    return footerView_;
}

std::string MISContactSearchedViewController::shownSignature() const {
    // The cell's text and the height calculation both go through here, so the row is measured for
    // the same text that it shows.
    return Utils::shownText(protocol ? protocol->signature : std::string());
}

double MISContactSearchedViewController::signatureHeight() const {
    const double h = MISCommen::mis_heightWithFont(shownSignature(), UIFont::boldSystemFontOfSize(15),
                                                   CGSize{kSignatureWidth, std::numeric_limits<double>::max()});
    // A short or empty signature still gets 44 points, which makes the row 64 high; one measured
    // at 70 makes it 90.
    return std::max(h, kSignatureMinHeight);
}

std::shared_ptr<MISSettingTitleContentCell> MISContactSearchedViewController::signatureCell() {
    if (signatureCell_) return signatureCell_;
    signatureCell_ = MISSettingTitleContentCell::initWithStyle(UITableViewCellStyle::Default, "MISContactDetailCellId");
    signatureCell_->setAccessoryType(UITableViewCellAccessoryType::None);
    signatureCell_->setSelectionStyle(UITableViewCellSelectionStyle::None);
    signatureCell_->titleLabel()->setText("个性签名");
    auto content = signatureCell_->contentLabel();
    content->setText(shownSignature());
    // Zero means no limit on lines; the label's usual limit of one would cut a long signature
    // instead of wrapping it.
    content->setNumberOfLines(0);
    content->setTextAlignment(NSTextAlignment::Left);
    // Both labels are as high as the signature (H) and centred in the row of H + 20.
    searchedInsetLabels(*signatureCell_, {signatureCell_->titleLabel(), content}, kSearchedRowPadding);
    return signatureCell_;
}

void MISContactSearchedViewController::addContact() {
    if (!protocol) return;
    // No confirmation is needed for this user, so there is no greeting to ask for and the request
    // goes out at once.
    if (!protocol->bAddFriendCheck) {
        sendRequest("");
        return;
    }
    // Nothing is sent yet: the page is the alert's delegate, and clickedButtonAtIndex continues
    // with the typed greeting.
    auto alert = Utils::alertWithTitle("添加联系人", "打个招呼吧，对方确认后就可以添加为联系人",
                                            sharedAs<UIAlertViewDelegate>(this), std::string("取消"), {"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->show();
}

void MISContactSearchedViewController::clickedButtonAtIndex(UIAlertView& alertView, int64_t buttonIndex) {
    // Only the confirming button sends; cancelling leaves the page as it was.
    if (buttonIndex != alertView.firstOtherButtonIndex()) return;
    // A missing text field counts as an empty greeting, and so does one left blank.
    auto field = alertView.textFieldAtIndex(0);
    sendRequest(field ? field->text() : "");
}

void MISContactSearchedViewController::sendRequest(const std::string& greeting) {
    if (!protocol) return;
    // The overlay goes up before the request is handed over, so that it is already there to be
    // hidden however soon an outcome arrives.
    Utils::showWaitInView(view());
    // The page may be gone by the time the callback runs. The weak pointer lets it be destroyed
    // meanwhile, and the callback then does nothing.
    std::weak_ptr<MISContactSearchedViewController> weak =
        std::static_pointer_cast<MISContactSearchedViewController>(shared_from_this());
    MISMessageHandler::handler()->addContact(protocol->guest, greeting, requestWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        Utils::hideWaitInView(self->view());
        Utils::showFailedWithMessage(kRequestLostText);
    });
}

void MISContactSearchedViewController::addContactSucess() {
    // A request the chat sent meanwhile is answered too: only this page's own answer is its.
    if (!MISMessageHandler::handler()->isAnswerTo(requestWait_)) return;
    requestWait_.end();
    Utils::hideWaitInView(view());
    // The page can only be popped while it sits in a navigation controller; without one, success
    // just ends the wait and hides the overlay.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MISContactSearchedViewController::addContactFaild(const platform::Notification& notification) {
    // The notification is broadcast, so a refusal of a request made elsewhere must not end this
    // page's wait or show its text here.
    if (!MISMessageHandler::handler()->isAnswerTo(requestWait_)) return;
    requestWait_.end();
    Utils::hideWaitInView(view());
    // The pointer form of any_cast gives null instead of throwing when the notification carries
    // something other than a string; the message is then empty.
    const auto* text = std::any_cast<std::string>(&notification.object);
    Utils::showFailedWithMessage(text ? *text : std::string());
}

std::optional<int64_t> MISContactSearchedViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISContactSearchedViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISContactSearchedViewController::cellForRowAtIndexPath(UITableView&,
                                                                                        const NSIndexPath&) {
    // The table has a single row, so the one kept cell is returned each time instead of being
    // taken from a reuse queue.
    return signatureCell();
}

std::optional<double> MISContactSearchedViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // The padding counts twice, above and below the labels, and must match the inset that
    // signatureCell gives them.
    return signatureHeight() + 2 * kSearchedRowPadding;
}

std::optional<double> MISContactSearchedViewController::heightForHeaderInSection(UITableView&, int64_t) {
    // Asking for the height already builds the header. The later request for the view returns the
    // same object, so height and view agree; the footer works the same way.
    return profileHeaderView()->frame().height();
}

std::optional<double> MISContactSearchedViewController::heightForFooterInSection(UITableView&, int64_t) {
    return buttonFooterView()->frame().height();
}

std::shared_ptr<UIView> MISContactSearchedViewController::viewForHeaderInSection(UITableView&, int64_t) {
    return profileHeaderView();
}

std::shared_ptr<UIView> MISContactSearchedViewController::viewForFooterInSection(UITableView&, int64_t) {
    return buttonFooterView();
}
