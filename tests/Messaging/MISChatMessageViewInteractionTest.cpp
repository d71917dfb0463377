/*
 * Exercises what a chat row does once it is laid out: how its send-status icon follows the
 * receivers' states, and what taps, long presses, quick replies and links lead to. The fixture
 * shows a row on a screen with a recording delegate; a test then drives it through simulated
 * touches, a posted notification, the simulated clock or a direct call to one of the row's
 * handlers. Results are read from the row's own views and from the recorder's list of calls.
 */
#include "support/UIFixture.h"

#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageLable.h"
#include "Platform/ui/RichTextLabel.h"

#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILongPressGestureRecognizer.h"
#include "Platform/ui/UIMenuController.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;
using testsupport::kStartTime;

namespace {

// SetUp makes kMine the signed-in user, so a message's sender id alone decides whether its row is
// a sent or a received one.
constexpr int64_t kMine = 1000, kParent = 2001;

// Each callback appends a short name to calls and keeps its argument. Comparing the whole list
// also catches a callback that came twice or that nobody expected.
struct TouchRecorder : MISChatMessageViewDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<UIView> menuView;
    ChatMessageStyle menuStyle = ChatMessageStyle::None;
    std::shared_ptr<UIImageView> tappedPicture;
    int64_t userId = 0;
    std::string reply, http, tel;
    void didGoUserPage(int64_t id) override { calls.push_back("user"), userId = id; }
    void didQuickReplyMessageWithContent(MISChatMessageView&, const std::string& content) override {
        calls.push_back("quickReply"), reply = content;
    }
    void didCheckMessageStatusGroupMessage(MISChatMessageView&) override { calls.push_back("groupStatus"); }
    void didReSendMessage(MISChatMessageView&) override { calls.push_back("resend"); }
    void showMenuFormView(MISChatMessageView&, const std::shared_ptr<UIView>& from, ChatMessageStyle style) override {
        calls.push_back("menu"), menuView = from, menuStyle = style;
    }
    void didclickedWithHttp(MISChatMessageView&, const std::string& url) override { calls.push_back("http"), http = url; }
    void didclickedWithTel(MISChatMessageView&, const std::string& number) override {
        calls.push_back("tel"), tel = number;
    }
    void didClicekWithImageView(MISChatMessageView&, const std::shared_ptr<UIImageView>& v) override {
        calls.push_back("picture"), tappedPicture = v;
    }
};

// Builds a message with one receiver per given state, numbered from 5001 upwards. The received
// rows pass no states, as they have no send status to show.
std::shared_ptr<MISMessage> touchMessageOf(MISMessageContentType type, int64_t sender,
                                           std::vector<MISReceiverState> states = {}) {
    auto m = MISMessage::create();
    m->mType = type;
    m->mContent = type == MISMessageContentType::Picture ? "http://pics.example/t.png" : "你好";
    m->mSenderId = sender;
    m->mRecvTime = platform::Date{kStartTime};
    int64_t id = 5000;
    for (auto s : states) {
        auto r = MISMessageRecevier::create();
        r->receiverId = ++id;
        r->msgState = s;
        m->mReceivers.push_back(r);
    }
    return m;
}

std::string bubbleImageName(MISChatMessageView& v) { return v.bgBubbleImageView()->image()->name(); }

} // namespace

class BubbleInteractionTest : public testsupport::UIFixture {
protected:
    // The user id must be in place before a row is built, because the row picks its direction
    // while it lays itself out. With loads held, no late thumbnail changes a picture row's frame.
    void SetUp() override {
        UIFixture::SetUp();
        MISSetting::sharedSetting()->userId = kMine;
        ImageLoader::setHoldsLoads(true);
    }
    std::shared_ptr<MISChatMessageView> row(const std::shared_ptr<MISMessage>& m, bool group = false) {
        auto v = MISChatMessageView::initWithMessage(m, group, false, 0, touches);
        auto vc = UIViewController::create();
        vc->view()->addSubview(v);
        show(vc);
        return v;
    }
    std::shared_ptr<TouchRecorder> touches = std::make_shared<TouchRecorder>();
};

// ---- Send status ------------------------------------------------------------------------------

struct StatusCase {
    // Also ends the test's generated name, so it may hold only ASCII letters, digits and
    // underscores and must be unique within the table.
    const char* name;
    std::vector<MISReceiverState> states;
    bool group;
    // 0 without receivers, 1 for a contact's message on its way, 2 once a receiver has failed or
    // timed out, 3 for a group message on its way.
    int64_t status;
    const char* icon; // nullptr: no picture
    // Separate from icon, because a row without receivers leaves the button visible with no
    // picture in it.
    bool hidden;
};
inline void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class SendStatusTest : public BubbleInteractionTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(SendStatusTest, TheIconFollowsEveryReceiversState) {
    const auto& c = GetParam();
    auto v = row(touchMessageOf(MISMessageContentType::Text, kMine, c.states), c.group);
    EXPECT_EQ(v->statusType, c.status);
    auto button = v->msgStatusButton();
    EXPECT_EQ(button->isHidden(), c.hidden);
    if (c.icon) {
        ASSERT_NE(button->currentImage(), nullptr);
        EXPECT_EQ(button->currentImage()->name(), c.icon);
    } else {
        EXPECT_EQ(button->currentImage(), nullptr);
    }
}

using RS = MISReceiverState;
constexpr const char* kFailedIcon = "Message.Bundle/Msg_send_status_failed.png";
constexpr const char* kSuccessIcon = "Message.Bundle/Msg_send_status_success.png";

// One bad receiver decides for the whole message wherever it stands: Sent, Failed gives status 2
// just as Failed, Sent does, and NoAck counts as bad too. Otherwise the group flag picks between 1
// with a hidden button and 3 with the success icon; Sending still counts as on its way.
INSTANTIATE_TEST_SUITE_P(
    Receivers, SendStatusTest,
    ::testing::Values(StatusCase{"OneContactAccepted", {RS::Accepted}, false, 1, nullptr, true},
                      StatusCase{"OneContactSentOn", {RS::Sent}, false, 1, nullptr, true},
                      StatusCase{"OneContactReceived", {RS::Received}, false, 1, nullptr, true},
                      StatusCase{"OneContactSending", {RS::Sending}, false, 1, nullptr, true},
                      StatusCase{"GroupAllOnTheirWay", {RS::Accepted, RS::Sent, RS::Received, RS::Sending}, true, 3,
                                 kSuccessIcon, false},
                      StatusCase{"OneContactFailed", {RS::Failed}, false, 2, kFailedIcon, false},
                      StatusCase{"GroupFirstFailed", {RS::Failed, RS::Sent}, true, 2, kFailedIcon, false},
                      StatusCase{"GroupALaterOneFailed", {RS::Sent, RS::Failed}, true, 2, kFailedIcon, false},
                      StatusCase{"OneContactTimedOut", {RS::NoAck}, false, 2, kFailedIcon, false},
                      StatusCase{"GroupTimedOut", {RS::NoAck, RS::NoAck}, true, 2, kFailedIcon, false},
                      StatusCase{"NoReceiversLikeAFavourite", {}, false, 0, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The row compares the notification's message by identity. The twin has the same text, sender and
// failed state but is another object, so the status stays 1 although the row's own receiver is
// already Failed. Posting m itself moves it to 2.
TEST_F(BubbleInteractionTest, TheIconFollowsTheNotificationOfItsOwnMessageOnlyAndKeepsTheLayout) {
    auto m = touchMessageOf(MISMessageContentType::Text, kMine, {RS::Sending});
    auto v = row(m);
    const CGRect frame = v->frame(), bubble = v->bgBubbleImageView()->frame();
    m->mReceivers[0]->msgState = RS::Failed;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto twin = touchMessageOf(MISMessageContentType::Text, kMine, {RS::Failed});
    center.postNotificationName(MISNotifySendMessageStatusChanged, twin);
    EXPECT_EQ(v->statusType, 1);
    center.postNotificationName(MISNotifySendMessageStatusChanged, m);
    EXPECT_EQ(v->statusType, 2);
    EXPECT_FALSE(v->msgStatusButton()->isHidden());
    EXPECT_EQ(v->frame(), frame);
    EXPECT_EQ(v->bgBubbleImageView()->frame(), bubble);
}

// Without a connection startWaitForCheckStatus does not wait: the clock is never advanced here,
// yet the row shows status 2 as soon as the call returns.
TEST_F(BubbleInteractionTest, ASendWithoutNetworkFailsAtOnce) {
    auto m = touchMessageOf(MISMessageContentType::Text, kMine, {RS::Sending});
    auto v = row(m);
    platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    m->startWaitForCheckStatus();
    EXPECT_EQ(v->statusType, 2);
    EXPECT_EQ(v->msgStatusButton()->currentImage()->name(), kFailedIcon);
}

// After 61 simulated seconds without an answer the receiver turns from Sending to NoAck and the
// row goes from 1 to 2. That failure is not final: a later answer takes the row back to 1.
TEST_F(BubbleInteractionTest, ALateAcknowledgementClearsTheFailedIcon) {
    auto m = touchMessageOf(MISMessageContentType::Text, kMine, {RS::Sending});
    auto v = row(m);
    m->startWaitForCheckStatus();
    EXPECT_EQ(v->statusType, 1);
    driver.advance(61);
    EXPECT_EQ(m->mReceivers[0]->msgState, RS::NoAck);
    EXPECT_EQ(v->statusType, 2);
    // The server answers after all.
    m->mReceivers[0]->msgState = RS::Accepted;
    // Writing msgState alone does not reach the row; setting the id makes it look at the states
    // again, so the state has to be written first.
    m->setMOriginateMessageID(9001);
    EXPECT_EQ(v->statusType, 1);
    EXPECT_TRUE(v->msgStatusButton()->isHidden());
}

// The tap only opens a sheet; the delegate hears of it after the confirming button. Picking a
// button closes the sheet, so the icon is tapped again for the second half. Tag 1003 sets this
// sheet apart from the quick-reply one, tagged 1002.
TEST_F(BubbleInteractionTest, AFailedTapOffersResendingAndOnlyConfirmingResends) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kMine, {RS::Failed}));
    driver.tap(v->msgStatusButton());
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "重新发送");
    EXPECT_EQ(sheet->tag(), 1003);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确定");
    driver.pickButton("取消");
    EXPECT_TRUE(touches->calls.empty());
    driver.tap(v->msgStatusButton());
    driver.pickButton("确定");
    EXPECT_EQ(touches->calls, std::vector<std::string>{"resend"});
    // The icon waits for the message's next state change.
    EXPECT_EQ(v->statusType, 2);
}

// The handler is called directly because a hidden button takes no touches. It acts on the status:
// 3 tells the delegate, 1 does nothing, and 2 opens the resend sheet. Both rows share one
// recorder, so a count still at 1 shows that the second call added nothing.
TEST_F(BubbleInteractionTest, ATapOnAGroupsSuccessIconOpensItsStatusAndAHiddenOneDoesNothing) {
    auto group = row(touchMessageOf(MISMessageContentType::Text, kMine, {RS::Accepted}), true);
    group->doCheckMsgStatus();
    EXPECT_EQ(touches->calls, std::vector<std::string>{"groupStatus"});
    auto single = row(touchMessageOf(MISMessageContentType::Text, kMine, {RS::Accepted}));
    single->doCheckMsgStatus();
    EXPECT_EQ(touches->calls.size(), 1u);
    EXPECT_EQ(driver.topSheet(), nullptr);
}

// ---- Quick reply --------------------------------------------------------------------------------

TEST_F(BubbleInteractionTest, AReceivedBubbleHidesItsQuickReplyButton) {
    // A received row starts with qReplyType 1: no button, no reply mark, and doQuickReplyMessage
    // opens no sheet even when called directly.
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    EXPECT_EQ(v->qReplyType, 1);
    EXPECT_TRUE(v->quickReplyButton()->isHidden());
    EXPECT_TRUE(v->replyStatusImageView()->isHidden());
    v->doQuickReplyMessage();
    EXPECT_EQ(driver.topSheet(), nullptr);
}

// From qReplyType 2 a picked answer takes the row to 4, hides the button and shows the mark
// Reply_type_2.png. The row does this itself, as the recorder changes nothing; the delegate is
// handed the button's title as the reply's text.
TEST_F(BubbleInteractionTest, AQuickReplyMarksTheBubbleAndTellsTheDelegate) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    // Goes through the setter and not the public field, because the setter also brings the button
    // into view.
    v->setQReplyType(2);
    auto button = v->quickReplyButton();
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->imageForState(UIControlStateNormal)->name(), "Message.Bundle/Msg_quick_reply_btn.png");
    EXPECT_EQ(button->imageForState(UIControlStateHighlighted)->name(),
              "Message.Bundle/Msg_quick_reply_btn_pressed.png");
    driver.tap(button);
    auto sheet = driver.topSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title(), "快速回复");
    EXPECT_EQ(sheet->tag(), 1002);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "已收到，谢谢老师。");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "老师您辛苦了。");
    driver.pickButton("谢谢老师关心。");
    EXPECT_EQ(v->qReplyType, 4);
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(v->replyStatusImageView()->isHidden());
    EXPECT_EQ(v->replyStatusImageView()->image()->name(), "Message.Bundle/Reply_type_2.png");
    EXPECT_EQ(touches->calls, std::vector<std::string>{"quickReply"});
    EXPECT_EQ(touches->reply, "谢谢老师关心。");
}

TEST_F(BubbleInteractionTest, CancellingTheQuickReplyChangesNothing) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    v->setQReplyType(2);
    driver.tap(v->quickReplyButton());
    driver.pickButton("取消");
    EXPECT_EQ(v->qReplyType, 2);
    EXPECT_TRUE(touches->calls.empty());
}

// ---- Pressed look ----------------------------------------------------------------------------------

struct PressCase {
    const char* name;
    MISMessageContentType type;
    int64_t sender;
    const char* pressed; // the look during a touch-down
    // Left cap inset of the bubble image, 17 for received artwork and 7 for sent; the top inset is
    // 10 in both directions.
    int cap;
};
inline void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressedLookTest : public BubbleInteractionTest, public ::testing::WithParamInterface<PressCase> {};

// For text and flower the pressed column holds the normal image, so the same checks prove that a
// touch-down leaves them alone. The look before the touch is read from the row, which saves a
// column for it.
TEST_P(PressedLookTest, TouchDownPressesOnlyPicturesAndDraggingOutReleases) {
    const auto& c = GetParam();
    auto v = row(touchMessageOf(c.type, c.sender));
    const std::string normal = bubbleImageName(*v);
    // The bubble button's own events (a text's label covers most of its bubble).
    v->bgBubbleButtonTouchDown();
    EXPECT_EQ(bubbleImageName(*v), c.pressed);
    EXPECT_EQ(v->bgBubbleImageView()->image()->capInsets().left, c.cap);
    EXPECT_EQ(v->bgBubbleImageView()->image()->capInsets().top, 10);
    v->bgBubbleButtonTouchDragOutside();
    EXPECT_EQ(bubbleImageName(*v), normal);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, PressedLookTest,
    ::testing::Values(PressCase{"ReceivedPicture", MISMessageContentType::Picture, kParent,
                                "Message.Bundle/MessageBubbleInBgHL", 17},
                      PressCase{"SentPicture", MISMessageContentType::Picture, kMine,
                                "Message.Bundle/MessageBubbleOutBgHL", 7},
                      PressCase{"ReceivedText", MISMessageContentType::Text, kParent,
                                "Message.Bundle/MessageBubbleInBg", 17},
                      PressCase{"SentFlower", MISMessageContentType::Flower, kMine,
                                "Message.Bundle/MessageBubbleOutBg", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Touch-down and touch-up are sent apart so that the look in between can be checked. The view
// handed over is compared by identity: the delegate gets the row's own picture view.
TEST_F(BubbleInteractionTest, TappingAPictureReleasesItAndHandsOverItsPictureView) {
    auto v = row(touchMessageOf(MISMessageContentType::Picture, kParent));
    driver.touchDown(v->bgBubbleButton());
    EXPECT_EQ(bubbleImageName(*v), "Message.Bundle/MessageBubbleInBgHL");
    driver.touchUp();
    EXPECT_EQ(bubbleImageName(*v), "Message.Bundle/MessageBubbleInBg");
    EXPECT_EQ(touches->calls, std::vector<std::string>{"picture"});
    EXPECT_EQ(touches->tappedPicture, v->contentImageView());
}

TEST_F(BubbleInteractionTest, TappingATextBubbleHandsNothingOver) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    // On a received row the label starts 16 across and 8 down from the bubble's corner, so a point
    // at 3, 3 hits the button and not the text.
    driver.tapAt(v->bgBubbleButton(), CGPoint{3, 3});
    EXPECT_TRUE(touches->calls.empty());
}

TEST_F(BubbleInteractionTest, TheAvatarOpensTheSendersPage) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    driver.tap(v->avatarImageButton());
    EXPECT_EQ(touches->calls, std::vector<std::string>{"user"});
    EXPECT_EQ(touches->userId, kParent);
}

// ---- Long presses ----------------------------------------------------------------------------------

TEST_F(BubbleInteractionTest, ALongPressPressesTheBubbleAndAsksForTheMenuUntilTheMenuHides) {
    // The delegate is asked for the menu once, during the press, but the highlight lasts until the
    // menu controller announces that it has hidden. The row listens for that itself, so posting
    // the notification is enough to release it.
    auto v = row(touchMessageOf(MISMessageContentType::Picture, kMine, {RS::Accepted}));
    driver.longPress(v->bgBubbleButton());
    EXPECT_EQ(touches->calls, std::vector<std::string>{"menu"});
    EXPECT_EQ(touches->menuView, v->bgBubbleButton());
    EXPECT_EQ(touches->menuStyle, ChatMessageStyle::ImageOut);
    EXPECT_EQ(bubbleImageName(*v), "Message.Bundle/MessageBubbleOutBgHL");
    platform::NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
    EXPECT_EQ(bubbleImageName(*v), "Message.Bundle/MessageBubbleOutBg");
}

// The picture is pressed through the driver and must give neither a call nor a highlight. For the
// text, the label's long-press handler is called directly on a row that was never put on a screen.
TEST_F(BubbleInteractionTest, InAFavouriteAPicturesLongPressDoesNothingButItsTextStillAsks) {
    auto picture = MISFavoriteMessage::create();
    picture->favoriteMsgUserIdentity = 0;
    // Content type 2 is a picture and 1 a text. Identity 0 makes the favourite the user's own,
    // hence the outgoing artwork.
    picture->favoriteMsgContentType = 2;
    picture->favoriteMsgContent = "http://pics.example/f.png";
    picture->favoriteMsgTime = platform::Date{kStartTime};
    auto pv = MISChatMessageView::initWithMessage(picture, touches);
    auto vc = UIViewController::create();
    vc->view()->addSubview(pv);
    show(vc);
    driver.longPress(pv->bgBubbleButton());
    EXPECT_TRUE(touches->calls.empty());
    EXPECT_EQ(bubbleImageName(*pv), "Message.Bundle/MessageBubbleOutBg");

    auto text = MISFavoriteMessage::create();
    *text = *picture;
    text->favoriteMsgContentType = 1;
    text->favoriteMsgContent = "你好";
    auto tv = MISChatMessageView::initWithMessage(text, touches);
    tv->didLongPressLabel(*tv->contentLabel());
    EXPECT_EQ(touches->calls, std::vector<std::string>{"menu"});
    EXPECT_EQ(touches->menuView, tv->bgBubbleButton());
    EXPECT_EQ(bubbleImageName(*tv), "Message.Bundle/MessageBubbleOutBgHL");
}

// A text row will do, because the handler is called directly and the row has a mask view whatever
// it shows. The recognizer is put into the Began state by hand, and the mask, not the bubble, is
// handed over as the menu's origin.
TEST_F(BubbleInteractionTest, ANewsCardsLongPressShowsItsMaskUntilTheMenuHides) {
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    auto press = UILongPressGestureRecognizer::initWithTarget([](UIGestureRecognizer&) {});
    press->simulate(UIGestureRecognizerState::Began, CGPoint{10, 10});
    v->longPressNewsBg(*press);
    EXPECT_FALSE(v->newsMaskView()->isHidden());
    EXPECT_EQ(touches->menuView, v->newsMaskView());
    platform::NotificationCenter::defaultCenter().postNotificationName(UIMenuControllerDidHideMenuNotification);
    EXPECT_TRUE(v->newsMaskView()->isHidden());
}

// ---- Links -----------------------------------------------------------------------------------------

struct LinkCase {
    const char* name;
    const char* link;
    const char* call; // nullptr: ignored
    const char* value;
};
inline void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkTapTest : public BubbleInteractionTest, public ::testing::WithParamInterface<LinkCase> {};

// Only the first colon separates the kind from the value, so a web address keeps the colon of its
// own scheme. A kind other than URL or TEL, an empty value or a missing colon ends without a call.
TEST_P(LinkTapTest, TheKindBeforeTheFirstColonPicksTheCall) {
    const auto& c = GetParam();
    auto v = row(touchMessageOf(MISMessageContentType::Text, kParent));
    v->didSelectLinkWithURL(*v->contentLabel(), c.link);
    if (!c.call) {
        EXPECT_TRUE(touches->calls.empty());
        return;
    }
    EXPECT_EQ(touches->calls, std::vector<std::string>{c.call});
    EXPECT_EQ(std::string(c.call) == "http" ? touches->http : touches->tel, c.value);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTapTest,
                         ::testing::Values(LinkCase{"WebAddressKeepsItsScheme", "URL:http://x", "http", "http://x"},
                                           LinkCase{"TelephoneNumber", "TEL:13800138000", "tel", "13800138000"},
                                           LinkCase{"UnknownKind", "FOO:x", nullptr, nullptr},
                                           LinkCase{"NothingAfterTheKind", "URL:", nullptr, nullptr},
                                           LinkCase{"NoColon", "URLhttp", nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the path that the table skips: the address is found inside running text, tapped through
// the inner label, and arrives without the words around it.
TEST_F(BubbleInteractionTest, ATappedLinkInTheTextReachesTheDelegate) {
    auto m = touchMessageOf(MISMessageContentType::Text, kParent);
    m->mContent = "看 http://school.example/a 吧";
    auto v = row(m);
    driver.tapLink(v->contentLabel()->label(), "http://school.example/a");
    EXPECT_EQ(touches->calls, std::vector<std::string>{"http"});
    EXPECT_EQ(touches->http, "http://school.example/a");
}
