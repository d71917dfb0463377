// The phone-visibility consent panel of the phone books: when it shows, its first
// choice, its layout, and what "完成" sends and keeps, and what a lost "完成" leaves.
#include "Contacts/PhoneBookTestSupport.h"

#include "Contacts/MISPhoneBookConsentPanel.h"
#include "Contacts/MISPhoneBookDay.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISRequestWait.h"

using namespace phonebooktest;
using namespace platform::ui;

namespace {

constexpr char kQuestion[] = "是否同意您的学生家长通过手机号联系您？\\n您以后也可在\\\"设置\\\"中进行修改";

class PhoneBookConsentTest : public PhoneBookFixture {
protected:
    void SetUp() override {
        PhoneBookFixture::SetUp();
        platform::UserDefaults::standardUserDefaults()->removeObjectForKey(kTeacherPhone);
        // Every book of today, so that no page waits for the server.
        for (int64_t key : {MISPhoneBookDay::kClassListKey, MISPhoneBookDay::kSchoolBookKey, MISPhoneBookDay::kParentBookKey})
            store->updatePhonebookWithClassId(key, kToday);
    }
    bool panelShown() { return shows(std::string("label \"") + kQuestion + "\""); }
    static std::string consentSent(const char* bytes) { return requestHex(0x1235, testsupport::hex(bytes)); }
};

TEST_F(PhoneBookConsentTest, TheSchoolBookAndTheClassListAskTheOtherBooksDoNot) {
    struct Case {
        const char* name;
        std::function<void()> open;
        bool asks;
    };
    const Case cases[] = {
        {"school", [&] { openBook(2); }, true},
        {"class list", [&] { openClassList(); }, true},
        {"class book", [&] { openBook(1); }, false},
        {"parent side", [&] { openBook(3); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        EXPECT_EQ(panelShown(), c.asks) << driver.snapshot();
        driver.back();
    }
}

// The taps choose; the account keeps what the server holds until the server confirms
// a choice.
TEST_F(PhoneBookConsentTest, ThePanelStartsOnDisagreementAndFollowsTheTaps) {
    setting->bTeacherPhoneShow = 1;
    auto page = openBook(2);
    auto panel = page->consentPanel();
    auto state = [&] {
        return std::string(panel->agreeButton()->isSelected() ? "agree " : "") +
               (panel->disAgreeButton()->isSelected() ? "disagree " : "") + panel->agreeButton()->currentImage()->name() +
               "/" + panel->disAgreeButton()->currentImage()->name() + " " + std::to_string(setting->bTeacherPhoneShow);
    };
    EXPECT_EQ(state(), "disagree Disagree/Agree 1");
    driver.tap(panel->agreeButton());
    EXPECT_EQ(state(), "agree Agree/Disagree 1");
    driver.tap(panel->agreeButton());
    EXPECT_EQ(state(), "agree Agree/Disagree 1");
    driver.tap(panel->disAgreeButton());
    EXPECT_EQ(state(), "disagree Disagree/Agree 1");
    EXPECT_TRUE(shows("label \"不同意\"")) << driver.snapshot();
    EXPECT_TRUE(shows("label \"同意\""));
}

TEST_F(PhoneBookConsentTest, TheBoxIs280WideCentredAndAsHighAsItsContent) {
    auto page = openBook(2);
    auto panel = page->consentPanel();
    EXPECT_EQ(panel->modalBgView()->frame(), CGRectMake(0, 0, 375, 667 - 49));
    EXPECT_TRUE(panel->modalBgView()->clipsToBounds());
    EXPECT_EQ(panel->alphaView()->frame(), CGRectMake(0, 0, 375, 667 - 49));
    EXPECT_EQ(panel->alphaView()->alpha(), 0.5);
    auto box = panel->remindShowPhoneView();
    EXPECT_EQ(box->layer().cornerRadius, 8);
    // The top-left corner of a 280 × 230 box centred at (375 / 2, (667 − 64) / 2).
    EXPECT_EQ(box->frame().origin, (CGPoint{47.5, 186.5}));
    EXPECT_EQ(box->frame().width(), 280);
    auto question = driver.get<UILabel>(Driver::byText("是否同意您的学生家长通过手机号联系您？\n您以后也可在\"设置\"中进行修改"));
    EXPECT_EQ(question->frame().origin, (CGPoint{10, 15}));
    EXPECT_EQ(question->frame().width(), 260);
    EXPECT_GT(question->frame().height(), 16);
    const double choices = question->frame().maxY() + 10;
    EXPECT_EQ(panel->disAgreeButton()->frame(), CGRectMake(20, choices, 25, 25));
    EXPECT_EQ(panel->agreeButton()->frame(), CGRectMake(190, choices, 25, 25));
    auto done = driver.get<UIButton>(Driver::byText("完成"));
    EXPECT_EQ(done->frame(), CGRectMake(0, choices + 25 + 5 + 0.5 + 10, 280, 40));
    EXPECT_EQ(done->titleColorForState(UIControlStateNormal), UIColor::rgb(14, 110, 238));
    EXPECT_EQ(done->titleColorForState(UIControlStateHighlighted), UIColor::whiteColor());
    EXPECT_EQ(box->frame().height(), done->frame().maxY());
}

// Whichever the choice, "完成" sends it with the other two switches, keeps it under the
// phone number and the panel is not asked again on either page.
struct DoneCase {
    const char* name;
    bool agree;
    const char* sent;
    int64_t kept;
};
void PrintTo(const DoneCase& c, std::ostream* os) { *os << c.name; }

class PhoneBookConsentDoneTest : public PhoneBookConsentTest, public ::testing::WithParamInterface<DoneCase> {};

TEST_P(PhoneBookConsentDoneTest, DoneSendsTheSwitchesKeepsTheChoiceAndNeverAsksAgain) {
    const DoneCase& c = GetParam();
    setting->bAddFriendCheck = 1;
    setting->bSearchPhoneCheck = 0;
    auto page = openClassList();
    if (c.agree) driver.tap(page->consentPanel()->agreeButton());
    driver.tap(Driver::byText("完成"));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(sent(0x1235), std::vector<std::string>{consentSent(c.sent)});
    auto defaults = platform::UserDefaults::standardUserDefaults();
    ASSERT_TRUE(defaults->hasKey(kTeacherPhone));
    EXPECT_EQ(defaults->integerForKey(kTeacherPhone), c.kept);

    // Not again, on either page, even before the server answers.
    driver.back();
    openClassList();
    EXPECT_FALSE(panelShown());
    driver.back();
    openBook(2);
    EXPECT_FALSE(panelShown());
    // The account takes the choice with the server's confirmation.
    EXPECT_EQ(setting->bTeacherPhoneShow, 0);
    reply(0x1236, 0, {});
    EXPECT_EQ(setting->bTeacherPhoneShow, c.kept);
    EXPECT_EQ(setting->bAddFriendCheck, 1);
    EXPECT_EQ(setting->bSearchPhoneCheck, 0);
}

// "完成" that gets no answer (the connection lost, none in time, a refusal) leaves the
// account as the server has it, says so, and puts the panel back with the choice made,
// to be sent again; until the server confirms a choice the panel asks on every opening.
TEST_F(PhoneBookConsentTest, ALostChoiceLeavesTheAccountSaysSoAndAsksAgain) {
    auto page = openClassList();
    auto panel = page->consentPanel();
    driver.tap(panel->agreeButton());
    driver.tap(Driver::byText("完成"));
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(sent(0x1235), std::vector<std::string>{consentSent("00 00 01")});

    server->closeConnections();
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return panelShown();
    })) << driver.snapshot();
    EXPECT_TRUE(toasts(MISPhoneBookConsentPanel::kSaveLostText)) << driver.snapshot();
    EXPECT_EQ(setting->bTeacherPhoneShow, 0);
    EXPECT_TRUE(panel->agreeButton()->isSelected()) << "the choice made stays chosen";
    auto defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(defaults->hasKey(kTeacherPhone)) << "no choice the server holds is kept";

    // Connected again, "完成" sends the choice, and the server confirms it.
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(MISMessageHandler::kReconnectDelay);
    ASSERT_TRUE(runUntil([&] { return session->isConnected(); }));
    driver.tap(Driver::byText("完成"));
    EXPECT_FALSE(panelShown());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1235) == 2; }));
    reply(0x1236, 0, {});
    EXPECT_EQ(setting->bTeacherPhoneShow, 1);
    EXPECT_EQ(defaults->integerForKey(kTeacherPhone), 1);
    driver.settle();
    EXPECT_FALSE(panelShown());
    driver.back();
    openBook(2);
    EXPECT_FALSE(panelShown());
}

// Another asker's change (the privacy page's) is out when "完成" is tapped, and the server
// refuses it: the refusal is the other's, so the panel's choice stays kept and waits for
// its own answer. Its own refusal then is a choice that did not go through.
TEST_F(PhoneBookConsentTest, OnlyItsOwnRefusalPutsThePanelBack) {
    MISRequestWait other;
    auto change = MISUserPrivacyProtocol::create();
    change->bAddFriendCheck = 1;
    session->privacySetting(change, other, {});
    auto page = openClassList();
    driver.tap(page->consentPanel()->agreeButton());
    driver.tap(Driver::byText("完成"));
    EXPECT_EQ(sent(0x1235), std::vector<std::string>{consentSent("01 00 00")}) << "the panel's waits its turn";

    reply(0x1236, 3, errorText("设置失败"));
    driver.settle();
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(toasts(MISPhoneBookConsentPanel::kSaveLostText));
    auto defaults = platform::UserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->hasKey(kTeacherPhone)) << "the choice is kept while its own answer is awaited";

    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1235) == 2; }));
    EXPECT_EQ(sent(0x1235), (std::vector<std::string>{consentSent("01 00 00"), consentSent("00 00 01")}));
    reply(0x1236, 3, errorText("设置失败"));
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return panelShown();
    })) << driver.snapshot();
    EXPECT_TRUE(toasts(MISPhoneBookConsentPanel::kSaveLostText));
    EXPECT_FALSE(defaults->hasKey(kTeacherPhone));
    EXPECT_EQ(setting->bTeacherPhoneShow, 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, PhoneBookConsentDoneTest,
                         ::testing::Values(DoneCase{"Agreed", true, "01 00 01", 1},
                                           DoneCase{"Disagreed", false, "01 00 00", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
