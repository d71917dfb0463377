/*
 * Checks how message text becomes plain text and links, and how the time tag words, sizes and
 * draws itself. Label tests put text on a screen, act on it through the driver or console, and
 * read what reached the recording delegate, where a link arrives with a URL: or TEL: prefix. Tag
 * tests need no screen: they set a date, move the test clock and read the tag again.
 */
#include "support/Pixels.h"
#include "support/UIFixture.h"

#include "Messaging/Chat/MISMessageLable.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/Renderer.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

using namespace platform::ui;
using testsupport::kStartTime;

namespace {
// Keeps links in the order reported, prefix included, so a test can compare the whole list and
// catch extra or repeated reports.
struct RecordingLableDelegate : MISMessageLableDelegate {
    std::vector<std::string> links;
    int longPresses = 0;
    void didLongPressLabel(MISMessageLable&) override { ++longPresses; }
    void didSelectLinkWithURL(MISMessageLable&, const std::string& url) override { links.push_back(url); }
};
} // namespace

class MISMessageLableTest : public testsupport::UIFixture {
protected:
    // A label of the bubble's kind, sized to its text, on a plain screen.
    std::shared_ptr<MISMessageLable> showText(const std::string& text) {
        auto vc = UIViewController::create();
        auto label = MISMessageLable::create();
        label->setFont(UIFont::systemFontOfSize(14));
        label->setDelegate(recorder);
        label->setText(text);
        CGSize size;
        // Width is bounded at 180 so that long text wraps, while a height of 0 does not limit the
        // result. The font and text must be set first, since the measured size becomes the frame.
        label->getSize(&size, nullptr, CGSize{180, 0});
        label->setFrame(CGRect{{60, 100}, size});
        vc->view()->addSubview(label);
        show(vc);
        return label;
    }
    // The fixture holds the recorder for the whole test, whatever kind of reference the label
    // keeps. Each test gets a new fixture, so its records start empty.
    std::shared_ptr<RecordingLableDelegate> recorder = std::make_shared<RecordingLableDelegate>();
};

TEST_F(MISMessageLableTest, TypedMarkupShowsAsTypedWithNoEffect) {
    // The typed anchor uses the same TEL: prefix as a real number link, so treating it as markup
    // would produce a working link.
    auto label = showText("<b>x</b> <a href=TEL:1>1</a>");
    EXPECT_EQ(label->label()->plainText(), "<b>x</b> <a href=TEL:1>1</a>");
    EXPECT_TRUE(label->label()->links().empty());
    EXPECT_EQ(label->text(), "<b>x</b> <a href=TEL:1>1</a>");
}

TEST_F(MISMessageLableTest, ThornAndDiaeresisOfTheTextStayAsTyped) {
    // Both letters appear beside real angle brackets, so a label that swapped brackets for such
    // letters and back would fail here.
    auto label = showText("naïve þ <x>");
    EXPECT_EQ(label->label()->plainText(), "naïve þ <x>");
}

TEST_F(MISMessageLableTest, EachWebAddressIsALinkThatReportsItsURL) {
    auto label = showText("看 http://a.cn/x 和 https://b.cn");
    const auto& links = label->label()->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, "URL:http://a.cn/x");
    EXPECT_EQ(links[1].target, "URL:https://b.cn");
    EXPECT_NE(driver.snapshot().find("richtext \"看 http://a.cn/x 和 https://b.cn\" links=\"URL:http://a.cn/x URL:https://b.cn\""),
              std::string::npos)
        << driver.snapshot();
    // The tap names the link by its visible text, without the prefix that the delegate receives.
    // Only the second address may be reported.
    driver.tapLink(label->label(), "https://b.cn");
    EXPECT_EQ(recorder->links, std::vector<std::string>{"URL:https://b.cn"});
}

// A parent's link whose host name holds a hyphen is one link, found whole by a person's
// tap on it (the console's `link`), not a link to the host before the hyphen.
TEST_F(MISMessageLableTest, AnAddressWithAHyphenatedHostIsOneWholeLink) {
    const std::string address = "http://www.my-school.example/notice/1.html";
    auto label = showText("王老师，通知在这里：" + address + " 请看");
    DriverConsole console;
    std::string out;
    console.execute("link " + address, out);
    // Checking the console's answer first tells a link that was not found from one that reported
    // the wrong address.
    EXPECT_EQ(out.find("error: "), std::string::npos) << out;
    EXPECT_EQ(recorder->links, std::vector<std::string>{"URL:" + address});
    ASSERT_EQ(label->label()->links().size(), 1u);
    EXPECT_EQ(label->label()->links()[0].text, address);
}

TEST_F(MISMessageLableTest, AMobileNumberAtTheStartIsATelLinkAndALaterOneIsNot) {
    auto first = showText("13912345678 明天");
    driver.tapLink(first->label(), "13912345678");
    EXPECT_EQ(recorder->links, std::vector<std::string>{"TEL:13912345678"});
    // This label is never shown or tapped, because links are already known once the text is set.
    auto later = MISMessageLable::create();
    later->setText("明天 13912345678");
    EXPECT_TRUE(later->label()->links().empty());
}

TEST_F(MISMessageLableTest, ALongPressIsReportedOnceAndTheTextIsMeasured) {
    auto label = showText("好");
    CGSize size;
    int64_t lines = 0;
    label->getSize(&size, &lines, CGSize{180, 0});
    EXPECT_EQ(size, (CGSize{14, 17}));
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(label->lineSpacing(), 3);
    driver.longPress(label->label());
    EXPECT_EQ(recorder->longPresses, 1);
    EXPECT_TRUE(recorder->links.empty());
}

class MISMessageTimeLabelTest : public testsupport::UIFixture {};

TEST_F(MISMessageTimeLabelTest, TheTagFitsItsTextCentredAndWidensWhenTheTickChangesIt) {
    auto tag = MISMessageTimeLabel::initWithFrame(CGRect{{130, 8}, {20, 20}});
    tag->setDate(platform::Date{kStartTime});
    EXPECT_EQ(tag->label()->text(), "刚刚");
    // The tag keeps its given y and height but replaces x and width. Two characters at 10 points
    // take 20, leaving 10 around them, and 172.5 + 15 puts the centre at 187.5, half of 375.
    EXPECT_EQ(tag->frame(), (CGRect{{172.5, 8}, {30, 20}}));
    EXPECT_EQ(tag->label()->font().pointSize(), 10);

    tag->setDate(std::nullopt); // ignored
    EXPECT_EQ(tag->date(), platform::Date{kStartTime});
    EXPECT_EQ(tag->frame().width(), 30);

    // No setter runs after this, so the new wording and width come from the refresh alone. Growing
    // from 30 to 46 must move the left edge too, or the centre would shift.
    advance(30);
    EXPECT_EQ(tag->label()->text(), "1分钟前");
    EXPECT_EQ(tag->frame().width(), 46);
    EXPECT_EQ(tag->center().x, 187.5);
    EXPECT_EQ(tag->frame().minY(), 8);
}

TEST_F(MISMessageTimeLabelTest, TheTagIsGreyInsideAndClearAtItsRoundedCorner) {
    auto tag = MISMessageTimeLabel::initWithFrame(CGRect{{130, 8}, {20, 20}});
    tag->setDate(platform::Date{kStartTime});
    auto picture = Renderer::view(*tag, 2);
    ASSERT_TRUE(picture);
    EXPECT_EQ(testsupport::pixelAt(*picture, 4, 20), (testsupport::Pixel{217, 217, 217, 255}));
    // The fourth component is alpha, so the corner must be fully transparent, whatever its colour.
    EXPECT_EQ(testsupport::pixelAt(*picture, 0, 0)[3], 0);
}

TEST_F(MISMessageTimeLabelTest, AFreedTagStopsObserving) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Counts are taken relative to this value because other observers may already be registered.
    const size_t before = center.observerCount(MISTimeLabelAutoRefreshNotification);
    auto tag = MISMessageTimeLabel::create();
    EXPECT_EQ(center.observerCount(MISTimeLabelAutoRefreshNotification), before + 2); // the tag and its label
    // This drops the test's only reference, and both registrations have to go with the tag.
    tag.reset();
    EXPECT_EQ(center.observerCount(MISTimeLabelAutoRefreshNotification), before);
}
