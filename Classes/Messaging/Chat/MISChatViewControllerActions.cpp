// What the chat screen does when the teacher acts on one message: the long-press menu
// of a bubble (copy, delete, keep, play mode), the avatars, the call sheet of a tapped
// number, quick replies and the contact-request alert.
//
// The menu acts on the message it was opened for, held weakly: rows are rebuilt on every
// change of the conversation, and an item chosen after its message went (deleted, or the
// conversation reloaded) must not act on whichever message took its place.
#include "Messaging/Chat/MISChatViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Messaging/Favorites/MISFavoriteViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITextField.h"

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr const char* kChatActionCopy = "goCopy";
constexpr const char* kChatActionDelete = "goDelete";
constexpr const char* kChatActionPlayMode = "goChagePlayMode";
constexpr const char* kChatActionFavorite = "goFavorite";

bool chatActionIsNews(ChatMessageStyle style) {
    const auto code = static_cast<int64_t>(style);
    return code >= 1001 && code <= 1006;
}

void chatActionPush(MISChatViewController& screen, const std::shared_ptr<UIViewController>& page) {
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = screen.navigationController()) stack->pushViewController(page, true);
}

} // namespace

std::shared_ptr<MISMessage> MISChatViewController::messageInConversation(const std::shared_ptr<MISMessage>& message) {
    if (!message) return nullptr;
    const auto& shown = MISMessageDataHandler::handler()->messageArray();
    return std::find(shown.begin(), shown.end(), message) != shown.end() ? message : nullptr;
}

// ---- The menu ---------------------------------------------------------------------------------------------

void MISChatViewController::showMenuFormView(MISChatMessageView& view, const std::shared_ptr<UIView>& fromView,
                                             ChatMessageStyle style) {
    auto message = messageInConversation(view.message());
    if (!message || !fromView) return;
    becomeFirstResponder();

    // Kept copies are known by the server's id: a message without one cannot be kept.
    const bool keepable = message->mOriginateMessageID() > 0;
    std::vector<UIMenuItem> items;
    if (style == ChatMessageStyle::TextIn || style == ChatMessageStyle::TextOut) {
        items = {{"复制", kChatActionCopy}, {"删除", kChatActionDelete}};
    } else if (style == ChatMessageStyle::VoiceIn || style == ChatMessageStyle::VoiceOut) {
        const bool speaker = MISSetting::sharedSetting()->isSpeakerMode;
        items = {{speaker ? "听筒播放" : "扬声器播放", kChatActionPlayMode}, {"删除", kChatActionDelete}};
    } else {
        items = {{"删除", kChatActionDelete}};
    }
    if (keepable && !chatActionIsNews(style)) items.push_back({"收藏", kChatActionFavorite});

    currentMessage = message;
    auto menu = UIMenuController::sharedMenuController();
    menu->setMenuItems(std::move(items));
    menu->update();
    menu->setTargetRect(fromView->convertRectToView(fromView->bounds(), &view), view.shared_from_this());
    menu->setMenuVisible(true, true);
}

bool MISChatViewController::canPerformAction(const std::string& action) {
    // The text view's own editing menu keeps working while it has the focus.
    if (auto text = inputBarView()->textView()->internalTextView(); text->isFirstResponder())
        return text->canPerformAction(action);
    return action == kChatActionCopy || action == kChatActionDelete || action == kChatActionPlayMode ||
           action == kChatActionFavorite;
}

void MISChatViewController::performMenuAction(const std::string& action) {
    if (action == kChatActionCopy) goCopy();
    else if (action == kChatActionDelete) goDelete();
    else if (action == kChatActionPlayMode) goChagePlayMode();
    else if (action == kChatActionFavorite) goFavorite();
}

void MISChatViewController::goCopy() {
    if (auto message = messageInConversation(currentMessage.lock()))
        UIPasteboard::generalPasteboard()->setString(message->mContent);
}

void MISChatViewController::goDelete() {
    auto message = messageInConversation(currentMessage.lock());
    if (!message) return;
    auto data = MISMessageDataHandler::handler();
    // The handler stores, tells the server and posts the update on which the rows are rebuilt.
    data->deleteMessage(message, data->topic);
}

void MISChatViewController::goChagePlayMode() {
    if (!messageInConversation(currentMessage.lock())) return;
    auto setting = MISSetting::sharedSetting();
    setting->isSpeakerMode = !setting->isSpeakerMode;
    QXAudioPlayer::setPlayMode(setting->isSpeakerMode ? 0 : 1);
}

void MISChatViewController::goFavorite() {
    auto message = messageInConversation(currentMessage.lock());
    // Without the server's id the manager could keep nothing: no folder list to choose from.
    if (!message || message->mOriginateMessageID() <= 0) return;
    MISMessageDataHandler::handler()->currentMessage = message;
    MISFavoriteManager::manager()->favoriteAction = MISFavoriteManager::kActionSaveMessage;
    chatActionPush(*this, MISFavoriteViewController::create());
}

// ---- Avatars, numbers, quick replies ----------------------------------------------------------------------

void MISChatViewController::didGoUserPage(int64_t userId) {
    if (userId == MISSetting::sharedSetting()->userId)
        chatActionPush(*this, MISUserInfoViewController::create());
    else
        chatActionPush(*this, MISContactDetailViewController::initWithUserId(userId));
}

void MISChatViewController::didclickedWithTel(MISChatMessageView&, const std::string& tel) {
    MISMessageDataHandler::handler()->tempPhoneNumber = tel;
    auto sheet = Utils::sheetWithTitle("拨打电话？", sharedAs<UIActionSheetDelegate>(this), std::string("取消"),
                                       "呼叫" + tel);
    sheet->setTag(kTagCallSheet);
    sheet->showInView(view());
}

void MISChatViewController::didQuickReplyMessageWithContent(MISChatMessageView& view, const std::string& content) {
    if (auto message = messageInConversation(view.message()))
        MISMessageDataHandler::handler()->quickReply(message, content);
}

void MISChatViewController::didclickedWithUserId(MISChatMessageView&, int64_t userId) {
    relaContactId = userId;
    auto alert = Utils::alertWithTitle("添加联系人", "打个招呼吧，对方确认后就可以添加为联系人",
                                       sharedAs<UIAlertViewDelegate>(this), std::string("取消"), {"确定"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->setTag(kTagAddContactAlert);
    alert->show();
}

void MISChatViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    if (sheet.tag() == kTagCallSheet && buttonIndex == 0)
        Utils::callPhone(MISMessageDataHandler::handler()->tempPhoneNumber);
}

void MISChatViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    if (alert.tag() != kTagAddContactAlert || buttonIndex != 1) return;
    auto field = alert.textFieldAtIndex(0);
    MISMessageHandler::handler()->addContact(relaContactId, field ? field->text() : "");
    MISMessageDataHandler::handler()->deleteNoteMessages();
}
