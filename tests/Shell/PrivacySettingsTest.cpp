// The privacy page over a signed-in session: its switches show its own copies, each
// toggle sends all three values, and the account takes them only when the server says
// they are set. A change that is lost puts the switches back to what the account holds.
#include "Shell/SettingsTestSupport.h"
#include "support/WaitProbe.h"

#include "Core/MISSetting.h"
#include "Platform/net/Reachability.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISRequestWait.h"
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
    bool toastShows(const std::string& text) { return driver.query(Driver::byText(text)) != nullptr; }
    // The wait of the change out, if any, has ended, lost or answered.
    void settled() {
        EXPECT_TRUE(runUntil([&] {
            driver.settle();
            return !page->isSaving();
        }));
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

TEST_F(PrivacySettingsTest, ARefusedChangeLeavesTheAccountAndTheSwitchGoesBackToIt) {
    openPage();
    toggleRow(page, 0, 2);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01")}));
    EXPECT_TRUE(page->isSaving());
    reply(0x1236, 3, errorText("设置失败"));
    settled();
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));
    // The switch shows what the account holds, and the page says the change failed.
    EXPECT_EQ(switches(), "off off off ");
    EXPECT_TRUE(toastShows(MISPrivateViewController::kSaveLostText)) << driver.snapshot();
    // The next opening shows the same.
    driver.back();
    openPage();
    EXPECT_EQ(switches(), "off off off ");
}

// The account takes a confirmed change even when the page that asked is gone: the
// server holds it now. The next opening shows it.
TEST_F(PrivacySettingsTest, AConfirmationAfterThePageIsGoneStillReachesTheAccount) {
    openPage();
    toggleRow(page, 0, 2);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01")}));
    driver.back();
    std::weak_ptr<MISPrivateViewController> gone = page;
    page.reset();
    ASSERT_TRUE(gone.expired());
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 1}));
    openPage();
    EXPECT_EQ(switches(), "off off on ");
}

// Another asker's change (the phone books' consent panel sends the switches too) is
// confirmed while the page's own waits behind it: the page still waits for its own.
TEST_F(PrivacySettingsTest, AnotherAskersConfirmationIsNotThePagesAnswer) {
    openPage();
    MISRequestWait other;
    auto consent = MISUserPrivacyProtocol::create();
    consent->bTeacherPhoneShow = 1;
    session->privacySetting(consent, other, {});
    toggleRow(page, 0, 0);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01")}));
    reply(0x1236, 0, {});
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(page->isSaving()) << "the page's own change is still out";
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01"), privacy("01 00 00")}));
    reply(0x1236, 3, errorText("设置失败"));
    settled();
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(switches(), "off off on ");
    EXPECT_TRUE(toastShows(MISPrivateViewController::kSaveLostText));
}

// Another asker's change is refused while the page's own waits behind it: the refusal is
// the other's, and the page neither says its change failed nor puts its switches back.
TEST_F(PrivacySettingsTest, AnotherAskersRefusalIsNotThePagesAnswer) {
    openPage();
    MISRequestWait other;
    auto consent = MISUserPrivacyProtocol::create();
    consent->bTeacherPhoneShow = 1;
    session->privacySetting(consent, other, {});
    toggleRow(page, 0, 0);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01")}));
    reply(0x1236, 3, errorText("设置失败"));
    driver.settle();
    EXPECT_TRUE(page->isSaving()) << "the page's own change is still out";
    EXPECT_FALSE(toastShows(MISPrivateViewController::kSaveLostText));
    EXPECT_EQ(switches(), "on off off ");
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("00 00 01"), privacy("01 00 00")}));
    reply(0x1236, 0, {});
    settled();
    EXPECT_EQ(accountValues(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(switches(), "on off off ");
    EXPECT_FALSE(toastShows(MISPrivateViewController::kSaveLostText));
}

// Two switches flipped one after the other: the second change waits unsent for the
// first. However each is answered, refused or left unanswered, the page ends showing
// what the account holds, and says so when its last change did not go through. A change
// left unanswered may still have been taken (the server may only be slow): the account
// is asked again (its profile, which holds the switches), and the switches show what the
// server holds, not what was asked.
enum class Answer { Confirmed, Refused, Never };
struct TwoChanges {
    const char* name;
    Answer first, second;
    // What the server holds when the account is asked again, where it is.
    std::vector<int> serverHolds;
    std::vector<int> account;
    bool failureSaid;
};
void PrintTo(const TwoChanges& c, std::ostream* os) { *os << c.name; }

class PrivacyTwoChangesTest : public PrivacySettingsTest, public ::testing::WithParamInterface<TwoChanges> {
protected:
    void SetUp() override {
        PrivacySettingsTest::SetUp();
        // Signed in, the server answering all but the changes and the profile.
        contacts->available = true;
        sessions->stored = true;
        answerAllBut({0x1235, 0x1237});
        const size_t pulls = server->requestCount(0x412B);
        server->push(packetOf(0x1102, 0, LoginReply{}.body()));
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x412B) > pulls; }));
        settleIO();
        server->clearRequests();
        // The sign-in showed the main page: the settings' stack again.
        show(nav);
    }
    // The own profile, as the server holds it: the three switches.
    static std::vector<uint8_t> profile(const std::vector<int>& switches) {
        return bytesOf([&](MISMessagePacket& p) {
            p.appendLong(kTeacherId);
            p.appendUTF8String("王老师");
            p.appendUTF8String("");
            p.appendUTF8String("");
            for (int value : switches) p.appendByte(static_cast<int8_t>(value));
            p.appendByte(1); // a teacher
            p.appendInt(0);  // no teaching records
        });
    }
};

TEST_P(PrivacyTwoChangesTest, ThePageEndsShowingWhatTheAccountHolds) {
    const TwoChanges& c = GetParam();
    openPage();
    toggleRow(page, 0, 0);
    toggleRow(page, 0, 1);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00")}));
    switch (c.first) {
    case Answer::Confirmed: reply(0x1236, 0, {}); break;
    case Answer::Refused: reply(0x1236, 3, errorText("设置失败")); break;
    case Answer::Never:
        // Not the page's wait any more (the second change is); asked again, its kind ends
        // the connection, and the second change goes on the next one.
        EXPECT_FALSE(testsupport::passTimeConnected(*server, MISRequestWait::kAnswerTimeout));
        EXPECT_TRUE(page->isSaving()) << "the second change waits for the next connection";
        ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
        advance(session->tryTimer()->interval());
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1235) == 2; }));
        EXPECT_EQ(server->requestsWithCode(0x1235)[1].connection, 2);
        // The first change's outcome is unknown, though no page waits for it any more: the
        // account is asked on the new connection. The server took the first change.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == 1; }));
        reply(0x1238, 0, profile({1, 0, 0}));
        // The sign-in showed the main page again: the settings' stack again.
        show(nav);
        break;
    }
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00"), privacy("01 01 00")}));
    EXPECT_TRUE(page->isSaving()) << "the second change waits for its own answer";
    switch (c.second) {
    case Answer::Confirmed: reply(0x1236, 0, {}); break;
    case Answer::Refused: reply(0x1236, 3, errorText("设置失败")); break;
    case Answer::Never: {
        const size_t reads = server->requestCount(0x1237);
        ASSERT_TRUE(testsupport::passTimeConnected(*server, session->answerTimeout(0x1235)));
        // The account is asked before the page says anything.
        ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) == reads + 1; }));
        driver.settle();
        EXPECT_TRUE(page->isSaving());
        EXPECT_FALSE(toastShows(MISPrivateViewController::kSaveLostText));
        reply(0x1238, 0, profile(c.serverHolds));
        break;
    }
    }
    settled();
    EXPECT_EQ(accountValues(), c.account);
    std::string shown;
    for (int value : c.account) shown += value ? "on " : "off ";
    EXPECT_EQ(switches(), shown);
    EXPECT_EQ(toastShows(MISPrivateViewController::kSaveLostText), c.failureSaid) << driver.snapshot();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PrivacyTwoChangesTest,
    ::testing::Values(TwoChanges{"BothConfirmed", Answer::Confirmed, Answer::Confirmed, {}, {1, 1, 0}, false},
                      TwoChanges{"FirstRefused", Answer::Refused, Answer::Confirmed, {}, {1, 1, 0}, false},
                      TwoChanges{"SecondRefused", Answer::Confirmed, Answer::Refused, {}, {1, 0, 0}, true},
                      // The server took the second change but its answer never came.
                      TwoChanges{"SecondNeverAnswered", Answer::Confirmed, Answer::Never, {1, 1, 0}, {1, 1, 0}, true},
                      // The server was told both, and took the last.
                      TwoChanges{"FirstNeverAnswered", Answer::Never, Answer::Never, {1, 1, 0}, {1, 1, 0}, true},
                      TwoChanges{"FirstNeverAnsweredSecondConfirmed", Answer::Never, Answer::Confirmed, {}, {1, 1, 0},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A change whose connection closes before its answer: the server may have taken it or
// not. The page waits for the account to be asked again, which only the next sign-in can
// do, and that profile decides what the account and the switches show.
class PrivacyLostWithItsConnectionTest : public PrivacyTwoChangesTest {};

TEST_P(PrivacyLostWithItsConnectionTest, TheNextSignInsProfileDecidesWhatTheSwitchesShow) {
    const TwoChanges& c = GetParam();
    openPage();
    toggleRow(page, 0, 0);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00")}));
    server->answer(0x1237, 0x1238, 0, profile(c.serverHolds));
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    driver.settle();
    EXPECT_TRUE(page->isSaving()) << "the account is to be asked once signed in";
    EXPECT_FALSE(toastShows(MISPrivateViewController::kSaveLostText));
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));

    advance(session->tryTimer()->interval());
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1237) >= 1 && !page->isSaving(); }));
    // The sign-in showed the main page again: the settings' stack again.
    show(nav);
    settled();
    EXPECT_EQ(server->requestsWithCode(0x1237).back().connection, 2);
    EXPECT_EQ(accountValues(), c.account);
    std::string shown;
    for (int value : c.account) shown += value ? "on " : "off ";
    EXPECT_EQ(switches(), shown);
    EXPECT_TRUE(toastShows(MISPrivateViewController::kSaveLostText)) << driver.snapshot();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PrivacyLostWithItsConnectionTest,
    ::testing::Values(TwoChanges{"TheServerTookIt", Answer::Never, Answer::Never, {1, 0, 0}, {1, 0, 0}, true},
                      TwoChanges{"TheServerNeverHadIt", Answer::Never, Answer::Never, {0, 0, 0}, {0, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A change lost because the network went: no sign-in is on its way, so the page says at
// once that it did not go through and shows what the account holds. But the server may
// have taken it: the next sign-in, once the network is back (however long after), asks
// the account again, and the switches show what the server holds.
class PrivacyLostWithTheNetworkTest : public PrivacyTwoChangesTest {};

TEST_F(PrivacyLostWithTheNetworkTest, TheNextSignInAfterTheNetworkCameBackAsksTheAccountAgain) {
    openPage();
    toggleRow(page, 0, 0);
    EXPECT_EQ(requestsOf(0x1235), (std::vector<std::string>{privacy("01 00 00")}));
    // The server took it before the network went.
    server->answer(0x1237, 0x1238, 0, profile({1, 0, 0}));
    platform::net::Reachability::setNetworkOn(false);
    ASSERT_TRUE(runUntil([&] { return !session->isConnected(); }));
    settled();
    EXPECT_TRUE(toastShows(MISPrivateViewController::kSaveLostText));
    EXPECT_EQ(accountValues(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(switches(), "off off off ");
    advance(600);
    settleIO();
    EXPECT_EQ(server->requestCount(0x1237), 0u) << "no connection, nothing asked";

    platform::net::Reachability::setNetworkOn(true);
    driver.settle();
    ASSERT_TRUE(runUntil([&] { return session->tryTimer() != nullptr; }));
    advance(session->tryTimer()->interval());
    ASSERT_TRUE(runUntil([&] {
        driver.settle();
        return server->requestCount(0x1237) == 1 && accountValues() == std::vector<int>{1, 0, 0};
    }));
    EXPECT_EQ(server->requestsWithCode(0x1237).back().connection, 2);
    // The sign-in showed the main page again: the settings' stack again.
    show(nav);
    driver.settle();
    EXPECT_EQ(switches(), "on off off ");
    EXPECT_TRUE(MISOwedChanges::manager()->owed().empty());
}
