/*
 * Builds one topic row in two passes: initCell creates the views at fixed places, then layoutCell
 * fills them from the topic. initWithTopic stores all its arguments before either pass, since
 * layoutCell reads the role, the comment limit and the unfold flag. The topic also travels on the
 * buttons' `obj`, from which the tap handlers take it back. The delegate is held weakly and looked
 * up at each tap, so a tap that outlives it reaches nobody.
 */
#include "Forum/MISTopicListCell.h"

#include "Core/MISSetting.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISForumRowParts.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Shell/XButton.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
// The text is measured at this width on every screen, so it folds alike everywhere.
constexpr double kTopicListCellMeasureWidth = 280;
// Where the text starts: below the 35-point avatar at 20, and 10 more.
constexpr double kTopicListCellTextTop = 65;
constexpr int8_t kTopicListCellDeletingRole = 2;
} // namespace

std::shared_ptr<MISTopicListCell> MISTopicListCell::initWithTopic(const std::shared_ptr<MISForumTopic>& topic,
                                                                  int8_t role, int64_t index, bool isUnFoldCmt,
                                                                  const std::shared_ptr<MISTopicListCellDelegate>& delegate) {
    auto cell = platform::ui::create<MISTopicListCell>(UITableViewCellStyle::Default, std::string());
    cell->topic_ = topic;
    cell->role_ = role;
    cell->index_ = index;
    cell->isUnFoldCmt_ = isUnFoldCmt;
    cell->delegate_ = delegate;
    // Read before the layout, which hides the comment button by it. Each row asks the store once
    // while it is made, so rebuilding a list of 20 topics makes 20 queries. Without a topic the
    // limit is 0 and layoutCell leaves the views unfilled.
    cell->commentLimit_ = topic ? MISSQLiteHandler::handler()->queryForumCommentLimitWithTopicId(topic->aId) : 0;
    cell->initCell();
    cell->layoutCell();
    return cell;
}

void MISTopicListCell::initCell() {
    const double W = UIScreen::mainScreen()->bounds().width();
    auto content = contentView();

    // Only the width is settled here; the height starts at 0 because the topic has not been looked
    // at yet.
    makeBubble(CGRect{{10, 10}, {W - 20, 0}});

    avatarImageView_ = UIImageView::create();
    avatarImageView_->setFrame(CGRect{{20, 20}, {35, 35}});
    avatarImageView_->layer().cornerRadius = 5;
    avatarImageView_->layer().masksToBounds = true;
    avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    content->addSubview(avatarImageView_);

    // Same frame as the picture and added after it, so it lies on top and receives the taps.
    avatarImageButton_ = XButton::initWithFrame(CGRect{{20, 20}, {35, 35}});
    avatarImageButton_->addTargetWithSender(weakAction(this, &MISTopicListCell::clickAvatar), UIControlEventTouchUpInside);
    content->addSubview(avatarImageButton_);

    titleLabel_ = UILabel::create();
    // Starts 10 points right of the avatar (20 + 35 + 10) and ends 10 before the date: on a
    // 320-point screen it spans 65 to 210 and the date 220 to 300.
    titleLabel_->setFrame(CGRect{{65, 20}, {W - 175, 35}});
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextColor(UIColor::rgb(36, 116, 163));
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    content->addSubview(titleLabel_);

    dateLabel_ = MISAutoRefreshTimeLabel::initWithFrame(CGRect{{W - 100, 20}, {80, 15}});
    dateLabel_->setFont(UIFont::systemFontOfSize(11));
    dateLabel_->setTextColor(UIColor::rgb(137, 137, 137));
    dateLabel_->setTextAlignment(NSTextAlignment::Right);
    dateLabel_->setBackgroundColor(UIColor::clearColor());
    content->addSubview(dateLabel_);

    makeContentLabel(CGRect{{20, kTopicListCellTextTop}, {W - 40, 0}}, UIColor::rgb(53, 53, 53));
    makeGirdImageView(21);
    makeButtons(20, W - 45);
    makeCommentView(10, false);
    makeFoldSwitch(CGRect{{W - 125, 0}, {80, 25}}, false, W - 45);
    contentFoldButton_->addTargetWithSender(weakAction(this, &MISTopicListCell::toggleFold), UIControlEventTouchUpInside);
}

void MISTopicListCell::layoutCell() {
    auto topic = this->topic();
    if (!topic) return;

    // The header: the avatar, the name the user knows the author by, the time.
    auto placeholder = UIImage::imageNamed("Avatar_default_medium.png");
    // Set directly as well as handed to the loader, so an author without a picture address still
    // gets an avatar.
    avatarImageView_->setImage(placeholder);
    if (!topic->authorURL.empty()) ImageLoader::setImageWithURL(avatarImageView_, topic->authorURL, placeholder, nullptr);
    titleLabel_->setText(MISCommentView::shownName(topic->author, topic->authorName));
    // The avatar opens the author's homepage and is spoken as the author's name.
    avatarImageButton_->setAccessibilityLabel(titleLabel_->text());
    dateLabel_->setDate(topic->time);
    for (const auto& button : {avatarImageButton_, deleteButton_, commentButton_, contentFoldButton_}) button->obj = topic;

    // The author sees the button on their own topics, role 2 on all of them: user 7 with role 0
    // gets it on a topic by 7 but not on one by 8.
    deleteButton_->setHidden(topic->author != MISSetting::sharedSetting()->userId && role_ != kTopicListCellDeletingRole);
    commentButton_->setHidden(commentLimit_ == 1);
    commentView_->setIsDefaultUnFold(isUnFoldCmt_);
    layoutTopicBody(*topic, kTopicListCellTextTop, kTopicListCellMeasureWidth);
}

void MISTopicListCell::clickAvatar(UIControl& sender) {
    // The cast holds because this handler is attached only to avatarImageButton_, an XButton;
    // attached to another kind of control it would be undefined behaviour.
    auto topic = forumRowTopicOf(static_cast<XButton&>(sender).obj);
    if (auto d = delegate(); d && topic) d->didClickedUserWithUserId(topic->author);
}

void MISTopicListCell::toggleFold(UIControl& sender) {
    auto topic = forumRowTopicOf(static_cast<XButton&>(sender).obj);
    // The fold state changes before the delegate hears of it, so a page that rebuilds its rows in
    // that call already reads the new state. If nothing was toggled, the page is not told.
    if (!topic || !toggleTopicContentFold(*topic)) return;
    if (auto d = delegate()) d->didClickedFoldTopic(topic);
}
