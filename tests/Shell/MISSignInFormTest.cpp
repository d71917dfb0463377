// The controls the sign-in page and the sign-in panel share, built from each view's look.
#include "support/UIFixture.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISSegmentControl.h"
#include "Shell/MISSignInForm.h"
#include "Shell/MISViewController.h"

using namespace platform::ui;

namespace {

// Empty on purpose: the tests compare which delegate object a field holds and do not call it.
struct FieldDelegate : UITextFieldDelegate {};
// Serves the same way for the tap recognizer, whose delegate is compared by pointer.
struct TapDelegate : UIGestureRecognizerDelegate {};

// The two looks of the system's sign-in views.
struct LookCase {
    // Goes into SCOPED_TRACE, so a failure inside the loop says which look it belongs to.
    std::string name;
    MISSignInForm::Look look;
};

// Built once, on the first call. The order matters: tests take the panel with front() and the page
// with back(). The values of a Look are given by position, so they must follow the order of its
// fields; the fourth is the segment height, 29 for the panel and 28 for the page.
const std::vector<LookCase>& looks() {
    static const std::vector<LookCase> cases = {
        {"panel",
         {UIFont::systemFontOfSize(14), UIFont::boldSystemFontOfSize(14), UIColor::rgb(73, 185, 83), 29, false, true}},
        {"page",
         {UIFont::systemFontOfSize(16), UIFont::systemFontOfSize(16), UIColor::rgb(76, 167, 250), 28, true, false}},
    };
    return cases;
}

// Builds the notification by hand, so a test can hand the form's static readers an object or
// values of a wrong type, or none at all. The std::any keeps the exact type it is given, which is
// what those readers are tested against.
platform::Notification noteWith(std::any object, std::map<std::string, std::any> userInfo = {}) {
    platform::Notification note;
    note.object = std::move(object);
    note.userInfo = std::move(userInfo);
    return note;
}

} // namespace

class MISSignInFormTest : public testsupport::UIFixture {
protected:
    // Every form gets the fixture's delegate and two callbacks that record into codeRequests and
    // segments. The callbacks capture this, so a form must not be used after the fixture is gone;
    // the tests keep theirs as locals.
    MISSignInForm makeForm(const MISSignInForm::Look& look) {
        return MISSignInForm(look, MISSignInForm::Actions{fieldDelegate, [this] { ++codeRequests; },
                                                          [this](int64_t index) { segments.push_back(index); }});
    }

    // The segment row placed 300 by 30 on a screen and laid out.
    void showSegmentRow(MISSignInForm& form) {
        // Frames exist only after layout, so the row needs a shown screen, a fixed place and size,
        // and a forced layout pass before a test can read them. The width of 300 makes each of the
        // two segments 150 wide.
        auto screen = MISViewController::create();
        show(screen);
        auto row = form.segmentControlView();
        screen->view()->addSubview(row);
        makeConstraints(row, {row->top() == screen->view()->top(), row->left() == screen->view()->left(),
                              row->width() == 300, row->height() == 30});
        screen->view()->layoutIfNeeded();
    }

    // Made with the fixture, before a test body can call makeForm, and held here so that the
    // pointer comparison has a live object on both sides.
    std::shared_ptr<FieldDelegate> fieldDelegate = std::make_shared<FieldDelegate>();
    int codeRequests = 0;
    std::vector<int64_t> segments;
};

// Runs over both looks, so each expectation is read from the look itself and not written as a
// constant; what is constant here, such as the corner radius of 4 or the white title, is shared by
// the two views.
TEST_F(MISSignInFormTest, TheLookGivesTheFontsTheAccentAndTheCodeRowsStart) {
    for (const auto& c : looks()) {
        SCOPED_TRACE(c.name);
        auto form = makeForm(c.look);
        for (const auto& field : {form.mobileTextField(), form.passwordTextField(), form.verifyCodeTextField()})
            EXPECT_EQ(field->font(), c.look.font);

        auto code = form.verifyButton();
        EXPECT_EQ(code->titleForState(UIControlStateNormal), "免费获取验证码");
        EXPECT_EQ(code->titleColorForState(UIControlStateNormal), UIColor::whiteColor());
        EXPECT_EQ(code->titleLabel()->font(), c.look.codeButtonFont);
        EXPECT_EQ(code->backgroundColor(), c.look.accent);
        EXPECT_EQ(code->layer().cornerRadius, 4);
        EXPECT_EQ(code->clipsToBounds(), c.look.codeButtonClipped);
        // The code button and the code field's row start hidden or shown together, from one flag,
        // while the phone row is visible in both looks.
        EXPECT_EQ(code->isHidden(), c.look.codeRowHidden);
        EXPECT_EQ(form.verifyCodeTextFieldView()->isHidden(), c.look.codeRowHidden);
        EXPECT_FALSE(form.mobileTextFieldView()->isHidden());

        // This local hides the fixture's vector of the same name, which this test does not need.
        auto segments = form.segmentControl();
        EXPECT_EQ(segments->tintColor(), UIColor::clearColor());
        EXPECT_EQ(segments->titleTextAttributesForState(UIControlStateNormal).font, c.look.font);
        EXPECT_EQ(segments->titleTextAttributesForState(UIControlStateNormal).foregroundColor, UIColor::grayColor());
        EXPECT_EQ(segments->titleTextAttributesForState(UIControlStateSelected).font, c.look.font);
        EXPECT_EQ(segments->titleTextAttributesForState(UIControlStateSelected).foregroundColor, c.look.accent);
        EXPECT_EQ(form.segmentSelectedLine()->backgroundColor(), c.look.accent);

        // Left to the end because the checks above need no layout, while the frame below does. The
        // segments are 29 or 28 points high in a row of 30.
        showSegmentRow(form);
        EXPECT_EQ(segments->frame(), CGRectMake(0, 0, 300, c.look.segmentHeight));
    }
}

// One look is enough here: the expected keyboards, tags and placeholders are written out in the
// table and take nothing from the look.
TEST_F(MISSignInFormTest, TheFieldsTakeTheirKeyboardsTagsAndTheViewsDelegate) {
    auto form = makeForm(looks().front().look);
    struct Expected {
        std::shared_ptr<UIView> row;
        std::shared_ptr<UITextField> field;
        std::string placeholder;
        UIKeyboardType keyboard;
        bool secure;
        // 1000 and 1001 mark the phone and password fields for isCredentialField; the code field
        // keeps 0, so it does not count as one.
        int64_t tag;
    };
    const std::vector<Expected> fields = {
        {form.mobileTextFieldView(), form.mobileTextField(), "手机号", UIKeyboardType::NumberPad, false, 1000},
        {form.passwordTextFieldView(), form.passwordTextField(), "请输入密码", UIKeyboardType::ASCIICapable, true, 1001},
        {form.verifyCodeTextFieldView(), form.verifyCodeTextField(), "请输入验证码", UIKeyboardType::NumberPad, false, 0},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.placeholder);
        EXPECT_EQ(f.field->placeholder(), f.placeholder);
        EXPECT_EQ(f.field->keyboardType(), f.keyboard);
        EXPECT_EQ(f.field->isSecureTextEntry(), f.secure);
        EXPECT_EQ(f.field->tag(), f.tag);
        EXPECT_EQ(f.field->delegate(), fieldDelegate);
        // The row holds the field and its underline.
        ASSERT_EQ(f.row->subviews().size(), 2u);
        EXPECT_EQ(f.row->subviews().front(), f.field);
        EXPECT_EQ(f.row->subviews().back()->backgroundColor(), UIColor::colorWithRed(0.76, 0.78, 0.80));
    }
    EXPECT_EQ(form.verifyCodeTextField()->returnKeyType(), UIReturnKeyType::Next);
}

// The answer depends on the tag alone, not on which form holds the field, and null gives false.
TEST_F(MISSignInFormTest, OnlyThePhoneAndPasswordTagsEndACodeStep) {
    auto form = makeForm(looks().front().look);
    EXPECT_TRUE(MISSignInForm::isCredentialField(form.mobileTextField().get()));
    EXPECT_TRUE(MISSignInForm::isCredentialField(form.passwordTextField().get()));
    EXPECT_FALSE(MISSignInForm::isCredentialField(form.verifyCodeTextField().get()));
    EXPECT_FALSE(MISSignInForm::isCredentialField(nullptr));
    // Any screen's field with those tags counts, as the change notification is the app's.
    auto other = UITextField::create();
    other->setTag(1001);
    EXPECT_TRUE(MISSignInForm::isCredentialField(other.get()));

    // The field comes back when the note's object holds a text field; a string or an empty object
    // gives null instead of throwing.
    EXPECT_EQ(MISSignInForm::changedField(noteWith(other)), other);
    EXPECT_EQ(MISSignInForm::changedField(noteWith(std::string("text"))), nullptr);
    EXPECT_EQ(MISSignInForm::changedField(noteWith(std::any())), nullptr);
}

// Ownership goes by the object, not by the tag: the other form's phone field has the same tag 1000
// and is still refused. Null and a view of the form that is not one of the fields are refused too.
TEST_F(MISSignInFormTest, AFormOwnsItsThreeFieldsOnly) {
    auto form = makeForm(looks().front().look);
    auto other = makeForm(looks().front().look);
    EXPECT_FALSE(form.ownsField(nullptr));
    EXPECT_FALSE(form.ownsField(other.mobileTextField().get()));
    EXPECT_FALSE(form.ownsField(form.segmentControlView().get()));
    for (const auto& field : {form.mobileTextField(), form.passwordTextField(), form.verifyCodeTextField()})
        EXPECT_TRUE(form.ownsField(field.get()));
}

TEST_F(MISSignInFormTest, TheCodeButtonAndTheSegmentsCallTheViewsActions) {
    auto form = makeForm(looks().front().look);
    form.verifyButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(codeRequests, 1);

    auto control = form.segmentControl();
    // Setting the index and then running segmentAction, as a person's choice would, must report
    // once between them: the vector holds exactly one entry, the index 1.
    control->setSelectedSegmentIndex(1);
    control->segmentAction(*control);
    EXPECT_EQ(segments, std::vector<int64_t>{1});
}

// Uses the page look, whose segments are 28 high, so the line lies at y = 28 right under them. It
// is half of 300 wide and 1.5 high, ending at 29.5 within the row's 30.
TEST_F(MISSignInFormTest, TheSelectionLineStartsUnderTheLeftHalfAndMoves) {
    auto form = makeForm(looks().back().look);
    showSegmentRow(form);
    auto line = form.segmentSelectedLine();
    EXPECT_EQ(line->frame(), CGRectMake(0, 28, 150, 1.5));

    auto row = form.segmentControlView();
    // True puts the line under the right half, at x = 150, and false under the left. The row is
    // laid out after each call, before the frame is read.
    form.placeSelectedLine(true);
    row->layoutIfNeeded();
    EXPECT_EQ(line->frame(), CGRectMake(150, 28, 150, 1.5));
    form.placeSelectedLine(false);
    row->layoutIfNeeded();
    EXPECT_EQ(line->frame(), CGRectMake(0, 28, 150, 1.5));
}

// A value counts only when it is present with the exact type expected; otherwise it falls back to
// no frame, 0.25 or 7. In the last case the duration is the int 1, not a double, and the curve is
// the double 3.0, not an int64_t, so both give defaults although they are numbers.
TEST_F(MISSignInFormTest, AKeyboardNoteGivesItsValuesOrTheDefaults) {
    const CGRect frame = CGRectMake(0, 451, 375, 216);
    struct Case {
        std::string name;
        std::map<std::string, std::any> userInfo;
        std::optional<CGRect> endFrame;
        double duration;
        int64_t curve;
    };
    const std::vector<Case> cases = {
        {"empty", {}, std::nullopt, 0.25, 7},
        {"complete",
         {{std::string(platform::UIKeyboardFrameEndUserInfoKey), frame},
          {std::string(platform::UIKeyboardAnimationDurationUserInfoKey), 0.4},
          {std::string(platform::UIKeyboardAnimationCurveUserInfoKey), int64_t{3}}},
         frame, 0.4, 3},
        {"other types",
         {{std::string(platform::UIKeyboardFrameEndUserInfoKey), std::string("frame")},
          {std::string(platform::UIKeyboardAnimationDurationUserInfoKey), 1},
          {std::string(platform::UIKeyboardAnimationCurveUserInfoKey), 3.0}},
         std::nullopt, 0.25, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto change = MISSignInForm::keyboardChange(noteWith(std::any(), c.userInfo));
        EXPECT_EQ(change.endFrame, c.endFrame);
        EXPECT_EQ(change.duration, c.duration);
        EXPECT_EQ(change.curve, c.curve);
    }
}

TEST_F(MISSignInFormTest, TheEndEditingTapIsOneTapOfOneFinger) {
    auto view = UIView::create();
    auto delegate = std::make_shared<TapDelegate>();
    int taps = 0;
    MISSignInForm::addEndEditingTap(*view, [&taps] { ++taps; }, delegate);
    // Both ASSERTs guard what follows: front() needs an element, and the cast gives null for a
    // recognizer of another kind.
    ASSERT_EQ(view->gestureRecognizers().size(), 1u);
    auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(view->gestureRecognizers().front());
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->numberOfTapsRequired(), 1);
    EXPECT_EQ(tap->numberOfTouchesRequired(), 1);
    EXPECT_EQ(tap->delegate(), delegate);
    tap->simulate(UIGestureRecognizerState::Ended, CGPoint{1, 1});
    EXPECT_EQ(taps, 1);
}

// The colour is a background image, which would show square corners past the radius of 4 if the
// button did not clip. The autoresizing mask is off so that the caller's constraints alone place
// the button.
TEST_F(MISSignInFormTest, AFilledButtonHasItsColourAsPictureAndRoundedClippedCorners) {
    auto button = MISSignInForm::filledButton("登录", UIFont::systemFontOfSize(15), UIColor::rgb(73, 185, 83));
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "登录");
    EXPECT_EQ(button->titleLabel()->font(), UIFont::systemFontOfSize(15));
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal));
    EXPECT_EQ(button->layer().cornerRadius, 4);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_FALSE(button->translatesAutoresizingMaskIntoConstraints());
}
