/*
 * Lays out and fills the table row of one comment notice. The getters make the subviews on first
 * use, and initialize puts them into the content view; from then on updateCellWithNotice refills
 * the same views whenever the row is given another notice. heightForCellWithNotice works out the
 * row's height from the notice alone, before a cell exists. Both go through the same measuring
 * helper, so the label's frame and the row's height agree.
 */
#include "Forum/MISTopicMsgListCell.h"

#include "Core/MISCommen.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISNotice.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>
#include <limits>

using namespace platform::ui;

namespace {

constexpr double kMsgCellTextWidth = 180;
constexpr double kMsgCellTopicSide = 60;
// The system's dark text colour.
UIColor msgCellDarkText() { return UIColor::blackColor(); }
// Counted from the screen's width, not the cell's: on a 320 point wide screen the topic starts at
// 250 and ends at 310, clear of the text column, which runs from 55 to 235.
double msgCellTopicX() { return UIScreen::mainScreen()->bounds().width() - 70; }

// The comment as the row shows and measures it.
std::string msgCellContent(const MISNotice& notice) { return Utils::shownText(notice.content); }

// The height limit is the largest double, so the text wraps at 180 and all its lines count. Font
// and width must stay those of contentLabel, or long comments would be cut off or leave a gap.
double msgCellContentHeight(const MISNotice& notice) {
    return MISCommen::mis_sizeWithFont(msgCellContent(notice), UIFont::systemFontOfSize(14),
                                       CGSize{kMsgCellTextWidth, std::numeric_limits<double>::max()})
        .height;
}

} // namespace

std::shared_ptr<MISTopicMsgListCell> MISTopicMsgListCell::initWithStyle(UITableViewCellStyle style,
                                                                        const std::string& reuseIdentifier) {
    return platform::ui::create<MISTopicMsgListCell>(style, reuseIdentifier);
}

void MISTopicMsgListCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::clearColor());
    auto content = contentView();
    content->addSubview(avatarImageView());
    content->addSubview(userNameLabel());
    content->addSubview(contentLabel());
    content->addSubview(topicLable());
    content->addSubview(topicImageView());
    content->addSubview(timeLable());
}

const std::shared_ptr<UIImageView>& MISTopicMsgListCell::avatarImageView() {
    if (!avatarImageView_) {
        avatarImageView_ = UIImageView::initWithFrame(CGRect{{10, 10}, {35, 35}});
        // Without clipping, the picture would be drawn over the rounded corners.
        avatarImageView_->setClipsToBounds(true);
        avatarImageView_->layer().cornerRadius = 5;
    }
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISTopicMsgListCell::userNameLabel() {
    if (!userNameLabel_) {
        userNameLabel_ = UILabel::initWithFrame(CGRect{{55, 10}, {kMsgCellTextWidth, 20}});
        userNameLabel_->setFont(UIFont::boldSystemFontOfSize(14));
        userNameLabel_->setTextColor(msgCellDarkText());
        userNameLabel_->setNumberOfLines(1);
        userNameLabel_->setTextAlignment(NSTextAlignment::Left);
        userNameLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return userNameLabel_;
}

const std::shared_ptr<UILabel>& MISTopicMsgListCell::contentLabel() {
    if (!contentLabel_) {
        // The height of 20 is only a start value; updateCellWithNotice replaces it with the
        // measured one.
        contentLabel_ = UILabel::initWithFrame(CGRect{{55, 40}, {kMsgCellTextWidth, 20}});
        contentLabel_->setFont(UIFont::systemFontOfSize(14));
        contentLabel_->setTextColor(msgCellDarkText());
        // Zero means no limit on the number of lines, which the measured height relies on.
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
        contentLabel_->setTextAlignment(NSTextAlignment::Left);
        contentLabel_->setBackgroundColor(UIColor::clearColor());
    }
    return contentLabel_;
}

const std::shared_ptr<UILabel>& MISTopicMsgListCell::topicLable() {
    if (!topicLable_) {
        // Shares its square with topicImageView. Both start hidden, and an update then shows
        // exactly one of them.
        topicLable_ = UILabel::initWithFrame(CGRect{{msgCellTopicX(), 10}, {kMsgCellTopicSide, kMsgCellTopicSide}});
        topicLable_->setFont(UIFont::systemFontOfSize(12));
        topicLable_->setTextColor(UIColor::lightGrayColor());
        topicLable_->setNumberOfLines(0);
        topicLable_->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
        topicLable_->setTextAlignment(NSTextAlignment::Left);
        topicLable_->setBackgroundColor(UIColor::clearColor());
        topicLable_->setHidden(true);
    }
    return topicLable_;
}

const std::shared_ptr<UIImageView>& MISTopicMsgListCell::topicImageView() {
    if (!topicImageView_) {
        topicImageView_ =
            UIImageView::initWithFrame(CGRect{{msgCellTopicX(), 10}, {kMsgCellTopicSide, kMsgCellTopicSide}});
        // Filling keeps the picture's proportions and lets the longer side run past the square;
        // the clipping below cuts that part off.
        topicImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
        topicImageView_->setClipsToBounds(true);
        topicImageView_->setHidden(true);
    }
    return topicImageView_;
}

const std::shared_ptr<MISAutoRefreshTimeLabel>& MISTopicMsgListCell::timeLable() {
    if (!timeLable_) {
        // The top of 0 is provisional: it depends on the comment's height and is set by
        // updateCellWithNotice.
        timeLable_ = MISAutoRefreshTimeLabel::initWithFrame(CGRect{{55, 0}, {kMsgCellTextWidth, 15}});
        timeLable_->setFont(UIFont::systemFontOfSize(12));
        timeLable_->setTextColor(UIColor::lightGrayColor());
        timeLable_->setBackgroundColor(UIColor::clearColor());
    }
    return timeLable_;
}

// The signed-in user's own notice, a writer missing from the contacts and a contact whose display
// name is absent or empty all fall through to the name stored in the notice.
std::string MISTopicMsgListCell::writerNameOf(const MISNotice& notice) {
    if (notice.followerID != MISSetting::sharedSetting()->userId)
        if (auto contact = MISContactDataHandler::handler()->getContact(notice.followerID))
            // A contact without an alias goes by its registered name.
            if (auto name = contact->displayName(); name && !name->empty()) return *name;
    return notice.followerName;
}

void MISTopicMsgListCell::updateCellWithNotice(const MISNotice& notice) {
    // Loads begun for the notice this row showed before are cancelled first; one finishing late
    // would put the wrong picture into the reused row.
    ImageLoader::cancelImageLoad(avatarImageView());
    ImageLoader::cancelImageLoad(topicImageView());
    avatarImageView()->setImage(nullptr);
    topicImageView()->setImage(nullptr);
    // topicLable is left out of the clearing, since further down it is either hidden or given new
    // text.
    userNameLabel()->setText("");
    contentLabel()->setText("");
    timeLable()->setText("");

    ImageLoader::setImageWithURL(avatarImageView(), notice.followerAvatarURL,
                                 UIImage::imageNamed("Avatar_default_medium"), nullptr);
    userNameLabel()->setText(Utils::shownText(writerNameOf(notice), Utils::kShownLineLength));

    contentLabel()->setText(msgCellContent(notice));
    // Only the height changes; position and width stay as the getter set them. This has to precede
    // the time label, which is placed from the new bottom edge: a comment 50 high ends at 90, so
    // the time stands at 100.
    CGRect frame = contentLabel()->frame();
    frame.size.height = msgCellContentHeight(notice);
    contentLabel()->setFrame(frame);

    timeLable()->setFrame(CGRect{{timeLable()->frame().minX(), frame.maxY() + 10}, timeLable()->frame().size});
    timeLable()->setDate(notice.date);

    // topicContent has two meanings: with a nonzero topicWithGfx it is the address of a picture,
    // otherwise the topic's text.
    const bool picture = notice.topicWithGfx != 0;
    topicImageView()->setHidden(!picture);
    topicLable()->setHidden(picture);
    if (picture) {
        ImageLoader::setImageWithURL(topicImageView(), notice.topicContent,
                                     UIImage::imageNamed("Avatar_default_small.png"), nullptr);
    } else {
        topicLable()->setText(Utils::shownText(notice.topicContent, Utils::kShownLineLength));
    }
}

// The 40 is the top of the comment label; the rest is the gap of 10, the time label's 15 and a
// margin of 10. A comment 50 high gives 90 + 35 = 125. One 17 high gives 57, raised to 60, so 95;
// with that minimum even an empty comment leaves room for the topic's square, which ends at 70.
// Changes to the label frames must be carried over here.
double MISTopicMsgListCell::heightForCellWithNotice(const MISNotice& notice) {
    return std::max(msgCellContentHeight(notice) + 40, 60.0) + 10 + 15 + 10;
}
