/*
 * Draws one message of a conversation, or one favorite, as a row: a bubble with text, picture,
 * flower or voice, next to the sender's avatar or a send-status button. `setMessage` is the entry:
 * it stores the message, derives a style from its type and sender, and runs that style's layout.
 * The bubble layouts here share an order: time label, back views, content, measuring, bubble
 * frame, then the accessories, which are placed against the bubble's frame, and the row height.
 * Subviews are built on first use and kept, and some take their look from the message or settings
 * at that moment. A picture is laid out twice, first at a provisional size and again when loading
 * ends.
 */
#include "Messaging/Chat/MISChatMessageView.h"

#include "Core/MISCommen.h"
#include "Core/MISJSON.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"
#include "Messaging/Chat/MISVoiceView.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr double kBubbleAvatarSide = 40;
constexpr double kBubbleReceivedX = 52;  // 8 + avatar 40 + 4
// A sent voice bubble uses the same limit, so the longest voice is as wide inside as the widest
// text.
constexpr double kBubbleTextWidth = 180; // the widest a text bubble's text runs
constexpr double kBubbleMinRowHeight = 72; // the avatar button's 40 + 32
// What a visible time label adds to a row: a 20-point label and the 8-point gap below it.
constexpr double kBubbleTimeTagExtra = 28;

double bubbleScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

std::shared_ptr<UIImage> bubbleImage(bool received) {
    // The left cap is the part that does not stretch. The received image keeps 17 points on its
    // left and the sent one 7, in line with the content insets: received text starts 16 points
    // into its bubble, sent text 8.
    return received ? UIImage::imageNamed("Message.Bundle/MessageBubbleInBg")->stretchableImageWithLeftCapWidth(17, 10)
                    : UIImage::imageNamed("Message.Bundle/MessageBubbleOutBg")->stretchableImageWithLeftCapWidth(7, 10);
}

// Fills each "%@" in turn.
std::string bubbleFill(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // Filled-in values are copied as they are and not scanned again, so a name that contains
        // "%@" stays whole. A placeholder with no value left is dropped, and a "%" not followed by
        // "@" is copied like other characters.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (next != values.end()) out += *next++;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

// Keeps a subview at the front of the row's own order: each layout adds its subviews
// back to front.
void bubbleAdd(MISChatMessageView& row, const std::shared_ptr<UIView>& v) {
    if (v->superview().get() == &row) row.bringSubviewToFront(v);
    else row.addSubview(v);
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------

std::shared_ptr<MISChatMessageView> MISChatMessageView::initWithMessage(
    const std::shared_ptr<MISMessage>& message, bool isMulTopic, bool isShowTime, int64_t index,
    const std::shared_ptr<MISChatMessageViewDelegate>& delegate) {
    auto v = platform::ui::create<MISChatMessageView>();
    v->setBackgroundColor(UIColor::clearColor());
    v->setFrame(CGRect{{0, 0}, {bubbleScreenWidth(), 0}});
    // Has to be set before `setMessage`, because the layout runs inside that call and
    // `layoutTimeLabel` reads the flag to place everything below it. The frame above matters for
    // the same reason: the layout changes only the height.
    v->isShowTimeLabel = isShowTime;
    v->isMulTopic = isMulTopic;
    v->setMessage(message);
    v->delegate_ = delegate;
    v->index_ = index;
    v->observeNotifications();
    return v;
}

std::shared_ptr<MISChatMessageView> MISChatMessageView::initWithMessage(
    const std::shared_ptr<MISFavoriteMessage>& favorite, const std::shared_ptr<MISChatMessageViewDelegate>& delegate) {
    auto v = platform::ui::create<MISChatMessageView>();
    v->setBackgroundColor(UIColor::clearColor());
    v->setFrame(CGRect{{0, 0}, {bubbleScreenWidth(), 0}});
    v->isMulTopic = false;
    v->isShowTimeLabel = true;
    v->isFavorite = true;
    if (favorite) {
        // A favorite is turned into an ordinary message so that the same styles and layouts serve
        // it. Without a favorite no message is set, no layout runs, and the row keeps its zero
        // height.
        auto message = MISMessage::create();
        message->mContent = favorite->favoriteMsgContent;
        message->msgId = favorite->favoriteMsgId;
        message->mRecvTime = favorite->favoriteMsgTime;
        // The sender decides the side of the bubble: identity 0 is the user, whose bubble stands
        // on the right, and 1 is the stored contact, on the left. For another value the new
        // message keeps its initial sender.
        if (favorite->favoriteMsgUserIdentity == 0) message->mSenderId = MISSetting::sharedSetting()->userId;
        else if (favorite->favoriteMsgUserIdentity == 1) message->mSenderId = favorite->favoriteMsgContactId;
        // The stored number is cut to 16 bits before it becomes a type. One that
        // `styleWithMessage` does not handle gives no style, and so an empty row.
        message->mType = static_cast<MISMessageContentType>(static_cast<uint16_t>(favorite->favoriteMsgContentType));
        message->length = favorite->favoriteMsgLength;
        v->setMessage(message);
    }
    v->delegate_ = delegate;
    v->observeNotifications();
    return v;
}

// The centre knows the row by its address, so one call drops both observers. Leaving them would
// keep entries under an address that another object may later occupy.
MISChatMessageView::~MISChatMessageView() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Called by the two creation methods once the object is held by a shared pointer, not from a
// constructor, because `weakAction` has to refer to the finished, owned object.
void MISChatMessageView::observeNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISNotifySendMessageStatusChanged, weakAction(this, &MISChatMessageView::sendMessageStatusChanged));
    center.addObserver(this, UIMenuControllerDidHideMenuNotification, weakAction(this, &MISChatMessageView::whenSharedMenuHiden));
}

double MISChatMessageView::contentFontSize() {
    switch (MISSetting::sharedSetting()->fontSizeType.get()) {
    case 1: return 16;
    case 2: return 18;
    // Covers the normal size and also a stored value outside 1 and 2.
    default: return 14;
    }
}

ChatMessageStyle MISChatMessageView::styleWithMessage(const std::shared_ptr<MISMessage>& message) const {
    if (!message) return ChatMessageStyle::None;
    // The direction is read from the row's own message, which is set before this is asked.
    const auto& shown = message_ ? message_ : message;
    // Being the sender adds 1 to the type's base number, so styles come in pairs. A voice message
    // from someone else gives 5 and one's own gives 6; for text it is 1 and 2.
    const int64_t own = shown->mSenderId == MISSetting::sharedSetting()->userId ? 1 : 0;
    switch (message->mType) {
    case MISMessageContentType::Flower: return static_cast<ChatMessageStyle>(7 + own);
    case MISMessageContentType::Voice: return static_cast<ChatMessageStyle>(5 + own);
    case MISMessageContentType::Picture: return static_cast<ChatMessageStyle>(3 + own);
    case MISMessageContentType::Text: return static_cast<ChatMessageStyle>(1 + own);
    case MISMessageContentType::News: {
        const auto json = MISJSON::JSONValue(message->mContent);
        // The template number selects the news style: template 2 gives 1002. Content that does not
        // parse counts as template 0, which lies outside 1 to 6 and gives no style. The sender
        // plays no part here.
        const int32_t tmpl = json.is_discarded() ? 0 : Utils::intValueFromObj(json, "template");
        if (tmpl >= 1 && tmpl <= 6) return static_cast<ChatMessageStyle>(1000 + tmpl);
        return ChatMessageStyle::None;
    }
    default: return ChatMessageStyle::None;
    }
}

void MISChatMessageView::setMessage(const std::shared_ptr<MISMessage>& message) {
    // Compares the objects, not their contents: setting the same message again does no layout,
    // even if its fields have changed since.
    if (message == message_) return;
    message_ = message;
    // The message is stored first because the style and the layouts read `message_`. A null
    // message gives `None`, so the layouts started here can use `message_` without checking it.
    switch (styleWithMessage(message_)) {
    case ChatMessageStyle::TextIn: layoutStyleTextIn(); break;
    case ChatMessageStyle::TextOut: layoutStyleTextOut(); break;
    case ChatMessageStyle::ImageIn: layoutStyleImageIn(); break;
    case ChatMessageStyle::ImageOut: layoutStyleImageOut(); break;
    case ChatMessageStyle::VoiceIn: layoutStyleVoiceIn(); break;
    case ChatMessageStyle::VoiceOut: layoutStyleVoiceOut(); break;
    case ChatMessageStyle::FlowerIn: layoutStyleFlowerIn(); break;
    case ChatMessageStyle::FlowerOut: layoutStyleFlowerOut(); break;
    case ChatMessageStyle::NewsSingle1: layoutStyleNewsSingle1(); break;
    case ChatMessageStyle::NewsSingle2: layoutStyleNewsSingle2(); break;
    case ChatMessageStyle::NewsSingle3: layoutStyleNewsSingle3(); break;
    case ChatMessageStyle::NewsMulti1: layoutStyleNewsMulti1(); break;
    case ChatMessageStyle::NewsMulti2: layoutStyleNewsMulti2(); break;
    case ChatMessageStyle::NewsMulti3: layoutStyleNewsMulti3(); break;
    case ChatMessageStyle::None: break;
    }
}

// ---- Subviews -------------------------------------------------------------------------------

std::shared_ptr<UIImageView> MISChatMessageView::avatarImageView() {
    // The sender is looked up only on this first build, so `message_` has to be set before the
    // first call; `setMessage` sees to that by storing the message before it starts a layout.
    if (avatarImageView_) return avatarImageView_;
    avatarImageView_ = UIImageView::initWithFrame(CGRect{{0, 8}, {kBubbleAvatarSide, kBubbleAvatarSide}});
    avatarImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    avatarImageView_->setBackgroundColor(UIColor::clearColor());
    avatarImageView_->layer().cornerRadius = 4;
    avatarImageView_->setClipsToBounds(true);
    // The sender's small avatar, with the placeholder of its kind of contact.
    const int64_t sender = message_ ? message_->mSenderId : 0;
    auto contact = MISContactDataHandler::handler()->getContact(sender);
    std::optional<std::string> address;
    std::string placeholder = "Avatar_default_small.png";
    if (contact) {
        address = Utils::smallAvatarURLFromURLString(contact->avatarAdress);
        if (contact->contactType == 4) placeholder = "Avatar_public_small.png";
    }
    auto placeholderImage = UIImage::imageNamed(placeholder);
    // With an address the placeholder shows until the avatar arrives. An unknown sender has no
    // address and keeps the default placeholder.
    if (address) ImageLoader::setImageWithURL(avatarImageView_, *address, placeholderImage, nullptr);
    else avatarImageView_->setImage(placeholderImage);
    return avatarImageView_;
}

std::shared_ptr<UIButton> MISChatMessageView::avatarImageButton() {
    if (avatarImageButton_) return avatarImageButton_;
    // A clear button over the picture takes the taps; `layoutReceivedAccessories` gives both the
    // same frame.
    avatarImageButton_ = UIButton::initWithFrame(CGRect{{0, 8}, {kBubbleAvatarSide, kBubbleAvatarSide}});
    avatarImageButton_->addTarget(weakAction(this, &MISChatMessageView::goUser), UIControlEventTouchUpInside);
    // Spoken as the sender's name: the teacher's own, or the contact's as the lists show it.
    std::string sender;
    if (message_) {
        auto setting = MISSetting::sharedSetting();
        // The user's own name comes from the settings, not from the contacts. A sender the
        // contacts do not know leaves the label empty.
        if (message_->mSenderId == setting->userId) sender = setting->userName.get();
        else if (auto contact = MISContactDataHandler::handler()->getContact(message_->mSenderId))
            sender = contact->displayName().value_or("");
    }
    avatarImageButton_->setAccessibilityLabel(Utils::shownText(sender, Utils::kShownLineLength));
    return avatarImageButton_;
}

std::shared_ptr<UIImageView> MISChatMessageView::bgBubbleImageView() {
    if (!bgBubbleImageView_) bgBubbleImageView_ = UIImageView::initWithFrame(CGRect{{0, 8}, {0, 0}});
    return bgBubbleImageView_;
}

std::shared_ptr<UIButton> MISChatMessageView::bgBubbleButton() {
    if (bgBubbleButton_) return bgBubbleButton_;
    bgBubbleButton_ = UIButton::initWithFrame(CGRect{{0, 8}, {0, 0}});
    bgBubbleButton_->setBackgroundColor(UIColor::clearColor());
    // One button reports the whole course of a touch: pressing down, sliding off and letting go
    // inside go to separate methods, and holding for half a second goes to the long-press one.
    bgBubbleButton_->addTarget(weakAction(this, &MISChatMessageView::bgBubbleButtonTouchUpInside), UIControlEventTouchUpInside);
    bgBubbleButton_->addTarget(weakAction(this, &MISChatMessageView::bgBubbleButtonTouchDown), UIControlEventTouchDown);
    bgBubbleButton_->addTarget(weakAction(this, &MISChatMessageView::bgBubbleButtonTouchDragOutside),
                               UIControlEventTouchDragOutside);
    auto press = UILongPressGestureRecognizer::initWithTarget(weakAction(this, &MISChatMessageView::longPressBubbleButton));
    press->setMinimumPressDuration(0.5);
    bgBubbleButton_->addGestureRecognizer(press);
    return bgBubbleButton_;
}

std::shared_ptr<MISMessageLable> MISChatMessageView::contentLabel() {
    if (contentLabel_) return contentLabel_;
    contentLabel_ = MISMessageLable::initWithFrame(CGRect{{0, 16}, {20, 0}});
    contentLabel_->setDelegate(sharedAs<MISMessageLableDelegate>(this));
    // The size setting is read when the label is built, so a later change of the setting does not
    // reach a label that exists already.
    contentLabel_->setFont(UIFont::systemFontOfSize(contentFontSize()));
    contentLabel_->setBackgroundColor(UIColor::clearColor());
    contentLabel_->setTextColor(UIColor::blackColor());
    return contentLabel_;
}

std::shared_ptr<UILabel> MISChatMessageView::voiceLengthLabel() {
    if (voiceLengthLabel_) return voiceLengthLabel_;
    voiceLengthLabel_ = UILabel::initWithFrame(CGRect{{0, 0}, {0, 15}});
    voiceLengthLabel_->setTextAlignment(NSTextAlignment::Left);
    voiceLengthLabel_->setFont(UIFont::systemFontOfSize(12));
    voiceLengthLabel_->setTextColor(UIColor::blackColor());
    voiceLengthLabel_->setBackgroundColor(UIColor::clearColor());
    return voiceLengthLabel_;
}

std::shared_ptr<UIImageView> MISChatMessageView::contentImageView() {
    if (contentImageView_) return contentImageView_;
    // The 60×60 size is used, not just a starting value: `layoutImageFirstPass` keeps it and draws
    // a 76×68 bubble round it, which is 12 + 60 + 4 wide and 4 + 60 + 4 high.
    contentImageView_ = UIImageView::initWithFrame(CGRect{{0, 16}, {60, 60}});
    contentImageView_->layer().cornerRadius = 5;
    contentImageView_->setClipsToBounds(true);
    return contentImageView_;
}

std::shared_ptr<MISVoiceView> MISChatMessageView::contentVoiceView() {
    if (contentVoiceView_) return contentVoiceView_;
    contentVoiceView_ = MISVoiceView::create();
    contentVoiceView_->setFrame(CGRect{{0, 16}, {21, 21}});
    contentVoiceView_->setBackgroundColor(UIColor::clearColor());
    return contentVoiceView_;
}

std::shared_ptr<UIButton> MISChatMessageView::quickReplyButton() {
    if (quickReplyButton_) return quickReplyButton_;
    quickReplyButton_ = UIButton::initWithFrame(CGRect{{bubbleScreenWidth() - 68, 0}, {60, 40}});
    quickReplyButton_->setBackgroundColor(UIColor::clearColor());
    quickReplyButton_->addTarget(weakAction(this, &MISChatMessageView::doQuickReplyMessage), UIControlEventTouchUpInside);
    // Reset together with the button's first build. `layoutReceivedAccessories` asks for the
    // button before it calls `updateQuickReplyType`, so on the first layout that call finds 1
    // here.
    qReplyType = 1;
    return quickReplyButton_;
}

std::shared_ptr<UIImageView> MISChatMessageView::replyStatusImageView() {
    if (replyStatusImageView_) return replyStatusImageView_;
    replyStatusImageView_ = UIImageView::initWithFrame(CGRect{{33, 0}, {20, 20}});
    replyStatusImageView_->setBackgroundColor(UIColor::clearColor());
    replyStatusImageView_->setContentMode(UIViewContentMode::ScaleAspectFill);
    // Hidden from the start; the layout places the mark but does not show it.
    replyStatusImageView_->setHidden(true);
    return replyStatusImageView_;
}

std::shared_ptr<UIButton> MISChatMessageView::msgStatusButton() {
    if (msgStatusButton_) return msgStatusButton_;
    msgStatusButton_ = UIButton::initWithFrame(CGRect{{0, 0}, {32, 32}});
    msgStatusButton_->setBackgroundColor(UIColor::clearColor());
    msgStatusButton_->addTarget(weakAction(this, &MISChatMessageView::doCheckMsgStatus), UIControlEventTouchUpInside);
    return msgStatusButton_;
}

std::shared_ptr<MISMessageTimeLabel> MISChatMessageView::timeLabel() {
    if (timeLabel_) return timeLabel_;
    timeLabel_ = MISMessageTimeLabel::initWithFrame(CGRect{{130, 8}, {20, 20}});
    timeLabel_->setHidden(true);
    return timeLabel_;
}

std::shared_ptr<UIView> MISChatMessageView::newsMaskView() {
    if (newsMaskView_) return newsMaskView_;
    newsMaskView_ = UIView::create();
    newsMaskView_->setHidden(true);
    newsMaskView_->setBackgroundColor(UIColor::colorWithRed(110 / 255.0, 110 / 255.0, 110 / 255.0, 0.3));
    return newsMaskView_;
}

// ---- Common layout ----------------------------------------------------------------------------

double MISChatMessageView::layoutTimeLabel() {
    // Returns the y at which the bubble starts, and is safe to repeat since the label is reused.
    // Without a time the bubble starts at 16. With a label 20 points high it starts at 16 + 20 + 8
    // = 44, which is the 28 points of `kBubbleTimeTagExtra` further down.
    auto tag = timeLabel();
    bubbleAdd(*this, tag);
    if (!isShowTimeLabel) {
        tag->setHidden(true);
        return 16;
    }
    tag->setHidden(false);
    tag->setDate(message_->mRecvTime);
    // The frame is read after `setDate`, so whatever size the label has with its date is the one
    // used for the offset.
    CGRect f = tag->frame();
    f.origin.y = 16;
    tag->setFrame(f);
    return 16 + f.height() + 8;
}

void MISChatMessageView::layoutReceivedAccessories(double top, double rightEdge) {
    // Needs the bubble's final frame, because the reply button is centred on it. `rightEdge` is
    // passed in, as a voice row has its length label between the bubble and the button.
    const CGRect avatar{{8, top}, {kBubbleAvatarSide, kBubbleAvatarSide}};
    avatarImageButton()->setFrame(avatar);
    avatarImageView()->setFrame(avatar);
    auto mark = replyStatusImageView();
    CGRect m = mark->frame();
    m.origin.x = 33;
    // Puts the mark over the avatar's lower right corner. With `top` 16 the avatar ends at 56 and
    // the 20-point mark runs from 40 to 60, so it hangs 4 points below; sideways it runs from 33
    // to 53 against the avatar's edge at 48.
    m.origin.y = avatar.maxY() - m.height() + 4;
    mark->setFrame(m);
    auto reply = quickReplyButton();
    CGRect r = reply->frame();
    r.origin.x = rightEdge;
    r.origin.y = bgBubbleImageView()->frame().midY() - r.height() / 2;
    reply->setFrame(r);
    updateQuickReplyType();
}

void MISChatMessageView::layoutSentAccessories() {
    checkMessageSendStatus();
    auto status = msgStatusButton();
    const CGRect bubble = bgBubbleImageView()->frame();
    CGRect s = status->frame();
    // Keeps 4 points between the button and the bubble. For a bubble starting at 184 the 32-point
    // button stands at 148 and ends at 180.
    s.origin.x = bubble.minX() - 4 - s.width();
    s.origin.y = bubble.midY() - s.height() / 2;
    status->setFrame(s);
}

void MISChatMessageView::addBubbleBackViews(bool received) {
    if (received) {
        // The order is the depth, back to front. The avatar button goes over both the avatar and
        // the mark so that neither covers it, and the bubble button over the bubble image. The
        // layouts add their content after this call, so it lies above the bubble.
        bubbleAdd(*this, avatarImageView());
        bubbleAdd(*this, replyStatusImageView());
        bubbleAdd(*this, avatarImageButton());
    }
    bubbleAdd(*this, bgBubbleImageView());
    bubbleAdd(*this, bgBubbleButton());
}

void MISChatMessageView::addBubbleFrontViews(bool received, double top) {
    // Comes after `setBubbleFrame` in the layouts, since the call below reads the bubble's frame
    // to place these views. The cast gives both branches one pointer type.
    bubbleAdd(*this, received ? std::static_pointer_cast<UIView>(quickReplyButton()) : msgStatusButton());
    layoutAccessories(received, top);
}

// Only moves views, without changing their depth, so the second picture pass can use it alone when
// the bubble has changed size.
void MISChatMessageView::layoutAccessories(bool received, double top) {
    if (received) layoutReceivedAccessories(top, bgBubbleImageView()->frame().maxX());
    else layoutSentAccessories();
}

void MISChatMessageView::setBubbleFrame(const CGRect& frame, bool received) {
    auto image = bgBubbleImageView();
    image->setImage(bubbleImage(received));
    image->setFrame(frame);
    // The button gets the image's frame, so the area that answers touches is the bubble as drawn.
    // Changing one frame without the other would break that.
    bgBubbleButton()->setFrame(frame);
}

void MISChatMessageView::setHeight(double height) {
    CGRect f = frame();
    f.size.height = height;
    setFrame(f);
}

// ---- Text -------------------------------------------------------------------------------------

void MISChatMessageView::layoutText(bool received) {
    // On a 320-point screen, a sent text measuring 100×20 without a time gives a bubble at x 184
    // and y 16, 124 wide and 36 high. It ends at 308, leaving 12 points to the edge, and its text
    // starts at 192. The row would be 36 + 32 = 68 high, so the minimum of 72 applies. The same
    // text received starts at 52, with its text at 68.
    const double top = layoutTimeLabel();
    addBubbleBackViews(received);
    auto label = contentLabel();
    bubbleAdd(*this, label);
    label->setText(message_->mContent);
    CGSize size;
    label->getSize(&size, nullptr, CGSize{kBubbleTextWidth, 0});
    // A very short text still gets 20 points, which makes the narrowest bubble 44 wide.
    const double w = std::max(size.width, 20.0), h = size.height;
    const double x = received ? kBubbleReceivedX : bubbleScreenWidth() - w - 36;
    const CGRect bubble{{x, top}, {w + 24, h + 16}};
    setBubbleFrame(bubble, received);
    label->setFrame(CGRect{{received ? 68 : bubble.minX() + 8, top + 8}, {w, h}});
    addBubbleFrontViews(received, top);
    setHeight(std::max(bubble.height() + 32, kBubbleMinRowHeight) + (isShowTimeLabel ? kBubbleTimeTagExtra : 0));
}

void MISChatMessageView::layoutStyleTextIn() { layoutText(true); }
void MISChatMessageView::layoutStyleTextOut() { layoutText(false); }

// ---- Picture ----------------------------------------------------------------------------------

void MISChatMessageView::layoutImageFirstPass(bool received) {
    const double top = layoutTimeLabel();
    addBubbleBackViews(received);
    auto picture = contentImageView();
    bubbleAdd(*this, picture);
    // The picture's size is not known yet, so the bubble is a provisional one. The sent bubble
    // starts 88 points from the right edge and is 76 wide, which leaves the same 12-point margin
    // as the other sent bubbles.
    const CGRect bubble{{received ? kBubbleReceivedX : bubbleScreenWidth() - 88, top}, {76, 68}};
    setBubbleFrame(bubble, received);
    picture->setFrame(CGRect{{bubble.minX() + (received ? 12 : 4), top + 4}, picture->frame().size});
    addBubbleFrontViews(received, top);
    setHeight(isShowTimeLabel ? 120 : 84);

    // The content is "thumbnail address#picture address", one address, or the name of
    // an own picture's file in the media cache.
    const std::string& content = message_->mContent;
    const size_t hash = content.find('#');
    // Only the part before "#" is loaded for the row; content without "#" is used whole.
    const std::string address =
        Utils::mediaAddressForContent(hash == std::string::npos ? content : content.substr(0, hash));
    thumbImage = UIImage::imageNamed("Message.Bundle/Thumb_Placeholder");
    // Loading may outlast the row, so the callback holds it weakly and does nothing once the row
    // is gone.
    std::weak_ptr<MISChatMessageView> weak = std::static_pointer_cast<MISChatMessageView>(shared_from_this());
    ImageLoader::setImageWithURL(picture, address, thumbImage,
                                 [weak, received](const std::shared_ptr<UIImage>& image, const std::string& error) {
                                     auto self = weak.lock();
                                     if (!self) return;
                                     // Both conditions count: a result without an error but also
                                     // without an image is treated as failed. `thumbImage` then
                                     // stays the placeholder, and the second pass still runs, with
                                     // no image.
                                     const bool loaded = error.empty() && image;
                                     if (loaded) self->thumbImage = image;
                                     self->layoutImageSecondPass(loaded ? image : nullptr, received);
                                 });
}

void MISChatMessageView::layoutImageSecondPass(const std::shared_ptr<UIImage>& image, bool received) {
    // The size used when there is no usable image. It gives a 37×29 bubble in a row of the minimum
    // height.
    CGSize size{21, 21};
    if (image) {
        const CGSize s = image->size();
        const double longSide = std::max(s.width, s.height);
        // Sizes whose longer side is below one point or infinite keep the 21×21 default, which
        // also keeps the division below away from zero.
        if (std::isfinite(longSide) && std::trunc(longSide) >= 1) {
            // The longer side is limited to 100 points, and smaller pictures are not enlarged. A
            // 400×300 picture has the scale 0.25 and becomes 100×75, in a bubble of 116×83 and,
            // without a time, a row of 115; a 50×40 one keeps its size.
            const double scale = std::min(100 / longSide, 1.0);
            size = CGSize{s.width * scale, s.height * scale};
        }
    }
    // Asked again because the bubble's y depends on the time label, and the first pass does not
    // keep that value.
    const double top = layoutTimeLabel();
    const CGRect bubble{{received ? kBubbleReceivedX : bubbleScreenWidth() - 28 - size.width, top},
                        {size.width + 16, size.height + 8}};
    setBubbleFrame(bubble, received);
    contentImageView()->setFrame(CGRect{{bubble.minX() + (received ? 12 : 4), top + 4}, size});
    layoutAccessories(received, top);
    setHeight(std::max(bubble.height() + 32, kBubbleMinRowHeight) + (isShowTimeLabel ? kBubbleTimeTagExtra : 0));
    // The row can now have another height than after the first pass. The delegate is told last,
    // when the frame it may read is final.
    if (auto d = delegate()) d->didRelayoutMessage(*this);
}

void MISChatMessageView::layoutStyleImageIn() { layoutImageFirstPass(true); }
void MISChatMessageView::layoutStyleImageOut() { layoutImageFirstPass(false); }

// ---- Flower -----------------------------------------------------------------------------------

std::string MISChatMessageView::flowerText(bool received) const {
    auto contacts = MISContactDataHandler::handler();
    if (received) {
        auto sender = contacts->getContact(message_->mSenderId);
        // An unknown sender leaves an empty name in the sentence; the sentence itself is still
        // shown.
        const std::string alias = sender ? sender->alias : std::string();
        return bubbleFill("%@奖励了%@一朵小红花。", {alias, MISSetting::sharedSetting()->childName.get()});
    }
    std::string names;
    for (size_t i = 0; i < message_->mReceivers.size(); ++i) {
        const auto& receiver = message_->mReceivers[i];
        if (!receiver) continue;
        // Receivers that are not known as parents, or whose child has no name, are left out. An
        // unknown contact passes through the cast as null.
        auto parent = std::dynamic_pointer_cast<MISContactParent>(contacts->getContact(receiver->receiverId));
        if (!parent || parent->childName.empty()) continue;
        // The separator goes in only when a name is there already, so skipped receivers leave no
        // stray mark. With an unnamed first receiver followed by A and B, the result is "A、B".
        names = i > 0 && !names.empty() ? bubbleFill("%@、%@", {names, parent->childName}) : parent->childName;
    }
    return bubbleFill("你奖励了%@一朵小红花。", {names});
}

void MISChatMessageView::layoutFlower(bool received) {
    const double top = layoutTimeLabel();
    addBubbleBackViews(received);
    auto label = contentLabel();
    bubbleAdd(*this, label);
    auto flower = contentImageView();
    bubbleAdd(*this, flower);
    // The text must be set before it is measured, because the bubble, the flower's place and the
    // row height all follow from its size.
    label->setText(flowerText(received));
    CGSize size;
    label->getSize(&size, nullptr, CGSize{kBubbleTextWidth, 0});
    const double w = size.width, h = size.height;
    // The 84 points beyond the text's height are 8 above it, 8 between text and flower, 60 for the
    // flower and 8 below. The row adds 32 to the bubble, hence the 116 further down.
    const CGRect bubble{{received ? kBubbleReceivedX : bubbleScreenWidth() - 12 - (w + 24), top}, {w + 24, h + 84}};
    setBubbleFrame(bubble, received);
    const CGRect text{{bubble.minX() + (received ? 16 : 8), top + 8}, {w, h}};
    label->setFrame(text);
    flower->setImage(UIImage::imageNamed("Message.Bundle/MessageFlower"));
    flower->setContentMode(UIViewContentMode::ScaleAspectFit);
    flower->setFrame(CGRect{{text.minX(), text.maxY() + 8}, {60, 60}});
    addBubbleFrontViews(received, top);
    setHeight(h + 116 + (isShowTimeLabel ? kBubbleTimeTagExtra : 0));
}

void MISChatMessageView::layoutStyleFlowerIn() { layoutFlower(true); }
void MISChatMessageView::layoutStyleFlowerOut() { layoutFlower(false); }

// ---- Voice --------------------------------------------------------------------------------------

void MISChatMessageView::layoutVoice(bool received) {
    const double top = layoutTimeLabel();
    addBubbleBackViews(received);
    auto voice = contentVoiceView();
    bubbleAdd(*this, voice);
    auto label = voiceLengthLabel();
    bubbleAdd(*this, label);

    const char* frames = received ? "Message.Bundle/MessageVoiceInPlayFrame0" : "Message.Bundle/MessageVoiceOutPlayFrame0";
    std::vector<std::shared_ptr<UIImage>> images;
    // Gives the names ending in 01, 02 and 03 with ".png". The last frame is also the picture
    // shown when nothing plays.
    for (int i = 1; i <= 3; ++i) images.push_back(UIImage::imageNamed(frames + std::to_string(i) + ".png"));
    voice->setAnimationImages(images);
    voice->setNormalImage(images.back());
    voice->setSoundURL(message_->mContent);

    // The label shows the length as it came; the bubble grows with it only up to the
    // longest voice a recording can make, so no length from outside stretches a row
    // past the screen or gives it a negative width.
    label->setText(std::to_string(message_->length) + "\"");
    const double lw = MISCommen::mis_widthWithFont(label->text(), label->font(), CGSize{1000, 15});
    // At least 1, because it is the divisor in both width formulas below.
    const double max = static_cast<double>(std::max<int64_t>(1, QXAudioRecorder::maxVoiceLength()));
    const double seconds = std::clamp(static_cast<double>(message_->length), 0.0, max);
    constexpr double kVoiceBubbleHeight = 37, kVoiceLabelHeight = 15, kVoiceIconSide = 21;

    CGRect bubble;
    CGRect icon;
    CGRect length;
    if (received) {
        // Grows evenly from 45 points at zero seconds to 204 at the maximum, which is the widest
        // text bubble's 180 + 24. With a maximum of 60, a voice of 30 seconds gives 79.5 + 45 =
        // 124.5. The length label stands outside, 4 points to the right.
        bubble = CGRect{{kBubbleReceivedX, top}, {seconds * 159 / max + 45, kVoiceBubbleHeight}};
        icon = CGRect{{bubble.minX() + 16, top + 8}, {kVoiceIconSide, kVoiceIconSide}};
        length = CGRect{{bubble.maxX() + 4, bubble.midY() - kVoiceLabelHeight / 2}, {lw, kVoiceLabelHeight}};
    } else {
        // A sent bubble carries its length label inside, so its inner width starts at label plus
        // icon and grows to 180. For a 20-point label, a maximum of 60 and 30 seconds it is 41 +
        // 139 × 0.5 = 110.5, and the bubble is 134.5 wide.
        const double inner = (lw + kVoiceIconSide) + (kBubbleTextWidth - (lw + kVoiceIconSide)) * seconds / max;
        bubble = CGRect{{bubbleScreenWidth() - 36 - inner, top}, {inner + 24, kVoiceBubbleHeight}};
        // The icon sits at the right end of the inner width with the label directly to its left,
        // so a longer voice adds its space on the left.
        icon = CGRect{{bubble.minX() + 8 + inner - kVoiceIconSide, top + 8}, {kVoiceIconSide, kVoiceIconSide}};
        length = CGRect{{icon.minX() - lw, bubble.midY() - kVoiceLabelHeight / 2}, {lw, kVoiceLabelHeight}};
    }
    setBubbleFrame(bubble, received);
    voice->setFrame(icon);
    label->setFrame(length);
    if (received) {
        bubbleAdd(*this, quickReplyButton());
        // Uses the label's right edge instead of the bubble's, or the reply button would cover the
        // length. This is why the voice layout does not go through `addBubbleFrontViews`.
        layoutReceivedAccessories(top, length.maxX());
    } else {
        bubbleAdd(*this, msgStatusButton());
        layoutSentAccessories();
    }
    // The bubble has a fixed height of 37, so the row is 37 + 32 whatever the length of the voice.
    setHeight(69 + (isShowTimeLabel ? kBubbleTimeTagExtra : 0));
}

void MISChatMessageView::layoutStyleVoiceIn() { layoutVoice(true); }
void MISChatMessageView::layoutStyleVoiceOut() { layoutVoice(false); }
