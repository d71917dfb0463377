// The name and signature editors over a signed-in session: what a person may type, what
// is refused with which alert, the bytes of the update sent, and what the server's answer
// changes.
#include "Shell/ProfileTestSupport.h"

#include "Core/MISSetting.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISOwedChanges.h"
#include "support/OverlayTexts.h"
#include "Platform/ui/Keyboard.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"

#include <algorithm>
#include <optional>
#include <string>

using namespace profiletest;
using namespace platform::ui;

namespace {
// Drives the two editors through the on-screen controls: text goes in, the OK button is tapped,
// and the outcome is read from an alert, a toast, the bytes the fake server received or the
// navigation stack. The server answers only when a test calls confirm or refuse, so a test first
// waits with updates(n) for the request it wants answered. The account values in setting are
// checked after an answer, because a save alone must leave them as they were.
const char kOK[] = "NavigationAndTabBar.bundle/NavigationButtonOK";

// n counts copies, not bytes: thirty copies of "好" are 90 bytes of UTF-8 but thirty characters to
// the editor's counter. Zero or less gives an empty string.
std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
} // namespace

// Both values set here differ from what the tests enter, so an unchanged account can be told from
// an updated one.
class ProfileEditorsTest : public ProfileFixture {
protected:
    // The base comes first: it signs in, connects and clears the recorded requests, so the counts
    // in the tests start at zero.
    void SetUp() override {
        ProfileFixture::SetUp();
        setting->userName = "王老师";
        setting->signature = "教书育人";
    }

    std::shared_ptr<MISModifyNameViewController> openNameEditor() {
        return open(MISModifyNameViewController::initWithNibName());
    }
    // signType is set before the push, since open() also settles the screen and the title shown
    // depends on it.
    std::shared_ptr<MISModifySignViewController> openSignEditor(int64_t signType = 0) {
        auto editor = MISModifySignViewController::create();
        editor->signType = signType;
        return open(editor);
    }

    // Only taps; it does not wait for the server. Follow it with updates(n) when a request is
    // expected, or takeAlert() when a refusal is.
    void save() { driver.tap(Driver::byImage(kOK)); }
    // The alert's message, dismissed; nullopt without one.
    std::optional<std::string> takeAlert() {
        // Taking the alert also closes it, so a second call gives nullopt unless another alert
        // came up.
        auto alert = driver.topAlert();
        if (!alert) return std::nullopt;
        EXPECT_EQ(alert->title(), "提示");
        const std::string message = alert->message();
        driver.pickButton("确定");
        return message;
    }
    // The editor itself while it is open, home once it has closed.
    std::shared_ptr<UIViewController> top() { return nav->viewControllers().back(); }
};

// ---- Name ------------------------------------------------------------------------------------------------

TEST_F(ProfileEditorsTest, TheNameEditorShowsTheNameFocusedWithItsHint) {
    auto editor = openNameEditor();
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"修改姓名\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("field \"王老师\" [请输入您的名字] focused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("label \"让更多的人认识你，记住你\""), std::string::npos) << shown;
    EXPECT_TRUE(driver.keyboardVisible());
    EXPECT_EQ(editor->textFieldCell()->textField()->placeholder(), "请输入您的名字");
    // Dragging the list puts the keyboard away.
    driver.scroll(editor->table(), CGPoint{0, 10});
    EXPECT_FALSE(driver.keyboardVisible());
}

TEST_F(ProfileEditorsTest, WhatANameMayBe) {
    struct Case {
        const char* what;
        bool paste;
        std::string input;
        std::string shown; // in the field afterwards
        std::string alert; // "" when the name is sent
    };
    // Length is limited while text goes in, characters are judged on saving. The limit is ten
    // UTF-16 units and an emoji takes two: after eight digits it fits (8 + 2 = 10) and is then
    // refused on saving, after nine it does not (9 + 2 = 11) and is dropped, leaving a name that
    // can be sent.
    const Case cases[] = {
        {"twelve pasted", true, "012345678901", "0123456789", ""},
        {"ten typed", false, "0123456789", "0123456789", ""},
        {"eleven typed", false, "01234567890", "0123456789", ""},
        {"ideographs and letters", false, "张三abc_1", "张三abc_1", ""},
        {"a space", false, "张 三", "张 三", "不支持特殊字符"},
        {"a hyphen", false, "a-b", "a-b", "不支持特殊字符"},
        {"an emoji", false, "😀", "😀", "不支持特殊字符"},
        {"nothing", false, "", "", "请输入您的名字"},
        // An emoji as the eleventh unit would be cut in half: the whole character goes.
        {"nine and an emoji typed", false, "123456789😀", "123456789", ""},
        {"nine and an emoji pasted", true, "123456789😀", "123456789", ""},
        {"eight and an emoji fit", true, "12345678😀", "12345678😀", "不支持特殊字符"},
    };
    // Counts the sends expected so far, so updates(sent) waits for this case's request and back()
    // is that one.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto editor = openNameEditor();
        auto input = editor->textFieldCell()->textField();
        // The field opens holding the account's name, which would otherwise use up three of the
        // ten units.
        driver.clear(input);
        if (c.paste)
            driver.paste(input, c.input);
        else if (!c.input.empty())
            driver.type(input, c.input);
        // Checked before saving, to show that the cut happens on input and not on the way to the
        // server.
        EXPECT_EQ(input->text(), c.shown);
        save();
        const auto alert = takeAlert();
        if (c.alert.empty()) {
            // The message is read only if the expectation fails, which is when there is an alert
            // to read.
            EXPECT_FALSE(alert) << *alert;
            ++sent;
            // Type 2 is the name: the body is that one byte followed by the name as a string
            // field.
            EXPECT_EQ(updates(sent).back(), update(2, field(c.shown)));
            // Sending ends the editing.
            EXPECT_FALSE(driver.keyboardVisible());
            // Answered (refused: the account keeps its name), so that the next name, whose
            // answer could not be told from this one's, goes.
            refuse();
        } else {
            EXPECT_EQ(alert.value_or(""), c.alert);
        }
        // Refused input leaves the editor open, so it is removed here and the next case starts
        // with a new one above home.
        nav->popToRootViewControllerAnimated(false);
        driver.settle();
    }
    // Six of the eleven cases are sent; an equal total shows that the five with an alert sent
    // nothing.
    expectNoMoreUpdatesThan(sent);
    EXPECT_EQ(setting->userName.get(), "王老师");
}

TEST_F(ProfileEditorsTest, TheConfirmedNameIsTheOneSentAndTheEditorCloses) {
    auto editor = openNameEditor();
    auto input = editor->textFieldCell()->textField();
    driver.clear(input);
    driver.type(input, "李老师");
    save();
    // Used only to wait: the request must have arrived before the refusal answers it.
    updates(1);
    // A refusal changes nothing and keeps the editor open.
    refuse();
    EXPECT_EQ(setting->userName.get(), "王老师");
    EXPECT_EQ(top(), editor);
    // A confirmation that answers no request of the editor's is not its.
    confirm(2);
    EXPECT_EQ(setting->userName.get(), "王老师");
    EXPECT_EQ(top(), editor);
    // Sent again, then typed on after sending: the server confirms what it got.
    save();
    updates(2);
    // The field now reads "李老师好" while the request carries "李老师", so the name applied below must
    // come from the request.
    driver.type(input, "好");
    confirm(2);
    EXPECT_EQ(setting->userName.get(), "李老师");
    EXPECT_EQ(top(), home);
}

// With no connection a save cannot go out: each editor says it is saved once the network
// is back and stays with the text as typed; the value is owed (MISOwedChanges sends it at
// the next sign-in), and the account keeps its own until the server confirms it.
TEST_F(ProfileEditorsTest, ASaveThatCannotGoOutSaysSoAndIsOwed) {
    server->closeConnections();
    // The session has to notice the closed connection first, or the save could still be taken as
    // one that can go out.
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    driver.settle();
    // Counts equal toasts rather than looking for one, because the first is still listed when the
    // second editor is tried.
    auto owedText = [&](const char* text) {
        const auto toasts = testsupport::toastTexts(*window);
        return std::count(toasts.begin(), toasts.end(), std::string(text));
    };

    auto name = openNameEditor();
    auto input = name->textFieldCell()->textField();
    driver.clear(input);
    driver.type(input, "李老师");
    save();
    EXPECT_EQ(owedText(MISModifyNameViewController::kSaveOwedText), 1) << driver.snapshot();
    EXPECT_FALSE(takeAlert());
    EXPECT_EQ(top(), name);
    EXPECT_EQ(input->text(), "李老师");
    auto owedName = MISOwedChanges::manager()->owedProfileUpdate(MISUserInfoUpdateNewProtocol::Name);
    ASSERT_TRUE(owedName);
    EXPECT_EQ(owedName->userName, "李老师");
    EXPECT_EQ(setting->userName.get(), "王老师");

    // The name editor stayed open after its save, so it is removed before the signature editor is
    // pushed.
    nav->popToRootViewControllerAnimated(false);
    driver.settle();
    auto sign = openSignEditor();
    sign->contentTextView()->setText("明天交作业");
    save();
    // Two, because both editors use the same wording and the name editor's toast is still counted.
    EXPECT_EQ(owedText(MISModifySignViewController::kSaveOwedText), 2) << driver.snapshot();
    EXPECT_EQ(top(), sign);
    auto owedSign = MISOwedChanges::manager()->owedProfileUpdate(MISUserInfoUpdateNewProtocol::Signature);
    ASSERT_TRUE(owedSign);
    EXPECT_EQ(owedSign->signature, "明天交作业");
    EXPECT_EQ(setting->signature.get(), "教书育人");
    EXPECT_EQ(server->requestCount(0x1261), 0u);
}

TEST_F(ProfileEditorsTest, AConfirmationWithNothingSentChangesNoName) {
    auto editor = openNameEditor();
    // Nothing was saved, so the editor has no request for this answer to match and must neither
    // apply the field's text nor close.
    confirm(2);
    EXPECT_EQ(setting->userName.get(), "王老师");
    EXPECT_EQ(top(), editor);
}

// ---- Signature -------------------------------------------------------------------------------------------

TEST_F(ProfileEditorsTest, TheSignatureEditorOpensFocusedWithItsCount) {
    auto editor = openSignEditor();
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"个性签名\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("textview \"教书育人\" focused"), std::string::npos) << shown;
    // Thirty less the four characters of the stored signature.
    EXPECT_EQ(editor->countLabel()->text(), "26");
    EXPECT_EQ(editor->countLabel()->textColor(), UIColor::grayColor());
    EXPECT_EQ(editor->contentTextView()->frame(), (CGRect{{10, 10}, {355, 100}}));
    // The count sits inside the text view's lower right corner: both end at y = 110, and its right
    // edge is at 360 against 365.
    EXPECT_EQ(editor->countLabel()->frame(), (CGRect{{310, 90}, {50, 20}}));
    // A touch on the background puts the keyboard away.
    driver.tapAt(editor->view(), CGPoint{187, 300});
    EXPECT_FALSE(driver.keyboardVisible());
}

TEST_F(ProfileEditorsTest, AnEmojiBecomesAMarkerAtTheEndAndReturnOnlyClosesTheKeyboard) {
    auto editor = openSignEditor();
    auto text = editor->contentTextView();
    // With the caret at the start, a marker found at the end shows that it is appended and not
    // inserted at the caret.
    text->setSelectedRange(NSRange{0, 0});
    driver.type(text, "😀");
    EXPECT_EQ(text->text(), "教书育人[表情]");
    // The marker counts as its four characters: 30 - (4 + 4) = 22.
    EXPECT_EQ(editor->countLabel()->text(), "22");
    driver.type(text, "好");
    EXPECT_EQ(editor->countLabel()->text(), "21");
    ASSERT_TRUE(driver.keyboardVisible());
    driver.pressReturn();
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_EQ(text->text().find('\n'), std::string::npos);
    // Deleting goes through.
    driver.clear(text);
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(editor->countLabel()->text(), "30");
}

TEST_F(ProfileEditorsTest, ThirtyCharactersAreSentThirtyOneAreRefused) {
    auto editor = openSignEditor();
    auto text = editor->contentTextView();
    driver.clear(text);
    // Unlike the name field, this one lets text run past its limit; the count goes to 30 - 31 = -1
    // and only saving refuses it.
    driver.type(text, repeated("好", 31));
    EXPECT_EQ(editor->countLabel()->text(), "-1");
    EXPECT_EQ(editor->countLabel()->textColor(), UIColor::redColor());
    save();
    EXPECT_EQ(takeAlert().value_or(""), "个性签名不能起过30个字");
    // Waits for a marker request to get through, so a late update would be counted too.
    expectNoMoreUpdatesThan(0);

    driver.clear(text);
    driver.type(text, repeated("好", 30));
    EXPECT_EQ(editor->countLabel()->text(), "0");
    // Exactly at the limit is still allowed, so the colour turns red below zero and not at it.
    EXPECT_EQ(editor->countLabel()->textColor(), UIColor::grayColor());
    save();
    EXPECT_FALSE(takeAlert());
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(5, field(repeated("好", 30)))}));
    // Typed on after sending: the server confirms what it got.
    driver.type(text, "了");
    confirm(5);
    EXPECT_EQ(setting->signature.get(), repeated("好", 30));
    EXPECT_EQ(top(), home);
}

// An empty signature is a valid value, where an empty name gets an alert.
TEST_F(ProfileEditorsTest, AnEmptySignatureIsSentAndClearsTheSignature) {
    auto editor = openSignEditor();
    driver.clear(editor->contentTextView());
    save();
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(5, field(""))}));
    // The refusal uses up the request, so the confirmation after it finds none waiting; the text
    // has to be saved again before one counts.
    refuse();
    EXPECT_EQ(setting->signature.get(), "教书育人");
    confirm(5);
    EXPECT_EQ(setting->signature.get(), "教书育人") << "no request of the editor's was answered";
    save();
    updates(2);
    confirm(5);
    EXPECT_EQ(setting->signature.get(), "");
}

TEST_F(ProfileEditorsTest, TheGrowthStatementEditorSaysSoAndEditsTheSignature) {
    auto editor = openSignEditor(MISModifySignViewController::kGrowthStatement);
    EXPECT_NE(driver.snapshot().find("navbar \"成长宣言\""), std::string::npos);
    auto text = editor->contentTextView();
    // Typed onto the four stored characters: 4 + 27 = 31, one over the limit. The alert names the
    // growth statement, as the title does.
    driver.type(text, repeated("学", 27));
    save();
    EXPECT_EQ(takeAlert().value_or(""), "成长宣言不能起过30个字");
    driver.clear(text);
    driver.type(text, "天天向上");
    save();
    // Type 5, the same item as the plain signature: the growth statement has no field of its own
    // in the update.
    EXPECT_EQ(updates(1), (std::vector<std::string>{update(5, field("天天向上"))}));
    confirm(5);
    EXPECT_EQ(setting->signature.get(), "天天向上");
}
