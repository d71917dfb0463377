#include "support/UIFixture.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIPanGestureRecognizer.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {
struct SearchBarRecorder : UISearchBarDelegate {
    std::vector<std::string> calls;
    bool allowBegin = true;
    std::optional<bool> searchBarShouldBeginEditing(UISearchBar&) override {
        calls.push_back("shouldBegin");
        return allowBegin;
    }
    void searchBarTextDidBeginEditing(UISearchBar&) override { calls.push_back("didBegin"); }
    void textDidChange(UISearchBar&, const std::string& text) override { calls.push_back("change " + text); }
    void searchBarCancelButtonClicked(UISearchBar&) override { calls.push_back("cancel"); }
    void searchBarSearchButtonClicked(UISearchBar&) override { calls.push_back("search"); }
};

struct SimultaneousAnswer : UIGestureRecognizerDelegate {
    bool answer = false;
    std::optional<bool> shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer&,
                                                                           UIGestureRecognizer&) override {
        return answer;
    }
};
} // namespace

class SearchBarAndSimultaneousPanTest : public testsupport::UIFixture {};

TEST_F(SearchBarAndSimultaneousPanTest, TheSearchBarReportsUserEditsCancelAndSearchButNotCodeChanges) {
    auto vc = UIViewController::create();
    auto bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 375, 44));
    bar->setPlaceholder("搜索");
    auto recorder = std::make_shared<SearchBarRecorder>();
    bar->setDelegate(recorder);
    vc->view()->addSubview(bar);
    show(vc);

    EXPECT_EQ(bar->textField()->frame(), CGRectMake(8, 8, 359, 28));
    EXPECT_TRUE(bar->cancelButton()->isHidden());
    driver.type(bar->textField(), "王");
    bar->setText("李");
    EXPECT_EQ(bar->text(), "李");
    driver.pressReturn();
    bar->setShowsCancelButton(true);
    driver.settle();
    EXPECT_FALSE(bar->cancelButton()->isHidden());
    EXPECT_EQ(bar->textField()->frame().width(), 307);
    driver.tap(bar->cancelButton());
    EXPECT_EQ(recorder->calls,
              (std::vector<std::string>{"shouldBegin", "didBegin", "change 王", "search", "cancel"}));

    const std::string snap = driver.snapshot();
    EXPECT_NE(snap.find("searchbar"), std::string::npos) << snap;
    EXPECT_NE(snap.find("李"), std::string::npos) << snap;
}

TEST_F(SearchBarAndSimultaneousPanTest, ARefusedBeginKeepsTheFocusAway) {
    auto vc = UIViewController::create();
    auto bar = UISearchBar::initWithFrame(CGRectMake(0, 0, 375, 44));
    auto recorder = std::make_shared<SearchBarRecorder>();
    recorder->allowBegin = false;
    bar->setDelegate(recorder);
    vc->view()->addSubview(bar);
    show(vc);
    driver.tap(bar->textField());
    EXPECT_FALSE(bar->textField()->isFirstResponder());
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"shouldBegin"}));
}

TEST_F(SearchBarAndSimultaneousPanTest, APanThatRecognisesSimultaneouslyLetsTheScrollViewDragToo) {
    auto vc = UIViewController::create();
    auto list = UIScrollView::initWithFrame(CGRectMake(0, 0, 375, 667));
    list->setContentSize(CGSizeMake(375, 2000));
    list->setContentOffset(CGPointMake(0, 500));
    std::vector<int> translations;
    auto pan = UIPanGestureRecognizer::initWithTarget([&](UIGestureRecognizer& g) {
        translations.push_back(int(static_cast<UIPanGestureRecognizer&>(g).translationInView(nullptr).y));
    });
    auto answer = std::make_shared<SimultaneousAnswer>();
    pan->setDelegate(answer);
    list->addGestureRecognizer(pan);
    vc->view()->addSubview(list);
    show(vc);

    driver.drag(CGPointMake(100, 400), CGPointMake(100, 300), 2); // alone: the pan takes the touch
    EXPECT_EQ(translations, (std::vector<int>{0, -50, -100, -100}));
    EXPECT_EQ(list->contentOffset().y, 500);

    answer->answer = true;
    translations.clear();
    driver.drag(CGPointMake(100, 400), CGPointMake(100, 300), 2);
    EXPECT_EQ(translations, (std::vector<int>{0, -50, -100, -100}));
    EXPECT_EQ(list->contentOffset().y, 600);
}
