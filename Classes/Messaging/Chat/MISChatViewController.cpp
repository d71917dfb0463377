#include "Messaging/Chat/MISChatViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Chat/MISTopicGroup.h"
#include "Data/Chat/MISTopicMulti.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISAddInputPadView.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Messaging/Chat/MISInputBarView.h"
#include "Messaging/Chat/MISPostSMSViewController.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISSignInForm.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/Create.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {

constexpr unsigned kChatLayoutAnimation =
    UIViewAnimationOptionBeginFromCurrentState | UIViewAnimationOptionAllowUserInteraction |
    UIViewAnimationOptionLayoutSubviews;
constexpr double kChatModeAnimationDuration = 0.25;

CGRect chatScreenBounds() { return UIScreen::mainScreen()->bounds(); }

std::shared_ptr<MISMessageDataHandler> chatData() { return MISMessageDataHandler::handler(); }

// A contact's title: the remark name, or the registered name for a contact without one
// (a public account never has one), so no chat is left untitled.
std::string contactTitle(const MISContactUser& contact) { return contact.displayName().value_or(""); }

CGRect withMinY(CGRect frame, double y) {
    frame.origin.y = y;
    return frame;
}

CGRect withHeight(CGRect frame, double height) {
    frame.size.height = height;
    return frame;
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------------------

std::shared_ptr<MISChatViewController> MISChatViewController::create() {
    auto screen = platform::ui::create<MISChatViewController>();
    screen->commonInit();
    if (auto topic = chatData()->topic) {
        screen->setTitle(topic->getContactIds().size() < 2 ? topic->mTopicTilte : countTitle(*topic));
        screen->isShowFlower = topicHasPresetParent(*topic);
    } else {
        // Nothing open: nothing to name, and nothing to send to.
        screen->setTitle("");
    }
    return screen;
}

std::shared_ptr<MISChatViewController> MISChatViewController::initWithUser(const std::shared_ptr<MISContactUser>& user) {
    auto screen = platform::ui::create<MISChatViewController>();
    screen->commonInit();
    screen->contactUser = user;
    auto data = chatData();
    data->topic = user ? data->getTopicWithContactId(user->contactID, static_cast<int16_t>(MISTopicReceiverType::Contact))
                       : nullptr;
    if (data->topic) screen->setTitle(data->topic->mTopicTilte);
    else screen->setTitle(user ? contactTitle(*user) : "");
    screen->isShowFlower = user && user->isPreset && user->contactType == 2;
    return screen;
}

MISChatViewController::~MISChatViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    endVoiceFlow();
}

void MISChatViewController::commonInit() {
    messageItems_.clear();
    messageItems_.reserve(10);
    editType_ = kEditText;
    observeNotifications();
    setUpVoiceFlow();
}

void MISChatViewController::observeNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::UIKeyboardWillShowNotification,
                       weakAction(this, &MISChatViewController::showKeyboardNotify));
    center.addObserver(this, platform::UIKeyboardWillHideNotification,
                       weakAction(this, &MISChatViewController::hideKeyboardNotify));
    center.addObserver(this, MISNotifyDeleteContact, weakAction(this, &MISChatViewController::updateView));
    center.addObserver(this, MISNotifyContactUpdate, weakAction(this, &MISChatViewController::updateView));
    center.addObserver(this, MISNotifyModifyContactAlias,
                       weakAction(this, &MISChatViewController::updateChatViewTitle));
    center.addObserver(this, MISNotifyModifyTopicTitle, weakAction(this, &MISChatViewController::updateChatViewTitle));
    center.addObserver(this, MISChatMessageRefreshNotify, weakAction(this, &MISChatViewController::refreshMessageNotify));
    center.addObserver(this, MISChatMessageLoadMoreNotify,
                       weakAction(this, &MISChatViewController::loadMoreMessageNotify));
    center.addObserver(this, MISChatMessageHistoryLostNotify,
                       weakAction(this, &MISChatViewController::historyLostNotify));
}

std::string MISChatViewController::countTitle(const MISTopic& topic) {
    return topic.mTopicTilte + "(" + std::to_string(topic.getContactIds().size()) + "人)";
}

bool MISChatViewController::topicHasPresetParent(const MISTopic& topic) {
    auto contacts = MISContactDataHandler::handler();
    for (int64_t id : topic.getContactIds())
        if (auto contact = contacts->getContact(id); contact && contact->isPreset && contact->contactType == 2)
            return true;
    return false;
}

// ---- Screen -------------------------------------------------------------------------------------------

CGRect MISChatViewController::tableRect() {
    const CGRect screen = chatScreenBounds();
    return CGRect{{0, 0}, {screen.width(), screen.height() - 20 - 44 - kInputBarHeight}};
}

void MISChatViewController::viewDidLoad() {
    // A plain table without separators in place of the base's grouped one.
    auto table = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(UIColor::clearColor());
    table->setDataSource(sharedAs<UITableViewDataSource>(this));
    table->setDelegate(sharedAs<UITableViewDelegate>(this));
    setTable(table);
    MISTableViewController::viewDidLoad();
    view()->addSubview(chatFooterView());
    // Above everything: while shown it covers the table and the input bar.
    view()->addSubview(voiceStatusView());
    chatData()->fetchRefreshMessages();
}

std::shared_ptr<UIBarButtonItem> MISChatViewController::rightBarButtonItem() {
    auto item = Utils::buttonItemWithImageName("NavigationAndTabBar.bundle/NavigationButtonDetail",
                                               "NavigationAndTabBar.bundle/NavigationButtonDetailHL",
                                               weakAction(this, &MISChatViewController::clickChatDetail));
    // Named as the page it opens is titled: a chat with one person has its 聊天详情, a
    // conversation of several its 通知详情.
    const auto& topic = chatData()->topic;
    item->setAccessibilityLabel(!topic || topic->mReceiverType == MISTopicReceiverType::Contact ? "聊天详情"
                                                                                                 : "通知详情");
    return item;
}

void MISChatViewController::goBack() {
    if (auto stack = navigationController()) stack->popToRootViewControllerAnimated(true);
}

std::shared_ptr<UIView> MISChatViewController::chatFooterView() {
    if (!footerView_) {
        const double w = chatScreenBounds().width();
        footerView_ = UIView::initWithFrame(CGRect{{0, table()->frame().maxY()}, {w, kInputBarHeight + kFooterRoom}});
        footerView_->setClipsToBounds(true);
        footerView_->setBackgroundColor(UIColor::clearColor());
        footerView_->addSubview(inputBarView());
        footerView_->addSubview(addInputPadView());
        addPadItems();
    }
    return footerView_;
}

std::shared_ptr<MISInputBarView> MISChatViewController::inputBarView() {
    if (!inputBarView_) {
        inputBarView_ = MISInputBarView::initWithType(1);
        inputBarView_->leftOperButton()->addTarget(weakAction(this, &MISChatViewController::toggleLeft),
                                                   UIControlEventTouchUpInside);
        inputBarView_->rightOperButton()->addTarget(weakAction(this, &MISChatViewController::toggleRight),
                                                    UIControlEventTouchUpInside);
        auto text = inputBarView_->textView();
        text->setDelegate(sharedAs<GrowingTextViewDelegate>(this));
        text->setPlaceholder("输入上限190字");
        text->setPlaceholderColor(UIColor::grayColor());
        wireVoiceButton(inputBarView_->voiceInputButton());
    }
    return inputBarView_;
}

std::shared_ptr<MISAddInputPadView> MISChatViewController::addInputPadView() {
    if (!addInputPadView_)
        addInputPadView_ = MISAddInputPadView::initWithFrame(
            CGRect{{0, kInputBarHeight}, {chatScreenBounds().width(), kPadHeight}});
    return addInputPadView_;
}

bool MISChatViewController::showsFlowerItems() const {
    std::shared_ptr<MISTopic> topic = chatData()->topic;
    auto contacts = MISContactDataHandler::handler();
    // Only a one-to-one conversation's receiver id is a person's.
    if (topic && topic->mReceiverType == MISTopicReceiverType::Contact)
        if (auto receiver = contacts->getContact(topic->mReceiverId); receiver && receiver->isPreset) return true;
    if (contactUser && contactUser->isPreset) return true;
    if (std::dynamic_pointer_cast<MISTopicMulti>(topic) && isShowFlower) return true;
    if (std::dynamic_pointer_cast<MISTopicGroup>(topic) && isShowFlower) return true;
    return false;
}

void MISChatViewController::addPadItems() {
    auto pad = addInputPadView();
    pad->addItemWithImageName("Message.Bundle/ToolViewInputPhoto", "相册",
                              weakAction(this, &MISChatViewController::goPhotoLibrary));
    pad->addItemWithImageName("Message.Bundle/ToolViewInputCapture", "拍照",
                              weakAction(this, &MISChatViewController::goCapture));
    if (!showsFlowerItems()) return;
    pad->addItemWithImageName("Message.Bundle/ToolViewInputFlower", "小红花",
                              weakAction(this, &MISChatViewController::sendFlower));
    pad->addItemWithImageName("Message.Bundle/ToolViewInputScore", "成绩",
                              weakAction(this, &MISChatViewController::goScore));
}

// ---- Input modes --------------------------------------------------------------------------------------

void MISChatViewController::placeTableAndFooter(double tableBottom, double footerTop) {
    auto t = table();
    t->setFrame(withHeight(t->frame(), tableBottom - t->frame().minY()));
    auto footer = chatFooterView();
    footer->setFrame(withMinY(footer->frame(), footerTop));
}

void MISChatViewController::scrollToLastRowInPlace() {
    auto t = table();
    t->setContentOffset(CGPoint{0, std::max(0.0, t->contentSize().height - t->frame().height())});
}

void MISChatViewController::setEditType(int64_t type) {
    if (type == editType_) return;
    const int64_t from = editType_;
    editType_ = type;
    auto bar = inputBarView();
    auto text = bar->textView();
    const double viewHeight = view()->bounds().height();
    auto self = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    switch (type) {
    case kEditText:
        text->becomeTextFirstResponder();
        bar->voiceInputButton()->setHidden(true);
        text->setHidden(false);
        bar->entryImageView()->setHidden(false);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoice"), UIControlStateNormal);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoiceHL"),
                                        UIControlStateHighlighted);
        bar->leftOperButton()->setAccessibilityLabel("语音");
        break;
    case kEditVoice:
        text->setText("");
        if (text->isTextFirstResponder()) {
            text->resignTextFirstResponder();
        } else {
            UIView::animateWithDuration(kChatModeAnimationDuration, 0, kChatLayoutAnimation, [self, viewHeight] {
                self->placeTableAndFooter(viewHeight - kInputBarHeight, viewHeight - kInputBarHeight);
                self->scrollToLastRowInPlace();
            });
        }
        text->setHidden(true);
        bar->entryImageView()->setHidden(true);
        bar->voiceInputButton()->setHidden(false);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewKeyboard"), UIControlStateNormal);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewKeyboardHL"),
                                        UIControlStateHighlighted);
        bar->leftOperButton()->setAccessibilityLabel("键盘");
        break;
    case kEditPad: {
        text->setText("");
        text->resignTextFirstResponder();
        bar->voiceInputButton()->setHidden(true);
        bar->entryImageView()->setHidden(false);
        text->setHidden(false);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoice"), UIControlStateNormal);
        bar->leftOperButton()->setImage(UIImage::imageNamed("Message.Bundle/ToolViewInputVoiceHL"),
                                        UIControlStateHighlighted);
        bar->leftOperButton()->setAccessibilityLabel("语音");
        const double top = viewHeight - (kPadHeight + kInputBarHeight);
        UIView::animateWithDuration(
            kChatModeAnimationDuration, 0, kChatLayoutAnimation, [self, top] { self->placeTableAndFooter(top, top); },
            [weak = std::weak_ptr<MISChatViewController>(self)](bool) {
                if (auto s = weak.lock()) s->scrollToLastRowInPlace();
            });
        break;
    }
    default:
        editType_ = from;
        break;
    }
}

void MISChatViewController::toggleLeft() { setEditType(editType_ == kEditVoice ? kEditText : kEditVoice); }

void MISChatViewController::toggleRight() {
    if (editType_ != kEditPad) setEditType(kEditPad);
}

void MISChatViewController::shrinkInputPad() {
    if (editType_ == kEditVoice) return;
    if (editType_ == kEditPad) setEditType(kEditText);
    inputBarView()->textView()->resignTextFirstResponder();
}

void MISChatViewController::showKeyboardNotify(const platform::Notification& note) {
    // Only the chat's own field: a screen pushed over the chat (the name editor under the
    // details) brings up its keyboard too, and must leave the chat's input mode alone.
    if (!inputBarView_ || !inputBarView_->textView()->isTextFirstResponder()) return;
    editType_ = kEditText;
    const auto change = MISSignInForm::keyboardChange(note);
    if (!change.endFrame || !isViewLoaded()) return;
    const double keyboardHeight = view()->convertRectToView(*change.endFrame, nullptr).height();
    const double footerTop = view()->bounds().height() - keyboardHeight - (chatFooterView()->frame().height() - kFooterRoom);
    auto self = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    UIView::animateWithDuration(change.duration, 0, UIViewAnimationOptionBeginFromCurrentState, [self, footerTop] {
        self->placeTableAndFooter(footerTop, footerTop);
        self->scrollToLastRowInPlace();
    });
}

void MISChatViewController::hideKeyboardNotify(const platform::Notification& note) {
    // The pad keeps its own layout.
    if (editType_ == kEditPad || !isViewLoaded()) return;
    const auto change = MISSignInForm::keyboardChange(note);
    const double footerTop = view()->bounds().height() - (chatFooterView()->frame().height() - kFooterRoom);
    auto self = std::static_pointer_cast<MISChatViewController>(shared_from_this());
    UIView::animateWithDuration(change.duration, 0, UIViewAnimationOptionBeginFromCurrentState, [self, footerTop] {
        self->placeTableAndFooter(footerTop, footerTop);
        self->scrollToLastRowInPlace();
    });
}

void MISChatViewController::willChangeHeight(GrowingTextView& view, double height) {
    const double d = height - view.frame().height();
    auto footer = chatFooterView();
    CGRect frame = footer->frame();
    frame.origin.y -= d;
    frame.size.height += d;
    footer->setFrame(frame);
    auto t = table();
    t->setFrame(withHeight(t->frame(), t->frame().height() - d));
    t->setContentOffset(CGPoint{0, t->contentOffset().y + d});
}

// ---- Rows ---------------------------------------------------------------------------------------------

void MISChatViewController::buildMessageItems() {
    messageItems_.clear();
    auto data = chatData();
    const auto& messages = data->messageArray();
    if (messages.empty()) return;
    const bool isMulTopic = data->topic && data->topic->mReceiverType != MISTopicReceiverType::Contact;
    const double now = platform::Date::now().seconds;
    auto delegate = sharedAs<MISChatMessageViewDelegate>(this);
    // The pull cursor is left alone: it belongs to the receive path, and rows built
    // from stored or just-sent messages say nothing about what the server has sent.
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto& message = messages[i];
        const double time = message->mRecvTime ? message->mRecvTime->seconds : 0;
        double gap = 0;
        if (i == 0) {
            gap = std::fabs(time - now);
        } else {
            const auto& previous = messages[i - 1];
            gap = std::fabs(time - (previous->mRecvTime ? previous->mRecvTime->seconds : 0));
        }
        auto view = MISChatMessageView::initWithMessage(message, isMulTopic, gap > kTimeTagGap,
                                                        static_cast<int64_t>(i), delegate);
        const double height = view->bounds().height();
        messageItems_.push_back({std::move(view), height});
    }
}

void MISChatViewController::refreshMessageNotify() {
    buildMessageItems();
    if (!isViewLoaded()) return;
    table()->reloadData();
    scrollToBottom();
    useRefresh();
}

void MISChatViewController::loadMoreMessageNotify(const platform::Notification& note) {
    endRefresh();
    buildMessageItems();
    table()->reloadData();
    scrollToTop();
    const auto* count = std::any_cast<int64_t>(&note.object);
    if (count && *count > 9) useRefresh();
    else refreshCompleted();
}

void MISChatViewController::historyLostNotify() {
    endRefresh();
    buildMessageItems();
    table()->reloadData();
    scrollToTop();
}

void MISChatViewController::scrollToBottom() {
    auto t = table();
    t->setContentOffset(CGPoint{0, std::max(0.0, t->contentSize().height - t->bounds().height())}, false);
    offsetType = 1;
}

void MISChatViewController::scrollToTop() {
    table()->setContentOffset(CGPoint{0, 0}, false);
    offsetType = -1;
}

void MISChatViewController::didStartRefresh() { chatData()->fetchLoadMoreMessages(); }

void MISChatViewController::didRelayoutMessage(MISChatMessageView& view) {
    for (auto& item : messageItems_)
        if (item.view.get() == &view) item.height = view.bounds().height();
    if (!isViewLoaded()) return;
    table()->reloadData();
    if (offsetType == -1) scrollToTop();
    else if (offsetType == 1) scrollToBottom();
}

int64_t MISChatViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(messageItems_.size());
}

std::shared_ptr<UITableViewCell> MISChatViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setBackgroundColor(UIColor::clearColor());
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < messageItems_.size())
        cell->contentView()->addSubview(messageItems_[static_cast<size_t>(ip.row)].view);
    return cell;
}

std::optional<double> MISChatViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= messageItems_.size()) return 0.0;
    return messageItems_[static_cast<size_t>(ip.row)].height;
}

void MISChatViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) { shrinkInputPad(); }

void MISChatViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    MISTableViewController::scrollViewWillBeginDragging(scrollView);
    shrinkInputPad();
}

// ---- Titles and contact changes -----------------------------------------------------------------------

bool MISChatViewController::checkContactIsExistWithTopic(const std::shared_ptr<MISTopic>& topic) const {
    if (!topic || topic->mReceiverType != MISTopicReceiverType::Contact) return false;
    for (const auto& contact : MISContactDataHandler::handler()->contacts)
        if (contact && contact->contactID == topic->mReceiverId) return true;
    return false;
}

void MISChatViewController::updateChatViewTitle(const platform::Notification&) {
    std::shared_ptr<MISTopic> topic = chatData()->topic;
    if (!topic) {
        if (contactUser) setTitle(contactTitle(*contactUser));
        return;
    }
    if (topic->mReceiverType == MISTopicReceiverType::Contact) {
        if (auto contact = MISContactDataHandler::handler()->getContact(topic->mReceiverId)) setTitle(contactTitle(*contact));
        return;
    }
    setTitle(countTitle(*topic));
}

void MISChatViewController::updateView(const platform::Notification& note) {
    std::shared_ptr<MISTopic> topic = chatData()->topic;
    auto contacts = MISContactDataHandler::handler();
    if (!topic) {
        // A chat with a contact who was never written to.
        if (!contactUser) return;
        if (!contacts->isExistedContact(contactUser->contactID)) goBack();
        else setTitle(contactTitle(*contactUser));
        return;
    }
    const bool oneToOne = topic->mReceiverType == MISTopicReceiverType::Contact;
    if (oneToOne && !checkContactIsExistWithTopic(topic)) {
        goBack();
        return;
    }
    // After a deletion as after an update, a one-to-one chat whose contact is still
    // there keeps its plain title, as on every other path.
    (void)note;
    setTitle(oneToOne ? topic->mTopicTilte : countTitle(*topic));
}

// ---- Sending ------------------------------------------------------------------------------------------

bool MISChatViewController::checkTopicisCreateOrNot() {
    auto data = chatData();
    if (data->topic) return true;
    if (!contactUser) return false;
    auto topic = MISTopic::initWithReceiverId(contactUser->contactID, MISTopicReceiverType::Contact);
    topic->mTopicTilte = contactTitle(*contactUser);
    topic->mLatestRecTime = platform::Date::now();
    data->topic = topic;
    return true;
}

std::shared_ptr<MISMessage> MISChatViewController::newMessage(MISMessageContentType type,
                                                              const std::string& content) const {
    auto message = MISMessage::create();
    message->mSenderId = MISSetting::sharedSetting()->userId;
    message->mRecvTime = platform::Date::now();
    message->mContent = content;
    message->mType = type;
    return message;
}

void MISChatViewController::sendMessageWithText(const std::string& text) {
    if (!checkTopicisCreateOrNot()) return;
    auto message = newMessage(MISMessageContentType::Text, text);
    message->msgtype = 1;
    chatData()->sendMessage(message);
}

void MISChatViewController::sendVoiceWithVoiceFileName(const std::string& fileName, int32_t length) {
    if (!checkTopicisCreateOrNot()) return;
    auto message = newMessage(MISMessageContentType::Voice, fileName);
    message->length = length;
    chatData()->sendMessage(message);
}

void MISChatViewController::sendFlower() {
    if (!checkTopicisCreateOrNot()) return;
    shrinkInputPad();
    chatData()->sendMessage(newMessage(MISMessageContentType::Flower, "发小红花"));
}

std::optional<bool> MISChatViewController::shouldReturn(GrowingTextView& view) {
    if (view.text().empty()) return false;
    const std::string trimmed = Utils::trim(view.text());
    shrinkInputPad();
    if (trimmed.empty()) {
        Utils::alertWithTitle("不能发送空白信息", "", nullptr, "确定")->show();
        view.setText("");
    } else if (Utils::utf16Length(trimmed) <= kMaxTextLength) {
        sendMessageWithText(trimmed);
        view.setText("");
    } else {
        Utils::alertWithTitle("已达到190字上限，如需发送更多内容,您可分多次发送.", "", nullptr, "确定")->show();
        // Never half a character: a pair that the limit would split stays out whole.
        view.setText(Utils::utf16Prefix(trimmed, kMaxTextLength));
    }
    return false;
}

// ---- Add pad and navigation ---------------------------------------------------------------------------

void MISChatViewController::presentComposer(const std::string& messageFrom) {
    // A contact's first send from the composer needs the conversation too.
    checkTopicisCreateOrNot();
    shrinkInputPad();
    auto composer = MISPostSMSViewController::create();
    composer->messageFrom = messageFrom;
    presentViewController(UINavigationController::initWithRootViewController(composer), true);
}

void MISChatViewController::goScore() { presentComposer("成绩"); }
void MISChatViewController::goSMS() { presentComposer("短信"); }
void MISChatViewController::goHomework() { presentComposer("作业"); }
void MISChatViewController::goComment() { presentComposer("学生评论"); }

void MISChatViewController::clickChatDetail() {
    inputBarView()->textView()->resignTextFirstResponder();
    std::shared_ptr<MISTopic> topic = chatData()->topic;
    if (!topic || topic->mMsgs.empty()) {
        Utils::showDeafultWithMessage("您还没有发过消息");
        return;
    }
    doCancel();
    auto details = MISChatDetailViewController::create();
    details->setHidesBottomBarWhenPushed(true);
    if (auto stack = navigationController()) stack->pushViewController(details, true);
}

