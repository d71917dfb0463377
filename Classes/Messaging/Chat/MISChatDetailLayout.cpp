/*
 * Measures and builds a grid of member avatars, four to a row. The indent, avatar side and row
 * height are worked out from the screen width and system version at each call, and addMemberGrid
 * and memberGridHeight both use them, so a container given that height matches the grid. Building
 * the grid does not resize the container, so the caller has to apply the height itself.
 */
#include "Messaging/Chat/MISChatDetailLayout.h"

#include "Core/MISCommen.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactUser.h"
#include "Shell/XButton.h"

#include "Platform/Bundle.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <cstdlib>

namespace {
constexpr double kChatDetailLayoutNameFontSize = 13;

double chatDetailLayoutScreenWidth() { return platform::ui::UIScreen::mainScreen()->bounds().size.width; }
} // namespace

bool MISChatDetailLayout::isSystem7OrLater() {
    // Reading stops at the second dot, so "6.1.3" counts as 6.1, and "10.2" is compared as a
    // number, not as text. A string that does not start with a number reads as 0 and counts as
    // older.
    return std::atof(platform::Device::systemVersion().c_str()) >= 7.0;
}

double kChatDetailLayoutCellAvatarIndent() { return MISChatDetailLayout::isSystem7OrLater() ? 8.0 : 4.0; }

// Five indents are the two edges and the three gaps of a row. On a width of 320 both branches give
// 70: (320 - 40) / 4 with an indent of 8, and (320 - 20 - 20) / 4 with an indent of 4.
double kChatDetailLayoutCellAvatarImageSize() {
    const double W = chatDetailLayoutScreenWidth(), indent = kChatDetailLayoutCellAvatarIndent();
    return MISChatDetailLayout::isSystem7OrLater() ? (W - 5 * indent) / 4 : (W - 5 * indent - 20) / 4;
}

// Leaves 35 points below the avatar from system 7 on and 30 before. On a width of 320 the rows are
// 105 and 100 high, with avatars of 70.
double kChatDetailLayoutCellAvatarSizeHeight() {
    const double W = chatDetailLayoutScreenWidth(), indent = kChatDetailLayoutCellAvatarIndent();
    return MISChatDetailLayout::isSystem7OrLater() ? (W - 20) / 4 + 30 : (W - 5 * indent - 20) / 4 + 30;
}

// Removes nothing first, so a caller that refreshes the grid has to clear the old views or both
// grids will lie on top of each other.
void MISChatDetailLayout::addMemberGrid(platform::ui::UIView& contentView, const std::vector<int64_t>& memberIds,
                                        const std::function<void(platform::ui::UIControl&)>& open) {
    using namespace platform::ui;
    const double indent = kChatDetailLayoutCellAvatarIndent();
    const double side = kChatDetailLayoutCellAvatarImageSize();
    const double rowHeight = kChatDetailLayoutCellAvatarSizeHeight();
    const UIFont nameFont = UIFont::systemFontOfSize(kChatDetailLayoutNameFontSize);
    auto contacts = MISContactDataHandler::handler();
    double x = indent, y = indent;
    for (size_t i = 0; i < memberIds.size(); ++i) {
        auto contact = contacts->getContact(memberIds[i]);
        const CGRect frame{{x, y}, {side, side}};
        auto avatar = UIImageView::initWithFrame(frame);
        avatar->setClipsToBounds(true);
        avatar->layer().cornerRadius = 5;
        // The cast of a null contact is null too, so an unknown member gets the default picture.
        auto placeholder = UIImage::imageNamed(std::dynamic_pointer_cast<MISContactPublic>(contact)
                                                   ? "Public"
                                                   : "Avatar_default_small");
        const auto address = contact ? Utils::smallAvatarURLFromURLString(contact->avatarAdress) : std::nullopt;
        if (address)
            ImageLoader::setImageWithURL(avatar, *address, placeholder, nullptr);
        else
            avatar->setImage(placeholder);
        contentView.addSubview(avatar);

        // The alias when there is one, else the registered name: a member without a
        // remark name would otherwise stand there nameless.
        const std::string name =
            Utils::shownText(contact ? contact->displayName().value_or("") : "", Utils::kShownLineLength);
        auto label = UILabel::initWithFrame(
            CGRect{{x, frame.maxY()}, {side, MISCommen::mis_heightWithFont(name, nameFont, CGSize{side, side})}});
        label->setFont(nameFont);
        label->setBackgroundColor(UIColor::clearColor());
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignment::Center);
        label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
        label->setText(name);
        contentView.addSubview(label);

        auto button = XButton::initWithFrame(frame);
        button->obj = contact;
        button->setAccessibilityLabel(name); // the avatar is spoken as its member's name
        // A profile of nobody has nothing to show: an unknown member's avatar is not a button.
        if (contact)
            button->addTargetWithSender(open, UIControlEventTouchUpInside);
        else
            button->setEnabled(false);
        // Added after the avatar and over the same frame, so that it lies on top and receives the
        // tap.
        contentView.addSubview(button);

        // The fourth, eighth and so on close a row. On a width of 320 from system 7 on, x runs
        // through 8, 86, 164 and 242, then returns to 8 while y goes from 8 to 8 + 105 + 8 = 121.
        if ((i + 1) % 4 != 0) {
            x += side + indent;
        } else {
            x = indent;
            y += rowHeight + indent;
        }
    }
}

double MISChatDetailLayout::memberGridHeight(size_t members) {
    // Adding 3 before the whole-number division rounds up: 5 members give 8 / 4 = 2 rows, which on
    // a width of 320 from system 7 on is 2 * 105 + 3 * 8 = 234.
    const double rows = static_cast<double>((members + 3) / 4);
    return rows * kChatDetailLayoutCellAvatarSizeHeight() + (rows + 1) * kChatDetailLayoutCellAvatarIndent();
}
