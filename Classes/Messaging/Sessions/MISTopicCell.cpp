/*
 * Builds one list row and refills it from a conversation, a notice or a kept message. initialize()
 * puts five lazily made subviews into the content view and pins them with constraints; the update
 * methods then write into those same views, so filling a row never rebuilds it. A picture is
 * either handed to ImageLoader with a placeholder or set by showAvatarPicture, which first cancels
 * a load still running for the row. updateCellWithTopic also remembers its conversation weakly,
 * and a long press needs it to have something to report.
 */
#include "Messaging/Sessions/MISTopicCell.h"

#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Chat/MISTopicMultiGroup.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroup.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Messaging/MISBadgeView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/NSLayoutConstraint.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"

#include <nlohmann/json.hpp>

using namespace platform::ui;

namespace {
const UIColor kTopicCellGray = UIColor::rgb(140, 140, 140);
// Value of a contact's contactType that gives a kept message the "Public" placeholder;
// conversations go by their isSendToPublicAcount flag instead.
constexpr int kTopicCellPublicAccount = 4;

// The preview of a chat content type that the row shows as a word; nullopt for others.
std::optional<std::string> topicCellKindWord(int64_t type) {
    // Used for conversations and kept messages alike. Both callers handle type 1 as text before
    // asking here, and both turn nullopt into an empty preview.
    switch (type) {
    case 2: return std::string("图片");
    case 4: return std::string("录音");
    case 8: return std::string("小红花");
    default: return std::nullopt;
    }
}
} // namespace

std::shared_ptr<MISTopicCell> MISTopicCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    // initialize() calls shared_from_this(), so a cell has to be owned by a shared_ptr; make cells
    // through this factory, not on the stack.
    return platform::ui::create<MISTopicCell>(style, reuseIdentifier);
}

void MISTopicCell::initialize() {
    UITableViewCell::initialize();
    setBackgroundColor(UIColor::whiteColor());
    auto content = contentView();
    // Later subviews are drawn over earlier ones: the badge goes in last because it overlaps the
    // avatar's corner.
    content->addSubview(avatarImageView());
    content->addSubview(messageLabel());
    content->addSubview(nameLabel());
    content->addSubview(timeLabel());
    content->addSubview(unreadLabel());
    // The map reads the members directly, so it has to come after the accessor calls above; before
    // them the pointers would be null.
    const std::map<std::string, std::shared_ptr<UIView>> views{{"avatarImageView", avatarImageView_},
                                                               {"nameLabel", nameLabel_},
                                                               {"messageLabel", messageLabel_},
                                                               {"timeLabel", timeLabel_},
                                                               {"unreadLabel", unreadLabel_}};
    // The numbers fit the 60-point row of hightForCell(): the avatar spans 7 to 53, the name 10 to
    // 30 and the preview 30 to 50, so the two lines meet without overlapping. Text starts at 15 +
    // 46 + 10 = 71. On a row 320 wide the name gets 320 - 71 - 88 - 10 = 151 points. The badge
    // starts at 47.5, left of the avatar's right edge at 61, and 2 points above its top.
    for (const char* format : {"|-15-[avatarImageView(46)]-10-[nameLabel][timeLabel(88)]-10-|",
                               "|-15-[avatarImageView(46)]-10-[messageLabel]-10-|", "|-47.5-[unreadLabel]",
                               "V:|-7-[avatarImageView(46)]", "V:|-10-[nameLabel(20)]", "V:[messageLabel(20)]-10-|",
                               "V:|-10-[timeLabel(15)]", "V:|-5-[unreadLabel]"})
        content->addConstraints(NSLayoutConstraint::constraintsWithVisualFormat(format, 0, {}, views));
    // The content view holds the recognizer and the cell holds the content view, so a strong
    // capture would form a cycle and the cell would never be freed.
    std::weak_ptr<MISTopicCell> weak = std::static_pointer_cast<MISTopicCell>(shared_from_this());
    content->addGestureRecognizer(UILongPressGestureRecognizer::initWithTarget([weak](UIGestureRecognizer& g) {
        if (auto self = weak.lock()) self->handleLongPressed(g);
    }));
}

const std::shared_ptr<UIImageView>& MISTopicCell::avatarImageView() {
    // Made on first use and returned by reference to the member, as in the accessors below, so
    // callers need not care whether initialize() has already run.
    if (avatarImageView_) return avatarImageView_;
    avatarImageView_ = UIImageView::create();
    avatarImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    avatarImageView_->layer().cornerRadius = 4;
    // The corner radius does not cut the picture by itself, and an aspect-fill picture may reach
    // past the frame; clipping takes care of both.
    avatarImageView_->setClipsToBounds(true);
    avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    return avatarImageView_;
}

const std::shared_ptr<UILabel>& MISTopicCell::nameLabel() {
    if (nameLabel_) return nameLabel_;
    nameLabel_ = UILabel::create();
    nameLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    nameLabel_->setBackgroundColor(UIColor::clearColor());
    nameLabel_->setTextAlignment(NSTextAlignment::Left);
    nameLabel_->setTextColor(UIColor::blackColor());
    nameLabel_->setFont(UIFont::boldSystemFontOfSize(15));
    nameLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    return nameLabel_;
}

const std::shared_ptr<UILabel>& MISTopicCell::messageLabel() {
    if (messageLabel_) return messageLabel_;
    messageLabel_ = UILabel::create();
    messageLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    messageLabel_->setBackgroundColor(UIColor::clearColor());
    messageLabel_->setTextAlignment(NSTextAlignment::Left);
    messageLabel_->setNumberOfLines(1);
    messageLabel_->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
    messageLabel_->setFont(UIFont::systemFontOfSize(14));
    messageLabel_->setTextColor(kTopicCellGray);
    return messageLabel_;
}

const std::shared_ptr<MISAutoRefreshTimeLabel>& MISTopicCell::timeLabel() {
    if (timeLabel_) return timeLabel_;
    timeLabel_ = MISAutoRefreshTimeLabel::autoLayoutRefreshTimeLabel();
    timeLabel_->setFont(UIFont::systemFontOfSize(12));
    timeLabel_->setTextColor(UIColor::grayColor());
    timeLabel_->setBackgroundColor(UIColor::clearColor());
    timeLabel_->setTextAlignment(NSTextAlignment::Right);
    return timeLabel_;
}

const std::shared_ptr<MISBadgeView>& MISTopicCell::unreadLabel() {
    if (!unreadLabel_) unreadLabel_ = MISBadgeView::autoLayoutBadgeView();
    return unreadLabel_;
}

void MISTopicCell::setEditing(bool editing, bool animated) {
    UITableViewCell::setEditing(editing, animated);
    // Goes through the accessor, so it also works before the label exists. The time disappears at
    // once; `animated` reaches only the base class.
    timeLabel()->setHidden(editing);
}

void MISTopicCell::handleLongPressed(UIGestureRecognizer& recognizer) {
    auto shown = topic_.lock();
    // A long press reports further states as it goes on and ends; reacting to Began alone gives
    // one call per press. A row without a living conversation does nothing.
    if (!shown || recognizer.state() != UIGestureRecognizerState::Began) return;
    if (auto d = delegate.lock()) d->longPressCellWith(shown);
}

void MISTopicCell::showAvatarPicture(const std::shared_ptr<UIImage>& picture) {
    // A reused row may still wait for the face of the item it showed before: that load
    // must not land on this one.
    ImageLoader::cancelImageLoad(avatarImageView());
    // A null picture empties the view, which the notice filling relies on for an unknown type.
    avatarImageView()->setImage(picture);
}

void MISTopicCell::loadAvatar(const std::string& avatarAddress, const std::string& placeholder) {
    auto placeholderImage = UIImage::imageNamed(placeholder);
    auto address = Utils::smallAvatarURLFromURLString(avatarAddress);
    // Both a missing and an empty address end at the placeholder. That path goes through
    // showAvatarPicture, so an older load cannot replace the placeholder later.
    if (address && !address->empty())
        ImageLoader::setImageWithURL(avatarImageView(), *address, placeholderImage, nullptr);
    else
        showAvatarPicture(placeholderImage);
}

void MISTopicCell::updateCellWithTopic(const std::shared_ptr<MISTopic>& c,
                                       const std::optional<std::string>& shortenedTitle) {
    // A null conversation leaves the row, and the conversation it remembers, as they were.
    if (!c) return;
    // Held weakly: the row does not keep a conversation alive, and topic() returns null once it is
    // gone.
    topic_ = c;
    const auto receivers = std::to_string(c->getContactIds().size());
    // The title is a name or a group's names, as long as they come: the row lays out one
    // line of it, and a cut title is marked as a shortened one is.
    const Utils::ShownText shown = Utils::shownTextOf(shortenedTitle ? *shortenedTitle : c->mTopicTilte,
                                                      Utils::kShownLineLength);
    const std::string& title = shown.text;
    // Empty for an uncut title, so it can be appended without a further check.
    const std::string mark(shown.isCut ? Utils::kShownTextCutMark : std::string_view());
    // With 12 receivers, Contacts always gives "A,B...(12人)". Group gives "A(12人)" for a whole
    // title and "A...(12人)" for one shortened by the list or cut here. Those two write their own
    // dots in place of the mark, so a cut title does not end in both. Contact shows no count.
    switch (c->mReceiverType) {
    case MISTopicReceiverType::Contact: nameLabel()->setText(title + mark); break;
    case MISTopicReceiverType::Contacts: nameLabel()->setText(title + "...(" + receivers + "人)"); break;
    case MISTopicReceiverType::Group:
        nameLabel()->setText(shortenedTitle || shown.isCut ? title + "...(" + receivers + "人)"
                                                                 : title + "(" + receivers + "人)");
        break;
    default: nameLabel()->setText(title + mark + "(" + receivers + "人)"); break;
    }

    auto contacts = MISContactDataHandler::handler();
    // The public account flag is tested first and wins over the conversation's class. Group kinds
    // are told by their dynamic type, not by mReceiverType as in the title above. An unknown
    // contact passes an empty address and so gets the placeholder.
    if (c->isSendToPublicAcount) {
        auto contact = contacts->getContact(c->mReceiverId);
        loadAvatar(contact ? contact->avatarAdress : std::string(), "Public");
    } else if (dynamic_cast<MISTopicMulti*>(c.get()) || dynamic_cast<MISTopicGroup*>(c.get()) ||
               dynamic_cast<MISTopicMultiGroup*>(c.get())) {
        showAvatarPicture(UIImage::imageNamed("Avatar_group_small.png"));
    } else {
        auto contact = contacts->getContact(c->mReceiverId);
        loadAvatar(contact ? contact->avatarAdress : std::string(), "Avatar_default_medium.png");
    }

    unreadLabel()->setBadgeValue(c->unReadMsg());
    timeLabel()->setDate(c->mLatestRecTime);

    // front() on an empty list is undefined, so a conversation without messages clears its preview
    // and stops here.
    if (c->mMsgs.empty()) {
        messageLabel()->setText("");
        return;
    }
    // The list is read as newest first: its front element supplies the preview.
    const auto& newest = c->mMsgs.front();
    messageLabel()->setTextColor(c->unReadMsg() >= 1 ? UIColor::redColor() : kTopicCellGray);
    const auto type = static_cast<int64_t>(newest->mType);
    // Type 1 shows its own text and type 32 the title of its first article, both cut to one line's
    // length.
    if (type == 1)
        messageLabel()->setText(Utils::shownText(newest->mContent, Utils::kShownLineLength));
    else if (type == 32)
        messageLabel()->setText(Utils::shownText(newsPreviewText(newest->mContent), Utils::kShownLineLength));
    else
        // Other kinds (the local note among them) have no preview: the row shows none
        // rather than the text of whatever item it showed before.
        messageLabel()->setText(topicCellKindWord(type).value_or(""));
}

void MISTopicCell::updateCellWithNHEDMessage(const MISNoticeMessage& r, bool showUnreadRedPoint) {
    // These pictures are local images, but they still go through showAvatarPicture, since the row
    // may have shown a contact whose face is still loading.
    switch (r.type) {
    case 1:
        nameLabel()->setText("通知");
        showAvatarPicture(UIImage::imageNamed("MISNotification.bundle/SendNotification"));
        break;
    case 2:
        nameLabel()->setText("作业");
        showAvatarPicture(UIImage::imageNamed("MISNotification.bundle/SendHomeWork"));
        break;
    case 4:
        nameLabel()->setText("评语");
        showAvatarPicture(UIImage::imageNamed("MISNotification.bundle/SendEvalutaion"));
        break;
    default:
        // An unknown kind has neither name nor picture: a reused row must not show those
        // of an earlier notice.
        nameLabel()->setText("");
        showAvatarPicture(nullptr);
        break;
    }
    // The time comes as text with a four-digit year and a 24-hour clock; the pattern must match
    // that form exactly.
    timeLabel()->setDate(Utils::dateFromString(r.createtime, "yyyy-MM-dd HH:mm:ss"));
    // The caller decides whether the notice counts as unread; red means the same as on a
    // conversation row.
    messageLabel()->setTextColor(showUnreadRedPoint ? UIColor::redColor() : kTopicCellGray);
    messageLabel()->setText(Utils::shownText(r.content, Utils::kShownLineLength));
}

void MISTopicCell::updateCellWithFavoriteMessage(const MISFavoriteMessage& k) {
    messageLabel()->setText(k.favoriteMsgContentType == 1
                                ? Utils::shownText(k.favoriteMsgContent, Utils::kShownLineLength)
                                : topicCellKindWord(k.favoriteMsgContentType).value_or(""));
    timeLabel()->setDate(k.favoriteMsgTime);
    // A kept message of the teacher's own is hers: her name and face, as its page shows
    // it, not those of the parent it went to (whose id it keeps as its contact).
    if (k.favoriteMsgUserIdentity == 0) {
        // Name and face come from the settings, and the early return skips the lookup by contact
        // id, which would overwrite them.
        const auto setting = MISSetting::sharedSetting();
        loadAvatar(setting->avatarURL.get(), "Avatar_default_medium.png");
        nameLabel()->setText(Utils::shownText(setting->userName.get(), Utils::kShownLineLength));
        return;
    }
    auto contacts = MISContactDataHandler::handler();
    // The same id is tried as a contact first and as a group only if that finds nothing, so a
    // contact wins if both exist.
    if (auto contact = contacts->getContact(k.favoriteMsgContactId)) {
        loadAvatar(contact->avatarAdress,
                   contact->contactType == kTopicCellPublicAccount ? "Public" : "Avatar_default_medium.png");
        nameLabel()->setText(Utils::shownText(contact->alias, Utils::kShownLineLength));
        return;
    }
    // A group's address goes to the loader as it stands, without the small-avatar conversion that
    // loadAvatar applies.
    auto group = contacts->getGroupWithGroupId(k.favoriteMsgContactId);
    auto placeholder = UIImage::imageNamed("Avatar_group_small.png");
    if (group && !group->avatarUrl.empty())
        ImageLoader::setImageWithURL(avatarImageView(), group->avatarUrl, placeholder, nullptr);
    else
        showAvatarPicture(placeholder);
    // An id that matches neither contact nor group clears the name, so a reused row does not keep
    // the previous one.
    nameLabel()->setText(group ? Utils::shownText(group->groupName, Utils::kShownLineLength) : std::string());
}

std::string MISTopicCell::newsPreviewText(std::string_view content) {
    const auto json = MISJSON::JSONValue(content);
    // Each level is checked before it is read, because front() on an empty list is undefined and
    // get() throws on a value that is not a string. {"articles":[{"title":"A"},{"title":"B"}]}
    // gives "A"; an empty list or a numeric title gives "".
    if (json.is_discarded() || !json.is_object()) return "";
    const auto articles = json.find("articles");
    if (articles == json.end() || !articles->is_array() || articles->empty()) return "";
    const auto& first = articles->front();
    if (!first.is_object()) return "";
    const auto title = first.find("title");
    return title != first.end() && title->is_string() ? title->get<std::string>() : "";
}
