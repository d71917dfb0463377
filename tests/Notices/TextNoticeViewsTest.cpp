// The text-notice bubble row (title line, reply or forward button, height) and the
// text-notice composer header (counter, emoji marker, placeholder, receiver line and
// the two toggles).
#include "support/UIFixture.h"

#include "Core/Utils.h"
#include "Data/Notices/MISTipsMessage.h"
#include "Data/Notices/MISTipsMessageReceiver.h"
#include "Notices/MISNoticeMessageDetailCell.h"
#include "Notices/MISSendNoticeHeaderView.h"
#include "Notices/MISSendNoticeHeaderViewFooterButton.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"

#include <optional>
#include <string>
#include <vector>

using namespace platform::ui;

namespace textnoticeviewstest {

// 2015-03-02 08:05:09 in the tests' zone.
platform::Date bubbleTime() { return *Utils::dateFromString("2015-03-02 08:05:09", "yyyy-MM-dd HH:mm:ss"); }

// Receivers are left blank, because the bubble looks at how many there are. The time is set here,
// and a test that wants none resets it.
std::shared_ptr<MISTipsMessage> tip(size_t receivers, int8_t messageType, const std::string& content = "明天放假一天") {
    auto m = MISTipsMessage::create();
    m->messageId = 1;
    m->messageType = messageType;
    m->content = content;
    m->time = bubbleTime();
    for (size_t i = 0; i < receivers; ++i) m->mtReceivers.push_back(MISTipsMessageReceiver::create());
    return m;
}

// ---- The bubble row ------------------------------------------------------------------------------------------------

class TextNoticeBubbleTest : public testsupport::UIFixture {
protected:
    // Fills a cell the way a table would and records the flag passed with each button tap. The
    // cell is in no window, so the tests fire the button's event directly instead of tapping
    // through the driver.
    std::shared_ptr<MISNoticeMessageDetailCell> filled(const std::shared_ptr<MISTipsMessage>& m, bool hidden) {
        auto cell = MISNoticeMessageDetailCell::initWithStyle(UITableViewCellStyle::Default, "bubble");
        cell->updateCellWithNoticeMesssage(m, hidden);
        cell->cellBlock = [this](bool needReply) { taps.push_back(needReply); };
        return cell;
    }
    // Hiding the button means taking it out of its superview, so the superview is checked rather
    // than a hidden flag.
    bool buttonShown(MISNoticeMessageDetailCell& cell) { return cell.sendButton()->superview() != nullptr; }
    std::vector<bool> taps;
};

struct BubbleCase {
    const char* name;
    size_t receivers;
    int8_t messageType;
    const char* title;
    const char* button;
    // True for a notice without receivers, whose button replies; one with receivers gets the
    // forward button and false.
    bool needReply;
};
void PrintTo(const BubbleCase& c, std::ostream* os) { *os << c.name; }
class TextNoticeBubbleCaseTest : public TextNoticeBubbleTest, public ::testing::WithParamInterface<BubbleCase> {};

// Two independent rules meet here: the message type decides the origin named after the time, and
// the number of receivers decides the button. Type 8 with one receiver therefore comes from the
// platform and is still forwarded.
TEST_P(TextNoticeBubbleCaseTest, TheTitleLineAndTheButtonFollowTheOriginAndTheReceivers) {
    const auto& c = GetParam();
    auto cell = filled(tip(c.receivers, c.messageType), false);
    EXPECT_EQ(cell->titleLabel()->text(), c.title);
    EXPECT_EQ(cell->contentLabel()->text(), "明天放假一天");
    EXPECT_EQ(cell->isNeedReply, c.needReply);
    EXPECT_EQ(cell->sendButton()->titleForState(UIControlStateNormal), c.button);
    // The highlighted title must match the normal one, or the caption would change under the
    // finger.
    EXPECT_EQ(cell->sendButton()->titleForState(UIControlStateHighlighted), c.button);
    ASSERT_TRUE(buttonShown(*cell));
    cell->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The block gets the cell's own needReply flag, and one touch calls it once.
    EXPECT_EQ(taps, (std::vector<bool>{c.needReply}));
}

INSTANTIATE_TEST_SUITE_P(
    Notices, TextNoticeBubbleCaseTest,
    ::testing::Values(BubbleCase{"sent_from_the_app", 2, 9, "2015-03-02 08:05:09 来自客户端", "转发", false},
                      BubbleCase{"from_the_platform", 0, 1, "2015-03-02 08:05:09 来自平台", "回复", true},
                      // Only type 9 comes from the app; every other type, sent or not, is the platform's.
                      BubbleCase{"type_0_with_receivers", 2, 0, "2015-03-02 08:05:09 来自平台", "转发", false},
                      BubbleCase{"type_4", 0, 4, "2015-03-02 08:05:09 来自平台", "回复", true},
                      BubbleCase{"type_8_with_receivers", 1, 8, "2015-03-02 08:05:09 来自平台", "转发", false},
                      BubbleCase{"type_10", 0, 10, "2015-03-02 08:05:09 来自平台", "回复", true},
                      BubbleCase{"negative_type", 0, -9, "2015-03-02 08:05:09 来自平台", "回复", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextNoticeBubbleTest, HidingTheButtonTakesItOutAndFortyPointsOff) {
    // A run without spaces can break only between characters, so this text covers several lines
    // while the other covers one.
    const std::string longText(120, 'x');
    for (const std::string& text : {std::string("短"), longText}) {
        auto m = tip(1, 9, text);
        // Measures the text independently of the cell. Font, line count, wrapping and the width
        // less 40 points must stay equal to the cell's own, or the expected heights drift.
        auto label = UILabel::create();
        label->setFont(UIFont::boldSystemFontOfSize(15));
        label->setNumberOfLines(0);
        label->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
        label->setText(text);
        const double textHeight =
            label->sizeThatFits(CGSize{UIScreen::mainScreen()->bounds().width() - 40, 1e9}).height;
        // The cell adds 61 points to the text without the button and 101 with it. The height is
        // asked for separately from filling the cell, so both calls need the same hidden flag.
        EXPECT_EQ(MISNoticeMessageDetailCell::heightForCellWithMessage(m, true), textHeight + 61) << text;
        EXPECT_EQ(MISNoticeMessageDetailCell::heightForCellWithMessage(m, false), textHeight + 101) << text;

        auto cell = filled(m, true);
        EXPECT_FALSE(buttonShown(*cell));
        EXPECT_TRUE(cell->isHiddenReplyButton);
        // The bubble closes ten points under the text.
        EXPECT_EQ(cell->bgContentView()->frame().maxY(), cell->contentLabel()->frame().maxY() + 10);
        // Filled again with the button, the same cell puts it back under the text.
        cell->updateCellWithNoticeMesssage(m, false);
        // The button was removed from the view tree by the first fill, so a reused cell has to add
        // it again and not merely move it.
        ASSERT_TRUE(buttonShown(*cell));
        EXPECT_EQ(cell->sendButton()->frame().minY(), cell->contentLabel()->frame().maxY() + 10);
        EXPECT_EQ(cell->bgContentView()->frame().maxY(), cell->sendButton()->frame().maxY() + 10);
    }
}

TEST_F(TextNoticeBubbleTest, WithoutABlockATapDoesNothingAndReuseClearsTheRow) {
    auto cell = MISNoticeMessageDetailCell::initWithStyle(UITableViewCellStyle::Default, "bubble");
    cell->updateCellWithNoticeMesssage(tip(0, 1), false);
    EXPECT_EQ(cell->sendButton()->titleForState(UIControlStateNormal), "回复");
    // No block is set here, so the tap must pass without calling an empty function, and it leaves
    // isNeedReply as it was.
    cell->sendButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(cell->isNeedReply);
    cell->prepareForReuse();
    EXPECT_EQ(cell->titleLabel()->text(), "");
    EXPECT_EQ(cell->contentLabel()->text(), "");
    EXPECT_FALSE(cell->isNeedReply);
    // A notice without a time shows only its origin.
    auto timeless = tip(0, 1);
    // Without a time the date part is empty, but the blank between date and origin remains, hence
    // the leading space expected below.
    timeless->time.reset();
    cell->updateCellWithNoticeMesssage(timeless, true);
    EXPECT_EQ(cell->titleLabel()->text(), " 来自平台");
}

// ---- The composer header ---------------------------------------------------------------------------------------

class TextNoticeHeaderTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto root = UIViewController::create();
        show(root);
        // The header is 375 by 400; the layout test at the end works out its positions from this
        // size.
        header = MISSendNoticeHeaderView::initWithFrame(CGRect{{0, 0}, {375, 400}});
        root->view()->addSubview(header);
        driver.settle();
    }
    std::string counter() { return header->countLabel()->text(); }
    // Red and grey are tested apart, so a counter in some third colour fails both checks.
    bool counterRed() { return header->countLabel()->textColor() == UIColor::redColor(); }
    bool counterGrey() { return header->countLabel()->textColor() == UIColor::grayColor(); }

    std::shared_ptr<MISSendNoticeHeaderView> header;
};

TEST_F(TextNoticeHeaderTest, AFreshHeaderShowsThePlaceholderTheFullCounterAndABlankReceiver) {
    EXPECT_EQ(header->placeHolderLabel()->text(), "请输入通知内容...");
    EXPECT_EQ(counter(), "还剩190字");
    EXPECT_TRUE(counterGrey());
    // The receiver line keeps its leading blank even when there is no receiver, so emptiness
    // cannot be tested with empty().
    EXPECT_EQ(header->receiver(), " ");
    EXPECT_EQ(header->hidePrefixButton()->itemLabel()->text(), "隐藏前缀");
    EXPECT_EQ(header->hidePrefixButton()->iconImageView()->image()->name(), "HidePrexN");
    EXPECT_EQ(header->timingSendButton()->itemLabel()->text(), "定时发送");
    EXPECT_EQ(header->timingSendButton()->iconImageView()->image()->name(), "TimingSendN");
    // The caption starts grey, whereas after a time has been set and emptied again it is black.
    EXPECT_EQ(header->timingSendButton()->itemLabel()->textColor(), UIColor::grayColor());
    EXPECT_EQ(header->backgroundColor(), UIColor::rgb(242, 247, 251));
}

TEST_F(TextNoticeHeaderTest, TheCounterTurnsRedPastOneHundredNinetyAndCutsNothing) {
    // The empty text comes last, so it also proves that the counter returns from red to grey and
    // that the placeholder comes back. Past the limit the number goes negative, 190 - 191 = -1,
    // instead of stopping at 0.
    const std::pair<size_t, std::string> lengths[] = {{190, "还剩0字"}, {191, "还剩-1字"}, {0, "还剩190字"}};
    for (const auto& [n, text] : lengths) {
        std::string content;
        // The character takes three bytes in UTF-8, so 190 of them are 570 bytes; the counter has
        // to count characters.
        for (size_t i = 0; i < n; ++i) content += "字";
        header->setContent(content);
        EXPECT_EQ(counter(), text) << n;
        EXPECT_EQ(counterRed(), n > 190) << n;
        EXPECT_EQ(counterGrey(), n <= 190) << n;
        // The limit is only displayed: a text over it is kept whole, so a caller that must enforce
        // it has to check for itself.
        EXPECT_EQ(header->content(), content);
        EXPECT_EQ(header->placeHolderLabel()->text(), n == 0 ? "请输入通知内容..." : "") << n;
    }
    // No value is treated as an empty text, and the getter then returns an empty string.
    header->setContent(std::nullopt);
    EXPECT_EQ(header->content(), "");
    EXPECT_EQ(counter(), "还剩190字");
    EXPECT_EQ(header->placeHolderLabel()->text(), "请输入通知内容...");
}

TEST_F(TextNoticeHeaderTest, TypingFollowsTheCounterAndAnEmojiBecomesAMarkerAtTheEnd) {
    driver.type(header->contentTextView(), "明天");
    EXPECT_EQ(header->content(), "明天");
    EXPECT_EQ(counter(), "还剩188字");
    EXPECT_EQ(header->placeHolderLabel()->text(), "");
    // The cursor is put between the two characters to show that the marker ignores it and goes to
    // the end.
    header->contentTextView()->setSelectedRange(NSRange{1, 0});
    driver.type(header->contentTextView(), "😀");
    EXPECT_EQ(header->content(), "明天[表情]");
    // The marker counts as its four characters: 190 - 2 - 4 = 184.
    EXPECT_EQ(counter(), "还剩184字");
    driver.clear(header->contentTextView());
    EXPECT_EQ(header->placeHolderLabel()->text(), "请输入通知内容...");
    EXPECT_EQ(counter(), "还剩190字");
}

TEST_F(TextNoticeHeaderTest, APasteWhoseFirstCharacterPassesGoesInWhole) {
    // Only the first character of an insertion is examined, so an emoji further in stays as it is.
    driver.paste(header->contentTextView(), "好😀好");
    EXPECT_EQ(header->content(), "好😀好");
    // Here the emoji comes first, so the marker replaces the whole paste, including the character
    // after the emoji.
    driver.paste(header->contentTextView(), "😀好");
    EXPECT_EQ(header->content(), "好😀好[表情]");
}

TEST_F(TextNoticeHeaderTest, TheReceiverLineIsTheTextBehindABlank) {
    header->setReceiver(std::string("三年级二班"));
    // The getter returns the displayed line with its blank, so what is read differs from what was
    // written.
    EXPECT_EQ(header->receiver(), " 三年级二班");
    EXPECT_EQ(header->receiverLabel()->text(), " 三年级二班");
    header->setReceiver(std::nullopt);
    EXPECT_EQ(header->receiver(), " ");
}

TEST_F(TextNoticeHeaderTest, TheHidePrefixToggleFlipsAndReportsAndWritingItReportsNothing) {
    std::vector<bool> reported;
    // The block receives the state after the flip, so two taps on a fresh header report true and
    // then false.
    header->hidePrefixBlock = [&](bool hidden) { reported.push_back(hidden); };
    driver.tap(header->hidePrefixButton());
    EXPECT_TRUE(header->isHidePrefix());
    EXPECT_EQ(header->hidePrefixButton()->iconImageView()->image()->name(), "HidePrexHL");
    EXPECT_EQ(header->hidePrefixButton()->itemLabel()->textColor(), MISSendNoticeHeaderView::accentColor());
    driver.tap(header->hidePrefixButton());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(header->hidePrefix());
    EXPECT_EQ(header->hidePrefixButton()->iconImageView()->image()->name(), "HidePrexN");
    EXPECT_EQ(header->hidePrefixButton()->itemLabel()->textColor(), UIColor::blackColor());
    EXPECT_EQ(header->hidePrefixButton()->itemLabel()->text(), "隐藏前缀");

    // Writing the flag updates icon and state like a tap does but skips the block, so an owner can
    // set it without hearing back.
    header->setHidePrefix(true);
    EXPECT_TRUE(header->isHidePrefix());
    EXPECT_EQ(header->hidePrefixButton()->iconImageView()->image()->name(), "HidePrexHL");
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(TextNoticeHeaderTest, TheScheduledTimeShowsOnTheRightToggleUntilItIsEmptied) {
    int timeTaps = 0;
    header->timeSendBlock = [&] { ++timeTaps; };
    driver.tap(header->timingSendButton());
    EXPECT_EQ(timeTaps, 1);
    // A tap only asks the owner for a time. The toggle stays off until a time is set, so a
    // cancelled choice needs no undoing.
    EXPECT_FALSE(header->isTimingSend());

    // The time text is the state itself: a non-empty text turns the toggle on and takes the
    // caption's place, and an empty one restores the caption and the normal icon.
    header->setTimingSendTime("03-06 08:00");
    EXPECT_TRUE(header->isTimingSend());
    EXPECT_EQ(header->timingSendTime(), "03-06 08:00");
    EXPECT_EQ(header->timingSendButton()->itemLabel()->text(), "03-06 08:00");
    EXPECT_EQ(header->timingSendButton()->itemLabel()->textColor(), MISSendNoticeHeaderView::accentColor());
    EXPECT_EQ(header->timingSendButton()->iconImageView()->image()->name(), "TimingSendHL");

    header->setTimingSendTime("");
    EXPECT_FALSE(header->isTimingSend());
    EXPECT_EQ(header->timingSendButton()->itemLabel()->text(), "定时发送");
    EXPECT_EQ(header->timingSendButton()->itemLabel()->textColor(), UIColor::blackColor());
    EXPECT_EQ(header->timingSendButton()->iconImageView()->image()->name(), "TimingSendN");
}

TEST_F(TextNoticeHeaderTest, TheAddButtonAndTheSendActionCallTheirBlocksWhenSet) {
    // A finger on the add icon lands on the clear button over it.
    const CGPoint icon{375 - 10 - 14, 30};
    // The first round runs without blocks and must do nothing. The second round then has to call
    // each block exactly once.
    driver.tapAt(header, icon);
    header->toggleSend();
    int adds = 0, sends = 0;
    header->addBlock = [&] { ++adds; };
    header->sendBlock = [&] { ++sends; };
    driver.tapAt(header, icon);
    header->toggleSend();
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(sends, 1);
}

TEST_F(TextNoticeHeaderTest, TheTogglesShareTheBottomOfTheTextArea) {
    const CGRect left = header->hidePrefixButton()->frame();
    const CGRect right = header->timingSendButton()->frame();
    EXPECT_EQ(left.width(), 375.0 / 2);
    EXPECT_EQ(right.minX(), 375.0 / 2);
    // Each toggle takes 18% of a text area 330 points high, 59.4, and ends at its bottom, so both
    // start at 270.6. Such products round, hence the comparison with tolerance; 187.5 is exact in
    // binary.
    EXPECT_DOUBLE_EQ(left.height(), 330 * 0.18);
    EXPECT_DOUBLE_EQ(left.maxY(), 330);
    // Icon (30), gap (5) and caption (90) are centred together in the half width: (187.5 - 125) /
    // 2 = 31.25. The caption follows 35 points later, at 66.25.
    const double iconLeft = (375.0 / 2 - 90 - 30 - 5) / 2;
    EXPECT_DOUBLE_EQ(header->hidePrefixButton()->iconImageView()->frame().minX(), iconLeft);
    EXPECT_DOUBLE_EQ(header->hidePrefixButton()->itemLabel()->frame().minX(), iconLeft + 35);
    EXPECT_DOUBLE_EQ(header->countLabel()->frame().maxX(), 375 - 30);
    // The counter sits five points above the toggles, so its position moves with their height.
    EXPECT_DOUBLE_EQ(header->countLabel()->frame().maxY(), left.minY() - 5);
}

} // namespace textnoticeviewstest
