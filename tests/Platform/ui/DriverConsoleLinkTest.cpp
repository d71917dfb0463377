// The console's `link`: a tap on the link that shows the text, in the front-most rich
// text on screen that has one.
#include "support/UIFixture.h"

#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/RichTextLabel.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {
// Keeps the href of each tapped link in tap order, prefix included, so a test can tell apart links
// that show the same words.
struct ConsoleLinkRecorder : RichTextLabelDelegate {
    std::vector<std::string> targets;
    void didSelectLinkWithURL(RichTextLabel&, const std::string& target) override { targets.push_back(target); }
};
} // namespace

class DriverConsoleLinkTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        back->setText("<a href=USER:1>张三</a>:看 <a href=URL:http://a.cn>http://a.cn</a>");
        front->setText("<a href=USER:2>张三</a>回复<a href=USER:3>李四</a>");
        // The order matters: front is added after back and so lies above it among the subviews,
        // though their frames do not overlap.
        for (const auto& label : {back, front}) {
            label->setDelegate(recorder);
            vc->view()->addSubview(label);
        }
        show(vc);
    }
    std::string run(const std::string& line) {
        std::string out;
        console.execute(line, out);
        return out;
    }
    DriverConsole console;
    std::shared_ptr<RichTextLabel> back = RichTextLabel::initWithFrame(CGRectMake(10, 100, 350, 30));
    std::shared_ptr<RichTextLabel> front = RichTextLabel::initWithFrame(CGRectMake(10, 200, 350, 30));
    // Both labels report to this one recorder, so taps on either end up in a single ordered list.
    std::shared_ptr<ConsoleLinkRecorder> recorder = std::make_shared<ConsoleLinkRecorder>();
};

TEST_F(DriverConsoleLinkTest, LinkTapsTheLinkShowingTheTextInTheFrontMostText) {
    run("link http://a.cn");
    run("link 张三");
    run("link 李四");
    EXPECT_EQ(recorder->targets, (std::vector<std::string>{"URL:http://a.cn", "USER:2", "USER:3"}));
}

TEST_F(DriverConsoleLinkTest, ATextThatNoLinkShowsIsAnErrorAndTapsNothing) {
    run("show"); // the screen as it is, so that only the errors follow
    // 看 is visible in back, but as plain text between its two links.
    EXPECT_EQ(run("link 看"), "error: no link on screen shows \"看\"\n");
    EXPECT_EQ(run("link"), "error: usage: link <text>\n");
    EXPECT_TRUE(recorder->targets.empty());
    EXPECT_NE(DriverConsole::help().find("\n  link <text> "), std::string::npos);
}
