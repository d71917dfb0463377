// The group-send composer: the bracketed prefix and the counter, the refused texts,
// the emoji mark, sending to the open conversation and the two ways of closing.
#include "Messaging/ChatScreenTestSupport.h"

#include "Messaging/Chat/MISPostSMSViewController.h"

#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextView.h"

#include <gtest/gtest.h>

using namespace chatscreentest;
using namespace platform::ui;
using testsupport::toHex;

// Adds the composer to the chat screen fixture. The cases open it through presentComposer, except
// the last, which pushes it onto the stack itself.
class ComposerTest : public ChatScreenFixture {
protected:
    // Opens the composer over the message tab as the score item does: presented in a
    // stack of its own.
    void presentComposer(const std::string& from) {
        // The conversation is set before the composer opens, because the composer is handed no
        // receiver of its own; the sent bodies below are addressed to kPresetParent.
        chat->topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
        chat->topic->mTopicTilte = "张小雨妈妈";
        composer = MISPostSMSViewController::create();
        composer->messageFrom = from;
        // Presenting from the top controller is what lets the cases read
        // main->presentedViewController() as the sign that the composer is open or closed.
        stack->topViewController()->presentViewController(UINavigationController::initWithRootViewController(composer),
                                                          false);
        driver.settle();
    }
    // Clears first, so the bracketed prefix goes too and the given text becomes the whole content.
    void replaceText(const std::string& text) {
        driver.clear(composer->contentTextView());
        driver.paste(composer->contentTextView(), text);
    }
    void tapSend() { driver.tap(Driver::byText("发送")); }

    std::shared_ptr<MISPostSMSViewController> composer;
};

// The prefix 【通知】 counts as four characters, brackets included, and 190 - 4 = 186.
TEST_F(ComposerTest, TheLabelIsTitleAndPrefixAndTheCounterLeaves186) {
    presentComposer("通知");
    EXPECT_EQ(composer->title(), "通知");
    EXPECT_EQ(composer->contentTextView()->text(), "【通知】");
    EXPECT_EQ(composer->countLabel()->text(), "186");
    EXPECT_EQ(composer->countLabel()->textColor(), UIColor::grayColor());
    EXPECT_TRUE(composer->contentTextView()->isFirstResponder());
    auto footer = composer->table()->tableFooterView();
    ASSERT_TRUE(footer);
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto note = std::dynamic_pointer_cast<UILabel>(footer->subviews()[0]);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "此消息也将通过免费短信的形式发送");
}

// The prefix alone is not blank text, so it passes the check that refuses an empty message.
TEST_F(ComposerTest, TheUntouchedPrefixIsSentAndThePageCloses) {
    presentComposer("通知");
    tapSend();
    EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kPresetParent, 1, "【通知】", 1)));
    driver.settle();
    EXPECT_EQ(main->presentedViewController(), nullptr);
}

TEST_F(ComposerTest, BlankTextAsksForSomething) {
    presentComposer("通知");
    for (const std::string text : {"", "  \n "}) {
        replaceText(text);
        tapSend();
        ASSERT_TRUE(driver.topAlert()) << text;
        EXPECT_EQ(driver.topAlert()->title(), "写点什么吧？");
        // The alert has to be closed before the next round, which types into the same composer.
        driver.pickButton("确定");
    }
    // Lets pending traffic finish first; a count of zero taken at once would also hold for a
    // request still on its way.
    settleIO();
    EXPECT_EQ(server->requestCount(0x2101), 0u);
    EXPECT_NE(main->presentedViewController(), nullptr);
}

// 191 characters leave 190 - 191 = -1, so the counter goes below zero instead of stopping there.
TEST_F(ComposerTest, Over190IsRefusedAndTheCounterTurnsRed) {
    presentComposer("通知");
    replaceText(std::string(191, 'a'));
    EXPECT_EQ(composer->countLabel()->text(), "-1");
    EXPECT_EQ(composer->countLabel()->textColor(), UIColor::redColor());
    tapSend();
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "已达到190字上限，如需发送更多内容,您可分多次发送.");
    driver.pickButton("确定");
    // Blanks at the ends count for the counter, not for the limit.
    replaceText(" " + std::string(190, 'a') + " ");
    // The counter sees 1 + 190 + 1 = 192 characters, hence -2, while the body sent holds the 190
    // letters without the blanks.
    EXPECT_EQ(composer->countLabel()->text(), "-2");
    tapSend();
    EXPECT_EQ(toHex(sentBody()), toHex(oneContactBody(kPresetParent, 1, std::string(190, 'a'), 1)));
}

TEST_F(ComposerTest, AnEmojiBecomesAMarkAtTheEnd) {
    presentComposer("作业");
    auto text = composer->contentTextView();
    // The caret is put before the prefix to show that the mark still lands after it. 【作业】 and [表情]
    // are four characters each, so 190 - 8 = 182 remain.
    text->setSelectedRange(NSRange{0, 0});
    driver.type(text, "😀");
    EXPECT_EQ(text->text(), "【作业】[表情]");
    EXPECT_EQ(composer->countLabel()->text(), "182");
}

TEST_F(ComposerTest, CancelWithTextAsksFirst) {
    presentComposer("通知");
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    ASSERT_TRUE(driver.topAlert());
    EXPECT_EQ(driver.topAlert()->title(), "取消发送消息？");
    EXPECT_EQ(driver.topAlert()->tag(), 1009);
    // Answering no keeps the page open, and the next tap on the button asks again.
    driver.pickButton("否");
    EXPECT_NE(main->presentedViewController(), nullptr);
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    driver.pickButton("是");
    driver.settle();
    EXPECT_EQ(main->presentedViewController(), nullptr);
    settleIO();
    EXPECT_EQ(server->requestCount(0x2101), 0u);
}

TEST_F(ComposerTest, CancelWithAnEmptyTextClosesAtOnce) {
    presentComposer("通知");
    replaceText("");
    driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonCancel"));
    driver.settle();
    EXPECT_FALSE(driver.topAlert());
    EXPECT_EQ(main->presentedViewController(), nullptr);
}

TEST_F(ComposerTest, APushedComposerClosesByPopping) {
    chat->topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
    composer = MISPostSMSViewController::create();
    composer->messageFrom = "聊天";
    // isPopView is set along with pushing: the page then has to leave through the stack, which is
    // back to its root alone at the end.
    composer->isPopView = true;
    composer->setHidesBottomBarWhenPushed(true);
    stack->pushViewController(composer, false);
    driver.settle();
    tapSend();
    sentBody();
    driver.settle();
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}
