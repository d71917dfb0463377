// The views of the contact profile: the three headers, the send-message bar, the child
// row, the button row and the avatar viewer.
#include "Contacts/MISContactDetailViewController.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Media/PhotoBrowser/MISPhoto.h"
#include "Media/PhotoBrowser/MISPhotoBrowserController.h"
#include "Shell/UIView+AutoLayout.h"

#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cstdlib>

using namespace platform::ui;

namespace {

// The medium picture stands in on the teacher and parent headers and in the full-screen viewer,
// the small one on the child row. The public one serves an account both on its header and in the
// viewer.
constexpr const char* kDetailAvatarMedium = "Avatar_default_medium";
constexpr const char* kDetailAvatarSmall = "Avatar_default_small";
constexpr const char* kDetailAvatarPublic = "Public";

// Before system 7 the grouped rows are inset 10 points on each side.
bool detailBelowSystem7() { return std::atof(platform::Device::systemVersion().c_str()) < 7.0; }

// Content is centred and split against this width rather than the screen's: a 320-point screen
// gives 300 on system 6 and 320 from system 7 on.
double detailRowWidth() {
    const double screen = UIScreen::mainScreen()->bounds().width();
    return detailBelowSystem7() ? screen - 20 : screen;
}

// A new white row that cannot be selected.
std::shared_ptr<UITableViewCell> detailPlainCell() {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setBackgroundColor(UIColor::whiteColor());
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

// Clipping has to go with the other two settings: without it the corner radius would not cut the
// picture, and an aspect-filled picture that is not of the frame's shape would spill over the
// edges.
std::shared_ptr<UIImageView> detailAvatarView(const CGRect& frame, double cornerRadius) {
    auto avatar = UIImageView::initWithFrame(frame);
    avatar->layer().cornerRadius = cornerRadius;
    avatar->setClipsToBounds(true);
    avatar->setContentMode(UIViewContentMode::ScaleAspectFill);
    return avatar;
}

} // namespace

// With no contact, or an address that yields no small-picture URL, the call is still made, so the
// view gets its placeholder by the same path.
void MISContactDetailViewController::loadAvatar(const std::shared_ptr<UIImageView>& view, const char* placeholder) const {
    const std::string address = contact_ ? contact_->avatarAdress : std::string();
    ImageLoader::setImageWithURL(view, Utils::smallAvatarURLFromURLString(address).value_or(""),
                                 UIImage::imageNamed(placeholder), nullptr);
}

// The frame is copied once, here, so an avatar placed by frame must have its final one before this
// call. The caller adds the button after the avatar, or the avatar would lie on top of it.
std::shared_ptr<UIButton> MISContactDetailViewController::avatarButton(const std::shared_ptr<UIImageView>& avatar,
                                                                       const std::string& spokenName) {
    auto button = UIButton::initWithFrame(avatar->frame());
    button->setBackgroundColor(UIColor::clearColor());
    button->setAccessibilityLabel(Utils::shownText(spokenName, Utils::kShownLineLength));
    // The page owns the header, which owns this button, so a strong pointer to the page in the
    // action would close a cycle and neither would be freed. The tap does nothing once the page is
    // gone.
    std::weak_ptr<MISContactDetailViewController> weak = sharedAs<MISContactDetailViewController>(this);
    std::weak_ptr<UIImageView> carried = avatar;
    button->addTarget(
        [weak, carried] {
            if (auto self = weak.lock()) self->viewAvatar(carried.lock());
        },
        UIControlEventTouchUpInside);
    return button;
}

// ---- Headers ------------------------------------------------------------------------------------

std::shared_ptr<UIView> MISContactDetailViewController::personHeader(bool teacher) {
    const double width = UIScreen::mainScreen()->bounds().width();
    auto header = UIView::initWithFrame(CGRectMake(0, 0, width, 100));
    header->setBackgroundColor(UIColor::clearColor());

    // The avatar spans 10 to 90 in both directions, which centres it in the 100-point header and
    // leaves 10 points before the texts that start at 100.
    auto avatar = detailAvatarView(CGRectMake(10, 10, 80, 80), 10);
    loadAvatar(avatar, kDetailAvatarMedium);
    header->addSubview(avatar);
    header->addSubview(avatarButton(avatar, contact_ ? contact_->contactName : std::string()));

    // One line of the name: it is measured and laid out.
    const std::string name = Utils::shownText(contact_ ? contact_->contactName : std::string(), Utils::kShownLineLength);
    auto nameLabel = UILabel::initWithFrame(CGRectZero);
    nameLabel->setTextColor(UIColor::blackColor());
    nameLabel->setFont(UIFont::boldSystemFontOfSize(20));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setText(name);
    // Measured with the label's own font, so the font must be set before this line; the frame
    // below then fits the text.
    double nameWidth = MISCommen::mis_sizeWithFont(name, nameLabel->font()).width;
    // This cap is the one difference between the two headers: a name measuring 230 points gets a
    // 180-point label for a teacher and keeps 230 for a parent.
    if (teacher) nameWidth = std::min(nameWidth, 180.0);
    nameLabel->setFrame(CGRectMake(100, 10, nameWidth, 24));
    header->addSubview(nameLabel);

    auto aliasLabel = UILabel::initWithFrame(CGRectMake(100, 44, 150, 15));
    aliasLabel->setTextColor(UIColor::darkGrayColor());
    aliasLabel->setFont(UIFont::systemFontOfSize(13));
    aliasLabel->setBackgroundColor(UIColor::clearColor());
    // The prefix stays when there is no alias or no contact, so the line is never missing from the
    // header.
    aliasLabel->setText("备注名:" + Utils::shownText(contact_ ? contact_->alias : std::string(), Utils::kShownLineLength));
    header->addSubview(aliasLabel);

    // Takes its top from the name label, so that label must have its frame by now. The button's
    // right edge lies 20 points from the screen's (46 less its own 26).
    auto more = UIButton::initWithFrame(CGRectMake(width - 46, nameLabel->frame().minY(), 26, 26));
    more->setImage(UIImage::imageNamed("modifyAlias.png"), UIControlStateNormal);
    more->setImage(UIImage::imageNamed("modifyAliasH.png"), UIControlStateHighlighted);
    more->setAccessibilityLabel("更多");
    more->addTarget(weakAction(this, &MISContactDetailViewController::goMoreOperate), UIControlEventTouchUpInside);
    header->addSubview(more);
    return header;
}

// Built once with the name, alias and avatar of that moment; later changes show only after the
// member is cleared and this is called again. The result refers to the member itself, so copy the
// pointer to keep a view beyond such a clearing.
const std::shared_ptr<UIView>& MISContactDetailViewController::headerViewForTeacher() {
    if (!headerViewForTeacher_) headerViewForTeacher_ = personHeader(true);
    return headerViewForTeacher_;
}

const std::shared_ptr<UIView>& MISContactDetailViewController::headerViewForParent() {
    if (!headerViewForParent_) headerViewForParent_ = personHeader(false);
    return headerViewForParent_;
}

const std::shared_ptr<UIView>& MISContactDetailViewController::headerViewForPublic() {
    if (!headerViewForPublic_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        auto header = UIView::initWithFrame(CGRectMake(0, 0, width, 110));
        header->setBackgroundColor(UIColor::clearColor());

        auto avatar = AutoLayout::autoLayoutImageView();
        avatar->layer().cornerRadius = 10;
        avatar->setClipsToBounds(true);
        avatar->setContentMode(UIViewContentMode::ScaleAspectFill);
        loadAvatar(avatar, kDetailAvatarPublic);
        auto nameLabel = AutoLayout::autoLayoutLabel();
        nameLabel->setTextColor(UIColor::blackColor());
        nameLabel->setFont(UIFont::boldSystemFontOfSize(20));
        nameLabel->setBackgroundColor(UIColor::clearColor());
        nameLabel->setText(Utils::shownText(contact_ ? contact_->contactName : std::string(), Utils::kShownLineLength));
        auto cover = avatarButton(avatar, contact_ ? contact_->contactName : std::string());
        // The avatar has no laid-out frame yet, so the one the button copied means nothing. Unless
        // this is turned off, that frame would become constraints of its own and conflict with
        // those below.
        cover->setTranslatesAutoresizingMaskIntoConstraints(false);
        header->addSubview(avatar);
        header->addSubview(cover);
        header->addSubview(nameLabel);

        // The keys are the names used in the format strings; a view renamed in one place only
        // would make the formats fail to parse.
        const std::map<std::string, std::shared_ptr<UIView>> views{
            {"avatar", avatar}, {"cover", cover}, {"nameLabel", nameLabel}};
        // The header is 110 high, so the 15-point margins leave the avatar 80 high, square with
        // its fixed width. The cover repeats the same margins and width to lie exactly over it. On
        // a 320-point screen the name gets 320 - 10 - 80 - 10 - 10 = 210 points.
        for (const char* format : {"H:|-10-[avatar(80)]-10-[nameLabel]-10-|", "V:|-15-[avatar]-15-|",
                                   "V:|-15-[nameLabel(24)]", "H:|-10-[cover(80)]", "V:|-15-[cover]-15-|"})
            header->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
        headerViewForPublic_ = header;
    }
    return headerViewForPublic_;
}

// Nothing here depends on the contact, so the bar can be kept for the page's life. Its button runs
// the same action as the chat button of the button row.
const std::shared_ptr<UIView>& MISContactDetailViewController::messageBarView() {
    if (!messageBarView_) {
        const double width = UIScreen::mainScreen()->bounds().width();
        messageBarView_ = UIView::initWithFrame(CGRectMake(0, 0, width, 50));
        auto button = UIButton::initWithFrame(CGRectMake(10, 5, width - 20, 40));
        button->setImage(UIImage::imageNamed("Profile_msg.png"), UIControlStateNormal);
        button->setBackgroundImage(Utils::buttonColorImage(), UIControlStateNormal);
        button->setTitle("发送消息", UIControlStateNormal);
        button->addTarget(weakAction(this, &MISContactDetailViewController::clickMessage), UIControlEventTouchUpInside);
        messageBarView_->addSubview(button);
    }
    return messageBarView_;
}

// ---- Rows ---------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> MISContactDetailViewController::customChildCell() {
    auto cell = detailPlainCell();
    const double width = detailRowWidth();

    auto avatar = detailAvatarView(CGRectMake((width - 70) / 2, 10, 70, 70), 5);
    loadAvatar(avatar, kDetailAvatarSmall);
    cell->contentView()->addSubview(avatar);
    // The child's name exists only on a parent contact; for another kind, or no contact, the cast
    // gives null and the name stays empty.
    auto parent = std::dynamic_pointer_cast<MISContactParent>(contact_);
    // One line of a long name, measured as laid out.
    const std::string childName = Utils::shownText(parent ? parent->childName : std::string(), Utils::kShownLineLength);
    cell->contentView()->addSubview(avatarButton(avatar, childName));
    // The name wraps at the avatar's width of 70; the 20000 is only a height too large to be
    // reached, so the measured height covers all the lines.
    const CGSize size = MISCommen::mis_sizeWithFont(childName, UIFont::boldSystemFontOfSize(15), CGSize{70, 20000});
    // The label is as wide as the text and centred by its frame: a 50-point name on a 320-point
    // row starts at 135. Its top is 5 points below the avatar, which ends at 80.
    auto name = UILabel::initWithFrame(CGRectMake((width - size.width) / 2, 85, size.width, size.height));
    name->setFont(UIFont::systemFontOfSize(15));
    name->setTextColor(UIColor::grayColor());
    name->setTextAlignment(NSTextAlignment::Center);
    // Zero lifts the one-line default; otherwise a wrapped name would show a single line in a
    // frame measured for several.
    name->setNumberOfLines(0);
    name->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    name->setBackgroundColor(UIColor::clearColor());
    name->setText(childName);
    cell->contentView()->addSubview(name);
    return cell;
}

std::shared_ptr<UITableViewCell> MISContactDetailViewController::customContactCell() {
    auto cell = detailPlainCell();
    const double width = detailRowWidth();
    const double height = detailBelowSystem7() ? 64 : 65;
    const bool callable = contact_ && !contact_->phonenumber.empty();
    // Two points are set aside for the one-point separators. A 320-point row gives 318 / 3 = 106
    // for each of three buttons, or 318 / 2 = 159 for each of two.
    const double buttonWidth = (width - 2) / (callable ? 3 : 2);

    auto button = [&](const char* title, const char* image, void (MISContactDetailViewController::*action)(),
                      double x) {
        auto b = UIButton::initWithFrame(CGRectMake(x, 0, buttonWidth, height));
        b->setImage(UIImage::imageNamed(image), UIControlStateNormal);
        b->setImage(UIImage::imageNamed(image), UIControlStateHighlighted);
        b->setBackgroundImage(UIImage::imageNamed("contactButtonBgView.png"), UIControlStateHighlighted);
        b->setTitle(title, UIControlStateNormal);
        b->setTitleColor(UIColor::grayColor(), UIControlStateNormal);
        // The title 10 points off the picture; the right inset gives back what the left
        // takes, so the title keeps its whole width and is not cut short.
        b->setTitleEdgeInsets(UIEdgeInsets{0, 10, 0, -10});
        b->addTarget(weakAction(this, action), UIControlEventTouchUpInside);
        cell->contentView()->addSubview(b);
        return b;
    };
    auto separator = [&](double x) {
        // 19.5 centres the 26-point line in a 65-point row: (65 - 26) / 2.
        auto line = UIImageView::initWithFrame(CGRectMake(x, 19.5, 1, 26));
        line->setImage(UIImage::imageNamed("ToolViewLine.png"));
        cell->contentView()->addSubview(line);
        return line;
    };
    button("聊天", "chat.png", &MISContactDetailViewController::clickMessage, 0);
    separator(buttonWidth);
    button("主页", "userPage.png", &MISContactDetailViewController::goUserPage, buttonWidth + 1);
    // With three buttons on a 320-point row the separators stand at 106 and 213 and the buttons
    // start at 0, 107 and 214, the last ending at 320.
    auto second = separator(2 * buttonWidth + 1);
    auto call = button("致电", "call.png", &MISContactDetailViewController::clickCall, 2 * buttonWidth + 2);
    // The call button and its separator are built in either case and hidden without a number.
    // Hidden views take no touches, so clickCall cannot be reached from this row then.
    second->setHidden(!callable);
    call->setHidden(!callable);
    return cell;
}

// ---- Avatar -------------------------------------------------------------------------------------

void MISContactDetailViewController::viewAvatar(const std::shared_ptr<UIImageView>& avatarView) {
    auto photo = MISPhoto::create();
    // May be null: the tapped button holds its avatar weakly and passes on whatever is left of it.
    photo->fromImageView = avatarView;
    const std::string address = contact_ ? contact_->avatarAdress : std::string();
    // The full-size address is worked out afresh from the contact, not taken from the tapped view,
    // so every avatar on the page opens the same picture.
    const auto big = address.empty() ? std::nullopt : Utils::bigAvatarURLFromURLString(address);
    if (big) {
        photo->imageURL = *big;
    } else {
        // No picture of its own (or none that can be loaded): the placeholder, large.
        photo->image = UIImage::imageNamed(std::dynamic_pointer_cast<MISContactPublic>(contact_) ? kDetailAvatarPublic
                                                                                                : kDetailAvatarMedium);
    }
    auto browser = MISPhotoBrowserController::create();
    browser->setPhotos({photo});
    // The list holds one photo, so 0 is the only valid index.
    browser->setCurrentIndex(0);
    browser->show();
}
