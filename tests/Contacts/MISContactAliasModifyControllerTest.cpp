// The alias editor as a teacher uses it from a profile: the field with the current alias
// and the keyboard up, the ten-character limit, the save with its wait overlay, the
// reply that closes it and updates the profile, and a refusal that leaves it open to save again.
#include "Contacts/ContactScreensTestSupport.h"

#include "Contacts/MISContactAliasModifyController.h"
#include "Shell/Settings/MISSettingTextFieldCell.h"

#include "Platform/ui/Snapshot.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIBarButtonItem.h"
#include "Platform/ui/UINavigationItem.h"
#include "Platform/ui/UITextField.h"

namespace contactscreens {
namespace {

using platform::ui::Driver;

class AliasEditorTest : public ContactScreensFixture {
protected:
    // The contact has to exist before its profile is opened. Its alias starts empty; tests that
    // need one set it on zhao before openEditor, since the field is filled from the contact when
    // the editor opens.
    void SetUp() override {
        ContactScreensFixture::SetUp();
        zhao = teacher(10003, "赵敏", false, "13900000007");
        profile = openProfile(zhao);
    }

    // The editor as the profile's sheet opens it.
    std::shared_ptr<MISContactAliasModifyController> openEditor() {
        // The search for the image is limited to the profile's header, and the tap brings up the
        // sheet whose button is picked next. The profile must therefore be on top when this is
        // called.
        driver.tap(Driver::byImage("modifyAlias.png").within(profile->headerViewForTeacher()));
        driver.pickButton("修改备注名");
        auto editor = std::dynamic_pointer_cast<MISContactAliasModifyController>(driver.topController());
        // Only records a failure, because a function that returns a value cannot use ASSERT;
        // callers would go on with a null editor.
        EXPECT_NE(editor, nullptr);
        return editor;
    }
    std::shared_ptr<platform::ui::UITextField> input(const std::shared_ptr<MISContactAliasModifyController>& editor) {
        return editor->textFieldCell()->textField();
    }
    void save() { driver.tap(Driver::byImage("NavigationAndTabBar.bundle/NavigationButtonOK")); }
    // The alias requests the server has, as hex.
    std::vector<std::string> aliasRequests(size_t count) { return sent(0x1245, count); }
    // The request names the contact by its relation id, not its contact id, and the alias follows.
    static std::string aliasRequest(int64_t relaId, const std::string& alias) {
        return requestHex(0x1245, longBody(relaId) + field(alias));
    }
    // A successful reply carries an empty text first, then the relation id and the alias. The
    // alias is passed in, so the test decides what the server confirms.
    void confirm(const std::string& alias) {
        reply(0x1246, 0, field("") + longBody(zhao->contactRelaID) + field(alias));
    }

    std::shared_ptr<MISContactTeacher> zhao;
    std::shared_ptr<MISContactDetailViewController> profile;
};

TEST_F(AliasEditorTest, OpensWithTheAliasFocused) {
    zhao->alias = "赵老师";
    auto editor = openEditor();
    EXPECT_EQ(editor->title(), "修改备注名");
    // The snapshot is added to each failed expectation, so the log shows what was on the page.
    const std::string shown = driver.snapshot();
    EXPECT_NE(shown.find("navbar \"修改备注名\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("field \"赵老师\" [请输入备注名] focused"), std::string::npos) << shown;
    EXPECT_TRUE(driver.keyboardVisible());
    EXPECT_EQ(editor->table()->numberOfSections(), 1);
    EXPECT_EQ(editor->table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(editor->table()->rectForRowAtIndexPath({0, 0}).height(), 44);
    // Dragging the list puts the keyboard away.
    driver.scroll(editor->table(), platform::ui::CGPoint{0, 10});
    EXPECT_FALSE(driver.keyboardVisible());
}

// The limit of ten counts UTF-16 units, so an emoji takes two: nine digits and an emoji make 11
// and the emoji is dropped, while eight and an emoji make exactly 10 and fit.
TEST_F(AliasEditorTest, WhatTheFieldKeeps) {
    struct Case {
        const char* what;
        bool paste;
        std::string start; // the field before the input
        std::string input;
        std::string shown; // in the field afterwards
    };
    const Case cases[] = {
        {"ten typed", false, "", "0123456789", "0123456789"},
        {"an eleventh typed", false, "0123456789", "a", "0123456789"},
        {"fifteen pasted", true, "", "abcdefghijklmno", "abcdefghij"},
        // Half a surrogate pair would go out as broken text: the whole emoji goes.
        {"nine and an emoji typed", false, "", "123456789😀", "123456789"},
        {"nine and an emoji pasted", true, "", "123456789😀", "123456789"},
        {"eight and an emoji fit", true, "", "12345678😀", "12345678😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The starting text comes in through the contact, as the editor shows the alias it is
        // opened with.
        zhao->alias = c.start;
        auto editor = openEditor();
        auto field = input(editor);
        if (c.paste)
            driver.paste(field, c.input);
        else
            driver.type(field, c.input);
        EXPECT_EQ(field->text(), c.shown);
        // Leaves without saving, so nothing is sent and the profile is on top for the next case.
        driver.back();
    }
}

// The delegate is asked directly with ranges of start and length. Inserting one character at {10,
// 0} would make 11 and is refused, a line break no less than a letter; replacing {0, 10} by one
// character leaves 1 and is allowed, although the field was full.
TEST_F(AliasEditorTest, AnEditPastTenIsCutAndRefusedWhateverItInserts) {
    zhao->alias = "0123456789";
    auto editor = openEditor();
    auto field = input(editor);
    EXPECT_EQ(editor->shouldChangeCharactersInRange(*field, {10, 0}, "\n"), false);
    EXPECT_EQ(field->text(), "0123456789");
    EXPECT_EQ(editor->shouldChangeCharactersInRange(*field, {10, 0}, "x"), false);
    EXPECT_EQ(editor->shouldChangeCharactersInRange(*field, {0, 10}, "短"), true);
}

TEST_F(AliasEditorTest, APastedTextWithALineBreakLeavesTenAndTheSavedAliasIsThoseTen) {
    auto editor = openEditor();
    auto field = input(editor);
    // The line break comes after eleven letters, beyond the limit, so the cut at ten removes it
    // with the rest.
    driver.paste(field, "abcdefghijk\nlmn");
    EXPECT_EQ(field->text(), "abcdefghij");
    save();
    EXPECT_EQ(aliasRequests(1), std::vector<std::string>{aliasRequest(zhao->contactRelaID, "abcdefghij")});
}

TEST_F(AliasEditorTest, AnEmptyAliasIsRefusedAndNothingSent) {
    auto editor = openEditor();
    // The empty field is the precondition here: the alert must come from the missing alias and not
    // from some text left over.
    ASSERT_EQ(input(editor)->text(), "");
    save();
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请输入备注名");
    driver.pickButton("确定");
    EXPECT_TRUE(overlayTexts().empty());
    // Waits before counting, so that a request still on its way would be seen.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1245), 0u);
    EXPECT_EQ(driver.topController(), editor);
}

TEST_F(AliasEditorTest, TheSavedAliasIsSentTheReplyClosesTheEditorAndTheProfileShowsIt) {
    auto editor = openEditor();
    driver.type(input(editor), "数学赵老师");
    save();
    EXPECT_FALSE(driver.keyboardVisible());
    EXPECT_EQ(overlayTexts(), std::vector<std::string>{"加载中..."});
    EXPECT_EQ(aliasRequests(1), std::vector<std::string>{aliasRequest(zhao->contactRelaID, "数学赵老师")});

    // Nothing closes the editor before this reply; the save alone only puts the keyboard away and
    // shows the overlay.
    confirm("数学赵老师");
    EXPECT_EQ(driver.topController(), profile);
    EXPECT_TRUE(overlayTexts().empty());
    // The alias is written to the contact object that the profile shares, and the title and the
    // header's line are then drawn from it.
    EXPECT_EQ(zhao->alias, "数学赵老师");
    EXPECT_EQ(profile->title(), "数学赵老师");
    EXPECT_TRUE(driver.query(Driver::byText("备注名:数学赵老师")));
}

// The editor does not compare the text with the old alias: saving the same one makes a normal
// request, and the editor waits for its reply like any other.
TEST_F(AliasEditorTest, AnUnchangedAliasIsStillSentAndClosesOnTheReply) {
    zhao->alias = "赵老师";
    auto editor = openEditor();
    save();
    EXPECT_EQ(aliasRequests(1), std::vector<std::string>{aliasRequest(zhao->contactRelaID, "赵老师")});
    confirm("赵老师");
    EXPECT_EQ(driver.topController(), profile);
}

TEST_F(AliasEditorTest, ARefusalIsShownTheOverlayGoesAndTheEditorSavesAgain) {
    auto editor = openEditor();
    driver.type(input(editor), "赵老师");
    save();
    // Only the wait matters here: the refusal must not go out before the request it answers.
    aliasRequests(1);
    reply(0x1246, 1, errorText("备注名不合法"));
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "备注名不合法");
    driver.pickButton("确定");
    EXPECT_EQ(driver.topController(), editor);
    EXPECT_TRUE(overlayTexts().empty());
    // The contact changes only on success, while the field keeps the typed text, so the user can
    // save again without typing it anew.
    EXPECT_EQ(zhao->alias, "");
    EXPECT_EQ(input(editor)->text(), "赵老师");

    save();
    // The first request is still counted, so two in all prove that the second save sent one of its
    // own.
    EXPECT_EQ(aliasRequests(2).size(), 2u);
    confirm("赵老师");
    EXPECT_EQ(driver.topController(), profile);
    EXPECT_EQ(zhao->alias, "赵老师");
}

} // namespace
} // namespace contactscreens
