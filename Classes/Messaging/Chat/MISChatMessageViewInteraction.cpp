// What a chat row does when the user touches it or its message changes: the send-status
// icon beside sent bubbles with its resend sheet, the quick-reply button and reply mark
// of received bubbles, the pressed look of the bubble, and the hand-over of taps, long
// presses and link taps to the delegate. The row decides nothing about what follows:
// menus, resending, the photo browser, web pages and calls are the delegate's.
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISVoiceView.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Shell/UIActionSheet+Block.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIGestureRecognizer.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIWindow.h"

#include <array>

using namespace platform::ui;

namespace {

constexpr int64_t kInteractionQuickReplySheetTag = 1002;
constexpr int64_t kInteractionResendSheetTag = 1003;

constexpr std::array<const char*, 3> kInteractionQuickReplies{"已收到，谢谢老师。", "谢谢老师关心。", "老师您辛苦了。"};

bool interactionIsReceived(ChatMessageStyle style) {
    return style == ChatMessageStyle::TextIn || style == ChatMessageStyle::ImageIn ||
           style == ChatMessageStyle::VoiceIn || style == ChatMessageStyle::FlowerIn;
}

bool interactionIsSent(ChatMessageStyle style) {
    return style == ChatMessageStyle::TextOut || style == ChatMessageStyle::ImageOut ||
           style == ChatMessageStyle::VoiceOut || style == ChatMessageStyle::FlowerOut;
}

// A receiver whose copy did not get through: the send failed at once (network down) or
// the server never acknowledged it within the delivery check.
bool interactionUndelivered(const MISMessageRecevier& receiver) {
    return receiver.msgState == MISReceiverState::Failed || receiver.msgState == MISReceiverState::NoAck;
}

std::shared_ptr<UIView> interactionKeyWindow() {
    return UIApplication::sharedApplication()->keyWindow();
}

} // namespace

// ---- Send status --------------------------------------------------------------------------------

void MISChatMessageView::checkMessageSendStatus() {
    if (!message_ || message_->mReceivers.empty()) return;
    bool failed = false;
    for (const auto& receiver : message_->mReceivers)
        if (receiver && interactionUndelivered(*receiver)) failed = true;
    if (failed) setStatusType(2);
    else setStatusType(isMulTopic ? 3 : 1);
}

void MISChatMessageView::setStatusType(int64_t type) {
    if (type == statusType) return;
    statusType = type;
    auto button = msgStatusButton();
    switch (type) {
    case 0:
        button->setHidden(false);
        button->setImage(nullptr, UIControlStateNormal);
        button->setAccessibilityLabel("");
        break;
    case 2:
        button->setHidden(false);
        button->setImage(UIImage::imageNamed("Message.Bundle/Msg_send_status_failed.png"), UIControlStateNormal);
        button->setAccessibilityLabel("发送失败");
        break;
    case 3:
        button->setHidden(false);
        button->setImage(UIImage::imageNamed("Message.Bundle/Msg_send_status_success.png"), UIControlStateNormal);
        button->setAccessibilityLabel("发送成功");
        break;
    default:
        button->setHidden(true);
        button->setImage(nullptr, UIControlStateNormal);
        button->setAccessibilityLabel("");
        break;
    }
}

void MISChatMessageView::sendMessageStatusChanged(const platform::Notification& note) {
    const auto* changed = std::any_cast<std::shared_ptr<MISMessage>>(&note.object);
    if (!changed || !*changed || *changed != message_) return;
    checkMessageSendStatus();
}

void MISChatMessageView::doCheckMsgStatus() {
    if (statusType == 3) {
        if (auto d = delegate()) d->didCheckMessageStatusGroupMessage(*this);
        return;
    }
    if (statusType != 2) return;
    auto sheet = Utils::sheetWithTitle("重新发送", nullptr, "取消", std::nullopt, {"确定"});
    sheet->setTag(kInteractionResendSheetTag);
    // The sheet keeps the row (only while it is shown): the answer goes with this row's
    // own message even when the chat rebuilt its rows meanwhile.
    auto self = std::static_pointer_cast<MISChatMessageView>(shared_from_this());
    Block::showInView(sheet, interactionKeyWindow(), [self](int64_t index) {
        if (index != 0) return;
        // The icon stays until the message's next state change says otherwise.
        if (auto d = self->delegate()) d->didReSendMessage(*self);
    });
}

// ---- Quick reply ------------------------------------------------------------------------------------

void MISChatMessageView::setQReplyType(int64_t type) {
    auto button = quickReplyButton(); // made first: its creation starts the state at 1
    if (type == qReplyType) return;
    qReplyType = type;
    auto mark = replyStatusImageView();
    const char* markName = nullptr;
    switch (type) {
    case 3: markName = "Message.Bundle/Reply_type_3.png"; break;
    case 4: markName = "Message.Bundle/Reply_type_2.png"; break;
    case 5: markName = "Message.Bundle/Reply_type_1.png"; break;
    default: break;
    }
    if (type == 2) {
        button->setImage(UIImage::imageNamed("Message.Bundle/Msg_quick_reply_btn.png"), UIControlStateNormal);
        button->setImage(UIImage::imageNamed("Message.Bundle/Msg_quick_reply_btn_pressed.png"),
                         UIControlStateHighlighted);
    }
    button->setHidden(type != 2);
    mark->setImage(markName ? UIImage::imageNamed(markName) : nullptr);
    mark->setHidden(markName == nullptr);
}

void MISChatMessageView::updateQuickReplyType() { quickReplyButton()->setHidden(true); }

void MISChatMessageView::doQuickReplyMessage() {
    if (qReplyType != 2) return;
    std::vector<std::string> phrases(kInteractionQuickReplies.begin(), kInteractionQuickReplies.end());
    auto sheet = Utils::sheetWithTitle("快速回复", nullptr, "取消", std::nullopt, phrases);
    sheet->setTag(kInteractionQuickReplySheetTag);
    auto self = std::static_pointer_cast<MISChatMessageView>(shared_from_this()); // as for resending
    Block::showInView(sheet, interactionKeyWindow(), [self](int64_t index) {
        if (index < 0 || index >= static_cast<int64_t>(kInteractionQuickReplies.size())) return;
        self->setQReplyType(index + 3);
        if (auto d = self->delegate())
            d->didQuickReplyMessageWithContent(*self, kInteractionQuickReplies[static_cast<size_t>(index)]);
    });
}

// ---- Pressed look -------------------------------------------------------------------------------------

void MISChatMessageView::setBgBubbleImageViewHighlighted(bool highlighted) {
    const ChatMessageStyle style = styleWithMessage(message_);
    std::shared_ptr<UIImage> image;
    if (interactionIsReceived(style)) {
        image = UIImage::imageNamed(highlighted ? "Message.Bundle/MessageBubbleInBgHL" : "Message.Bundle/MessageBubbleInBg")
                    ->stretchableImageWithLeftCapWidth(17, 10);
    } else if (interactionIsSent(style)) {
        image = UIImage::imageNamed(highlighted ? "Message.Bundle/MessageBubbleOutBgHL"
                                                : "Message.Bundle/MessageBubbleOutBg")
                    ->stretchableImageWithLeftCapWidth(7, 10);
    } else {
        return;
    }
    bgBubbleImageView()->setImage(image);
}

void MISChatMessageView::bgBubbleButtonTouchDown() {
    // Text and flower bubbles look pressed only during a long press.
    const auto style = static_cast<int64_t>(styleWithMessage(message_));
    if (style >= 3 && style <= 6) setBgBubbleImageViewHighlighted(true);
}

void MISChatMessageView::bgBubbleButtonTouchDragOutside() { setBgBubbleImageViewHighlighted(false); }

// ---- Taps and long presses ------------------------------------------------------------------------------

void MISChatMessageView::bgBubbleButtonTouchUpInside() {
    setBgBubbleImageViewHighlighted(false);
    const ChatMessageStyle style = styleWithMessage(message_);
    if (style == ChatMessageStyle::VoiceIn || style == ChatMessageStyle::VoiceOut) {
        // Playback answers the tap itself, with or without a delegate.
        contentVoiceView()->togglePlayOrStop();
    } else if (style == ChatMessageStyle::ImageIn || style == ChatMessageStyle::ImageOut) {
        if (auto d = delegate()) d->didClicekWithImageView(*this, contentImageView());
    }
}

void MISChatMessageView::goUser() {
    if (!message_) return;
    if (auto d = delegate()) d->didGoUserPage(message_->mSenderId);
}

void MISChatMessageView::longPressBubbleButton(UIGestureRecognizer& recognizer) {
    if (isFavorite || recognizer.state() != UIGestureRecognizerState::Began) return;
    setBgBubbleImageViewHighlighted(true);
    if (auto d = delegate()) d->showMenuFormView(*this, bgBubbleButton(), styleWithMessage(message_));
}

void MISChatMessageView::didLongPressLabel(MISMessageLable&) {
    // A favourite's text still offers its menu (copying the text is all it has).
    setBgBubbleImageViewHighlighted(true);
    if (auto d = delegate()) d->showMenuFormView(*this, bgBubbleButton(), styleWithMessage(message_));
}

void MISChatMessageView::longPressNewsBg(UIGestureRecognizer& recognizer) {
    if (isFavorite || recognizer.state() != UIGestureRecognizerState::Began) return;
    auto mask = newsMaskView();
    mask->setHidden(false);
    if (auto d = delegate()) d->showMenuFormView(*this, mask, styleWithMessage(message_));
}

void MISChatMessageView::whenSharedMenuHiden() {
    setBgBubbleImageViewHighlighted(false);
    newsMaskView()->setHidden(true);
}

// ---- Links -------------------------------------------------------------------------------------------------

void MISChatMessageView::didSelectLinkWithURL(MISMessageLable&, const std::string& url) {
    // "URL:<address>" or "TEL:<number>"; the address keeps the colon of its scheme.
    const auto link = MISMessageLable::linkTarget(url);
    auto d = delegate();
    if (!link || !d) return;
    if (link->kind == "URL") d->didclickedWithHttp(*this, link->value);
    else if (link->kind == "TEL") d->didclickedWithTel(*this, link->value);
}
