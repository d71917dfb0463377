/*
 * Shows alerts and action sheets through the fixture's driver and checks what reaches the
 * delegate, in which order, and what the snapshot prints. One log object serves as delegate for
 * both kinds of dialog and turns callbacks into strings, so a test compares a whole sequence at
 * once. Showing a dialog and finishing its presentation are separate steps: some tests settle the
 * driver between them, others act on the dialog straight away. The later tests pass no delegate
 * and follow the focus and the keyboard instead.
 */
#include "support/UIFixture.h"

#include "Platform/ui/UIActionSheet.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

namespace {
// Both bases declare the two dismiss callbacks, with different first parameters. The using lines
// bring both sets into this scope; without them the alert overrides below would hide the sheet
// versions. Those are not overridden, so a sheet's dismissal leaves nothing in the log.
struct AlertLog : UIAlertViewDelegate, UIActionSheetDelegate {
    using UIActionSheetDelegate::didDismissWithButtonIndex;
    using UIActionSheetDelegate::willDismissWithButtonIndex;
    using UIAlertViewDelegate::didDismissWithButtonIndex;
    using UIAlertViewDelegate::willDismissWithButtonIndex;
    std::vector<std::string> calls;
    void clickedButtonAtIndex(UIAlertView&, int64_t i) override { calls.push_back("clicked " + std::to_string(i)); }
    void willPresentAlertView(UIAlertView&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(UIAlertView&) override { calls.push_back("didPresent"); }
    void willDismissWithButtonIndex(UIAlertView&, int64_t i) override { calls.push_back("willDismiss " + std::to_string(i)); }
    void didDismissWithButtonIndex(UIAlertView&, int64_t i) override { calls.push_back("didDismiss " + std::to_string(i)); }
    // Logs the tag and the button's title where the alert version logs the index, so an entry
    // reads "sheet 9 clicked 学校乙".
    void clickedButtonAtIndex(UIActionSheet& s, int64_t i) override {
        calls.push_back("sheet " + std::to_string(s.tag()) + " clicked " + s.buttonTitleAtIndex(i));
    }
};
} // namespace

class DialogTest : public testsupport::UIFixture {};

TEST_F(DialogTest, AnAlertButtonReachesTheDelegateWithItsIndexInThePlatformsOrder) {
    auto log = std::make_shared<AlertLog>();
    // The cancel button takes index 0 and the others follow from 1, so "确定" is button 1 in the
    // snapshot and in the callbacks.
    auto alert = UIAlertView::initWithTitle("提示", "确定退出吗？", log, std::string("取消"), {"确定"});
    alert->setTag(3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    // Does not keep the alert alive, so it can show at the end that the alert is released once
    // dismissed.
    std::weak_ptr<UIAlertView> weak = alert;
    alert->show();
    alert.reset(); // the layer keeps a shown alert alive
    // Only willPresent is sent from within show(); didPresent arrives when the driver settles.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent"}));
    driver.settle();
    EXPECT_EQ(driver.snapshot(), "window 375x667\nalert \"提示\" message=\"确定退出吗？\"\n"
                                 "  button[0] \"取消\" cancel\n  button[1] \"确定\"\n");
    driver.pickButton("确定");
    // The click is reported first, then both dismiss callbacks with the same index.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "clicked 1", "willDismiss 1",
                                                    "didDismiss 1"}));
    EXPECT_TRUE(driver.dialogs().empty());
    EXPECT_TRUE(weak.expired());
}

TEST_F(DialogTest, AnAlertBlocksTapsBelowItAndDismissInCodeSkipsTheClick) {
    auto vc = UIViewController::create();
    auto button = UIButton::initWithFrame(CGRectMake(10, 100, 100, 40));
    button->setTitle(std::string("发送"), UIControlStateNormal);
    vc->view()->addSubview(button);
    show(vc);
    auto log = std::make_shared<AlertLog>();
    auto alert = UIAlertView::initWithTitle("提示", "", log, std::string("确定"));
    alert->show();
    // The button lies under the alert, so the tap is refused. The same tap goes through at the
    // end, which shows that the alert was the only obstacle.
    EXPECT_THROW(driver.tap(button), DriverError);
    // Dismissing in code runs the dismiss callbacks with the index given but sends no "clicked 0".
    alert->dismissWithClickedButtonIndex(0, true);
    driver.settle();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "willDismiss 0", "didDismiss 0"}));
    EXPECT_NO_THROW(driver.tap(button));
}

TEST_F(DialogTest, SheetsPutDestructiveFirstAndCancelLastWhileAddedButtonsKeepTheirOrder) {
    auto log = std::make_shared<AlertLog>();
    // The arguments name cancel before destructive, but the indexes follow the order on screen:
    // "删除" 0, "置顶" 1, "取消" 2.
    auto made = UIActionSheet::initWithTitle("", log, std::string("取消"), std::string("删除"), {"置顶"});
    EXPECT_EQ(made->destructiveButtonIndex(), 0);
    EXPECT_EQ(made->buttonTitleAtIndex(1), "置顶");
    EXPECT_EQ(made->cancelButtonIndex(), 2);
    auto added = UIActionSheet::initWithTitle("选择身份", log, std::nullopt, std::nullopt);
    added->addButtonWithTitle("学校甲");
    added->addButtonWithTitle("学校乙");
    // Adding returns the new button's index, here 2, and this marks that button as cancel where it
    // stands. The sheet was made without a cancel button, so it would otherwise have none.
    added->setCancelButtonIndex(added->addButtonWithTitle("取消"));
    added->setTag(9);
    // A null view is accepted, and the sheet still records that it was shown from a view.
    added->showInView(nullptr);
    EXPECT_EQ(added->shownFrom(), "view");
    EXPECT_NE(driver.snapshot().find("sheet \"选择身份\"\n  button[0] \"学校甲\"\n  button[1] \"学校乙\"\n"
                                     "  button[2] \"取消\" cancel\n"),
              std::string::npos);
    driver.pickButton("学校乙");
    EXPECT_EQ(log->calls.back(), "sheet 9 clicked 学校乙");
}

TEST_F(DialogTest, AlertInputsTakeTypingAndPickingAMissingButtonFails) {
    auto alert = UIAlertView::initWithTitle("修改备注", "", nullptr, std::string("取消"), {"保存"});
    // Set before show(), so that the text field is there when the alert comes up and takes the
    // focus.
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->show();
    driver.typeInAlert(0, "王老师");
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "王老师");
    // An empty message is left out of the alert's line, so the field follows the title directly.
    EXPECT_NE(driver.snapshot().find("alert \"修改备注\"\n  field \"王老师\" focused\n"), std::string::npos)
        << driver.snapshot();
    // The failed pick leaves the alert up, which is why button 1, "保存", can still be picked on the
    // next line.
    EXPECT_THROW(driver.pickButton("删除"), DriverError);
    driver.pickButton(1);
    // The test's own pointer keeps the alert after its dismissal, so its field can still be asked
    // whether it gave up the focus.
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isFirstResponder());
    EXPECT_FALSE(driver.keyboardVisible());
}

// As on the phone, an alert with a text input comes up with the input focused and the
// keyboard shown, so what is typed goes there without a tap; an alert without inputs
// takes no focus.
TEST_F(DialogTest, AnAlertsTextInputTakesTheFocusWhenTheAlertShows) {
    auto alert = UIAlertView::initWithTitle("查找公众号", "", nullptr, std::string("取消"), {"确认"});
    alert->setAlertViewStyle(UIAlertViewStyle::PlainTextInput);
    alert->show();
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
    EXPECT_TRUE(driver.keyboardVisible());
    driver.pickButton("取消");
    EXPECT_FALSE(driver.keyboardVisible());

    // The style is left at its default, which has no input. The keyboard was already down after
    // the first alert, so this checks that showing the second does not raise it.
    auto plain = UIAlertView::initWithTitle("提示", "确定退出吗？", nullptr, std::string("取消"), {"确定"});
    plain->show();
    EXPECT_FALSE(driver.keyboardVisible());
}
