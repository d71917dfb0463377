// The two overlays that wait for a caller: the picker sheet and the mobile-data consent
// alert, shown over a window as a caller would show them.
#include "support/UIFixture.h"

#include "Messaging/Widgets/MISComPickerSheet.h"
#include "Messaging/Widgets/MISPopAlertView.h"

#include "Platform/UserDefaults.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIPickerView.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIToolbar.h"
#include "Platform/ui/UIViewController.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::ui;

// One wheel of subjects.
struct PickerSheetSubjectWheel : UIPickerViewDataSource, UIPickerViewDelegate {
    std::vector<std::string> subjects{"语文", "数学", "英语"};
    int64_t numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    int64_t numberOfRowsInComponent(UIPickerView&, int64_t) override { return static_cast<int64_t>(subjects.size()); }
    // The index is not checked; numberOfRowsInComponent, which returns the size of the same list,
    // sets the range a picker may ask for.
    std::optional<std::string> titleForRow(UIPickerView&, int64_t row, int64_t) override {
        return subjects[static_cast<size_t>(row)];
    }
};

class ComPickerSheetTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        show(UIViewController::create());
        wheel = std::make_shared<PickerSheetSubjectWheel>();
        sheet = MISComPickerSheet::create();
        // One object serves as both data source and delegate; the wheel member keeps it alive for
        // the whole case, whatever the sheet itself holds.
        sheet->setPickerDelegate(wheel, wheel);
    }
    // The sheet is put straight on the window, so the window being its parent is the test for
    // being shown.
    bool onScreen() const { return sheet->superview() == window; }

    std::shared_ptr<PickerSheetSubjectWheel> wheel;
    std::shared_ptr<MISComPickerSheet> sheet;
};

// The toolbar begins at 667 - 216 - 44 = 407 and the picker below it at 451. The frames share the
// sheet's coordinates, so the toolbar and the panel start at the same top. Picker and hairline are
// 320 wide, not the full 375.
TEST_F(ComPickerSheetTest, ThePanelLiesAtTheFootWithTheToolbarOverThePickerAndAHairline) {
    const double H = 667, W = 375, P = 216;
    const double top = H - P - 44;
    EXPECT_EQ(sheet->frame(), (CGRect{{0, 0}, {W, H}}));
    EXPECT_EQ(sheet->tapArea()->frame(), (CGRect{{0, 0}, {W, top}}));
    EXPECT_EQ(sheet->panel()->frame(), (CGRect{{0, top}, {W, H - top}}));
    EXPECT_EQ(sheet->toolbar()->frame(), (CGRect{{0, top}, {W, 44}}));
    EXPECT_EQ(sheet->picker()->frame(), (CGRect{{0, top + 44}, {320, P}}));
    EXPECT_EQ(sheet->hairline()->frame(), (CGRect{{0, top + 44}, {320, 0.5}}));
    ASSERT_EQ(sheet->toolbar()->items().size(), 3u);
}

// The sheet from SetUp was already built at the former scale, so a second one is made after the
// change. At scale 3 one pixel is 1/3 of a point; the 0.5 above is the same rule at scale 2.
TEST_F(ComPickerSheetTest, TheHairlineIsOnePixelAtTheScreensScale) {
    UIScreen::mainScreen()->setScale(3);
    auto other = MISComPickerSheet::create();
    EXPECT_DOUBLE_EQ(other->hairline()->frame().height(), 1.0 / 3);
}

TEST_F(ComPickerSheetTest, DoneHandsThePickerToTheBlockThenTheSheetGoes) {
    std::vector<int64_t> chosen;
    sheet->confrimBlock = [&](const std::shared_ptr<UIPickerView>& picker) {
        EXPECT_EQ(picker, sheet->picker());
        chosen.push_back(picker->selectedRowInComponent(0));
    };
    sheet->show();
    driver.settle();
    EXPECT_TRUE(onScreen());
    EXPECT_DOUBLE_EQ(sheet->alpha(), 1);
    // The snapshot names the title of the selected row, so the wheel starts on row 0 and stands on
    // row 2 after the pick.
    EXPECT_NE(driver.snapshot().find("picker \"语文\""), std::string::npos) << driver.snapshot();
    driver.pickRow(sheet->picker(), 2);
    EXPECT_NE(driver.snapshot().find("picker \"英语\""), std::string::npos) << driver.snapshot();
    driver.tap(Driver::byText("完成"));
    // Read before settling: the block has run by the time the tap returns, and the sheet leaves
    // afterwards.
    EXPECT_EQ(chosen, std::vector<int64_t>{2});
    driver.settle();
    EXPECT_FALSE(onScreen());
}

TEST_F(ComPickerSheetTest, DoneWithoutABlockOnlyClosesTheSheet) {
    sheet->show();
    driver.settle();
    driver.tap(Driver::byText("完成"));
    driver.settle();
    EXPECT_FALSE(onScreen());
}

// The tap area spans 0 to 407, the part above the panel, so (100, 100) lies well within it.
TEST_F(ComPickerSheetTest, ATapAboveThePanelClosesTheSheetWithoutTheBlock) {
    int calls = 0;
    sheet->confrimBlock = [&](const std::shared_ptr<UIPickerView>&) { ++calls; };
    sheet->show();
    driver.settle();
    driver.tapAt(sheet->tapArea(), CGPoint{100, 100});
    driver.settle();
    EXPECT_FALSE(onScreen());
    EXPECT_EQ(calls, 0);
}

TEST_F(ComPickerSheetTest, ShowingAndClosingFadeOverAFifthOfASecond) {
    // Earlier steps may have animated too, so the count is taken first and the two new entries are
    // read from that index on: showing, then closing.
    const size_t before = driver.animations().size();
    sheet->show();
    driver.settle();
    sheet->cancel();
    driver.settle();
    const auto log = driver.animations();
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_DOUBLE_EQ(log[before].duration, 0.2);
    EXPECT_DOUBLE_EQ(log[before + 1].duration, 0.2);
    EXPECT_FALSE(onScreen());
}

// ---- The mobile-data alert ---------------------------------------------------------------------------------

class PopAlertViewTest : public testsupport::UIFixture {
protected:
    struct Delegate : UIApplicationDelegate {};
    void SetUp() override {
        UIFixture::SetUp();
        show(UIViewController::create());
        auto delegate = std::make_shared<Delegate>();
        // showCompleteBlock is given no parent view. The window is offered through the
        // application's delegate here, and the alert is expected to land on it.
        delegate->window = window;
        UIApplication::sharedApplication()->setDelegate(delegate);
    }
    std::shared_ptr<MISPopAlertView> showAlert() {
        // The block counts its calls, so a case can tell one confirmation from none or two.
        alert = MISPopAlertView::showCompleteBlock([this] { ++confirmed; });
        driver.settle();
        return alert;
    }
    // Gives an empty string when the button has no background image, so a check fails on the name
    // instead of following a null pointer.
    std::string checkImage() const {
        auto image = alert->checkButton()->backgroundImageForState(UIControlStateNormal);
        return image ? image->name() : "";
    }
    static bool stored() { return platform::UserDefaults::standardUserDefaults()->boolForKey("UseMobilePhoneDataMarked"); }

    std::shared_ptr<MISPopAlertView> alert;
    int confirmed = 0;
};

TEST_F(PopAlertViewTest, TheAlertCoversTheWindowWithTheTermsTheCheckBoxAndTwoButtons) {
    showAlert();
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(alert->frame(), (CGRect{{0, 0}, {375, 667}}));
    EXPECT_TRUE(driver.query(Driver::byText("资费条款用户确认")));
    EXPECT_TRUE(driver.query(Driver::byText("下次不再提醒")));
    EXPECT_TRUE(driver.query(Driver::byText("取消")));
    EXPECT_TRUE(driver.query(Driver::byText("确认")));
    EXPECT_TRUE(driver.query(Driver::byText("尊敬的用户").contains()));
    // 280 wide, ending at its buttons' bottom, its top where the 230-high box was centred.
    auto box = alert->contentView();
    EXPECT_EQ(box->frame().width(), 280);
    EXPECT_EQ(box->frame().origin, (CGPoint{(375 - 280) / 2.0, (667 - 230) / 2.0}));
    // Buttons 36 high are the ones measured, and the lowest edge among them is the expected height
    // of the box.
    double buttonsBottom = 0;
    for (const auto& v : box->subviews())
        if (std::dynamic_pointer_cast<UIButton>(v) && v->frame().height() == 36)
            buttonsBottom = std::max(buttonsBottom, v->frame().maxY());
    // Guards the next check: with no such button found, both sides could be 0 and still agree.
    EXPECT_GT(buttonsBottom, 0);
    EXPECT_EQ(box->frame().height(), buttonsBottom);
    EXPECT_EQ(alert->checkButton()->frame().origin.x, 280 - 135);
}

TEST_F(PopAlertViewTest, TheCheckBoxShowsTheStoredStateAndEveryTapFlipsAndSavesIt) {
    showAlert();
    EXPECT_EQ(checkImage(), "AlertUnselected");
    driver.tap(alert->checkButton());
    EXPECT_TRUE(stored());
    EXPECT_EQ(checkImage(), "AlertSelected");
    // Saved at once: the file holds it, and a new alert shows it.
    EXPECT_TRUE(platform::UserDefaults().boolForKey("UseMobilePhoneDataMarked"));
    // The first alert is taken away, so the second is built anew and has to read its image from
    // the stored flag.
    alert->removeFromSuperview();
    showAlert();
    EXPECT_EQ(checkImage(), "AlertSelected");
    driver.tap(alert->checkButton());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(platform::UserDefaults().boolForKey("UseMobilePhoneDataMarked"));
    EXPECT_EQ(checkImage(), "AlertUnselected");
}

TEST_F(PopAlertViewTest, ConfirmRunsTheBlockOnceAndTheAlertGoes) {
    showAlert();
    driver.tap(Driver::byText("确认"));
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(alert->superview(), nullptr);
    // The status is an optional, empty as long as the app has not been ended.
    EXPECT_FALSE(UIApplication::sharedApplication()->exitStatus());
}

TEST_F(PopAlertViewTest, ConfirmWithoutABlockOnlyRemovesTheAlert) {
    alert = MISPopAlertView::showCompleteBlock(nullptr);
    driver.settle();
    driver.tap(Driver::byText("确认"));
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(PopAlertViewTest, CancelEndsTheAppWithStatusZero) {
    showAlert();
    // Checked beforehand, so that the status found later comes from the tap. An empty status and a
    // status of 0 are different results, hence the check for presence before the value.
    ASSERT_FALSE(UIApplication::sharedApplication()->exitStatus());
    driver.tap(Driver::byText("取消"));
    ASSERT_TRUE(UIApplication::sharedApplication()->exitStatus());
    EXPECT_EQ(*UIApplication::sharedApplication()->exitStatus(), 0);
    EXPECT_EQ(confirmed, 0);
}

} // namespace
