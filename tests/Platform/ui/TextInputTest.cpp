#include "support/UIFixture.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIViewController.h"

using namespace platform;
using namespace platform::ui;

namespace {
// Records the delegate calls of a field and refuses digits beyond a limit.
struct FieldDelegate : UITextFieldDelegate {
    std::vector<std::string> calls;
    size_t maxLength = 100;
    bool refuseEnd = false;
    std::optional<bool> textFieldShouldBeginEditing(UITextField&) override {
        calls.push_back("shouldBegin");
        return true;
    }
    void textFieldDidBeginEditing(UITextField&) override { calls.push_back("didBegin"); }
    std::optional<bool> textFieldShouldEndEditing(UITextField&) override {
        calls.push_back("shouldEnd");
        return !refuseEnd;
    }
    void textFieldDidEndEditing(UITextField&) override { calls.push_back("didEnd"); }
    std::optional<bool> shouldChangeCharactersInRange(UITextField& f, NSRange r, const std::string& s) override {
        calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " \"" + s + "\"");
        return f.text().size() - r.length + s.size() <= maxLength;
    }
    std::optional<bool> textFieldShouldReturn(UITextField&) override {
        calls.push_back("return");
        return true;
    }
};

struct Form {
    std::shared_ptr<UIViewController> vc = UIViewController::create();
    std::shared_ptr<UITextField> phone = UITextField::initWithFrame(CGRectMake(20, 100, 300, 30));
    std::shared_ptr<UITextField> password = UITextField::initWithFrame(CGRectMake(20, 150, 300, 30));
    std::shared_ptr<UITextView> note = UITextView::initWithFrame(CGRectMake(20, 200, 300, 80));
    std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
    Form() {
        phone->setPlaceholder("请输入手机号");
        phone->setDelegate(delegate);
        phone->setKeyboardType(UIKeyboardType::NumberPad);
        password->setPlaceholder("请输入密码");
        password->setSecureTextEntry(true);
        password->setReturnKeyType(UIReturnKeyType::Done);
        for (auto v : {std::static_pointer_cast<UIView>(phone), std::static_pointer_cast<UIView>(password),
                       std::static_pointer_cast<UIView>(note)})
            vc->view()->addSubview(v);
    }
};

struct KeyboardLog {
    std::vector<std::string> names;
    std::vector<std::map<std::string, std::any>> infos;
    KeyboardLog() {
        for (auto n : {UIKeyboardWillShowNotification, UIKeyboardDidShowNotification, UIKeyboardWillHideNotification,
                       UIKeyboardDidHideNotification})
            NotificationCenter::defaultCenter().addObserver(this, n, [this](const Notification& note) {
                names.push_back(note.name);
                infos.push_back(note.userInfo);
            });
    }
    ~KeyboardLog() { NotificationCenter::defaultCenter().removeObserver(this); }
};
} // namespace

class TextInputTest : public testsupport::UIFixture {};

TEST_F(TextInputTest, TypingRunsOneShouldChangePerCharacterAndARefusalChangesNothing) {
    Form f;
    f.delegate->maxLength = 5; // bytes: "13" fits, "一" (3 bytes) does not after "138"
    int changedEvents = 0, notes = 0;
    f.phone->addTarget([&] { ++changedEvents; }, UIControlEventEditingChanged);
    NotificationCenter::defaultCenter().addObserver(this, UITextFieldTextDidChangeNotification, [&](const Notification& n) {
        if (std::any_cast<std::shared_ptr<UITextField>>(n.object) == f.phone) ++notes;
    });
    show(f.vc);

    driver.type(driver.get(Driver::byPlaceholder("请输入手机号")), "138一");
    EXPECT_EQ(f.phone->text(), "138");
    EXPECT_EQ(f.delegate->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 \"1\"",
                                                           "change 1,0 \"3\"", "change 2,0 \"8\"",
                                                           "change 3,0 \"一\""}));
    EXPECT_EQ(changedEvents, 3);
    EXPECT_EQ(notes, 3);
    EXPECT_EQ(f.phone->selectedRange(), (NSRange{3, 0}));

    // Setting the text in code is silent.
    f.phone->setText("139");
    EXPECT_EQ(changedEvents, 3);
    driver.clear(f.phone);
    EXPECT_EQ(f.phone->text(), "");
    EXPECT_EQ(f.delegate->calls.back(), "change 0,3 \"\"");
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(TextInputTest, KeyboardNotificationsCarryFramesAndDurationAndNeverHideBetweenFields) {
    Form f;
    KeyboardLog log;
    show(f.vc);

    driver.tap(f.phone);
    ASSERT_EQ(log.names, (std::vector<std::string>{"UIKeyboardWillShowNotification", "UIKeyboardDidShowNotification"}));
    auto& info = log.infos[0];
    EXPECT_EQ(std::any_cast<CGRect>(info.at(std::string(UIKeyboardFrameEndUserInfoKey))), CGRectMake(0, 451, 375, 216));
    EXPECT_EQ(std::any_cast<CGRect>(info.at(std::string(UIKeyboardFrameBeginUserInfoKey))), CGRectMake(0, 667, 375, 216));
    EXPECT_EQ(std::any_cast<double>(info.at(std::string(UIKeyboardAnimationDurationUserInfoKey))), 0.25);
    EXPECT_EQ(std::any_cast<int64_t>(info.at(std::string(UIKeyboardAnimationCurveUserInfoKey))), 7);

    driver.tap(f.password); // a second will-show, begin = end, and no hide in between
    ASSERT_EQ(log.names.size(), 4u);
    EXPECT_EQ(log.names[2], "UIKeyboardWillShowNotification");
    EXPECT_EQ(std::any_cast<CGRect>(log.infos[2].at(std::string(UIKeyboardFrameBeginUserInfoKey))),
              CGRectMake(0, 451, 375, 216));
    EXPECT_NE(driver.snapshot().find("keyboard 375x216 return=done"), std::string::npos);

    f.vc->view()->endEditing(true);
    driver.settle();
    ASSERT_EQ(log.names.size(), 6u);
    EXPECT_EQ(log.names[4], "UIKeyboardWillHideNotification");
    EXPECT_EQ(log.names[5], "UIKeyboardDidHideNotification");
    EXPECT_FALSE(driver.keyboardVisible());
}

TEST_F(TextInputTest, ARefusedEndKeepsTheFocusUnlessForced) {
    Form f;
    show(f.vc);
    driver.tap(f.phone);
    f.delegate->refuseEnd = true;
    driver.tap(f.password);
    EXPECT_TRUE(f.phone->isFirstResponder());
    EXPECT_FALSE(f.phone->resignFirstResponder());
    EXPECT_FALSE(f.vc->view()->endEditing(false));
    EXPECT_TRUE(f.vc->view()->endEditing(true));
    EXPECT_FALSE(f.phone->isFirstResponder());
    EXPECT_EQ(f.delegate->calls.back(), "didEnd");
}

TEST_F(TextInputTest, ReturnAsksTheDelegateAndEndedOnExitActionsResignTheField) {
    Form f;
    int exits = 0;
    f.phone->addTarget([&] { ++exits; }, UIControlEventEditingDidEndOnExit);
    show(f.vc);
    driver.tap(f.phone);
    driver.pressReturn();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(f.phone->isFirstResponder());
    EXPECT_EQ(f.delegate->calls.back(), "didEnd");
}

TEST_F(TextInputTest, TheSnapshotMasksSecureTextAndShowsPlaceholdersAndFocus) {
    Form f;
    show(f.vc);
    driver.type(f.password, "ab12");
    std::string snap = driver.snapshot();
    EXPECT_NE(snap.find("field placeholder=\"请输入手机号\""), std::string::npos) << snap;
    // A field that holds text names itself by its placeholder in brackets.
    EXPECT_NE(snap.find("field \"••••\" [请输入密码] secure focused"), std::string::npos) << snap;
    EXPECT_EQ(snap.find("ab12"), std::string::npos);
}

TEST_F(TextInputTest, TextViewsTakeReturnAsALineFeedChangeAndComposeMarkedText) {
    struct ViewDelegate : UITextViewDelegate {
        std::vector<std::string> changes;
        int didChange = 0;
        std::optional<bool> shouldChangeTextInRange(UITextView&, NSRange, const std::string& t) override {
            changes.push_back(t);
            return t != "\n"; // the chat composer sends on return instead
        }
        void textViewDidChange(UITextView&) override { ++didChange; }
    };
    Form f;
    auto d = std::make_shared<ViewDelegate>();
    f.note->setDelegate(d);
    f.note->setPlaceholder("输入上限190字");
    show(f.vc);
    EXPECT_NE(driver.snapshot().find("textview placeholder=\"输入上限190字\""), std::string::npos);
    EXPECT_EQ(driver.get(Driver::byPlaceholder("输入上限190字")), f.note);

    driver.compose(f.note, "ni");
    EXPECT_EQ(f.note->markedRange(), (NSRange{0, 2}));
    driver.commit(f.note, "你");
    EXPECT_EQ(f.note->text(), "你");
    EXPECT_FALSE(f.note->markedRange().has_value());
    driver.pressReturn();
    EXPECT_EQ(f.note->text(), "你");
    EXPECT_EQ(d->changes, (std::vector<std::string>{"ni", "你", "\n"}));
    EXPECT_EQ(d->didChange, 2);
    EXPECT_EQ(f.note->contentSize().height, 15 + 16); // one 12-pt line (15 high), plus 16
}

// A text view of a fixed height keeps the line being typed in view, as a phone's does
// when the teacher writes past its bottom; a shorter text takes the offset back.
TEST_F(TextInputTest, ATextViewScrollsTheCaretsLineIntoViewAndNeverPastItsText) {
    Form f;
    show(f.vc);
    // 12-point lines are 15 high: eight lines and the insets are 136, in a view 80 high.
    driver.type(f.note, "1\n2\n3\n4\n5\n6\n7\n8");
    EXPECT_EQ(f.note->contentSize().height, 8 * 15 + 16);
    EXPECT_EQ(f.note->contentOffset().y, 136 - 80);

    // A caret on the first line brings the top (with its inset) back.
    f.note->setSelectedRange(NSRange{0, 0});
    driver.type(f.note, "0");
    EXPECT_EQ(f.note->contentOffset().y, 0);
    // One in the middle: its line just comes in from below.
    f.note->setSelectedRange(NSRange{12, 0}); // after "6"
    driver.type(f.note, "6");
    EXPECT_EQ(f.note->contentOffset().y, 8 + 6 * 15 - 80);

    // Text taken away leaves no empty room under the text.
    driver.scroll(f.note, CGPoint{0, 56});
    driver.clear(f.note);
    EXPECT_EQ(f.note->contentSize().height, 16);
    EXPECT_EQ(f.note->contentOffset().y, 0);
    driver.type(f.note, "1\n2\n3\n4\n5\n6\n7\n8");
    f.note->setText("短");
    EXPECT_EQ(f.note->contentOffset().y, 0);
}

// Each laid-out line knows where it begins in the text: after a wrap, after a line feed
// ("\r\n" counts two units) and on an empty line; a caret at a wrap stands on the line
// that begins there.
TEST_F(TextInputTest, ATextViewsLinesKnowWhereTheyBeginInTheText) {
    // 12-point wide characters are 12 wide: two fit in 34 − 10.
    auto view = UITextView::initWithFrame(CGRectMake(0, 0, 34, 80));
    view->setText("一二三\r\n\r\nab");
    EXPECT_EQ(view->laidOutLinesInternal(), (std::vector<std::string>{"一二", "三", "", "ab"}));
    EXPECT_EQ(view->lineStartsInternal(), (std::vector<size_t>{0, 2, 5, 7}));
    EXPECT_EQ(view->contentSize().height, 4 * 15 + 16);
    EXPECT_EQ(view->lineOfOffsetInternal(1), 0u);
    EXPECT_EQ(view->lineOfOffsetInternal(2), 1u); // the wrap
    EXPECT_EQ(view->lineOfOffsetInternal(3), 1u); // before "\r\n"
    EXPECT_EQ(view->lineOfOffsetInternal(5), 2u);
    EXPECT_EQ(view->lineOfOffsetInternal(9), 3u); // the end
    view->setText("");
    EXPECT_TRUE(view->laidOutLinesInternal().empty());
    EXPECT_EQ(view->lineOfOffsetInternal(0), 0u);
}
