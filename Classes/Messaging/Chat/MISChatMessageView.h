#pragma once
// One row of a chat: a view as wide as the screen that shows one message as a bubble
// whose look follows the content and the direction (sent by the signed-in user or
// received), with the sender's avatar beside received bubbles, an optional time tag
// centred above, and a send-status button beside sent ones. The row lays itself out
// once, when it is given its message, and sets its own height, which its owner keeps
// as the row height; a picture bubble lays itself out again when its thumbnail loads
// and tells the delegate.
//
// Styles 1 to 8 (text, picture, voice, flower) are laid out here, a voice row around
// its icon (MISVoiceView), which fetches and plays the voice itself; the six news cards
// (1001 to 1006) in MISChatMessageViewNews.cpp. The send-status and quick-reply states,
// the pressed look and every touch hand-over live in MISChatMessageViewInteraction.cpp.
#include "Messaging/Chat/MISMessageLable.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
class UIControl;
class UIGestureRecognizer;
class UIImage;
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISChatMessageView;
class MISFavoriteMessage;
class MISMessage;
class MISMessageTimeLabel;
class MISVoiceView;

// The layout of a row: 1 to 8 text, picture, voice and flower, odd received and even
// sent; 1001 to 1006 the news templates; 0 anything else (nothing is laid out).
enum class ChatMessageStyle : int64_t {
    None = 0,
    TextIn = 1,
    TextOut = 2,
    ImageIn = 3,
    ImageOut = 4,
    VoiceIn = 5,
    VoiceOut = 6,
    FlowerIn = 7,
    FlowerOut = 8,
    NewsSingle1 = 1001,
    NewsSingle2 = 1002,
    NewsSingle3 = 1003,
    NewsMulti1 = 1004,
    NewsMulti2 = 1005,
    NewsMulti3 = 1006,
};

// Every call is optional.
class MISChatMessageViewDelegate {
public:
    virtual ~MISChatMessageViewDelegate() = default;
    // The avatar was tapped: the sender's id.
    virtual void didGoUserPage(int64_t userId) { (void)userId; }
    // A picture bubble re-laid itself out after its thumbnail arrived.
    virtual void didRelayoutMessage(MISChatMessageView& view) { (void)view; }
    virtual void didQuickReplyMessageWithContent(MISChatMessageView& view, const std::string& content) {
        (void)view, (void)content;
    }
    virtual void didCheckMessageStatusGroupMessage(MISChatMessageView& view) { (void)view; }
    virtual void didReSendMessage(MISChatMessageView& view) { (void)view; }
    virtual void didClickdNewsURL(MISChatMessageView& view, const std::string& url) { (void)view, (void)url; }
    // A bubble, its text or a news card was long-pressed: the view to point the menu at.
    virtual void showMenuFormView(MISChatMessageView& view, const std::shared_ptr<platform::ui::UIView>& fromView,
                                  ChatMessageStyle style) {
        (void)view, (void)fromView, (void)style;
    }
    virtual void didclickedWithHttp(MISChatMessageView& view, const std::string& url) { (void)view, (void)url; }
    virtual void didclickedWithTel(MISChatMessageView& view, const std::string& tel) { (void)view, (void)tel; }
    virtual void didClicekWithImageView(MISChatMessageView& view,
                                        const std::shared_ptr<platform::ui::UIImageView>& imageView) {
        (void)view, (void)imageView;
    }
};

class MISChatMessageView : public platform::ui::UIView, public MISMessageLableDelegate {
public:
    // A chat row: lays the message out at once (before the delegate is set).
    static std::shared_ptr<MISChatMessageView> initWithMessage(const std::shared_ptr<MISMessage>& message,
                                                               bool isMulTopic, bool isShowTime, int64_t index,
                                                               const std::shared_ptr<MISChatMessageViewDelegate>& delegate);
    // A saved favourite, shown with its time tag: identity 0 as the user's own message,
    // 1 as the contact's.
    static std::shared_ptr<MISChatMessageView> initWithMessage(const std::shared_ptr<MISFavoriteMessage>& favorite,
                                                               const std::shared_ptr<MISChatMessageViewDelegate>& delegate);
    ~MISChatMessageView() override;

    // 14, 16 or 18 points for the setting's font size 0, 1 or 2; 14 for any other.
    static double contentFontSize();
    ChatMessageStyle styleWithMessage(const std::shared_ptr<MISMessage>& message) const;

    const std::shared_ptr<MISMessage>& message() const { return message_; }
    // Stores the message and lays it out by its style; the same message again does nothing.
    void setMessage(const std::shared_ptr<MISMessage>& message);

    bool isMulTopic = false;
    bool isFavorite = false;
    bool isShowTimeLabel = false;
    int64_t index() const { return index_; }
    // The send-status button's state: 0 shown without an icon (no receivers), 1 hidden,
    // 2 failed (taps offer resending), 3 sent to a group (taps open its status).
    // Changed through setStatusType, which shows it.
    int64_t statusType = 0;
    // The quick-reply button's and reply mark's state: 1 neither, 2 the button, 3 to 5
    // the mark of the chosen phrase. Changed through setQReplyType, which shows it.
    int64_t qReplyType = 0;
    // The picture a picture bubble shows: the placeholder, then the loaded thumbnail.
    std::shared_ptr<platform::ui::UIImage> thumbImage;
    std::shared_ptr<MISChatMessageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISChatMessageViewDelegate>& d) { delegate_ = d; }

    // Subviews, made on first use.
    std::shared_ptr<platform::ui::UIImageView> avatarImageView();
    std::shared_ptr<platform::ui::UIButton> avatarImageButton();
    std::shared_ptr<platform::ui::UIImageView> bgBubbleImageView();
    std::shared_ptr<platform::ui::UIButton> bgBubbleButton();
    std::shared_ptr<MISMessageLable> contentLabel();
    std::shared_ptr<platform::ui::UILabel> voiceLengthLabel();
    std::shared_ptr<platform::ui::UIImageView> contentImageView();
    std::shared_ptr<MISVoiceView> contentVoiceView();
    std::shared_ptr<platform::ui::UIButton> quickReplyButton();
    std::shared_ptr<platform::ui::UIImageView> replyStatusImageView();
    std::shared_ptr<platform::ui::UIButton> msgStatusButton();
    std::shared_ptr<MISMessageTimeLabel> timeLabel();
    std::shared_ptr<platform::ui::UIView> newsMaskView();

    // ---- Layouts by style ----
    void layoutStyleTextIn();
    void layoutStyleTextOut();
    void layoutStyleImageIn();
    void layoutStyleImageOut();
    void layoutStyleVoiceIn();
    void layoutStyleVoiceOut();
    void layoutStyleFlowerIn();
    void layoutStyleFlowerOut();
    void layoutStyleNewsSingle1();
    void layoutStyleNewsSingle2();
    void layoutStyleNewsSingle3();
    void layoutStyleNewsMulti1();
    void layoutStyleNewsMulti2();
    void layoutStyleNewsMulti3();
    // A news article's button was tapped: its address goes to the delegate.
    void clickArticle(platform::ui::UIControl& sender);

    // ---- Status, quick reply and touches (the interaction part) ----
    // Sent bubbles: failed (2) when any receiver failed or went unacknowledged, else
    // 3 in a group conversation and 1 in a one-to-one; nothing without receivers.
    void checkMessageSendStatus();
    // Both do nothing when the value does not change.
    void setStatusType(int64_t type);
    void setQReplyType(int64_t type);
    // Received bubbles: the quick-reply button stays hidden.
    void updateQuickReplyType();
    // The pressed look of text, picture, voice and flower bubbles.
    void setBgBubbleImageViewHighlighted(bool highlighted);
    void goUser();
    void doQuickReplyMessage();
    void doCheckMsgStatus();
    void bgBubbleButtonTouchUpInside();
    void bgBubbleButtonTouchDown();
    void bgBubbleButtonTouchDragOutside();
    void longPressBubbleButton(platform::ui::UIGestureRecognizer& recognizer);
    // A news card's article was long-pressed: the card's mask and the menu.
    void longPressNewsBg(platform::ui::UIGestureRecognizer& recognizer);
    void sendMessageStatusChanged(const platform::Notification& note);
    void whenSharedMenuHiden();
    // MISMessageLableDelegate
    void didLongPressLabel(MISMessageLable& label) override;
    void didSelectLinkWithURL(MISMessageLable& label, const std::string& url) override;

private:
    void observeNotifications();
    // The time tag (shown or hidden) and the top of the content below it.
    double layoutTimeLabel();
    // Received rows: the avatar at the top, the reply mark on its corner, the hidden
    // quick-reply button right of `rightEdge`, centred on the bubble.
    void layoutReceivedAccessories(double top, double rightEdge);
    // Sent rows: the status button left of the bubble, centred on it.
    void layoutSentAccessories();
    // Each style's views below its content (avatar, reply mark, bubble) and above it
    // (the quick-reply or the status button, placed by the bubble).
    void addBubbleBackViews(bool received);
    void addBubbleFrontViews(bool received, double top);
    void layoutAccessories(bool received, double top);
    void setBubbleFrame(const platform::ui::CGRect& frame, bool received);
    void setHeight(double height);
    void layoutText(bool received);
    void layoutImageFirstPass(bool received);
    void layoutImageSecondPass(const std::shared_ptr<platform::ui::UIImage>& image, bool received);
    void layoutFlower(bool received);
    // The voice icon, the length label and a bubble as long as the voice.
    void layoutVoice(bool received);
    std::string flowerText(bool received) const;
    // News cards: the white panel at `top`, an article's button, the grey mask over the
    // panel, and the panel's and the row's heights once the content is placed.
    std::shared_ptr<platform::ui::UIImageView> addNewsCard(double top);
    void addNewsArticleButton(const std::shared_ptr<platform::ui::UIView>& card, const platform::ui::CGRect& frame,
                              const std::string& url);
    void addNewsMask(const std::shared_ptr<platform::ui::UIView>& card);
    void finishNewsCard(const std::shared_ptr<platform::ui::UIView>& card, double cardHeight);
public:
    // One article of a news item (defined with the card layouts).
    struct NewsArticle;

private:
    // A one-article card `cardHeight` high at the content top, with the first article;
    // none (and nothing laid out) when there is no article to show.
    std::shared_ptr<platform::ui::UIImageView> beginSingleNewsCard(double cardHeight, NewsArticle& first);
    // A list card: every article `edgeHeight` high when first or last and `middleHeight`
    // between, with its separator on top and its button over it; `row` adds the rest of
    // an article (its index and its top given).
    using NewsRow = std::function<void(const std::shared_ptr<platform::ui::UIView>& card, const NewsArticle& article,
                                       size_t index, double y)>;
    void layoutNewsList(double edgeHeight, double middleHeight, const NewsRow& row);

    std::shared_ptr<MISMessage> message_;
    int64_t index_ = 0;
    std::weak_ptr<MISChatMessageViewDelegate> delegate_;

    std::shared_ptr<platform::ui::UIImageView> avatarImageView_;
    std::shared_ptr<platform::ui::UIButton> avatarImageButton_;
    std::shared_ptr<platform::ui::UIImageView> bgBubbleImageView_;
    std::shared_ptr<platform::ui::UIButton> bgBubbleButton_;
    std::shared_ptr<MISMessageLable> contentLabel_;
    std::shared_ptr<platform::ui::UILabel> voiceLengthLabel_;
    std::shared_ptr<platform::ui::UIImageView> contentImageView_;
    std::shared_ptr<MISVoiceView> contentVoiceView_;
    std::shared_ptr<platform::ui::UIButton> quickReplyButton_;
    std::shared_ptr<platform::ui::UIImageView> replyStatusImageView_;
    std::shared_ptr<platform::ui::UIButton> msgStatusButton_;
    std::shared_ptr<MISMessageTimeLabel> timeLabel_;
    std::shared_ptr<platform::ui::UIView> newsMaskView_;
};
