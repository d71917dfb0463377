// The privacy page over a signed-in session: its switches show its own copies, each
// toggle sends all three values, and the account takes them only when the server says
// they are set.
#include "Shell/SettingsTestSupport.h"

#include "Core/MISSetting.h"
#include "Shell/Settings/MISPrivateViewController.h"

using namespace settingstest;
using namespace platform::ui;

class PrivacySettingsTest : public SettingsFixture {
protected:
    std::shared_ptr<MISPrivateViewController> openPage() {
        page = open(MISPrivateViewController::create());
        return page;
    }
    std::vector<int> accountValues() const {
        return {setting->bAddFriendCheck, setting->bSearchPhoneCheck, setting->bTeacherPhoneShow};
    }
    static std::string privacy(const char* bytes) { return requestHex(0x1235, testsupport::hex(bytes)); }
    std::string switches() {
        std::string states;
        for (int64_t row = 0; row < 3; ++row) {
            const std::string text = rowText(page, 0, row);
            states += text.find("switch on") != std::string::npos ? "on " : "off ";
        }
        return states;
    }

    std::shared_ptr<MISPrivateViewController> page;
};

TEST_F(PrivacySettingsTest, TheRowsShowTheAccountsValuesWhenThePageLoads) {
    setting->bTeacherPhoneShow = 1;
    setting->bSearchPhoneCheck = 5; // any value but 0 is on
    openPage();
    EXPECT_NE(driver.snapshot().find("navbar \"隐私\""), std::string::npos) << driver.snapshot();
    EXPECT_EQ(rows(page), "cell 0.0 (MISSettingTitleSwitchCell)\n  label \"加我为好友时需要手机验证\"\n  switch off\n"
                          "cell 0.1 (MISSettingTitleSwitchCell)\n  label \"可通过手机号搜索到我\"\n  switch on\n"
                          "cell 0.2 (MISSettingTitleSwitchCell)\n  label \"允许学生的家长查看手机号\"\n  switch on\n");
    // The switch keeps its size at the row's right margin; the title takes the rest.
    for (int64_t row = 0; row < 3; ++row) {
        auto cell = page->table()->cellForRowAtIndexPath(at(0, row));
        const CGRect frame = Snapshot::frameInWindow(*driver.get(Driver::byKind<UISwitch>().within(cell)));
        EXPECT_EQ(frame.size, (CGSize{51, 31})) << row;
        EXPECT_NEAR(frame.maxX(), 375 - 16.875, 0.001) << row;
    }
    // Read once: later changes of the account do not show on the open page.
    setting->bAddFriendCheck = 1;
    page->table()->reloadData();
    EXPECT_EQ(switches(), "off on on ");
}

TEST_F(PrivacySettingsTest, QuickTogglesSendAllThreeValuesEachAndTheAccountWaitsForTheServer) {
    openPage();
    EXPECT_EQ(switches(), "off off off ");
    toggleRow(page, 0, 0);
    toggleRow(page, 0, 1);
    // The second change waits unsent for the answer of the first.
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00")}));
    EXPECT_EQ(switches(), "on on off ");
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));

    // Each confirmation stands for its own request: the first does not confirm the
    // second change, which the server has not answered yet.
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00"), privacy("01 01 00")}));
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{1, 1, 0}));
    // A confirmation no request waits for confirms nothing.
    setting->bAddFriendCheck = 0;
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 1, 0}));
}

TEST_F(PrivacySettingsTest, ARefusalEndsItsOwnRequestAndTheNextConfirmationIsTheNextRequests) {
    openPage();
    toggleRow(page, 0, 0);
    toggleRow(page, 0, 2);
    toggleRow(page, 0, 0);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00")}));
    reply(0x1236, 3, errorText("设置失败"));
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00"), privacy("01 00 01")}));
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(requestsOf(0x1235),
              (std::vector<std::string>{privacy("01 00 00"), privacy("01 00 01"), privacy("00 00 01")}));
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 1}));
}

TEST_F(PrivacySettingsTest, ARefusedChangeLeavesTheAccountAndTheNextOpeningShowsIt) {
    openPage();
    toggleRow(page, 0, 2);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01")}));
    reply(0x1236, 3, errorText("设置失败"));
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));
    // The switch keeps its place on the open page…
    EXPECT_EQ(switches(), "off off on ");
    // …and the next opening shows the account's values again.
    driver.back();
    openPage();
    EXPECT_EQ(switches(), "off off off ");
}
