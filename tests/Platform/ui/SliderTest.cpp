// The slider: its range, a person's drag (continuous or once at the end), setting it in
// code, its snapshot line and the console's slider command.
#include "support/UIFixture.h"

#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/DriverConsole.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UIViewController.h"

using namespace platform::ui;

class SliderTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto vc = UIViewController::create();
        slider = UISlider::create();
        slider->setFrame(CGRectMake(40, 300, 280, 31));
        slider->setMaximumValue(255);
        slider->addTargetWithSender([this](UIControl& c) { changes.push_back(static_cast<UISlider&>(c).value()); },
                                    UIControlEventValueChanged);
        vc->view()->addSubview(slider);
        show(vc);
    }
    std::shared_ptr<UISlider> slider;
    std::vector<float> changes;
};

TEST_F(SliderTest, KeepsItsValueInsideItsRange) {
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(slider->isContinuous());
    slider->setValue(300);
    EXPECT_EQ(slider->value(), 255);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 0);
    slider->setValue(120);
    slider->setMaximumValue(100);
    EXPECT_EQ(slider->value(), 100);
    slider->setMinimumValue(150);
    EXPECT_EQ(slider->value(), 150);
    EXPECT_EQ(slider->maximumValue(), 150);
    EXPECT_TRUE(changes.empty()); // changes in code send nothing
    EXPECT_EQ(slider->intrinsicContentSize().height, 31);
}

TEST_F(SliderTest, AContinuousSliderReportsEachMoveAndOneThatIsNotOnlyTheEnd) {
    driver.slide(slider, 100);
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes.front(), 20);
    EXPECT_EQ(changes.back(), 100);
    changes.clear();
    slider->setContinuous(false);
    driver.slide(slider, 120);
    EXPECT_EQ(changes, std::vector<float>{120});
    driver.slide(slider, 120); // no change, nothing to report
    EXPECT_EQ(changes, std::vector<float>{120});
    driver.slide(slider, 999);
    EXPECT_EQ(changes.back(), 255);
}

TEST_F(SliderTest, AHiddenOrDisabledSliderCannotBeSlid) {
    slider->setEnabled(false);
    EXPECT_THROW(driver.slide(slider, 50), DriverError);
    EXPECT_THROW(driver.slide(UIView::create(), 50), DriverError);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, TheSnapshotShowsTheValueOutOfTheMaximum) {
    slider->setValue(50);
    EXPECT_NE(driver.snapshot().find("  slider 50/255\n"), std::string::npos) << driver.snapshot();
    slider->setValue(33.333f);
    EXPECT_NE(driver.snapshot().find("slider 33.33/255"), std::string::npos);
    slider->setEnabled(false);
    EXPECT_NE(driver.snapshot().find("slider disabled 33.33/255"), std::string::npos);
}

TEST_F(SliderTest, AnAnimatedSettingIsLoggedAsAnAnimation) {
    AnimationLog::clear();
    slider->setValue(80, true);
    const auto entries = AnimationLog::entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].changes, std::vector<std::string>{"UISlider.value"});
    slider->setValue(90);
    EXPECT_EQ(AnimationLog::entries().size(), 1u);
}

TEST_F(SliderTest, ThumbImagesFallBackToTheNormalOne) {
    auto thumb = UIImage::imageNamed("EyeLight.bundle/EyeLightSlider");
    slider->setThumbImage(thumb, UIControlStateNormal);
    EXPECT_EQ(slider->thumbImageForState(UIControlStateHighlighted), thumb);
    slider->setMinimumTrackTintColor(UIColor::colorWithRed(0.38, 0.5, 0.66));
    EXPECT_EQ(slider->minimumTrackTintColor()->green(), 0.5);
}

TEST_F(SliderTest, TheConsoleSlidesTheSliderOnScreen) {
    DriverConsole console;
    std::string out;
    console.execute("slider 120", out);
    EXPECT_EQ(slider->value(), 120);
    EXPECT_NE(out.find("slider 120/255"), std::string::npos) << out;
    out.clear();
    console.execute("slider loud", out);
    EXPECT_NE(out.find("error: usage: slider <value>"), std::string::npos) << out;
    EXPECT_NE(DriverConsole::help().find("slider <value>"), std::string::npos);
}
