/*
 * Checks the text snapshot of a screen, waiting for views that appear later, and performs delayed
 * on the test clock. The snapshot tests build a navigation stack, show it and compare the whole
 * text, so order, indentation and wording all count. Two kinds of time are in play: waitFor() lets
 * real time pass while the loop runs, whereas advance() moves the clock by a given number of
 * seconds and settle() runs what is already due.
 */
#include "support/UIFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/ui/DelayedPerform.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"

using namespace platform;
using namespace platform::ui;

class DriverWaitAndSnapshotTest : public testsupport::UIFixture {};

TEST_F(DriverWaitAndSnapshotTest, ASignInScreenInANavigationStackWithAnAlertOnTopReadsAsAPersonSeesIt) {
    auto home = UIViewController::create();
    home->setTitle("首页");
    auto nav = UINavigationController::initWithRootViewController(home);
    show(nav);
    auto login = UIViewController::create();
    login->setTitle("登录");
    // Added first, so it lies behind the fields and is listed before them: the snapshot follows
    // the order of the subviews.
    auto bg = UIImageView::initWithImage(UIImage::imageNamed("LoginBg"));
    auto phone = UITextField::initWithFrame(CGRectMake(20, 120, 335, 40));
    phone->setText("13800138000");
    auto password = UITextField::initWithFrame(CGRectMake(20, 170, 335, 40));
    password->setPlaceholder("请输入密码");
    password->setSecureTextEntry(true);
    password->setReturnKeyType(UIReturnKeyType::Done);
    auto submit = UIButton::initWithFrame(CGRectMake(20, 230, 335, 44));
    submit->setTitle(std::string("登录"), UIControlStateNormal);
    for (auto v : {std::static_pointer_cast<UIView>(bg), std::static_pointer_cast<UIView>(phone),
                   std::static_pointer_cast<UIView>(password), std::static_pointer_cast<UIView>(submit)})
        login->view()->addSubview(v);
    // The home screen leaves the snapshot after the push; only its title remains, as the text of
    // the back button.
    nav->pushViewController(login, true);
    // The tap gives the field the focus, which accounts for both `focused` and the keyboard line;
    // `return=done` comes from the field's return key type.
    driver.tap(password);
    // The only button is the cancel button, so it has index 0 and is marked `cancel`.
    UIAlertView::initWithTitle("提示", "请输入密码", nullptr, std::string("确定"))->show();
    // Two spaces mark each level. The keyboard and the alert stand at the left edge beside the
    // window, not inside the screen that caused them.
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  nav\n"
                                 "    navbar \"登录\"\n"
                                 "      button \"首页\"\n"
                                 "    screen (UIViewController) \"登录\"\n"
                                 "      image \"LoginBg\"\n"
                                 "      field \"13800138000\"\n"
                                 "      field secure focused placeholder=\"请输入密码\"\n"
                                 "      button \"登录\"\n"
                                 "keyboard 375x216 return=done\n"
                                 "alert \"提示\" message=\"请输入密码\"\n"
                                 "  button[0] \"确定\" cancel\n");
}

// An icon's spoken name (its accessibility label) shows as label= beside its picture,
// where a person reading the screen learns what to call it; a bar item gives its name to
// the view the bar shows for it, a custom view or a button made later. A label that is the
// text shown anyway is not repeated.
TEST_F(DriverWaitAndSnapshotTest, AnIconsSpokenNameShowsBesideItsPicture) {
    auto page = UIViewController::create();
    page->setTitle("班级圈");
    auto nav = UINavigationController::initWithRootViewController(page);
    auto icon = UIButton::initWithFrame(CGRectMake(0, 0, 30, 30));
    icon->setImage(UIImage::imageNamed("Publish"), UIControlStateNormal);
    auto custom = UIBarButtonItem::initWithCustomView(icon);
    // The name is set on the bar item, not on the icon; the check on icon->accessibilityLabel()
    // below shows that it reaches the custom view.
    custom->setAccessibilityLabel("写话题");
    page->navigationItem()->setRightBarButtonItem(custom);
    auto plain = UIBarButtonItem::initWithImage(UIImage::imageNamed("Back"), UIBarButtonItemStyle::Plain, [] {});
    plain->setAccessibilityLabel("返回");
    // Set after the right item but listed before it: the snapshot goes by place in the bar, not by
    // the order of the calls.
    page->navigationItem()->setLeftBarButtonItem(plain);
    auto titled = UIButton::initWithFrame(CGRectMake(20, 100, 100, 44));
    titled->setTitle(std::string("登录"), UIControlStateNormal);
    // Equal to the title, so the snapshot shows the text once and no `label=`.
    titled->setAccessibilityLabel("登录");
    page->view()->addSubview(titled);
    show(nav);
    EXPECT_EQ(icon->accessibilityLabel(), "写话题");
    EXPECT_EQ(driver.snapshot(), "window 375x667\n"
                                 "  nav\n"
                                 "    navbar \"班级圈\"\n"
                                 "      button label=\"返回\" image=\"Back\"\n"
                                 "      button label=\"写话题\" image=\"Publish\"\n"
                                 "    screen (UIViewController) \"班级圈\"\n"
                                 "      button \"登录\"\n");
}

TEST_F(DriverWaitAndSnapshotTest, WaitForRunsTheLoopInRealTimeUntilAViewShows) {
    auto screen = UIViewController::create();
    show(screen);
    // The blocks hold the screen weakly, so work still queued doesn't keep it alive and does
    // nothing if it has gone.
    std::weak_ptr<UIViewController> weak = screen;
    DispatchQueue::global()->async([weak] { // a reply arriving off the main thread
        // Views are changed on the main thread only, so the background block hands the work back
        // to it.
        DispatchQueue::main()->async([weak] {
            auto s = weak.lock();
            if (!s) return;
            auto label = UILabel::initWithFrame(CGRectMake(0, 100, 200, 20));
            label->setText("加载完成");
            s->view()->addSubview(label);
        });
    });
    // The test itself occupies the main thread, so the queued block can run only because waitFor()
    // keeps the loop turning. The 5 seconds are a limit, not a fixed wait.
    EXPECT_NE(driver.waitFor(Driver::byText("加载完成"), 5), nullptr);
    // Nothing ever adds this text, so the wait ends in a throw once its 0.05 seconds are over.
    EXPECT_THROW(driver.waitFor(Driver::byText("永远不来"), 0.05), DriverError);
}

TEST_F(DriverWaitAndSnapshotTest, DelayedPerformsRunOnTheClockAndStopWithTheirOwner) {
    auto owner = std::make_shared<int>(0);
    std::vector<std::string> ran;
    // A delay of 0 still means a later turn of the loop, never a call from inside performAfter().
    DelayedPerform::performAfter(owner, 0, [&] { ran.push_back("next turn"); });
    DelayedPerform::performAfter(owner, 2, [&] { ran.push_back("two seconds"); });
    EXPECT_TRUE(ran.empty()); // never at once
    // Runs what is due without moving the clock on, so the perform set for 2 seconds stays
    // pending.
    driver.settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn"}));
    driver.advance(2);
    EXPECT_EQ(ran.size(), 2u);

    DelayedPerform::performAfter(owner, 1, [&] { ran.push_back("cancelled"); });
    // Cancels by the owner's address. The owner itself stays alive, so this is separate from the
    // case below, where the owner goes away.
    DelayedPerform::cancelPerforms(owner.get());
    auto gone = std::make_shared<int>(1);
    DelayedPerform::performAfter(gone, 1, [&] { ran.push_back("owner gone"); });
    // Drops the test's only reference. A pending perform must not keep its owner alive, or the
    // callback would still run after a second.
    gone.reset();
    driver.advance(1);
    // Still the two entries from before: neither the cancelled perform nor the one without an
    // owner ran when its time came.
    EXPECT_EQ(ran.size(), 2u);
}
